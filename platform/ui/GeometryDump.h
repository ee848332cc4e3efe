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
//          with the keyboard focus; a series "visible" or "hidden"
// The file is replaced whole (written beside and renamed), so a reader never
// sees half of it.

#include <QString>

// Starts writing when the variable is set; does nothing otherwise.
void StartGeometryDump();
// The lines as they are now (tests).
QString GeometryDumpText();
