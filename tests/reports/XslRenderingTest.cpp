// The XSL renderer as the HTML export uses it: a stylesheet file applied to the
// game's XML text, the result with CR LF line breaks, errors naming the file.

#include "reports/QVXXslUtils.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A text-output stylesheet that writes the string value of the root element a, so "<a>ok</a>"
// renders as "ok".
const QString TextStylesheet = QStringLiteral(
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/>"
    "<xsl:template match=\"/\"><xsl:value-of select=\"/a\"/></xsl:template>"
    "</xsl:stylesheet>");

// Returns the path even when the file could not be written, which leaves the file missing for the
// call under test.
QString WriteStylesheet(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString file = dir.filePath(name);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return file;
}

// Returns the Exception's message, or a marker when nothing was raised, so an unexpected success
// fails the comparison instead of escaping. Throws not derived from Exception still propagate.
QString MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

// Every lone \n, every lone \r and every \r\n becomes one \r\n. For example, "\n\r" is two breaks,
// and "a\n\r\nb" is \n followed by \r\n, so it also gives two.
TEST(XslRendering, LineBreaksComeBackAsCrLf) {
    const struct {
        QString Text;
        QString Expected;
    } cases[] = {
        {QStringLiteral("a\nb\n"), QStringLiteral("a\r\nb\r\n")},
        {QStringLiteral("a\rb\r"), QStringLiteral("a\r\nb\r\n")},
        {QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\r\nb\r\n")},
        {QStringLiteral("a\n\r\nb\r\r\nc\n\nd"), QStringLiteral("a\r\n\r\nb\r\n\r\nc\r\n\r\nd")},
        {QStringLiteral("\n\r"), QStringLiteral("\r\n\r\n")},
        {QStringLiteral("no break"), QStringLiteral("no break")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToCrLf(c.Text), c.Expected) << c.Text.toStdString();

    // Through a stylesheet file: what it writes with any line break.
    QTemporaryDir dir;
    const QString file =
        WriteStylesheet(dir, QStringLiteral("breaks.xsl"),
                        "<xsl:stylesheet version=\"1.0\" "
                        "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:output method=\"text\"/><xsl:template match=\"/\">"
                        "<xsl:text>x&#10;y&#13;z&#13;&#10;w</xsl:text></xsl:template>"
                        "</xsl:stylesheet>");
    TXslRendering rendering;
    // Character references 10, 13 and 13 10 in the stylesheet all come back as CR LF once the file
    // road has done its conversion.
    EXPECT_EQ(rendering.ApplyXslFileToXml(QStringLiteral("<a/>"), file, xoXML),
              QStringLiteral("x\r\ny\r\nz\r\nw"));
    // A stylesheet given as text keeps its line breaks.
    EXPECT_EQ(rendering.ApplyXslToXml(QStringLiteral("<a>1\n2</a>"), TextStylesheet, xoHTML),
              QStringLiteral("1\n2"));
}

// The file is UTF-8 but declares ISO-8859-1 and asks for Latin-1 output. The accented letters and
// the euro, which Latin-1 lacks, must still come back as characters, with a CR LF after the HTML.
TEST(XslRendering, AccentsAndTheEuroSurviveALatin1Output) {
    QTemporaryDir dir;
    // A file in UTF-8 that claims Latin-1, asking for Latin-1 output.
    const QString file = WriteStylesheet(
        dir, QStringLiteral("latin1.xsl"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                       "<xsl:stylesheet version=\"1.0\" "
                       "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                       "<xsl:output method=\"html\" encoding=\"ISO-8859-1\"/>"
                       "<xsl:template match=\"/\"><p title=\"S\u00EC\">"
                       "<xsl:value-of select=\"/a\"/></p></xsl:template></xsl:stylesheet>")
            .toUtf8());
    TXslRendering rendering;
    const QString result =
        rendering.ApplyXslFileToXml(QStringLiteral("<a>\u00D1 \u20AC S\u00EC</a>"), file, xoHTML);
    EXPECT_EQ(result, QStringLiteral("<p title=\"S\u00EC\">\u00D1 \u20AC S\u00EC</p>\r\n"));
    // Written as UTF-8, as the HTML export writes it, the bytes are the characters.
    EXPECT_TRUE(result.toUtf8().contains("\xE2\x82\xAC"));
}

// The message names the stylesheet path exactly as passed, "sub/../" included.
TEST(XslRendering, ErrorsNameTheStylesheetFileAsPassed) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    WriteStylesheet(dir, QStringLiteral("bad.xsl"),
                    "<xsl:stylesheet version=\"1.0\"\n"
                    " xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                    "<xsl:template match=\"/\">\n</xsl:stylesheet>\n");
    const QString good = WriteStylesheet(dir, QStringLiteral("good.xsl"), TextStylesheet.toUtf8());
    // The name as the caller wrote it, not a cleaned or absolute one.
    const QString bad = dir.path() + QStringLiteral("/sub/../bad.xsl");
    const QString missing = dir.path() + QStringLiteral("/none.xsl");
    TXslRendering rendering;

    // A missing file gives FILE_NOT_FOUND with the path. A stylesheet error starts with "XSL
    // stylesheet" and ends with " in file " and the path.
    EXPECT_EQ(
        MessageOf([&] { rendering.ApplyXslFileToXml(QStringLiteral("<a/>"), missing, xoXML); }),
        Format(QVLibMessages::FILE_NOT_FOUND(), {missing}));
    EXPECT_EQ(MessageOf([&] { rendering.ApplyXslFileToXml(QStringLiteral("<a/>"), bad, xoXML); }),
              QStringLiteral("XSL stylesheet, line 4: Opening and ending tag mismatch: template "
                             "line 3 and stylesheet in file ") +
                  bad);
    // Data that does not parse is the data's fault: the stylesheet is not named.
    EXPECT_EQ(
        MessageOf(
            [&] { rendering.ApplyXslFileToXml(QStringLiteral("<a>\n<b></a>"), good, xoXML); }),
        QStringLiteral("XML document, line 2: Opening and ending tag mismatch: b line 2 and a"));
    // A control character in the data is reported as an XML document error without naming the
    // stylesheet.
    EXPECT_EQ(MessageOf([&] {
                  rendering.ApplyXslFileToXml(QStringLiteral("<a>x\u0001</a>"), good, xoXML);
              }),
              QStringLiteral("XML document, line 1: PCDATA invalid Char value 1"));
}

// UseMSXML starts true. Once it is off, a text call raises the library text alone, and a file call
// adds " in file " and the path.
TEST(XslRendering, WithoutTheEngineEveryCallRaisesTheLibraryText) {
    QTemporaryDir dir;
    const QString file = WriteStylesheet(dir, QStringLiteral("t.xsl"), TextStylesheet.toUtf8());
    TXslRendering rendering;
    EXPECT_TRUE(rendering.UseMSXML());
    rendering.SetUseMSXML(false);
    EXPECT_EQ(
        MessageOf([&] { rendering.ApplyXslToXml(QStringLiteral("<a/>"), TextStylesheet, xoXML); }),
        SLibXML2NotIncluded());
    EXPECT_EQ(MessageOf([&] { rendering.ApplyXslFileToXml(QStringLiteral("<a/>"), file, xoXML); }),
              SLibXML2NotIncluded() + QStringLiteral(" in file ") + file);
}

TEST(XslRendering, TheProgramHasOneRenderer) {
    // The shared renderer exists and renders with xoDefault.
    ASSERT_NE(XslRendering(), nullptr);
    EXPECT_EQ(XslRendering()->ApplyXslToXml(QStringLiteral("<a>ok</a>"), TextStylesheet, xoDefault),
              QStringLiteral("ok"));
}
