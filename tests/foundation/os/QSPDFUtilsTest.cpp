#include "foundation/QSPDFUtils.h"

#include "platform/rtl/Classes.h"

#include "ui/main/CNStartup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Texts in failure messages as text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// One test: the hooks are program-wide, and the first registration must find none.
TEST(QSPDFUtils, ShowHookFirstRegistrationWinsUnlessForced) {
    RegisterPdfViewer({}, true);                // the start registered the desktop's viewer
    ShowPdfFile("/tmp/nothing-registered.pdf"); // does nothing, raises nothing

    std::vector<QString> shown;
    RegisterPdfViewer([&](const QString& f) { shown.push_back("panel:" + f); });
    RegisterPdfViewer([&](const QString& f) { shown.push_back("engine:" + f); });
    RegisterPdfViewer([&](const QString& f) { shown.push_back("services:" + f); }, false);
    ShowPdfFile("a.pdf");
    EXPECT_EQ(shown, (std::vector<QString>{"panel:a.pdf"}));

    RegisterPdfViewer([&](const QString& f) { shown.push_back("forced:" + f); }, true);
    ShowPdfFile("b.pdf");
    EXPECT_EQ(shown, (std::vector<QString>{"panel:a.pdf", "forced:b.pdf"}));
    RegisterPdfViewer({}, true);
    ShowPdfFile("c.pdf");
    EXPECT_EQ(shown.size(), 2u);
    ResetCourtnoteForTests(); // the desktop's viewer again
}

TEST(QSPDFUtils, ConverterHook) {
    EXPECT_FALSE(PdfConverterAssigned());
    ConvertWithPdfConverter("a.pdf", "a.png", 1, 2, 3); // nothing set: nothing happens
    QString seen;
    SetPdfConverter([&](const QString& s, const QString& t, int a, int b, int c) {
        seen = QString("%1>%2 %3 %4 %5").arg(s, t).arg(a).arg(b).arg(c);
    });
    EXPECT_TRUE(PdfConverterAssigned());
    ConvertWithPdfConverter("a.pdf", "a.png", 1, 2, 3);
    EXPECT_EQ(seen, "a.pdf>a.png 1 2 3");
    SetPdfConverter({});
    EXPECT_FALSE(PdfConverterAssigned());
}

TEST(QSPDFUtils, IsPdfStream) {
    EXPECT_FALSE(IsPdfStream(nullptr));
    struct Case {
        QByteArray bytes;
        bool pdf;
    };
    const std::vector<Case> cases{
        {"%PDF-1.4\n%\xE2\xE3\xCF\xD3", true},
        {"%PDF", true},
        {"%PD", false},
        {"", false},
        {"%pdf-1.4", false},
        {" %PDF-1.4", false},
        {"PK\x03\x04", false},
    };
    for (const Case& c : cases) {
        TMemoryStream stream(c.bytes);
        stream.SetPosition(stream.Size()); // wherever it was, it is read from the start
        EXPECT_EQ(IsPdfStream(&stream), c.pdf) << c.bytes.constData();
        EXPECT_EQ(stream.Position(), 0);
    }
}
