// The XSLT adapter: parse and transformation errors reach the caller with the
// libraries' own messages, the libraries' error handlers are put back, and a
// stylesheet from outside can neither write, read beyond its folder, reach
// the network nor expand entities without bound.

#include "platform/xslt/XslTransform.h"

#include "platform/rtl/StopRequest.h"
#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxslt/xsltutils.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString CopyA = QStringLiteral(R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" omit-xml-declaration="yes"/>
  <xsl:template match="/"><out><xsl:value-of select="/a"/></out></xsl:template>
</xsl:stylesheet>)XSL");

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

QString ErrorOf(const QString& xml, const QString& xsl, const QString& file = {}) {
    try {
        const QString result = TransformXml(xml, xsl, file);
        return QStringLiteral("no error; result: ") + result;
    } catch (const EXslError& e) {
        return e.Message();
    }
}

// Where a transformation stands when its time bound ends it, made certain
// whatever the machine's load: a template that reads document('gate.xml')
// waits there, at a pipe of that name beside the stylesheet, until the gate
// is passed. The waiting process asks the stop question before it looks at
// the time; a question that passes the gate once the worker waits at it
// holds the time bound back until the worker is inside that template.
class TTemplateGate {
public:
    TTemplateGate() {
        FValid = FDir.isValid() &&
                 ::mkfifo(QFile::encodeName(FDir.filePath(QStringLiteral("gate.xml"))).constData(),
                          0600) == 0;
    }
    bool Valid() const { return FValid; }
    // The stylesheet's file: document() reads beside it.
    QString StylesheetFile() const { return FDir.filePath(QStringLiteral("report.xsl")); }
    // Once the worker has opened the pipe, gives it a document and returns;
    // later calls return at once.
    void Pass() {
        if (FPassed)
            return;
        FPassed = true;
        const QByteArray pipe = QFile::encodeName(FDir.filePath(QStringLiteral("gate.xml")));
        const QDeadlineTimer deadline(HangLimitMs(30000));
        for (;;) {
            // No reader yet: ENXIO.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                EXPECT_EQ(::write(fd, "<go/>", 5), 5);
                ::close(fd);
                return;
            }
            if (errno != ENXIO || deadline.hasExpired()) {
                ADD_FAILURE() << "the transformation never reached the gate";
                return;
            }
            QThread::msleep(5);
        }
    }

private:
    QTemporaryDir FDir;
    bool FValid = false;
    bool FPassed = false;
};

} // namespace

TEST(XslTransform, TransformsAndKeepsTextAsUtf8WhateverIsDeclared) {
    // Both texts declare Latin-1 and arrive as Unicode text; the output asks
    // for Latin-1 too. Everything stays the same characters, and the result
    // says UTF-8.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>S\u00EC \u00D1 \u20AC</a>");
    const QString xsl = QStringLiteral(R"XSL(<?xml version="1.0" encoding="ISO-8859-1"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="ISO-8859-1"/>
  <xsl:template match="/"><out t="&#233;"><xsl:value-of select="/a"/></out></xsl:template>
</xsl:stylesheet>)XSL");
    EXPECT_EQ(TransformXml(xml, xsl),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<out t=\"\u00E9\">S\u00EC \u00D1 \u20AC</out>\n"));
}

TEST(XslTransform, ExsltFunctionsAreAvailable) {
    const QString xsl = QStringLiteral(R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:str="http://exslt.org/strings"
    xmlns:math="http://exslt.org/math" extension-element-prefixes="str math">
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:value-of select="str:padding(3, '-')"/>
    <xsl:value-of select="math:max(/a/n)"/></xsl:template>
</xsl:stylesheet>)XSL");
    EXPECT_EQ(TransformXml(QStringLiteral("<a><n>2</n><n>7</n></a>"), xsl), QStringLiteral("---7"));
}

TEST(XslTransform, ErrorsNameTheTextTheLineAndTheMessage) {
    struct TCase {
        const char* Name;
        QString Xml;
        QString Xsl;
        QString Expected;
    };
    const TCase cases[] = {
        {"malformed data", QStringLiteral("<a>\n<b>\n</a>"), CopyA,
         QStringLiteral("XML document, line 3: Opening and ending tag mismatch: b line 2 and a")},
        {"empty data", QString(), CopyA, QStringLiteral("XML document, line 1: Document is empty")},
        {"malformed stylesheet", QStringLiteral("<a/>"),
         QStringLiteral("<xsl:stylesheet version=\"1.0\"\n"
                        "  xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                        "<xsl:template match=\"/\">\n</xsl:stylesheet>"),
         QStringLiteral("XSL stylesheet, line 4: Opening and ending tag mismatch: template line "
                        "3 and stylesheet")},
        {"not a stylesheet", QStringLiteral("<a/>"), QStringLiteral("<html/>"),
         QStringLiteral("document is not a stylesheet")},
        {"stopped by the stylesheet", QStringLiteral("<a/>"),
         QStringLiteral(R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><xsl:message terminate="yes">No team here</xsl:message></xsl:template>
</xsl:stylesheet>)XSL"),
         QStringLiteral("No team here")},
    };
    for (const TCase& c : cases)
        EXPECT_TRUE(ErrorOf(c.Xml, c.Xsl).contains(c.Expected))
            << c.Name << ": " << ErrorOf(c.Xml, c.Xsl).toStdString();
}

TEST(XslTransform, PutsTheLibrariesErrorHandlersBack) {
    const xmlGenericErrorFunc generic = xmlGenericError;
    void* const genericContext = xmlGenericErrorContext;
    const xmlStructuredErrorFunc structured = xmlStructuredError;
    const xmlGenericErrorFunc xslt = xsltGenericError;
    const xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
    EXPECT_THROW(TransformXml(QStringLiteral("<a>"), CopyA), EXslError);
    EXPECT_EQ(TransformXml(QStringLiteral("<a>x</a>"), CopyA), QStringLiteral("<out>x</out>\n"));
    EXPECT_EQ(xmlGenericError, generic);
    EXPECT_EQ(xmlGenericErrorContext, genericContext);
    EXPECT_EQ(xmlStructuredError, structured);
    EXPECT_EQ(xsltGenericError, xslt);
    EXPECT_EQ(xmlGetExternalEntityLoader(), loader);
}

// Each stylesheet or data text tries one thing a template must not do. None
// succeeds: the call raises, no file is written, and the guarded file's
// content appears in no result or message.
TEST(XslTransform, RefusesWritingReadingOutsideItsFolderTheNetworkAndEntities) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("my templates")));
    const QString folder = root + QStringLiteral("/my templates");
    const QString secret = root + QStringLiteral("/secret.xml");
    WriteFile(secret, "<s>TOP-SECRET</s>");
    const QString secretUrl = QStringLiteral("file://") + secret;
    const QString written = folder + QStringLiteral("/written.txt");
    const QString stylesheetFile = folder + QStringLiteral("/report.xsl");
    // A link inside the folder to the file outside it.
    ASSERT_TRUE(QFile::link(secret, folder + QStringLiteral("/link.xml")));

    const auto stylesheet = [](const QString& body, const QString& extra = {}) {
        return QStringLiteral("<xsl:stylesheet version=\"1.0\" "
                              "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                              "xmlns:exsl=\"http://exslt.org/common\" "
                              "extension-element-prefixes=\"exsl\" %1>"
                              "<xsl:template match=\"/\">%2</xsl:template></xsl:stylesheet>")
            .arg(extra, body);
    };
    struct TCase {
        const char* Name;
        QString Xml;
        QString Xsl;
        QString File; // where the stylesheet stands; empty: a text only
    };
    const TCase cases[] = {
        {"exsl:document writes a file", QStringLiteral("<a/>"),
         stylesheet(QStringLiteral("<exsl:document href=\"%1\" method=\"text\">x</exsl:document>")
                        .arg(written)),
         stylesheetFile},
        {"xsl:document writes a file", QStringLiteral("<a/>"),
         QStringLiteral("<xsl:stylesheet version=\"1.1\" "
                        "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:template match=\"/\"><xsl:document href=\"%1\">x</xsl:document>"
                        "</xsl:template></xsl:stylesheet>")
             .arg(written),
         stylesheetFile},
        {"document() outside the folder", QStringLiteral("<a/>"),
         stylesheet(QStringLiteral("<xsl:copy-of select=\"document('../secret.xml')\"/>")),
         stylesheetFile},
        {"document() by a file URL", QStringLiteral("<a/>"),
         stylesheet(QStringLiteral("<xsl:copy-of select=\"document('%1')\"/>").arg(secretUrl)),
         stylesheetFile},
        {"document() through a link leaving the folder", QStringLiteral("<a/>"),
         stylesheet(QStringLiteral("<xsl:copy-of select=\"document('link.xml')\"/>")),
         stylesheetFile},
        {"document() from a stylesheet given as text", QStringLiteral("<a/>"),
         stylesheet(QStringLiteral("<xsl:copy-of select=\"document('%1')\"/>").arg(secret)),
         QString()},
        {"document() on the network", QStringLiteral("<a/>"),
         stylesheet(
             QStringLiteral("<xsl:copy-of select=\"document('http://127.0.0.1:9/secret.xml')\"/>")),
         stylesheetFile},
        {"import from outside the folder", QStringLiteral("<a/>"),
         QStringLiteral("<xsl:stylesheet version=\"1.0\" "
                        "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:import href=\"%1\"/></xsl:stylesheet>")
             .arg(secret),
         stylesheetFile},
        {"external entity in the data",
         QStringLiteral("<!DOCTYPE a [<!ENTITY s SYSTEM \"%1\">]><a>&s;</a>").arg(secretUrl), CopyA,
         stylesheetFile},
        {"external entity in the stylesheet", QStringLiteral("<a/>"),
         QStringLiteral("<!DOCTYPE xsl:stylesheet [<!ENTITY s SYSTEM \"%1\">]>").arg(secret) +
             stylesheet(QStringLiteral("&s;")),
         stylesheetFile},
        {"billion laughs",
         QStringLiteral("<!DOCTYPE a [<!ENTITY l0 \"ha\">"
                        "<!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
                        "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">"
                        "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
                        "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\">"
                        "<!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
                        "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">"
                        "<!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\">"
                        "<!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\">"
                        "<!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">]>"
                        "<a>&l9;</a>"),
         CopyA, QString()},
    };
    for (const TCase& c : cases) {
        if (!c.File.isEmpty())
            WriteFile(c.File, c.Xsl.toUtf8());
        QString outcome;
        bool raised = false;
        try {
            outcome = TransformXml(c.Xml, c.Xsl, c.File);
        } catch (const EXslError& e) {
            raised = true;
            outcome = e.Message();
        }
        EXPECT_TRUE(raised) << c.Name << ": " << outcome.toStdString();
        EXPECT_FALSE(outcome.contains(QStringLiteral("TOP-SECRET"))) << c.Name;
        EXPECT_FALSE(QFile::exists(written)) << c.Name;
    }
}

TEST(XslTransform, ExpandsInternalEntitiesButLoadsNoExternalDtd) {
    EXPECT_EQ(TransformXml(QStringLiteral("<!DOCTYPE a [<!ENTITY team \"Velmar &amp; Co\">]>"
                                          "<a>&team; - &team;</a>"),
                           CopyA),
              QStringLiteral("<out>Velmar &amp; Co - Velmar &amp; Co</out>\n"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dtd = dir.path() + QStringLiteral("/names.dtd");
    WriteFile(dtd, "<!ENTITY s \"LOADED\">");
    const QString xml = QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a>[&s;]</a>").arg(dtd);
    EXPECT_EQ(TransformXml(xml, CopyA, dir.path() + QStringLiteral("/report.xsl")),
              QStringLiteral("<out>[]</out>\n"));
}

TEST(XslTransform, ReadsIncludesImportsAndDocumentsBesideTheStylesheet) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("my templates/parts")));
    const QString folder = dir.path() + QStringLiteral("/my templates");
    WriteFile(folder + QStringLiteral("/parts/names.xml"), "<n>Bianchi</n>");
    WriteFile(folder + QStringLiteral("/parts/common.xsl"),
              R"XSL(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template name="name"><xsl:value-of select="document('names.xml')/n"/></xsl:template>
</xsl:stylesheet>)XSL");
    WriteFile(folder + QStringLiteral("/base.xsl"),
              R"XSL(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="a">[<xsl:value-of select="."/>]</xsl:template>
</xsl:stylesheet>)XSL");
    const QString xsl = QStringLiteral(
        R"XSL(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="base.xsl"/>
  <xsl:include href="parts/common.xsl"/>
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:apply-templates/>-<xsl:call-template name="name"/></xsl:template>
</xsl:stylesheet>)XSL");
    const QString file = folder + QStringLiteral("/report.xsl");
    WriteFile(file, xsl.toUtf8());
    EXPECT_EQ(TransformXml(QStringLiteral("<a>12</a>"), xsl, file), QStringLiteral("[12]-Bianchi"));
}

// Stylesheets that never end or build without bound: each stops at the
// bounds with an error naming the template that was running, and the next
// transformation runs as usual.
TEST(XslTransform, RunawayTemplatesStopAtTheBoundsNamingTheTemplate) {
    const QString head = QStringLiteral(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\"/>");
    const QString tail = QStringLiteral("</xsl:stylesheet>");
    QString many = QStringLiteral("<a>");
    for (int i = 0; i < 2000; ++i)
        many += QStringLiteral("<n/>");
    many += QStringLiteral("</a>");
    const struct {
        const char* Name;
        int TimeMs;
        QString Templates;
        QString Expected;
        bool Gated = false; // its template waits at a TTemplateGate
    } cases[] = {
        {"a text doubled at each call", 60000,
         "<xsl:template match=\"/\"><xsl:call-template name=\"double\"/></xsl:template>"
         "<xsl:template name=\"double\"><xsl:param name=\"s\" select=\"'ab'\"/>"
         "<xsl:call-template name=\"double\"><xsl:with-param name=\"s\" "
         "select=\"concat($s, $s)\"/></xsl:call-template></xsl:template>",
         "The transformation was stopped in template \"double\": it built more than 32 MB"},
        {"a result that grows without end", 60000,
         "<xsl:template match=\"/\"><xsl:call-template name=\"write\"/></xsl:template>"
         "<xsl:template name=\"write\"><xsl:param name=\"n\" select=\"0\"/>"
         "<xsl:for-each select=\"//n\"><xsl:value-of select=\"concat(' ', $n, ' ', "
         "str:padding(20000, 'x'))\" xmlns:str=\"http://exslt.org/strings\"/></xsl:for-each>"
         "<xsl:call-template name=\"write\"><xsl:with-param name=\"n\" select=\"$n + 1\"/>"
         "</xsl:call-template></xsl:template>",
         "The transformation was stopped in template \"write\": it built more than 32 MB"},
        {"loops that take too long", 1000,
         "<xsl:template match=\"a\"><xsl:if test=\"document('gate.xml')\">"
         "<xsl:for-each select=\"n\"><xsl:for-each select=\"//n\">"
         "<xsl:for-each select=\"//n\"><xsl:if test=\"false()\">x</xsl:if></xsl:for-each>"
         "</xsl:for-each></xsl:for-each></xsl:if></xsl:template>",
         "The transformation was stopped in template matching \"a\": it ran longer than 1 s", true},
    };
    const TXslLimits previous = XslLimits();
    for (const auto& c : cases) {
        SetXslLimits({c.TimeMs, 32 * 1024 * 1024});
        TTemplateGate gate;
        ASSERT_TRUE(gate.Valid());
        const TStopRequestScope stop([&gate, &c] {
            if (c.Gated)
                gate.Pass();
            return false;
        });
        EXPECT_EQ(ErrorOf(many, head + c.Templates + tail, c.Gated ? gate.StylesheetFile() : ""),
                  c.Expected)
            << c.Name;
    }
    SetXslLimits(previous);
    EXPECT_EQ(TransformXml(QStringLiteral("<a>x</a>"), CopyA), QStringLiteral("<out>x</out>\n"));
}

// One XPath expression that runs for many seconds (a union of two large node
// sets) is stopped at the time bound all the same, naming its template, and
// the user can stop it too; the next transformation runs as usual. The
// template waits at a gate first, so that it is where the bound or the stop
// finds it however slowly the worker gets there.
TEST(XslTransform, OneLongExpressionStopsAtTheTimeBoundOrWhenTheUserStops) {
    QFile fixture(FixturePath(QStringLiteral("xslt/slow-union.xsl")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString xsl = QString::fromUtf8(fixture.readAll());
    const QString xml =
        QStringLiteral("<a>") + QStringLiteral("<n/>").repeated(1 << 17) + QStringLiteral("</a>");

    {
        TTemplateGate gate;
        ASSERT_TRUE(gate.Valid());
        const TStopRequestScope stop([&gate] {
            gate.Pass();
            return false;
        });
        const TXslLimits previous = SetXslLimits({2000, 1024LL * 1024 * 1024});
        EXPECT_EQ(ErrorOf(xml, xsl, gate.StylesheetFile()),
                  QStringLiteral("The transformation was stopped in template \"union\": it ran "
                                 "longer than 2 s"));
        SetXslLimits(previous);
    }

    int asked = 0;
    {
        TTemplateGate gate;
        ASSERT_TRUE(gate.Valid());
        const TStopRequestScope stop([&gate, &asked] {
            gate.Pass();
            return ++asked >= 3;
        });
        EXPECT_THROW(
            try { TransformXml(xml, xsl, gate.StylesheetFile()); } catch (const EXslStopped& e) {
                EXPECT_EQ(e.Message(), OperationStoppedText());
                throw;
            },
            EXslStopped);
    }
    EXPECT_GE(asked, 3);
    EXPECT_EQ(TransformXml(QStringLiteral("<a>x</a>"), CopyA), QStringLiteral("<out>x</out>\n"));
}

// What another program reads after us: no document type, so no entity to
// resolve; an external entity is refused here.
TEST(XslTransform, XmlWithoutDoctypeLeavesNoEntityToResolve) {
    EXPECT_EQ(XmlWithoutDoctype(QStringLiteral(
                  "<!DOCTYPE r [<!ENTITY e \"inner\">]><r a=\"&e;\">&e; &amp; \u00E9</r>")),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<r a=\"inner\">inner &amp; \xC3\xA9</r>\n"));
    EXPECT_THROW(XmlWithoutDoctype(QStringLiteral(
                     "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>")),
                 EXslDataError);
    EXPECT_THROW(XmlWithoutDoctype(QStringLiteral("<r>&undeclared;</r>")), EXslDataError);
}

// A result that the transformation builds within its memory bound but that
// takes more than the bound once written (every quote of an attribute grows
// sixfold) is refused, never handed back empty or cut short; within the
// bound it comes back whole.
TEST(XslTransform, AResultTooLargeToWriteIsAnErrorNotAShortResult) {
    const QString xsl = QStringLiteral(R"XSL(<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:str="http://exslt.org/strings"
    extension-element-prefixes="str">
  <xsl:output method="xml" omit-xml-declaration="yes"/>
  <xsl:variable name="tenth" select="str:padding(100000, '&quot;')"/>
  <xsl:variable name="all" select="concat($tenth, $tenth, $tenth, $tenth, $tenth, $tenth,
                                          $tenth, $tenth, $tenth, $tenth)"/>
  <xsl:template match="/"><out q="{$all}"/></xsl:template>
</xsl:stylesheet>)XSL");
    const TXslLimits previous = XslLimits();
    SetXslLimits({previous.TimeMs, 64 * 1024 * 1024});
    const QString whole = TransformXml(QStringLiteral("<a/>"), xsl);
    EXPECT_EQ(whole.size(), 1000000 * 6 + 12);
    EXPECT_TRUE(whole.startsWith(QStringLiteral("<out q=\"&quot;&quot;")));
    EXPECT_TRUE(whole.endsWith(QStringLiteral("&quot;\"/>\n")));

    // Refused saying what did not fit: the text beside what the result and
    // its documents took of the memory bound, not a size the text never had.
    SetXslLimits({previous.TimeMs, 4 * 1024 * 1024});
    const QString error = ErrorOf(QStringLiteral("<a/>"), xsl);
    const QRegularExpressionMatch said =
        QRegularExpression(
            QStringLiteral("^Cannot write the transformation's result: the result and the "
                           "documents it was made from took ([0-9.]+) MB of the "
                           "transformation's memory bound of 4 MB, and its text needs more "
                           "than the rest$"))
            .match(error);
    ASSERT_TRUE(said.hasMatch()) << error.left(300).toStdString();
    EXPECT_GT(said.captured(1).toDouble(), 1.0); // the attribute of 1 MB at least
    EXPECT_LT(said.captured(1).toDouble(), 4.0);
    SetXslLimits(previous);
}

// A stylesheet that writes a file by Xalan's redirect:write, under either of
// its namespaces, is refused saying what it tried: the file and the line.
TEST(XslTransform, ARedirectWriteIsRefusedNamingTheFileAndLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report.xsl"));
    for (const char* ns :
         {"http://xml.apache.org/xalan/redirect", "org.apache.xalan.xslt.extensions.Redirect"}) {
        SCOPED_TRACE(ns);
        const QString xsl =
            QStringLiteral("<xsl:stylesheet version=\"1.0\"\n"
                           "    xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
                           "    xmlns:redirect=\"%1\" "
                           "extension-element-prefixes=\"redirect\">\n"
                           "<xsl:template match=\"/\">\n"
                           "<redirect:write file=\"out.html\">x</redirect:write>\n"
                           "</xsl:template></xsl:stylesheet>")
                .arg(QLatin1String(ns));
        WriteFile(file, xsl.toUtf8());
        EXPECT_EQ(
            ErrorOf(QStringLiteral("<a/>"), xsl, file),
            QStringLiteral("Writing \"out.html\" refused, line 5: a template may not write files"));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.html"))));
    }
}
