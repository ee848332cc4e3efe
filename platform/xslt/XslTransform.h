#pragma once

// XSLT 1.0 with EXSLT, on libxslt. Stylesheets come from outside (templates a
// user may edit or download), so a transformation can neither write a file,
// create a folder nor touch the network; it reads files only inside the
// stylesheet's own folder (imports, includes, document()), and a stylesheet
// given only as text reads none. No DTD or external entity is loaded, and
// internal entities expand within libxml2's default limits.
//
// Main thread only: the libraries' error handlers, document loader and
// security defaults are process-wide, set for the time of a call.

#include "platform/rtl/SysUtils.h"

#include <QString>

// A text that does not parse, a stylesheet that does not compile, a
// transformation that stops or is refused. The message is libxml2's or
// libxslt's own, with the text and line a parse error was found in.
COURTNOTE_EXCEPTION(EXslError, Exception)

// Transforms xml by the stylesheet xsl and returns the result as serialised
// by the stylesheet's output settings, except its encoding: both texts are
// parsed as UTF-8 whatever they declare, and the result is always UTF-8.
// stylesheetFile is the file xsl was read from; imports, includes and
// document() resolve against it and may read only inside its folder. Empty:
// nothing is read from any file. Raises EXslError.
QString TransformXml(const QString& xml, const QString& xsl, const QString& stylesheetFile = {});
