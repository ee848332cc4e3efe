#pragma once

// XML in whatever encoding it is written, as UTF-8: libxml2 reads the byte
// order marks, UTF-16 and UTF-32 without one, EBCDIC and the encoding the
// declaration names, where Qt's reader takes only what starts as ASCII. A
// caller that checks a file of XML and hands it on hands on this text, so
// that whoever reads it next reads what was checked. Main thread only: the
// library's error handler and entity loader are process-wide, set for the
// time of a call.

#include "platform/xslt/XslTransform.h"

#include <QByteArray>

// The document written again as UTF-8, with its declaration saying so; its
// document type and entity references kept as they stand (none is loaded,
// nor anything from the network). Raises EXslDataError with the parser's
// words when the bytes are not well-formed XML in an encoding it can read.
QByteArray XmlAsUtf8(const QByteArray& bytes);
