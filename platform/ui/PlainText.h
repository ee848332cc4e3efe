#pragma once

// Texts of the data (a team's or player's name, a file name) shown in widgets
// that read markup: as the plain text they are. Qt takes an & in the caption of
// a button, radio button, action, menu item or tab as the mark of a mnemonic,
// and reads a tool tip that starts with a tag as rich text.

#include <QString>

// A caption whose every & shows (doubled, so that none marks a mnemonic).
QString PlainCaption(const QString& text);
// A tool tip shown as written: a text Qt would read as rich text is escaped
// and wrapped as such (line breaks kept); any other text is left as it is.
QString PlainToolTip(const QString& text);
