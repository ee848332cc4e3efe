#pragma once

// The program's own layout, written for a driver outside it (the real-input
// runs of the tests): while the environment variable COURTNOTE_GEOMETRY_FILE
// names a file, the program writes there, whenever it changed, one line per
// shown window, named widget, button and menu item, with its place on the
// screen. A driver finds controls by name this way, not by pixels.
//
// Each line holds tab-separated fields:
//   kind   "window", "widget" or "action" (an item of a shown menu bar or menu)
//   path   the object names from the window down, joined by "/" (unnamed
//          levels left out); for an action, its menu's path and its text
//   class  the widget's class (for an action, "QAction")
//   x y w h  its rectangle in screen pixels
//   text   its caption, title or text (tabs and line breaks as blanks); a tool
//          tip's window gives its text
// The file is replaced whole (written beside and renamed), so a reader never
// sees half of it.

#include <QString>

// Starts writing when the variable is set; does nothing otherwise.
void StartGeometryDump();
// The lines as they are now (tests).
QString GeometryDumpText();
