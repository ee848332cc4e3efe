#pragma once

// XSLT 1.0 with EXSLT, on libxslt. Stylesheets come from outside (templates a
// user may edit or download), so a transformation can neither write a file,
// create a folder nor touch the network; it reads files only inside the
// stylesheet's own folder (imports, includes, document()), and a stylesheet
// given only as text reads none. No DTD or external entity is loaded, and
// internal entities expand within libxml2's default limits. A transformation
// is bounded in time and in the memory the libraries take for it (what it
// builds: strings, node sets, the result), so a runaway recursion or a
// string that doubles at each step ends with an error naming the template.
//
// A transformation runs in a worker process of its own, so that it can be
// ended at its time bound wherever it is, or when the user stops the
// operation (asked between its steps while waiting). Main thread only: the
// libraries' error handlers, document loader and security defaults are
// process-wide, set for the time of a call.

#include "platform/rtl/SysUtils.h"

#include <QString>

// A text that does not parse, a stylesheet that does not compile, a
// transformation that stops or is refused. The message is libxml2's or
// libxslt's own, with the text and line a parse error was found in.
COURTNOTE_EXCEPTION(EXslError, Exception)
// The XML text given to transform is not well-formed: the data is at fault,
// not the stylesheet.
COURTNOTE_EXCEPTION(EXslDataError, EXslError)
// The user stopped the operation while it transformed.
COURTNOTE_EXCEPTION(EXslStopped, EXslError)

// The bounds of one transformation.
struct TXslLimits {
    int TimeMs = 60000;                     // running time
    qint64 MaxBytes = 1024LL * 1024 * 1024; // memory taken by the libraries at once
};
// The bounds in force, and the setter that returns the ones it replaces (tests).
TXslLimits XslLimits();
TXslLimits SetXslLimits(const TXslLimits& limits);

// Transforms xml by the stylesheet xsl and returns the result as serialised
// by the stylesheet's output settings, except its encoding: both texts are
// parsed as UTF-8 whatever they declare, and the result is always UTF-8.
// stylesheetFile is the file xsl was read from; imports, includes and
// document() resolve against it and may read only inside its folder. Empty:
// nothing is read from any file. Raises EXslError (EXslDataError when xml
// does not parse).
QString TransformXml(const QString& xml, const QString& xsl, const QString& stylesheetFile = {});

// The XML text as a document without a document type declaration: parsed as
// the texts of a transformation are (no DTD, no external entity, internal
// entities expanded) and written again as UTF-8, so that a program reading it
// next resolves no entity at all. Raises EXslDataError.
QByteArray XmlWithoutDoctype(const QString& xml);
