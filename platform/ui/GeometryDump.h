#pragma once

// The program's own layout, written for a driver outside it (the real-input
// runs of the tests): while the environment variable COURTNOTE_GEOMETRY_FILE
// names a file, the program writes there, whenever it changed, one line per
// shown window, named widget, button and menu item, with its place on the
// screen. A driver finds controls by name this way, not by pixels.
//
// Each line holds tab-separated fields:
//   kind   "window", "widget", "action" (an item of a shown menu bar or menu)
//          or "series" (what a shown chart draws)
//   path   the object names from the window down, joined by "/" (unnamed
//          levels left out); for an action, its menu's path and its text; for
//          a series, its chart's path and its name (a bar set's label)
//   class  the widget's class (for an action, "QAction")
//   x y w h  its rectangle in screen pixels (a series: its chart's)
//   text   its caption, title or text (tabs and line breaks as blanks): a tool
//          tip's window gives its text, a combo box its current text, a slider
//          its value, a list or grid its current item, a chart its title; a
//          series its data as compact JSON ({"name", "points": [[x, y], ...]}
//          for lines, {"name", "categories", "values"} for a bar set)
//   state  "enabled" or "disabled", then ",px=" and the pixel size of its
//          font, ",checked" for a ticked button and ",focus" for the widget
//          with the keyboard focus; a side pane ",opened" or ",closed", and
//          ",sliding" while it moves; a series "visible" or "hidden"
// The file is replaced whole (written beside and renamed), so a reader never
// sees half of it. Its first line, "serial", a tab, the number of the write and
// a tab, is followed by the last request answered (0: none).
//
// A request: the driver writes a growing number into the file of the same
// name with ".request" added. The program takes in the window system's events
// sent so far (the driver's keys and clicks), handles them and, once its event
// queue is empty, writes the file with that number, so that what the driver
// reads then shows the effect of every input it gave before the request.

#include <QString>

class QObject;

// Starts writing when the variable is set; does nothing otherwise.
void StartGeometryDump();
// Writes to a file from now on, until the returned object (owned by parent) goes.
QObject* StartGeometryDump(const QString& fileName, QObject* parent);
// The lines as they are now (tests).
QString GeometryDumpText();
