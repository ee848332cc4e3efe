// The PDF export through PoDoFo on the shipped game sheet, read back with the
// PDF and barcode tools of poppler-utils and zbar-tools. The merged page is
// left as PNG in <build>/tests/reports/pdf-merge/ for a person to look at.

#include "reports/DebenuQuickPDF.h"

#include "foundation/QVMultiLanguage.h"
#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/StaleFiles.h"
#include "platform/pdf/PDFBaseCheck.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/StopRequest.h"
#include "support/DateFormatGuard.h"
#include "support/ImmutableFolder.h"
#include "support/ProcessGuards.h"
#include "support/ProcessTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <ctime>
#include <optional>

namespace {

// Where the rendered pages stay after the run.
QString RenderFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/pdf-merge");
    QDir().mkpath(folder);
    return folder;
}

// Renders page 1 to <render folder>/name.png and gives the PNG's name.
QString Render(const QString& pdf, const QString& name, int dpi = 110) {
    const QString stem = RenderFolder() + QLatin1Char('/') + name;
    RunTool(QStringLiteral("pdftoppm"),
            {"-r", QString::number(dpi), "-png", "-singlefile", pdf, stem});
    return stem + QStringLiteral(".png");
}

class MergePDFPodofoTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The zone, the temporary folder and the settings' folders a case sets.
    TEnvGuard env;
    TSettingsPathGuard settings;
    TShellOpener savedOpener;
    QStringList opened;

    void SetUp() override {
        TestApp();
        SetTranslateLanguage(mlEnglish);
        settings.Set(folder.filePath("user"));
        SetProgramFolder(StagePath(QStringLiteral("bin")));
        SetPDFBaseCheck({});
        FreeCNSettings();
        env.Set("TZ", QByteArray("Europe/Rome"));
        SetClock([] { return EncodeDateTime(2024, 3, 1, 14, 5, 9, 0); });
        savedOpener = SetShellOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        SetShellOpener(savedOpener);
        SetPDFBaseCheck({});
        SetClock({});
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    QString Path(const QString& name) const { return folder.filePath(name); }
    // The merge's error for base.pdf in the temporary folder.
    std::string BaseError(const QString& text) const {
        return ("Error on file \"" + Path("base.pdf") + "\": " + text).toStdString();
    }
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The fixture game in the temporary folder, with names WinAnsi cannot write.
    TInstantRef<TCNGame> FixtureGame(const QString& fileName) {
        EXPECT_TRUE(QFile::copy(FixturePath("model/fixture.cngame"), fileName));
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->LoadFromFile(fileName);
        game->Team()->GetPlayers(0)->SetPlayerSurname(QStringLiteral("Dončić"));
        game->Opponents()->GetPlayers(0)->SetPlayerSurname(QStringLiteral("Łukaszewski"));
        return game;
    }
    QString SheetPath(bool doubleTeam) const {
        return StagePath(doubleTeam ? QStringLiteral("Templates/PDF/GameSheetDoubleTeam.pdf")
                                    : QStringLiteral("Templates/PDF/GameSheet.pdf"));
    }
};

TEST_F(MergePDFPodofoTest, TheShippedSheetMergedWithTheFixtureGame) {
    TDateFormatGuard italian;
    const QString gameFile = Path("Final.cngame");
    TInstantRef<TCNGame> game = FixtureGame(gameFile);
    ExportGameToPDF(game.get(), gameFile, 0);

    const QString output = Path("GameSheet_Final.pdf");
    EXPECT_EQ(opened, QStringList{output});
    const QString text = RunTool(QStringLiteral("pdftotext"), {"-layout", output, "-"});
    for (const QString& expected :
         {game->Team()->Description(), game->Opponents()->Description(), game->Team()->Coach(),
          game->Competition(), QStringLiteral("Dončić"), QStringLiteral("Łukaszewski"),
          QString::number(game->Team()->Points()), QString::number(game->Opponents()->Points()),
          QStringLiteral("Score by quarter")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();

    const QString info = RunTool(QStringLiteral("pdfinfo"), {"-rawdates", output});
    EXPECT_TRUE(info.contains(QRegularExpression("CreationDate: +D:20240301140509\\+01'00'")))
        << info.toStdString();
    EXPECT_TRUE(info.contains("Title:           Game sheet: " + game->Description()))
        << info.toStdString();
    EXPECT_TRUE(info.contains("Author:          " + game->Team()->Description()));
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Courtnote")));

    // Standard fonts stay unembedded; the names outside WinAnsi come in an embedded subset.
    const QString fonts = RunTool(QStringLiteral("pdffonts"), {output});
    EXPECT_TRUE(fonts.contains(QRegularExpression("\\n[A-Z]{6}\\+DejaVuSans .* yes +yes ")))
        << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QRegularExpression("\\nHelvetica +Type 1 +WinAnsi +no +no")))
        << fonts.toStdString();

    const QString png = Render(output, QStringLiteral("GameSheet_Final"));
    const QString codes = RunTool(QStringLiteral("zbarimg"), {"--raw", "-q", png});
    EXPECT_EQ(codes.trimmed(), game->Team()->Description() + " " +
                                   QString::number(game->Team()->Points()) + " - " +
                                   QString::number(game->Opponents()->Points()) + " " +
                                   game->Opponents()->Description() + ", " + game->DateTimeStr());
}

TEST_F(MergePDFPodofoTest, QRCodesDecodeAtEveryQuarterTurn) {
    Write(QStringLiteral("qr.layout"), "Items:\n"
                                       "  QRCode:\n    Expression: zero Ł\n    Left: 60\n"
                                       "    Top: 300\n    Size: 90\n"
                                       "  QRCode:\n    Expression: ninety\n    Left: 250\n"
                                       "    Top: 300\n    Size: 90\n    Rotation: 90\n"
                                       "  QRCode:\n    Expression: half turn\n    Left: 60\n"
                                       "    Top: 500\n    Size: 90\n    Rotation: 180\n"
                                       "  QRCode:\n    Expression: two-seventy\n    Left: 250\n"
                                       "    Top: 500\n    Size: 90\n    Rotation: -90\n");
    // On a blank page: the sheet's rules through a code are no test of the code.
    {
        QPdfWriter blank(Path("blank.pdf"));
        QPainter painter(&blank);
    }
    TMergePDFEngine engine;
    engine.MergePDF(Path("qr.pdf"), Path("qr.layout"), Path("blank.pdf"), nullptr,
                    folder.path() + "/");
    const QString png = Render(Path("qr.pdf"), QStringLiteral("QRCodes"), 150);
    QStringList codes = RunTool(QStringLiteral("zbarimg"), {"--raw", "-q", png})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    EXPECT_EQ(codes, QStringList({"half turn", "ninety", "two-seventy", "zero Ł"}));
}

TEST_F(MergePDFPodofoTest, PicturesJpegAndPngAreDrawnInTheirBoxes) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Path("logo.png")));
    ASSERT_TRUE(picture.save(Path("photo.jpg")));
    Write(QStringLiteral("pics.layout"),
          "Items:\n  Image:\n    FileName: logo.png\n    Left: 40\n    Top: 20\n"
          "    Width: 80\n    Height: 40\n"
          "  Image:\n    FileName: photo.jpg\n    Left: 200\n    Top: 20\n"
          "    Width: 40\n    Height: 20\n");
    TMergePDFEngine engine;
    engine.MergePDF(Path("pics.pdf"), Path("pics.layout"), SheetPath(false), nullptr,
                    folder.path() + "/");
    const QStringList list = RunTool(QStringLiteral("pdfimages"), {"-list", Path("pics.pdf")})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(list.size(), 4) << list.join('\n').toStdString(); // two title lines
    EXPECT_TRUE(list[2].contains(QRegularExpression("image +40 +20 +rgb")));
    EXPECT_TRUE(list[3].contains(QRegularExpression("image +40 +20 +rgb +3 +8 +jpeg")));
    // The PNG's box: 80 x 40 points from (40, 20) down, red at its centre.
    const QImage page(Render(Path("pics.pdf"), QStringLiteral("Pictures"), 72));
    EXPECT_EQ(page.pixelColor(80, 40).red(), 255);
    EXPECT_LT(page.pixelColor(80, 40).green(), 40);
    EXPECT_GT(page.pixelColor(80, 70).green(), 200); // below the box: the sheet's white
}

TEST_F(MergePDFPodofoTest, AFailedMergeKeepsTheOldOutput) {
    Write(QStringLiteral("g.layout"), "Items:\n  Text:\n    Expression: X\n");
    Write(QStringLiteral("pic.layout"), "Items:\n  Text:\n    Expression: X\n"
                                        "  Image:\n    FileName: broken.png\n");
    Write(QStringLiteral("out.pdf"), "old");
    Write(QStringLiteral("notapdf.pdf"), "hello");
    Write(QStringLiteral("broken.png"), "\x89PNG\r\n\x1A\nnot really");
    struct {
        QString Base;
        QString Layout;
        bool DiskFull;
        QString Message;
    } const cases[] = {
        {Path("missing.pdf"), Path("g.layout"), false,
         "Error on file \"" + Path("missing.pdf") + "\": File not found"},
        {Path("notapdf.pdf"), Path("g.layout"), false,
         "Error on file \"" + Path("notapdf.pdf") + "\": Invalid file structure, file is damaged"},
        // Drawn already when the picture fails: nothing of it reaches the disk.
        {SheetPath(false), Path("pic.layout"), false,
         "Error on file \"" + Path("broken.png") + "\": Invalid file structure, file is damaged"},
        {SheetPath(false), Path("g.layout"), true,
         "Error on file \"" + Path("out.pdf") + "\": Could not open output file"},
    };
    for (const auto& c : cases) {
        if (c.DiskFull)
            SetAtomicWriteFaultForTests([](const QString&, qint64 offered) { return offered / 2; });
        TMergePDFEngine engine;
        try {
            engine.MergePDF(Path("out.pdf"), c.Layout, c.Base, nullptr, folder.path() + "/");
            ADD_FAILURE() << c.Message.toStdString();
        } catch (const EMergePDFError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        SetAtomicWriteFaultForTests({});
        QFile old(Path("out.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old") << c.Message.toStdString();
    }
    // Nothing left behind beside the files written here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 5);
    try {
        TMergePDFEngine engine;
        engine.MergePDF(Path("no/such/folder/out.pdf"), Path("g.layout"), SheetPath(false), nullptr,
                        folder.path() + "/");
        ADD_FAILURE();
    } catch (const EMergePDFError& e) {
        EXPECT_EQ(e.Message(), "Error on file \"" + Path("no/such/folder/out.pdf") +
                                   "\": Could not open output file");
    }
}

} // namespace

namespace {

// The words of page 1 with their boxes (points from the top left), by pdftotext -bbox.
struct TWord {
    QString Text;
    double XMin, YMin, XMax, YMax;
};
QList<TWord> Words(const QString& pdf) {
    const QString html = RunTool(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    static const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                         "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    QList<TWord> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(html))
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    return words;
}

TEST_F(MergePDFPodofoTest, TextLinesAlignOnXAndBoxesWrapWithinTheirWidth) {
    {
        QPdfWriter blank(Path("blank.pdf"));
        QPainter painter(&blank);
    }
    Write(QStringLiteral("t.layout"),
          "DefaultFont: Helvetica\n  Size: 10\n"
          "Items:\n"
          "  Text:\n    Expression: leftword\n    Left: 300\n    Top: 100\n"
          "  Text:\n    Expression: centreword\n    Left: 300\n    Top: 130\n    Align: Center\n"
          "  Text:\n    Expression: rightword\n    Left: 300\n    Top: 160\n    Align: Right\n"
          "  Text:\n    Expression: Dončić\n    Left: 300\n    Top: 190\n    Align: Right\n"
          "  TextBox:\n    Expression: alpha beta gamma delta epsilon zeta eta theta iota kappa\n"
          "    Left: 100\n    Top: 300\n    Width: 120\n    Height: 100\n    VertAlign: Top\n"
          "    Align: Justified\n"
          "  TextBox:\n    Expression: bottomline\n    Left: 300\n    Top: 300\n    Width: 120\n"
          "    Height: 100\n    VertAlign: Bottom\n    Align: Right\n");
    TMergePDFEngine engine;
    engine.MergePDF(Path("t.pdf"), Path("t.layout"), Path("blank.pdf"), nullptr,
                    folder.path() + "/");
    Render(Path("t.pdf"), QStringLiteral("TextAlignment"));
    QHash<QString, TWord> at;
    for (const TWord& w : Words(Path("t.pdf")))
        at.insert(w.Text, w);
    ASSERT_TRUE(at.contains("leftword") && at.contains("centreword") && at.contains("rightword") &&
                at.contains("Dončić"))
        << at.keys().join(' ').toStdString();
    EXPECT_NEAR(at["leftword"].XMin, 300, 1);
    EXPECT_NEAR((at["centreword"].XMin + at["centreword"].XMax) / 2, 300, 1);
    EXPECT_NEAR(at["rightword"].XMax, 300, 1);
    EXPECT_NEAR(at["Dončić"].XMax, 300, 1);
    EXPECT_NEAR(at["leftword"].YMax, 100, 3); // the baseline, descenders aside

    // Justified: every line but the last spans the box; no word leaves it.
    const QStringList greek = {"alpha", "beta", "gamma", "delta", "epsilon",
                               "zeta",  "eta",  "theta", "iota",  "kappa"};
    double lastLineTop = 0;
    for (const QString& g : greek) {
        ASSERT_TRUE(at.contains(g)) << g.toStdString();
        EXPECT_GE(at[g].XMin, 99.5) << g.toStdString();
        EXPECT_LE(at[g].XMax, 220.5) << g.toStdString();
        EXPECT_GE(at[g].YMin, 299.5) << g.toStdString();
        lastLineTop = qMax(lastLineTop, at[g].YMin);
    }
    EXPECT_NEAR(at["alpha"].YMin, 300, 3);
    EXPECT_GT(lastLineTop, at["alpha"].YMin + 20); // wrapped onto three lines at least
    // The first line ends at the box's right edge.
    double firstLineRight = 0;
    for (const QString& g : greek)
        if (qAbs(at[g].YMin - at["alpha"].YMin) < 1)
            firstLineRight = qMax(firstLineRight, at[g].XMax);
    EXPECT_NEAR(firstLineRight, 220, 1);
    // Bottom and right: the word sits in the box's lower right corner.
    EXPECT_NEAR(at["bottomline"].XMax, 420, 1);
    EXPECT_NEAR(at["bottomline"].YMax, 400, 3);
}

TEST_F(MergePDFPodofoTest, BoxesWithoutWrappingAreClippedToTheBox) {
    {
        QPdfWriter blank(Path("blank.pdf"));
        QPainter painter(&blank);
    }
    Write(QStringLiteral("c.layout"),
          "Items:\n  TextBox:\n    Expression: WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\n"
          "    Left: 100\n    Top: 100\n    Width: 50\n    Height: 30\n    VertAlign: TopNoWrap\n"
          "    Font: HelveticaBold\n      Size: 20\n");
    TMergePDFEngine engine;
    engine.MergePDF(Path("c.pdf"), Path("c.layout"), Path("blank.pdf"), nullptr,
                    folder.path() + "/");
    const QImage page(Render(Path("c.pdf"), QStringLiteral("NoWrapClip"), 72));
    const auto inkIn = [&](int x0, int x1) {
        int ink = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 100; y < 130; ++y)
                ink += page.pixelColor(x, y).lightness() < 128;
        return ink;
    };
    EXPECT_GT(inkIn(100, 150), 100); // the text inside the box
    EXPECT_EQ(inkIn(152, 400), 0);   // and nothing of it beyond
}

} // namespace

namespace {

// A one-page PDF: catalogue, pages, the page (its MediaBox and extra keys)
// and the objects given after them (numbered from 4), with an xref stream
// listing objStm's objects (numbered after those) as compressed in object 4.
// xrefData, when given, is the xref stream's data, twice Flate-compressed.
QByteArray MiniPdf(const QByteArray& pageKeys, const QList<QByteArray>& objects = {},
                   const QList<QByteArray>& objStm = {}, const QByteArray& xrefData = {}) {
    QList<QByteArray> all = {"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                             "<</Type/Page/Parent 2 0 R" + pageKeys + ">>"};
    all += objects;
    // The library looks for the trailer in the last kilobyte: a shorter file it cannot read.
    QByteArray out = "%PDF-1.5\n%" + QByteArray(1024, '-') + "\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < all.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + all[i] + "\nendobj\n";
    }
    // The xref stream: type 1 (offset) for the objects above, type 2 for the
    // compressed ones, then itself. Fields of 1, 4 and 2 bytes.
    const qsizetype size = all.size() + objStm.size() + 2;
    QByteArray rows;
    const auto row = [&rows](int type, quint32 field2, quint16 field3) {
        rows += char(type);
        for (int shift : {24, 16, 8, 0})
            rows += char((field2 >> shift) & 0xFF);
        rows += char(field3 >> 8);
        rows += char(field3 & 0xFF);
    };
    row(0, 0, 0xFFFF);
    for (const qsizetype o : offsets)
        row(1, quint32(o), 0);
    for (qsizetype i = 0; i < objStm.size(); ++i)
        row(2, 4, quint16(i));
    const qsizetype xrefAt = out.size();
    row(1, quint32(xrefAt), 0);
    const QByteArray filter = xrefData.isEmpty() ? "" : "/Filter[/FlateDecode/FlateDecode]";
    if (!xrefData.isEmpty())
        rows = xrefData;
    out += QByteArray::number(size - 1) + " 0 obj\n<</Type/XRef/Size " + QByteArray::number(size) +
           "/W[1 4 2]/Root 1 0 R" + filter + "/Length " + QByteArray::number(rows.size()) +
           ">>\nstream\n" + rows + "\nendstream\nendobj\n";
    out += "startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

// An object stream holding the objects given, compressed with Flate.
QByteArray ObjectStream(const QList<QByteArray>& objects, int firstNumber) {
    QByteArray header, body;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        header += QByteArray::number(firstNumber + i) + ' ' + QByteArray::number(body.size()) + ' ';
        body += objects[i] + '\n';
    }
    const QByteArray data = qCompress(header + body).mid(4); // without Qt's size prefix
    return "<</Type/ObjStm/N " + QByteArray::number(objects.size()) + "/First " +
           QByteArray::number(header.size()) + "/Filter/FlateDecode/Length " +
           QByteArray::number(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

QByteArray Nested(const char* open, const char* close, int depth) {
    return QByteArray(open).repeated(depth) + "1" + QByteArray(close).repeated(depth);
}

// What the merge says of a base PDF that is refused.
std::string MergeRefusal(const QString& layout, const QString& base, const QString& output,
                         const QString& game) {
    TMergePDFEngine engine;
    try {
        engine.MergePDF(output, layout, base, nullptr, game);
    } catch (const EMergePDFError& e) {
        return e.Message().toStdString();
    }
    return "(merged)";
}

// A base PDF the library cannot use (a page without a usable size, resources
// the merge cannot add to) is refused naming the base, and the old output
// stays: not later, at writing, as a fault of the output.
TEST_F(MergePDFPodofoTest, DamagedBasePdfsAreRefusedNamingTheBase) {
    const QByteArray box = "/MediaBox[0 0 200 300]";
    const QString damaged = QStringLiteral("Invalid file structure, file is damaged");
    const QString resources = QStringLiteral(
        "The file cannot be used as a base PDF: the resources of its first page (or their "
        "XObject entry) are not a dictionary");
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Text;
    } cases[] = {
        {"an object stream in a filter the library lacks",
         MiniPdf(box + "/X 5 0 R",
                 {"<</Type/ObjStm/N 1/First 4/Filter/LZWDecode/Length 1>>\nstream\n1\nendstream"},
                 {""}),
         damaged},
        {"a MediaBox of names", MiniPdf("/MediaBox[0 0 /W /H]"), damaged},
        {"an empty MediaBox", MiniPdf("/MediaBox[0 0 0 0]"), damaged},
        {"no MediaBox", MiniPdf(""), damaged},
        {"resources that are a number", MiniPdf(box + "/Resources 7"), resources},
        {"resources that are an array", MiniPdf(box + "/Resources[/PDF]"), resources},
        {"resources that refer to a name", MiniPdf(box + "/Resources 4 0 R", {"/R"}), resources},
        {"an XObject entry that is an array", MiniPdf(box + "/Resources<</XObject[1]>>"),
         resources},
    };
    Write(QStringLiteral("g.layout"), "Items:\n  Text:\n    Expression: X\n    Left: 10\n"
                                      "    Top: 20\n  QRCode:\n    Expression: Y\n");
    Write(QStringLiteral("out.pdf"), "old");
    for (const auto& c : cases) {
        Write(QStringLiteral("base.pdf"), c.Bytes);
        EXPECT_EQ(
            MergeRefusal(Path("g.layout"), Path("base.pdf"), Path("out.pdf"), folder.path() + "/"),
            BaseError(c.Text))
            << c.Name;
        QFile old(Path("out.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old") << c.Name;
    }
    // Shallow nesting in and out of an object stream, resources given as a
    // reference: a good base.
    for (const QByteArray& good :
         {MiniPdf(box + "/X 5 0 R/Y" + Nested("<</A ", ">>", 20),
                  {ObjectStream({Nested("[", "]", 20)}, 5)}, {""}),
          MiniPdf(box + "/Resources 4 0 R", {"<</XObject<<>>/ProcSet[/PDF]>>"})}) {
        Write(QStringLiteral("base.pdf"), good);
        TMergePDFEngine engine;
        engine.MergePDF(Path("out.pdf"), Path("g.layout"), Path("base.pdf"), nullptr,
                        folder.path() + "/");
        EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {Path("out.pdf"), "-"}).contains("X"));
    }
}

// A one-page PDF whose page's /X is object 5, written inside object 4 where
// "@" stands, and listed in the classic cross-reference table at that place.
// A stream's "/Length ?" becomes the length of its data.
QByteArray HiddenObjectPdf(const QByteArray& object4, const QByteArray& object5) {
    QByteArray hiding = QByteArray(object4).replace("@", "5 0 obj " + object5 + " endobj");
    if (hiding.contains("/Length ?")) {
        const qsizetype from = hiding.indexOf("stream\n") + 7;
        const qsizetype to = hiding.lastIndexOf("\nendstream");
        hiding.replace("/Length ?", "/Length " + QByteArray::number(to - from));
    }
    const QList<QByteArray> objects = {
        "<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 300]/X 5 0 R>>", hiding};
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    offsets << out.indexOf("5 0 obj ", offsets.back());
    const qsizetype xrefAt = out.size();
    out += "xref\n0 6\n0000000000 65535 f \n";
    for (const qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out +=
        "trailer\n<</Size 6/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

// An object stream of one object, numbered 5, in the form given: its
// dictionary's keys besides /N, /First and /Length, what stands between the
// dictionary and "stream", and its data cut by the Adler-32 checksum or not.
QByteArray ObjectStreamAs(const QByteArray& object, const QByteArray& keys,
                          const QByteArray& beforeStream = "\n", bool cutChecksum = false) {
    const QByteArray header = "5 0 ";
    QByteArray data = qCompress(header + object).mid(4);
    if (cutChecksum)
        data.chop(4);
    return "<<" + keys + "/N 1/First " + QByteArray::number(header.size()) + "/Length " +
           QByteArray::number(data.size()) + ">>" + beforeStream + "stream\n" + data +
           "\nendstream";
}

// Nesting deeper than the library's stack takes, wherever the library reads
// it, ends the check program and not the program: the base is refused
// naming it, the old output stays, and the check leaves nothing behind.
TEST_F(MergePDFPodofoTest, BasePdfsThatCrashTheLibraryAreRefusedNamingTheBase) {
    const QByteArray box = "/MediaBox[0 0 200 300]";
    // Deep arrays the library refuses itself; dictionaries it follows.
    const QByteArray deep = Nested("<</A ", ">>", 100000);
    const QByteArray flate = "/Filter/FlateDecode";
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"deep dictionaries", MiniPdf(box + "/X" + deep)},
        {"after a comment on the same line", HiddenObjectPdf("<<>> % @", deep)},
        {"inside a string between objects", HiddenObjectPdf("<<>>\nendobj\n(@)", deep)},
        {"inside a stream's data the cross-reference points into",
         HiddenObjectPdf("<</Length ?>>\nstream\n@\nendstream", deep)},
        {"after an endstream inside stream data",
         HiddenObjectPdf("<</Length ?>>\nstream\nendstream (@\nendstream", deep)},
        {"in an object stream",
         MiniPdf(box + "/X 5 0 R", {ObjectStreamAs(deep, "/Type/ObjStm" + flate)}, {""})},
        {"in an object stream without a type",
         MiniPdf(box + "/X 5 0 R", {ObjectStreamAs(deep, flate)}, {""})},
        {"in an object stream whose type is written with a name escape",
         MiniPdf(box + "/X 5 0 R", {ObjectStreamAs(deep, "/Type/Obj#53tm" + flate)}, {""})},
        {"in an object stream of another type",
         MiniPdf(box + "/X 5 0 R", {ObjectStreamAs(deep, "/Type/XObject" + flate)}, {""})},
        {"in an object stream with a comment before stream",
         MiniPdf(box + "/X 5 0 R", {ObjectStreamAs(deep, "/Type/ObjStm" + flate, "\n%c\n")}, {""})},
        {"in an object stream cut at its checksum",
         MiniPdf(box + "/X 5 0 R", {ObjectStreamAs(deep, "/Type/ObjStm" + flate, "\n", true)},
                 {""})},
    };
    Write(QStringLiteral("g.layout"), "Items:\n  Text:\n    Expression: X\n");
    Write(QStringLiteral("out.pdf"), "old");
    // The check's private copy of the base goes to the user's own folder in
    // the temporary folder.
    QDir(folder.path()).mkdir(QStringLiteral("tmp"));
    env.Set("TMPDIR", Path("tmp"));
    // Without a runtime folder, the private folder is made in TMPDIR.
    env.Unset("XDG_RUNTIME_DIR");
    for (const auto& c : cases) {
        Write(QStringLiteral("base.pdf"), c.Bytes);
        EXPECT_EQ(
            MergeRefusal(Path("g.layout"), Path("base.pdf"), Path("out.pdf"), folder.path() + "/"),
            BaseError("The file cannot be used as a base PDF: reading it crashes the PDF library"))
            << c.Name;
        QFile old(Path("out.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old") << c.Name;
    }
    const QString privateFolder = PrivateTempFolder();
    EXPECT_EQ(QDir(Path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList(QFileInfo(privateFolder).fileName()));
    EXPECT_EQ(QDir(privateFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{"base.pdf", "g.layout", "out.pdf"}));
}

// Zlib data that unpack to 1 + 258 * copies zero bytes: a literal zero, then
// copies of 258 bytes at distance 1, in fixed Huffman codes (13 bits each).
QByteArray ZeroFlate(qint64 copies) {
    QByteArray out("\x78\x01", 2);
    out.reserve(qsizetype(copies * 13 / 8 + 16));
    quint64 bits = 0;
    int count = 0;
    const auto put = [&](quint64 value, int n) { // least significant bit first
        bits |= value << count;
        count += n;
        while (count >= 8) {
            out += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    put(0b011, 3); // last block, fixed codes
    put(0x0C, 8);  // literal 0 (code 00110000, sent from its first bit)
    for (qint64 i = 0; i < copies; ++i)
        put(0xA3, 13); // length 258 (code 11000101), distance 1 (code 00000)
    put(0, 7);         // end of block
    if (count > 0)
        put(0, 8 - count);
    const quint32 adler = (quint32((1 + 258 * copies) % 65521) << 16) | 1;
    for (int shift : {24, 16, 8, 0})
        out += char((adler >> shift) & 0xFF);
    return out;
}

// Data under /Filter[/FlateDecode/FlateDecode] that unpack to about size bytes.
QByteArray TwiceFlated(qint64 size) {
    return qCompress(ZeroFlate(size / 258)).mid(4);
}

// Compressed data that unpack far beyond what a base may take are refused as
// such, naming the base, in an object stream or in the cross-reference
// stream; the library never gets to hold them.
TEST_F(MergePDFPodofoTest, FlateBombsInBasePdfsAreRefusedNamingTheBase) {
    TPDFBaseCheck check;
    check.MemoryMB = 48;
    SetPDFBaseCheck(check);
    const QByteArray box = "/MediaBox[0 0 200 300]";
    const QByteArray bomb = TwiceFlated(qint64(1) << 30);
    ASSERT_LT(bomb.size(), 100000);
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"an object stream",
         MiniPdf(box + "/X 5 0 R",
                 {"<</Type/ObjStm/N 1/First 4/Filter[/FlateDecode/FlateDecode]/Length " +
                  QByteArray::number(bomb.size()) + ">>\nstream\n" + bomb + "\nendstream"},
                 {""})},
        {"the cross-reference stream", MiniPdf(box, {}, {}, bomb)},
    };
    Write(QStringLiteral("g.layout"), "Items:\n  Text:\n    Expression: X\n");
    Write(QStringLiteral("out.pdf"), "old");
    for (const auto& c : cases) {
        Write(QStringLiteral("base.pdf"), c.Bytes);
        EXPECT_EQ(
            MergeRefusal(Path("g.layout"), Path("base.pdf"), Path("out.pdf"), folder.path() + "/"),
            BaseError("The file cannot be used as a base PDF: reading it takes more memory "
                      "than allowed (its compressed data unpack too large)"))
            << c.Name;
        QFile old(Path("out.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old") << c.Name;
    }
}

// A check that runs past its time on the clock or of the processor, or whose
// trial of the base takes longer than the program may spend on it again, or
// that the user stops, is killed; the base is refused, the old output stays.
// A check program that cannot be started refuses every base, naming it.
TEST_F(MergePDFPodofoTest, ABaseCheckThatRunsTooLongIsStoppedOrCannotRunRefusesTheBase) {
    // Unpacking 256 MB, then reading them as blanks, takes seconds.
    const QByteArray bomb = TwiceFlated(qint64(1) << 28);
    const QByteArray slow =
        MiniPdf("/MediaBox[0 0 200 300]/X 5 0 R",
                {"<</Type/ObjStm/N 1/First 4/Filter[/FlateDecode/FlateDecode]/Length " +
                 QByteArray::number(bomb.size()) + ">>\nstream\n" + bomb + "\nendstream"},
                {""});
    // Nesting the library reads in a time that grows with its cube: within
    // the process's limits, half a minute.
    const QByteArray nested = MiniPdf("/MediaBox[0 0 200 300]/X" + Nested("<</A ", ">>", 1200));
    const QString base = "Error on file \"" + Path("base.pdf") + "\": ";
    const QString tooLong = QStringLiteral(
        "The file cannot be used as a base PDF: reading it takes longer than allowed");
    TPDFBaseCheck trial; // the process may take what it likes, not the trial
    trial.MemoryMB = 100000;
    trial.CpuSeconds = 1000;
    trial.WallMs = 600000;
    trial.TrialMs = 300;
    const struct {
        const char* Name;
        TPDFBaseCheck Check;
        QByteArray Bytes;
        bool Stop;
        QString Message;
    } cases[] = {
        {"time on the clock", {QString(), 100000, 1000, 300, 600000}, slow, false, base + tooLong},
        {"processor time", {QString(), 100000, 1, 600000, 600000}, slow, false, base + tooLong},
        {"processor time of the trial", trial, slow, false, base + tooLong},
        {"a trial longer than the usual limits allow", {}, nested, false, base + tooLong},
        {"stopped by the user",
         {QString(), 100000, 1000, 600000, 600000},
         slow,
         true,
         QStringLiteral("Stopped by the user.")},
        {"no check program",
         {Path("missing-pdfcheck"), 1024, 30, 60000},
         slow,
         false,
         base + "The base PDF cannot be checked: the program \"" + Path("missing-pdfcheck") +
             "\" cannot be started"},
    };
    Write(QStringLiteral("g.layout"), "Items:\n  Text:\n    Expression: X\n");
    Write(QStringLiteral("out.pdf"), "old");
    for (const auto& c : cases) {
        Write(QStringLiteral("base.pdf"), c.Bytes);
        SetPDFBaseCheck(c.Check);
        std::optional<TStopRequestScope> stop;
        if (c.Stop)
            stop.emplace([] { return true; });
        EXPECT_EQ(
            MergeRefusal(Path("g.layout"), Path("base.pdf"), Path("out.pdf"), folder.path() + "/"),
            c.Message.toStdString())
            << c.Name;
        QFile old(Path("out.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old") << c.Name;
    }
}

// The library cannot be stopped while it loads a base in the program: a stop
// asked meanwhile ends the merge after the load, and the old output stays.
TEST_F(MergePDFPodofoTest, AStopDuringTheLoadKeepsTheOldOutput) {
    const QByteArray bytes = MiniPdf("/MediaBox[0 0 200 300]");
    ASSERT_EQ(CheckBasePDF(bytes), 0); // passed before: no check process to stop
    Write(QStringLiteral("base.pdf"), bytes);
    Write(QStringLiteral("g.layout"), "Items:\n  Text:\n    Expression: X\n");
    Write(QStringLiteral("out.pdf"), "old");
    {
        const TStopRequestScope stop([] { return true; });
        EXPECT_EQ(
            MergeRefusal(Path("g.layout"), Path("base.pdf"), Path("out.pdf"), folder.path() + "/"),
            "Stopped by the user.");
    }
    QFile old(Path("out.pdf"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

// A base larger than 64 MB is refused before anything reads it (no check
// program runs for it); one of 64 MB goes on to the check.
TEST_F(MergePDFPodofoTest, ABaseLargerThan64MBIsRefusedUnread) {
    TPDFBaseCheck check;
    check.Program = Path("missing-pdfcheck");
    SetPDFBaseCheck(check);
    Write(QStringLiteral("g.layout"), "Items:\n  Text:\n    Expression: X\n");
    const struct {
        qint64 Size;
        QString Text;
    } cases[] = {
        {MaxBasePDFBytes + 1,
         QStringLiteral("The file cannot be used as a base PDF: it is larger than 64 MB")},
        {MaxBasePDFBytes, "The base PDF cannot be checked: the program \"" +
                              Path("missing-pdfcheck") + "\" cannot be started"},
    };
    for (const auto& c : cases) {
        QFile base(Path("base.pdf"));
        ASSERT_TRUE(base.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(base.resize(c.Size)); // sparse: nothing is written
        base.close();
        EXPECT_EQ(
            MergeRefusal(Path("g.layout"), Path("base.pdf"), Path("out.pdf"), folder.path() + "/"),
            BaseError(c.Text))
            << c.Size;
    }
    EXPECT_FALSE(QFile::exists(Path("out.pdf")));
}

// A check program of our own making: a script that keeps the name of the file
// it was given in <folder>/checked.txt, then runs the commands given.
QString FakeCheckProgram(const QString& folder, const QByteArray& commands) {
    const QString program = folder + QStringLiteral("/fake-pdfcheck");
    QFile script(program);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nprintf %s \"$1\" > \"" + folder.toLocal8Bit() + "/checked.txt\"\n" +
                 commands + "\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return program;
}

// The check's copy of the base is made in the user's own temporary folder,
// named with this process's id: the copy a check that died left is removed by
// the next check, never the copy of a check that still runs.
TEST_F(MergePDFPodofoTest, TheCheckCopiesTheBaseIntoThePrivateFolderAndClearsWhatADeathLeft) {
    QDir(folder.path()).mkdir(QStringLiteral("tmp"));
    env.Set("TMPDIR", Path("tmp"));
    // Without a runtime folder, the private folder is made in TMPDIR.
    env.Unset("XDG_RUNTIME_DIR");
    const QString own = PrivateTempFolder();
    const qint64 dead = EndedPid();
    ASSERT_GT(dead, 0);
    const QString stale = QStringLiteral("courtnote-%1-base-aB3dE5.pdf").arg(dead);
    const QString live = OwnTag() + QStringLiteral("base-zZ9yY8.pdf");
    const QString other = QStringLiteral("courtnote-%1-office-aB3dE5").arg(dead);
    for (const QString& name : {stale, live, other})
        QFile(QDir(own).filePath(name)).open(QIODevice::WriteOnly);
    TPDFBaseCheck check;
    check.Program = FakeCheckProgram(folder.path(), "exit 0");
    SetPDFBaseCheck(check);

    EXPECT_EQ(CheckBasePDF("%PDF-1.4 a base"), 0);
    QFile checked(Path("checked.txt"));
    ASSERT_TRUE(checked.open(QIODevice::ReadOnly));
    const QString copy = QString::fromLocal8Bit(checked.readAll());
    EXPECT_EQ(QFileInfo(copy).absolutePath(), own);
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(OwnTag()) + QStringLiteral("base-[A-Za-z0-9]{6}\\.pdf")));
    EXPECT_TRUE(name.match(QFileInfo(copy).fileName()).hasMatch()) << copy.toStdString();
    QStringList left = QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    QStringList kept{live, other};
    kept.sort();
    EXPECT_EQ(left, kept);
}

// A check that cannot be made says why, naming the folder or the program at
// fault; it is not taken for the base's fault. A check that crashes is.
// A temporary folder the check cannot use leads the message, not the base.
TEST_F(MergePDFPodofoTest, ACheckThatCannotBeMadeSaysWhyNamingWhat) {
    const QString program = QStringLiteral("the program \"") + Path("fake-pdfcheck") + "\" ";
    const QString cannot = QStringLiteral("The base PDF cannot be checked: ");
    // What stands at TMPDIR, the user having no runtime folder.
    enum class TTemp { Folder, File, Missing, Refusing };
    const struct {
        const char* Name;
        QByteArray Commands;
        TTemp Temp;
        QString Text;
    } cases[] = {
        // The text of the private folder's own error follows.
        {"a temporary folder that is a file", "exit 0", TTemp::File, cannot},
        {"a temporary folder that does not exist", "exit 0", TTemp::Missing, cannot},
        // The system's reason follows.
        {"a private folder that refuses the copy", "exit 0", TTemp::Refusing, cannot},
        {"threads that cannot start", "exit 26", TTemp::Folder,
         cannot + program +
             "cannot start its threads (the system allows no more of them, or too little memory)"},
        {"another build's check program", "exit 25", TTemp::Folder,
         cannot + program + "is not the one of this Courtnote (it refused its arguments)"},
        {"a crash", "kill -SEGV $$", TTemp::Folder,
         QStringLiteral(
             "The file cannot be used as a base PDF: reading it crashes the PDF library")},
    };
    Write(QStringLiteral("g.layout"), "Items:\n  Text:\n    Expression: X\n");
    Write(QStringLiteral("base.pdf"), MiniPdf("/MediaBox[0 0 200 300]"));
    Write(QStringLiteral("out.pdf"), "old");
    for (const auto& c : cases) {
        TPDFBaseCheck check;
        check.Program = FakeCheckProgram(folder.path(), c.Commands);
        SetPDFBaseCheck(check);
        QFile::remove(Path("tmp"));
        QDir(Path("tmp")).removeRecursively();
        if (c.Temp == TTemp::File)
            Write(QStringLiteral("tmp"), "a file");
        else if (c.Temp != TTemp::Missing)
            QDir(folder.path()).mkdir(QStringLiteral("tmp"));
        env.Set("TMPDIR", Path("tmp"));
        env.Unset("XDG_RUNTIME_DIR");
        std::string expected = BaseError(c.Text);
        if (c.Temp == TTemp::File || c.Temp == TTemp::Missing) {
            try {
                PrivateTempFolder();
                ADD_FAILURE() << c.Name << ": a private folder made";
            } catch (const EInOutError& e) {
                EXPECT_TRUE(e.Message().contains(Path("tmp"))) << e.Message().toStdString();
                expected = ("Error on folder \"" + Path("tmp") + "\": " + c.Text + e.Message())
                               .toStdString();
            }
        }
        std::optional<TImmutableFolder> refusing;
        if (c.Temp == TTemp::Refusing) {
            const QString own = PrivateTempFolder();
            refusing.emplace(own);
            if (!refusing->Marked())
                continue; // the file system has no such mark
            QTemporaryFile probe(QDir(own).filePath(QStringLiteral("probe-XXXXXX")));
            EXPECT_FALSE(probe.open());
            expected = ("Error on folder \"" + own + "\": " + c.Text +
                        "its copy cannot be written to the folder \"" + own + "\" (" +
                        probe.errorString() + ")")
                           .toStdString();
        }
        const std::string refusal =
            MergeRefusal(Path("g.layout"), Path("base.pdf"), Path("out.pdf"), folder.path() + "/");
        refusing.reset();
        EXPECT_EQ(refusal, expected) << c.Name;
        QFile old(Path("out.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old") << c.Name;
    }
    QFile::remove(Path("tmp"));
}

} // namespace

namespace {

// Ink (dark pixels) of a page rendered at 72 dpi in [x0, x1) x [y0, y1), points.
int InkIn(const QImage& page, int x0, int x1, int y0, int y1) {
    int ink = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            ink += page.pixelColor(x, y).lightness() < 160;
    return ink;
}

// Names in any script, bold kept, a NUL inside and texts far longer than
// their boxes: all written, each within its own box.
TEST_F(MergePDFPodofoTest, NamesInAnyScriptKeepTheirWeightAndStayInTheirBoxes) {
    TDateFormatGuard italian;
    const QString gameFile = Path("Hostile.cngame");
    TInstantRef<TCNGame> game = FixtureGame(gameFile);
    game->Team()->SetDescription(QStringLiteral("Łódź Ćwiczenia"));             // bold, not WinAnsi
    game->Opponents()->GetPlayers(0)->SetPlayerSurname(QStringLiteral("陈伟")); // CJK
    game->Opponents()->SetDescription(QStringLiteral("北京首钢"));              // CJK in bold
    game->Team()->GetPlayers(1)->SetPlayerSurname(
        QStringLiteral("Wolfeschlegelsteinhausenbergerdorff Mac Lochlainn Ó Súilleabháin"));
    game->SetCompetition(QStringLiteral("Serie") + QChar(0) + QStringLiteral("Gold ") +
                         QStringLiteral("Lega").repeated(20000));
    ExportGameToPDF(game.get(), gameFile, 0);
    const QString output = Path("GameSheet_Hostile.pdf");

    const QString text = RunTool(QStringLiteral("pdftotext"), {"-layout", output, "-"});
    for (const QString& expected :
         {QStringLiteral("Łódź Ćwiczenia"), QStringLiteral("陈伟"), QStringLiteral("北京首钢"),
          QStringLiteral("Gold"), QStringLiteral("Serie")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // What the boxes cut off is not on the page: the most of the 20000
    // "Lega" of the competition, nor the surname's end.
    EXPECT_LT(text.count(QStringLiteral("Lega")), 1000);
    EXPECT_FALSE(text.contains(QStringLiteral("Súilleabháin")));
    const QString fonts = RunTool(QStringLiteral("pdffonts"), {output});
    EXPECT_TRUE(fonts.contains(QRegularExpression("\\n[A-Z]{6}\\+DejaVuSans-Bold .* yes +yes ")))
        << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QRegularExpression("\\n[A-Z]{6}\\+DroidSansFallback.* yes +yes ")))
        << fonts.toStdString();

    Render(output, QStringLiteral("GameSheet_Hostile")); // for a person to look at
    const QImage page(Render(output, QStringLiteral("GameSheet_Hostile72"), 72));
    // The long surname (second row of our team, 300 to 314) ends at the
    // Player column's edge (269): the left of the points column stays blank.
    EXPECT_GT(InkIn(page, 200, 268, 302, 312), 50);
    EXPECT_EQ(InkIn(page, 271, 278, 302, 312), 0);
    // The competition ends at its field's edge (330), before the season's (340).
    EXPECT_GT(InkIn(page, 250, 328, 127, 138), 50);
    EXPECT_EQ(InkIn(page, 332, 339, 127, 138), 0);
    // The notes box (740 to 794) holds its text; the page below it is blank
    // down to the footer.
    EXPECT_GT(InkIn(page, 45, 550, 748, 790), 500);
    EXPECT_EQ(InkIn(page, 37, 558, 796, 799), 0);
}

// Every total of the sheet is the sum of the rows above it: the team row
// holds the rebounds no player is credited with.
TEST_F(MergePDFPodofoTest, TheTotalsRowIsTheSumOfTheRowsAbove) {
    TDateFormatGuard italian;
    const QString gameFile = Path("Final.cngame");
    TInstantRef<TCNGame> game = FixtureGame(gameFile);
    game->Team()->SetTot_TeamRebs(3);
    game->Opponents()->SetTot_TeamRebs(2);
    ExportGameToPDF(game.get(), gameFile, 0);
    const QList<TWord> words = Words(Path("GameSheet_Final.pdf"));
    // Team blocks: player rows from 286 (ours) and 532 (theirs), 14 points
    // each, then the team row and the totals row.
    for (const double rowsTop : {286.0, 532.0}) {
        const double teamTop = rowsTop + 12 * 14, totalsTop = teamTop + 14;
        // Columns: Pts centred at 289, Reb 329, Ast 369, Stl 409, TO 449, PF 489.
        for (const double centre : {289.0, 329.0, 369.0, 409.0, 449.0, 489.0}) {
            int rows = 0, total = -1, teamRow = 0;
            for (const TWord& w : words) {
                if (qAbs((w.XMin + w.XMax) / 2 - centre) > 12)
                    continue;
                const double middle = (w.YMin + w.YMax) / 2;
                if (middle > rowsTop && middle < teamTop)
                    rows += w.Text.toInt();
                else if (middle > teamTop && middle < totalsTop)
                    teamRow += w.Text.toInt();
                else if (middle > totalsTop && middle < totalsTop + 14)
                    total = w.Text.toInt();
            }
            EXPECT_EQ(rows + teamRow, total) << "column at " << centre << ", rows at " << rowsTop;
            if (centre == 329) {
                EXPECT_EQ(teamRow, rowsTop < 300 ? 3 : 2);
            }
        }
    }
}

} // namespace

namespace {

// The boxes of the sheet that hold a team's name (points from the top left):
// the score rows, and the teams' bands, where "COACH" stands at 366.
struct TNameBox {
    const char* Name;
    bool Opponents;
    double Left, Right, Top, Bottom;
};
constexpr TNameBox NameBoxes[] = {
    {"our score row", false, 40, 255, 192, 210},
    {"their score row", true, 40, 255, 210, 228},
    {"our band", false, 140, 362, 246, 266},
    {"their band", true, 140, 362, 492, 512},
};

// A word that starts in the box.
bool InBox(const TWord& w, const TNameBox& box) {
    const double middle = (w.YMin + w.YMax) / 2;
    return middle > box.Top && middle < box.Bottom && w.XMin >= box.Left - 1 && w.XMin < box.Right;
}

// A team name too long for its boxes keeps its start, cut after a whole
// character and ended with "…" inside the box, on both sheets: no letter is
// halved at the edge and "COACH" beside the band stays a word of its own.
TEST_F(MergePDFPodofoTest, ALongTeamNameEndsWithAnEllipsisInsideEachOfItsBoxes) {
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* Name;
        QString Team, Opponents;
    } cases[] = {
        // Written in Helvetica Bold.
        {"WinAnsi",
         QStringLiteral("Associazione Sportiva Dilettantistica Pallacanestro Virtus Gorizia 1946"),
         QStringLiteral(
             "Real Club Deportivo Baloncesto Ciudad de Santiago de Compostela Obradoiro")},
        // In DejaVu Sans Bold; the Chinese in Droid Sans Fallback, "…" in DejaVu.
        {"beyond WinAnsi",
         QStringLiteral(
             "Klub Sportowy Łódzkie Towarzystwo Koszykówki Ćwiczenia Rekreacji Śródmieście"),
         QStringLiteral(
             "北京首钢篮球俱乐部有限公司北京首钢篮球俱乐部有限公司北京首钢篮球俱乐部有限公司"
             "北京首钢篮球俱乐部有限公司北京首钢篮球俱乐部有限公司北京")},
    };
    for (const bool doubleTeam : {false, true})
        for (const auto& c : cases) {
            const std::string trace = std::string(c.Name) + (doubleTeam ? ", two teams" : "");
            SCOPED_TRACE(trace);
            const QString gameFile = Path("Long.cngame");
            QFile::remove(gameFile);
            TInstantRef<TCNGame> game = FixtureGame(gameFile);
            game->SetDoubleTeam(doubleTeam);
            game->Team()->SetDescription(c.Team);
            game->Opponents()->SetDescription(c.Opponents);
            ExportGameToPDF(game.get(), gameFile, 0);
            const QString output = Path("GameSheet_Long.pdf");
            const QList<TWord> words = Words(output);
            for (const TNameBox& box : NameBoxes) {
                const QString name = box.Opponents ? c.Opponents : c.Team;
                QStringList inBox;
                double right = 0;
                for (const TWord& w : words)
                    if (InBox(w, box)) {
                        inBox << w.Text;
                        right = qMax(right, w.XMax);
                    }
                const QString shown = inBox.join(QLatin1Char(' '));
                EXPECT_TRUE(shown.endsWith(ellipsis)) << box.Name << ": " << shown.toStdString();
                const QString start = shown.chopped(1);
                EXPECT_TRUE(name.startsWith(start) && start.size() >= 12)
                    << box.Name << ": " << shown.toStdString();
                // In the box, and as far along as the next character leaves no room.
                EXPECT_LE(right, box.Right + 0.5) << box.Name;
                EXPECT_GT(right, box.Right - 14) << box.Name;
            }
            int coach = 0;
            for (const TWord& w : words)
                coach += w.Text == QLatin1String("COACH");
            EXPECT_EQ(coach, 2);
            Render(output,
                   QStringLiteral("LongNames_%1%2")
                       .arg(QString::fromLatin1(c.Name).replace(u' ', u'_'))
                       .arg(doubleTeam ? "_TwoTeams" : ""),
                   80);
        }
}

} // namespace

namespace {

// The cut of a line too long for its box falls between graphemes, never
// inside one: "ᄀᄀ", two leading jamo of Korean, is one grapheme of two
// characters each as wide as a letter (no letters of a name are halved).
TEST_F(MergePDFPodofoTest, ALineTooLongForItsBoxIsCutBetweenGraphemes) {
    {
        QPdfWriter blank(Path("blank.pdf"));
        QPainter painter(&blank);
    }
    const QString grapheme = QString(QChar(0x1100)).repeated(2);
    const QString text = QStringList(20, grapheme).join(u' ');
    QByteArray layout = "DefaultFont: Helvetica\n  Size: 10\nItems:\n";
    constexpr int Widths[] = {40, 44, 48, 52, 56, 60, 64, 68, 72, 76};
    for (std::size_t i = 0; i < std::size(Widths); ++i)
        layout += "  TextBox:\n    Expression: " + text.toUtf8() +
                  "\n    Left: 100\n    Top: " + QByteArray::number(100 + 20 * int(i)) +
                  "\n    Width: " + QByteArray::number(Widths[i]) +
                  "\n    Height: 14\n    VertAlign: TopNoWrap\n";
    Write(QStringLiteral("g.layout"), layout);
    TMergePDFEngine engine;
    engine.MergePDF(Path("g.pdf"), Path("g.layout"), Path("blank.pdf"), nullptr,
                    folder.path() + "/");
    Render(Path("g.pdf"), QStringLiteral("GraphemeCut"));
    QMap<int, QStringList> lines; // by the box's top
    for (const TWord& w : Words(Path("g.pdf")))
        lines[qRound((w.YMin - 100) / 20)] << w.Text;
    ASSERT_EQ(lines.size(), qsizetype(std::size(Widths)));
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const QString shown = it.value().join(u' ');
        const int width = Widths[it.key()];
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << width << ": " << shown.toStdString();
        for (const QString& word : shown.chopped(1).split(u' ', Qt::SkipEmptyParts))
            EXPECT_EQ(word.toStdString(), grapheme.toStdString())
                << width << ": " << shown.toStdString();
    }
}

} // namespace
