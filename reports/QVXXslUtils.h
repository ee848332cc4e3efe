#pragma once

// XSL rendering: an XML text transformed by an XSL stylesheet into a text. The
// HTML export turns the open game's XML into its page with it. One renderer
// lives for the whole run, made by the program's start.

#include <QString>

// What the caller means to make; the stylesheet's own output settings decide.
enum TXslOutput { xoHTML, xoXML, xoFO, xoDefault };

class TXslRendering {
public:
    TXslRendering() = default;

    // While false every transformation raises SLibXML2NotIncluded.
    bool UseMSXML() const { return FUseMSXML; }
    void SetUseMSXML(bool value) { FUseMSXML = value; }

    // Transforms the XML text by the XSL text; both are parsed as UTF-8, the
    // result is UTF-8 text. The stylesheet reads no file (no import, include or
    // document()). Raises EXslError with the parser's or processor's message.
    QString ApplyXslToXml(const QString& xmlText, const QString& xslText,
                          TXslOutput xslOutput) const;
    // The same with the stylesheet read from a file, whose folder its imports,
    // includes and document() may read. A missing file raises FILE_NOT_FOUND;
    // XML text that does not parse raises EXslDataError, which names no
    // stylesheet; any other error's message ends with " in file " and the name
    // as passed. Line breaks of the result come back as CR LF.
    QString ApplyXslFileToXml(const QString& xmlText, const QString& xslFileName,
                              TXslOutput xslOutput) const;

private:
    QString Apply(const QString& xmlText, const QString& xslText, const QString& xslFileName) const;

    bool FUseMSXML = true;
};

// The program's renderer; null before the start and after the end.
TXslRendering* XslRendering();
// Makes the renderer (once) and frees it.
void InitializeQVXXslUtils();
void FinalizeQVXXslUtils();

// Every line break (CR LF, LF, CR) as CR LF.
QString ToCrLf(const QString& text);
