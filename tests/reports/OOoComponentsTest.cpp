/*
 * Tests the office components unit against a recording fake suite that stands in for the office:
 * URL conversion, argument building, value formatting, colour conversion, connection errors, the
 * document lifecycle, and Writer and Calc operations. OfficeFixture installs the fake through
 * SetOOoSuite and changes the desk's format settings. TearDown puts back both the previous suite
 * and the saved settings, so every test starts from the same state. Tests check results by reading
 * the fake's recorded calls (CallNames, FindCall, Calls) and its document data. The Writer and
 * Calc fixtures build their template document before calling Open, because loading reads that
 * data.
 */
#include "reports/OOoComponents.h"

#include "platform/rtl/StopRequest.h"

#include "support/OfficeTesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the properties' order, so tests can compare the exact sequence of arguments a descriptor
// builds.
QStringList Names(const TOfficeProperties& props) {
    QStringList names;
    for (const TOfficeProperty& p : props)
        names << p.Name;
    return names;
}

// Returns the first property with that name, or an empty Variant when there is none, so a missing
// property and an empty value compare alike.
Variant Arg(const TOfficeProperties& props, const QString& name) {
    for (const TOfficeProperty& p : props)
        if (p.Name == name)
            return p.Value;
    return Variant();
}

// The fake suite in place of the office for each test, and a desk whose
// settings differ from the unit's separators ("." decimals, "-" in dates).
class OfficeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Suite stays a non-owning pointer; ownership passes to the unit and the object lives
        // until TearDown puts back the previous suite.
        auto suite = std::make_unique<TRecordingOfficeSuite>();
        Suite = suite.get();
        // SetOOoSuite hands back the suite it replaces, kept so TearDown can reinstall it.
        FPrevious = SetOOoSuite(std::move(suite));
        // The desk uses "." and "-", while the unit formats with "," (see the VariantToString
        // cases), so a test can see whether the unit put the desk's settings back.
        FSaved = FormatSettings();
        TFormatSettings fs = FSaved;
        fs.DecimalSeparator = '.';
        fs.DateSeparator = '-';
        fs.TimeSeparator = ':';
        fs.ShortDateFormat = "dd/mm/yyyy";
        fs.LongTimeFormat = "hh:nn:ss";
        SetFormatSettings(fs);
        // A failed ASSERT here ends the test before its body runs; TearDown still runs and
        // restores the suite and settings.
        ASSERT_TRUE(Folder.isValid());
    }
    void TearDown() override {
        // Clears any hook a test installed, since such hooks capture locals of that test.
        SetOOoBusyHook({});
        SetFormatSettings(FSaved);
        SetOOoSuite(std::move(FPrevious));
    }

    // A document registered with the fake under the URL of a file that exists.
    std::shared_ptr<TFakeDocumentData> AddDocument(const QString& name, const QString& kind) {
        // The file is created empty so the unit's existence check passes; its content is never
        // read.
        const QString path = Folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        auto data = std::make_shared<TFakeDocumentData>();
        data->Kind = kind;
        // Keyed by OOoFileNameToURL, the same conversion the unit uses when it loads, so the fake
        // finds the document; adding the same name again replaces the entry.
        Suite->Documents[OOoFileNameToURL(path)] = data;
        return data;
    }
    template <typename T> void Open(T& component, const QString& name) {
        // Errors about a missing document quote the component's object name, so a fixed name keeps
        // messages predictable.
        component.setObjectName("Component");
        component.SetFileName(Folder.filePath(name));
        component.LoadDocument();
    }

    TRecordingOfficeSuite* Suite = nullptr;
    QTemporaryDir Folder;

private:
    // Owns whatever suite was installed before this test.
    std::unique_ptr<IOfficeSuite> FPrevious;
    TFormatSettings FSaved;
};

// ---------------------------------------------------------------------------
// Unit routines

TEST(OOoUrls, FileNamesAndUrlsConvertBothWays) {
    // Each pair is a native name and its URL: backslashes become slashes, a space becomes %20, '#'
    // becomes %23, '%' becomes %25, and 'à' becomes its UTF-8 bytes %C3%A0.
    struct Case {
        const char* name;
        const char* url;
    } cases[] = {
        {R"(C:\a\b.ott)", "file:///C:/a/b.ott"},
        {"/home/scout/my game.ott", "file:///home/scout/my%20game.ott"},
        {"/tmp/a#1.odt", "file:///tmp/a%231.odt"},
        {"/tmp/100%.odt", "file:///tmp/100%25.odt"},
        {"/tmp/città.odt", "file:///tmp/citt%C3%A0.odt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OOoFileNameToURL(c.name), c.url);
        const QString back = OOoURLToFileName(c.url);
        // Converting back yields forward slashes, so the expected name has its backslashes
        // replaced first.
        EXPECT_EQ(back, QString(c.name).replace('\\', '/'));
    }
    // The "file" scheme is matched without regard to case; a plain path, another scheme or an
    // empty string all give an empty name.
    EXPECT_EQ(OOoURLToFileName("FILE:///tmp/a%20b.odt"), "/tmp/a b.odt");
    EXPECT_EQ(OOoURLToFileName("/tmp/a.odt"), "");
    EXPECT_EQ(OOoURLToFileName("http://example.org/a.png"), "");
    EXPECT_EQ(OOoURLToFileName(""), "");
}

// GetArgs adds only the fields that were set, always in this fixed order, and always includes
// AsTemplate.
TEST(OOoArgs, MediaDescriptorPassesOnlyWhatIsSetInItsOrder) {
    TOOoMediaDescriptor only(nullptr);
    only.FileName = "/tmp/a.ott";
    const TOfficeProperties args = only.GetArgs();
    EXPECT_EQ(Names(args), QStringList({"URL", "AsTemplate"}));
    EXPECT_EQ(Arg(args, "URL"), Variant("file:///tmp/a.ott"));
    // With only FileName set, AsTemplate still goes out as true.
    EXPECT_EQ(Arg(args, "AsTemplate"), Variant(true));

    TOOoMediaDescriptor all(nullptr);
    all.FileName = "/tmp/a.ott";
    all.AsTemplate = true;
    all.Author = "Ann";
    all.Comment = "c";
    all.FilterName = "writer8";
    all.FilterOptions = "o";
    all.Hidden = true;
    all.JumpMark = "j";
    all.OverWrite = true;
    all.Password = "p";
    all.Preview = true;
    all.ReadOnly = true;
    const TOfficeProperties full = all.GetArgs();
    EXPECT_EQ(Names(full),
              QStringList({"URL", "AsTemplate", "Author", "Comment", "FilterName", "FilterOptions",
                           "Hidden", "JumpMark", "OverWrite", "Password", "Preview", "ReadOnly"}));
    EXPECT_EQ(Arg(full, "AsTemplate"), Variant(false));

    TOOoMediaDescriptor none(nullptr);
    // An empty descriptor gives no URL, but AsTemplate is still passed.
    EXPECT_EQ(Names(none.GetArgs()), QStringList({"AsTemplate"}));
}

TEST(OOoArgs, PrinterAndPrintArguments) {
    TOOoPrinterDescriptor printer(nullptr);
    // Without a printer name the Name property is left out, but orientation and paper format are
    // always sent.
    EXPECT_EQ(Names(printer.GetArgs()), QStringList({"PaperOrientation", "PaperFormat"}));
    printer.PrinterName = "Office";
    printer.PaperOrientation = poLandscape;
    printer.SetPaperFormat("letter");
    TOfficeProperties args = printer.GetArgs();
    EXPECT_EQ(Names(args), QStringList({"Name", "PaperOrientation", "PaperFormat"}));
    // Landscape goes out as the integer 1 and the paper format as its enum value.
    EXPECT_EQ(Arg(args, "PaperOrientation"), Variant(1));
    EXPECT_EQ(Arg(args, "PaperFormat"), Variant(int(pfLETTER)));
    // An unknown format name leaves the previous format in place instead of resetting it.
    printer.SetPaperFormat("Folio");
    EXPECT_EQ(printer.PaperFormat, pfLETTER);

    TOOoPrintOptions print(nullptr);
    EXPECT_EQ(Names(print.GetArgs()), QStringList({"CopyCount"}));
    // A copy count of zero drops CopyCount, and with nothing else set the list is empty.
    print.Copycount = 0;
    EXPECT_TRUE(print.GetArgs().empty());
    print.Copycount = 2;
    print.FileName = "/tmp/out file.ps";
    print.Collate = true;
    print.Sort = true;
    print.Pages = "1-2";
    args = print.GetArgs();
    EXPECT_EQ(Names(args), QStringList({"CopyCount", "FileName", "Collate", "Sort", "Pages"}));
    // The print file name is passed as a percent-encoded URL, not as a path.
    EXPECT_EQ(Arg(args, "FileName"), Variant("file:///tmp/out%20file.ps"));
}

// Booleans become Yes or No, numbers use ",", a zero date/time gives an empty string, a time-only
// value gives just the time, and a date with a fraction gives date and time.
TEST_F(OfficeFixture, VariantToStringUsesTheUnitsSeparatorsAndRestoresTheDesks) {
    struct Case {
        Variant value;
        const char* text;
    } cases[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant(42), "42"},
        {Variant(qint64(-7000000000)), "-7000000000"},
        {Variant("text"), "text"},
        {Variant(true), "Yes"},
        {Variant(false), "No"},
        {Variant(3.25), "3,25"},
        {Variant(0.1 + 0.2), "0,3"},
        {Variant::FromDateTime(0), ""},
        {Variant::FromDateTime(0.5), "12:00"},
        {Variant::FromDateTime(EncodeTime(9, 5, 30, 0)), "09:05:30"},
        {Variant::FromDateTime(EncodeDate(2025, 12, 31)), "31/12/2025"},
        {Variant::FromDateTime(EncodeDate(2025, 12, 31) + 0.75), "31/12/2025 18:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OOoVariantToString(c.value), c.text);
    }
    // After formatting with its own separators, the unit has put the desk's "." and "-" back.
    EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
    EXPECT_EQ(FormatSettings().DateSeparator, '-');

    // A value type the unit can't format raises EVariantError, and the desk settings are restored
    // even on that path.
    const Variant other(QVariant::fromValue(TOfficeOtherValue{"com.sun.star.awt.Size"}));
    EXPECT_THROW(OOoVariantToString(other), EVariantError);
    EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
    EXPECT_EQ(FormatSettings().DateSeparator, '-');
}

TEST(OOoColors, RedAndBlueSwap) {
    // OOoColorToRGB swaps the red and blue bytes: RGB(0x11, 0x22, 0x33) is 0x00332211 and comes
    // back as 0x112233; 0x00FF0000 becomes 0x000000FF.
    EXPECT_EQ(OOoColorToRGB(RGB(0x11, 0x22, 0x33)), 0x112233);
    EXPECT_EQ(OOoColorToRGB(0x00FF0000), 0x000000FF);
}

// ---------------------------------------------------------------------------
// Connection and documents

TEST_F(OfficeFixture, ConnectionFailureGivesTheWarningAndEndsBusy) {
    // Makes the fake's connect step fail with this office error.
    Suite->ConnectError = EOfficeError("com.sun.star.connection.NoConnectException", "no office");
    QStringList busy;
    // Records every busy or idle change; a failed connection must still give exactly one busy
    // followed by one idle.
    SetOOoBusyHook([&busy](bool b) { busy << (b ? "busy" : "idle"); });
    TOOoWriter writer;
    try {
        writer.CreateNewDocument();
        FAIL() << "no error";
    } catch (const EOpenOfficeException& e) {
        // The message is a warning header, a line naming the LibreOffice site, and a closing
        // "LibreOffice Errorcode: type: message" line.
        EXPECT_TRUE(e.Message().startsWith("Warning: problem using LibreOffice:\r\n"));
        EXPECT_TRUE(e.Message().contains("\"https://www.libreoffice.org\".\r\n"));
        EXPECT_TRUE(e.Message().endsWith(
            "LibreOffice Errorcode: com.sun.star.connection.NoConnectException: no office"));
    }
    EXPECT_EQ(busy, QStringList({"busy", "idle"}));
    // After a failed connect, neither the unit nor the component counts as connected or active.
    EXPECT_FALSE(OOoIsConnected());
    EXPECT_FALSE(writer.Active());
}

// An office that is there but slow to answer is not a missing one: the user
// is told it did not answer in time, not to install it; a stop is the user's.
TEST_F(OfficeFixture, AConnectionThatTimesOutOrIsStoppedSaysSo) {
    // Each case installs a connect callback that throws; a timeout keeps its own detail text
    // inside the message, and a user stop returns OperationStoppedText with no warning header.
    const struct {
        const char* Name;
        std::function<void()> Failure;
        QString Expected;
    } cases[] = {
        {"no answer in time",
         [] {
             throw EOfficeTimeout("com.sun.star.connection.NoConnectException",
                                  "LibreOffice did not answer within 60 seconds");
         },
         "Warning: problem using LibreOffice:\r\n"
         "LibreOffice did not answer in time (LibreOffice did not answer within 60 seconds).\r\n"
         "Please try again; if the problem persists, close the other office programs."},
        {"stopped by the user",
         [] {
             throw EOfficeStopped("com.sun.star.connection.NoConnectException",
                                  OperationStoppedText());
         },
         OperationStoppedText()},
    };
    for (const auto& c : cases) {
        Suite->OnConnect = c.Failure;
        TOOoWriter writer;
        try {
            writer.CreateNewDocument();
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EOpenOfficeException& e) {
            EXPECT_EQ(e.Message(), c.Expected) << c.Name;
            // Neither failure may tell the user to install the office.
            EXPECT_FALSE(e.Message().contains("install")) << c.Name;
        }
        EXPECT_FALSE(OOoIsConnected()) << c.Name;
    }
}

TEST_F(OfficeFixture, NewDocumentIsLoadedFromTheFactoryWithItsInfo) {
    TOOoWriter writer;
    writer.SetTitle("Game");
    // A title set before a document exists is not sent yet; it is applied after the load.
    EXPECT_EQ(Suite->FindCall("SetTitleAndDescription"), nullptr);
    writer.SetTargetFrame(tfBlank);
    // Activating with no file name creates a new document from the swriter factory URL, with the
    // "_blank" frame from tfBlank and flags "0".
    writer.SetActive(true);
    ASSERT_TRUE(writer.Active());
    const TOfficeCall* load = Suite->FindCall("LoadComponentFromURL");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->Args, QStringList({"private:factory/swriter", "_blank", "0"}));
    EXPECT_EQ(Names(load->Properties), QStringList({"AsTemplate"}));
    EXPECT_EQ(Suite->LastDocument->Title, "Game");
    EXPECT_TRUE(OOoIsConnected());
}

TEST_F(OfficeFixture, LoadingNeedsAFileAndADocument) {
    TOOoCalc calc;
    calc.SetFileName(Folder.filePath("missing.ots"));
    // A file that doesn't exist raises EInOutError rather than an office exception.
    EXPECT_THROW(calc.LoadDocument(), EInOutError);

    AddDocument("t.ots", "scalc")->Title = "Stored title";
    calc.SetFileName(Folder.filePath("t.ots"));
    // Makes the fake's load return no document, which the unit reports as "not found" with the
    // full path.
    Suite->ReturnNoDocument = true;
    try {
        calc.LoadDocument();
        FAIL() << "no error";
    } catch (const EOpenOfficeException& e) {
        EXPECT_EQ(e.Message(), "Error: document \"" + Folder.filePath("t.ots") + "\" not found");
    }
    Suite->ReturnNoDocument = false;
    calc.LoadDocument();
    // After a real load, the title is the one stored in the document.
    EXPECT_EQ(calc.Title(), "Stored title");
}

TEST_F(OfficeFixture, OperationsWithoutDocumentNameTheComponent) {
    TOOoWriter writer;
    writer.setObjectName("OOoWriter1");
    // Every operation that needs a document raises the same error, naming the component by its
    // object name.
    const auto operations = std::vector<std::function<void()>>{
        [&] { writer.SaveDocument(); },
        [&] { writer.SaveAsDocument("/tmp/x.odt", true, false); },
        [&] { writer.ExportToPDF("", pqPrintQuality); },
        [&] { writer.PrintDocument(); },
        [&] { writer.InsertText("x"); },
        [&] { writer.ClearUserFields(); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            FAIL() << "no error";
        } catch (const EOpenOfficeException& e) {
            EXPECT_EQ(e.Message(), "Error: no document was loaded into \"OOoWriter1\" component");
        }
    }
    // Closing with nothing open must not raise.
    writer.CloseDocument(); // nothing open: nothing to do
}

TEST_F(OfficeFixture, SameFileNameKeepsTheDocumentOpenAnotherClosesIt) {
    AddDocument("a.ott", "swriter");
    AddDocument("b.ott", "swriter");
    TOOoWriter writer;
    Open(writer, "a.ott");
    // Setting the same file name again does nothing; a different name closes the open document,
    // which the fake records as Dispose.
    writer.SetFileName(Folder.filePath("a.ott"));
    EXPECT_TRUE(writer.Active());
    writer.SetFileName(Folder.filePath("b.ott"));
    EXPECT_FALSE(writer.Active());
    EXPECT_TRUE(Suite->CallNames().contains("Dispose"));
}

TEST_F(OfficeFixture, LoadingOrCreatingOverAnOpenDocumentClosesItFirst) {
    AddDocument("a.ott", "swriter");
    TOOoWriter writer;
    Open(writer, "a.ott");
    // The same name again keeps the document open; loading it then replaces it.
    writer.SetFileName(Folder.filePath("a.ott"));
    // An explicit load closes the document it replaces before loading again; the index check
    // requires Dispose to be the call just before the last LoadComponentFromURL.
    writer.LoadDocument();
    EXPECT_EQ(Suite->CallNames().count("Dispose"), 1);
    EXPECT_EQ(Suite->CallNames().indexOf("Dispose"),
              Suite->CallNames().lastIndexOf("LoadComponentFromURL") - 1);
    // A new document over the open one.
    writer.CreateNewDocument();
    EXPECT_EQ(Suite->CallNames().count("Dispose"), 2);
    EXPECT_TRUE(writer.Active());
    EXPECT_FALSE(Suite->LastDocument->Disposed);
}

TEST_F(OfficeFixture, AComponentClosesItsDocumentWhenItGoes) {
    AddDocument("a.ott", "swriter");
    {
        TOOoWriter writer;
        Open(writer, "a.ott");
        EXPECT_FALSE(Suite->LastDocument->Disposed);
    }
    // Destroying the component disposes the document it held.
    EXPECT_TRUE(Suite->LastDocument->Disposed);
}

// An IOException becomes the "opened and locked" message with only its type; every other office
// error comes through as "type: message".
TEST_F(OfficeFixture, StoreErrorsRaise) {
    struct Case {
        const char* type;
        const char* message;
        const char* expected;
    } cases[] = {
        {"com.sun.star.io.IOException", "locked",
         "Error during opening or saving of a LibreOffice document!\r\n"
         "Probably the same document is already opened and locked by another application.\r\n"
         "LibreOffice Errorcode: \"com.sun.star.io.IOException\""},
        {"com.sun.star.task.ErrorCodeIOException", "SfxBaseModel::impl_store failed",
         "com.sun.star.task.ErrorCodeIOException: SfxBaseModel::impl_store failed"},
        {"com.sun.star.uno.RuntimeException", "gone", "com.sun.star.uno.RuntimeException: gone"},
    };
    AddDocument("a.odt", "swriter");
    TOOoWriter writer;
    Open(writer, "a.odt");
    const auto stores = std::vector<std::function<void()>>{
        [&] { writer.SaveDocument(); },
        [&] { writer.SaveAsDocument(Folder.filePath("b.odt"), true, false); },
        [&] { writer.ExportToPDF("", pqPrintQuality); },
        [&] { writer.ExportToMSOffice(""); },
    };
    for (const Case& c : cases) {
        // From here on every store call on the fake fails with this error, so each of the four
        // store operations must map it the same way.
        Suite->StoreError = EOfficeError(c.type, c.message);
        for (const auto& store : stores) {
            SCOPED_TRACE(c.type);
            try {
                store();
                ADD_FAILURE() << "no error";
            } catch (const EOpenOfficeException& e) {
                EXPECT_EQ(e.Message(), c.expected);
            }
        }
    }
}

TEST_F(OfficeFixture, SaveAsPassesTheDescriptorAndReadOnlyFalse) {
    AddDocument("a.ott", "swriter");
    TOOoWriter writer;
    Open(writer, "a.ott");
    writer.SaveAsDocument(Folder.filePath("out.odt"), true, false);
    const TOfficeCall* call = Suite->FindCall("StoreAsURL");
    ASSERT_NE(call, nullptr);
    // SaveAs passes the target URL both as the first argument and as the URL property, sends
    // ReadOnly as false, and makes the new path the component's file name.
    EXPECT_EQ(call->Args.front(), OOoFileNameToURL(Folder.filePath("out.odt")));
    EXPECT_EQ(Names(call->Properties), QStringList({"URL", "AsTemplate", "OverWrite", "ReadOnly"}));
    EXPECT_EQ(Arg(call->Properties, "ReadOnly"), Variant(false));
    EXPECT_EQ(writer.FileName(), Folder.filePath("out.odt"));
}

TEST_F(OfficeFixture, ExportsFollowTheOutputsExtension) {
    struct Case {
        TooDocumentType type;
        const char* kind;
        const char* output;
        const char* file;
        const char* filter;
    } cases[] = {
        {dtWriter, "swriter", "out.docx", "out.docx", "MS Word 2007 XML"},
        {dtWriter, "swriter", "out.DOC", "out.DOC", "MS Word 97"},
        {dtWriter, "swriter", "", "doc.docx", "MS Word 2007 XML"},
        {dtWriter, "swriter", "out.odt", "out.docx", "MS Word 2007 XML"},
        {dtCalc, "scalc", "out.xlsx", "out.xlsx", "Calc MS Excel 2007 XML"},
        {dtCalc, "scalc", "out.xls", "out.xls", "MS Excel 97"},
        {dtCalc, "scalc", "out.docx", "out.xlsx", "Calc MS Excel 2007 XML"},
        {dtImpress, "simpress", "", "doc.pptx", "Impress MS PowerPoint 2007 XML"},
        {dtImpress, "simpress", "out.ppt", "out.ppt", "MS PowerPoint 97"},
        {dtDraw, "sdraw", "", "doc.wmf", "draw_wmf_Export"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // Re-adding doc.ott each pass replaces the fake entry, so each case opens a fresh document
        // of its own kind.
        AddDocument("doc.ott", c.kind);
        TOOoDocument document;
        document.SetDocumentType(c.type);
        Open(document, "doc.ott");
        const QString output = *c.output ? Folder.filePath(c.output) : QString();
        document.ExportToMSOffice(output);
        const TOfficeCall& call = Suite->Calls().back();
        const QString url = OOoFileNameToURL(Folder.filePath(c.file));
        EXPECT_EQ(call.Name, "StoreToURL");
        EXPECT_EQ(call.Args.front(), url);
        // Exports send only URL and FilterName, in that order.
        EXPECT_EQ(call.Properties,
                  TOfficeProperties({{"URL", url}, {"FilterName", QString(c.filter)}}));
    }
    TOOoCalc calc;
    AddDocument("doc.ots", "scalc");
    Open(calc, "doc.ots");
    // An empty PDF name gives doc.pdf next to the document; press quality sets CompressionMode to
    // 2.
    calc.ExportToPDF("", pqPressQuality);
    const TOfficeCall& pdf = Suite->Calls().back();
    const QString url = OOoFileNameToURL(Folder.filePath("doc.pdf"));
    EXPECT_EQ(pdf.Properties, TOfficeProperties({{"URL", url},
                                                 {"FilterName", QString("calc_pdf_Export")},
                                                 {"CompressionMode", 2}}));
}

TEST_F(OfficeFixture, PrintAndPaths) {
    AddDocument("a.odt", "swriter");
    TOOoWriter writer;
    Open(writer, "a.odt");
    writer.PrinterDescriptor()->PaperFormat = pfA3;
    writer.PrintDocument();
    // Printing sends the printer settings and then prints, as the last two calls.
    EXPECT_EQ(Suite->CallNames().mid(Suite->CallNames().size() - 2),
              QStringList({"SetPrinter", "Print"}));
    // Paper format A3 goes out as the integer 0.
    EXPECT_EQ(Arg(Suite->FindCall("SetPrinter")->Properties, "PaperFormat"), Variant(0));
    const QString paths = writer.QueryPredefinedPaths();
    // Each path is one "Variable=... Path=..." line ending in CRLF; the fake answers with ten
    // lines.
    EXPECT_TRUE(paths.startsWith("Variable=$(home) Path=file:///fake/home\r\n"
                                 "Variable=$(inst) Path=file:///fake/inst\r\n"));
    EXPECT_EQ(paths.count("\r\n"), 10);
}

// ---------------------------------------------------------------------------
// Writer

class WriterFixture : public OfficeFixture {
protected:
    // Three masters, two of them user fields and one a SetExpression, and a "Players" table of
    // three rows r1..r3, each followed by "x" and "y".
    void SetUp() override {
        OfficeFixture::SetUp();
        Data = AddDocument("t.ott", "swriter");
        Data->Masters = {{"com.sun.star.text.FieldMaster.User.Total", "0"},
                         {"com.sun.star.text.FieldMaster.User.Team", "old"},
                         {"com.sun.star.text.FieldMaster.SetExpression.Table", ""}};
        TFakeTextTable players{"Players", {}, {}};
        for (int r = 0; r < 3; ++r)
            players.Rows.push_back({"r" + QString::number(r + 1), "x", "y"});
        Data->Tables.push_back(players);
        Open(Writer, "t.ott");
    }
    // Counts how often the document was asked to do the named call, as recorded by the fake.
    int WritesOf(const QString& name) const { return int(Suite->CallNames().count(name)); }
    std::shared_ptr<TFakeDocumentData> Data;
    TOOoWriter Writer;
};

// The table grows to start + count - 1 rows and never shrinks: {2,5} gives 6, {2,1} keeps 3, {1,3}
// keeps 3, {3,2} gives 4.
TEST_F(WriterFixture, TableRowsGrowToTheCountAndZeroRemovesTheTable) {
    struct Case {
        int start, count, rows;
    } cases[] = {{2, 5, 6}, {2, 1, 3}, {1, 3, 3}, {3, 2, 4}};
    for (const Case& c : cases) {
        // Each case starts again from three rows.
        Data->Tables.front().Rows.resize(3, {"", "", ""});
        Writer.SetTableRows("Players", c.start, c.count);
        EXPECT_EQ(Data->Tables.front().Rows.size(), size_t(c.rows)) << c.start << " " << c.count;
    }
    Writer.SetTableRows("Nobody", 2, 5); // a missing table: nothing
    // A count of zero removes the table itself.
    Writer.SetTableRows("Players", 2, 0);
    EXPECT_EQ(Writer.GetTableCount(), 0);
}

// SetTableContent(name, 2, 2) visits table rows 2 and 3 (cells A2 to C3), giving the handler row
// numbers counted from the start row (1, 2) and columns from 1.
TEST_F(WriterFixture, CellWalkerVisitsEveryCellAndWritesOnlyChanges) {
    QStringList seen;
    Writer.OnSetCellText = [&](IOfficeTextCell& cell, const QString& table, int row, int col,
                               QString& text) {
        seen << QString("%1 %2 %3,%4 %5").arg(table, cell.Name()).arg(row).arg(col).arg(text);
        // Only B3's text changes; a CRLF in the new text becomes a line break within that one
        // cell.
        if (cell.Name() == "B3")
            text = "a\r\nb";
    };
    Writer.SetTableContent("Players", 2, 2);
    EXPECT_EQ(seen, QStringList({"Players A2 1,1 r2", "Players B2 1,2 x", "Players C2 1,3 y",
                                 "Players A3 2,1 r3", "Players B3 2,2 x", "Players C3 2,3 y"}));
    // Only the changed cell is written, as two lines of one cell.
    EXPECT_EQ(WritesOf("ClearText"), 1);
    // The cell is cleared and rewritten once, holding "a\nb" after a single InsertLineBreak.
    EXPECT_EQ(Data->Tables.front().Rows[2][1], "a\nb");
    EXPECT_EQ(WritesOf("InsertLineBreak"), 1);

    seen.clear();
    // A count of zero visits nothing and removes the table, as SetTableRows does.
    Writer.SetTableContent("Players", 2, 0);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(Writer.GetTableCount(), 0);
}

// Cell names run A to Z and then a to z, so the walker stops at column 52, named "z1", even with
// 60 values in the row.
TEST_F(WriterFixture, NoColumnPastTheFiftySecond) {
    Data->Tables.front().Rows = {std::vector<QString>(60, "v")};
    int last = 0;
    QString lastName;
    Writer.OnGetCellText = [&](IOfficeTextCell& cell, const QString&, int, int col, QString&) {
        last = col;
        lastName = cell.Name();
    };
    Writer.GetTableContent("Players", 1, 1);
    EXPECT_EQ(last, 52);
    EXPECT_EQ(lastName, "z1");
    std::unique_ptr<IOfficeTextTable> table = Writer.Document()->TextTableByName("Players");
    // GetCellByRowCol returns null past column 52, and for row 2 because the table now has one
    // row.
    EXPECT_EQ(Writer.GetCellByRowCol(*table, 1, 53), nullptr);
    EXPECT_EQ(Writer.GetCellByRowCol(*table, 2, 1), nullptr);
}

TEST_F(WriterFixture, UserFieldsAreFoundWithoutRegardToCase) {
    std::unique_ptr<IOfficeFieldMaster> master;
    // The name is matched without regard to case, and only among User masters.
    EXPECT_TRUE(Writer.FindUserFieldMaster("total", master));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetProperty("Content"), Variant("0"));
    // The SetExpression master isn't a user field, so the lookup fails and the out pointer is
    // reset to null.
    EXPECT_FALSE(Writer.FindUserFieldMaster("Table", master)); // not a user field
    EXPECT_EQ(master, nullptr);

    Variant value;
    EXPECT_TRUE(Writer.GetUserFieldValue("Team", value));
    EXPECT_EQ(value, Variant("old"));
    EXPECT_FALSE(Writer.GetUserFieldValue("Nobody", value));
    // The value is stored through OOoVariantToString, so 2.5 becomes "2,5".
    EXPECT_TRUE(Writer.SetUserFieldValue("Team", 2.5));
    EXPECT_EQ(Data->Master("com.sun.star.text.FieldMaster.User.Team")->Content, "2,5");
    EXPECT_FALSE(Writer.SetUserFieldValue("Nobody", 1));
}

TEST_F(WriterFixture, FieldHandlersWriteBackOnlyChangedValues) {
    QStringList seen;
    // The handler gets each user field's current content and may change it.
    Writer.OnSetUserFields = [&](IOfficeFieldMaster&, const QString& name, Variant& value) {
        seen << name + "=" + value.AsString();
        if (name == "Total")
            value = 87;
        if (name == "Team")
            value = QString("old"); // the same text again
    };
    Writer.SetUserFieldsValues();
    EXPECT_EQ(seen, QStringList({"Total=0", "Team=old"}));
    EXPECT_EQ(Data->Master("com.sun.star.text.FieldMaster.User.Total")->Content, "87");
    // Only Total changed, so one SetContent is written and the fields are refreshed once.
    EXPECT_EQ(WritesOf("SetContent"), 1);
    EXPECT_EQ(WritesOf("RefreshTextFields"), 1);

    Writer.OnSetUserFields = [](IOfficeFieldMaster&, const QString&, Variant&) {};
    // With no changes the fields aren't refreshed again.
    Writer.SetUserFieldsValues();
    EXPECT_EQ(WritesOf("RefreshTextFields"), 1);
}

TEST_F(WriterFixture, InsertUserFieldMakesOrFills) {
    // An existing master, matched without regard to case, is only filled, and no field is
    // returned.
    EXPECT_EQ(Writer.InsertUserField("TOTAL", 12), nullptr);
    EXPECT_EQ(Data->Master("com.sun.star.text.FieldMaster.User.Total")->Content, "12");

    // A new name makes a master with this content and returns a field that can be inserted.
    std::unique_ptr<IOfficeTextField> field = Writer.InsertUserField("Coach", "Rossi");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Data->Master("com.sun.star.text.FieldMaster.User.Coach")->Content, "Rossi");
    Writer.InsertText("Coach: ");
    Writer.InsertField(*field);
    Writer.InsertMultiLineText({"a", "b"});
    // The fake shows a field as its master name in angle brackets, and the multi-line insert ends
    // each line with a newline.
    EXPECT_EQ(Data->Text, "Coach: <com.sun.star.text.FieldMaster.User.Coach>a\nb\n");
}

TEST_F(WriterFixture, ClearUserFieldsEndsWhenAMasterSurvives) {
    // Total's master stays in place after its dispose.
    Data->Masters[0].SurvivesDispose = true;
    Writer.ClearUserFields();
    // Each user master gets one dispose attempt and the survivor is not retried, so Team goes,
    // Total stays, and the SetExpression master is left alone.
    EXPECT_EQ(WritesOf("DisposeMaster"), 2);
    QStringList left;
    for (const TFakeFieldMaster& m : Data->Masters)
        left << m.Name;
    EXPECT_EQ(left, QStringList({"com.sun.star.text.FieldMaster.User.Total",
                                 "com.sun.star.text.FieldMaster.SetExpression.Table"}));
    EXPECT_EQ(WritesOf("RefreshTextFields"), 1);
}

TEST_F(WriterFixture, PicturesAreSwappedByFileName) {
    // Each graphic has a name, a link name and a URL; the handler gets the link and the URL as a
    // file name.
    Data->Graphics = {{"Logo", "TeamLogo", "file:///tmp/old%20logo.png"},
                      {"Photo", "Photo", "file:///tmp/p.png"}};
    QStringList seen;
    Writer.OnSetGraphicObjects = [&](IOfficeGraphic& graphic, const QString& link,
                                     QString& fileName) {
        seen << graphic.Name() + " " + link + " " + fileName;
        if (link == "TeamLogo")
            fileName = "/tmp/new #1.png";
    };
    Writer.SetGraphicObjectsValues();
    EXPECT_EQ(seen, QStringList({"Logo TeamLogo /tmp/old logo.png", "Photo Photo /tmp/p.png"}));
    EXPECT_EQ(Data->Graphics[0].URL, "file:///tmp/new%20%231.png");
    EXPECT_EQ(Data->Graphics[1].URL, "file:///tmp/p.png");
    EXPECT_EQ(WritesOf("SetGraphicURL"), 1);
}

TEST_F(WriterFixture, CellsCopyAndDump) {
    std::unique_ptr<IOfficeTextTable> table = Writer.Document()->TextTableByName("Players");
    Writer.CopyRowContent(*table, 1, 3);
    // Row 1's text is added after each cell's text in row 3: "r3" becomes "r3r1".
    EXPECT_EQ(Data->Tables.front().Rows[2], std::vector<QString>({"r3r1", "xx", "yy"}));
    auto a1 = Writer.GetCellByRowCol(*table, 1, 1);
    auto b1 = Writer.GetCellByRowCol(*table, 1, 2);
    // The colour goes through the red/blue swap, so pure red is stored as 0xFF0000.
    Writer.SetCellBkColor(*a1, RGB(0xFF, 0, 0));
    EXPECT_EQ(a1->GetProperty("BackColor"), Variant(0xFF0000));
    // Attributes are copied, but the target keeps its own CellName.
    Writer.CopyCellAttributes(*a1, *b1);
    EXPECT_EQ(b1->GetProperty("BackColor"), Variant(0xFF0000));
    EXPECT_EQ(b1->GetProperty("CellName"), Variant("B1"));
    TStringList dump;
    Writer.GetCellAttributes(*a1, dump);
    // Attributes are listed as "cell: property = value" with numbers in decimal; 16711680 is
    // 0xFF0000.
    EXPECT_EQ(dump.IndexOf("A1: BackColor = 16711680"), 0);
    EXPECT_EQ(dump.IndexOf("A1: CellName = A1"), 1);
    TStringList text;
    // Text attributes are listed with a "cell:Text:" prefix.
    Writer.GetCellTextAttributes(*a1, text);
    EXPECT_GE(text.IndexOf("A1:Text: CharHeight = 12"), 0);
}

// ---------------------------------------------------------------------------
// Calc

class CalcFixture : public OfficeFixture {
protected:
    void SetUp() override {
        OfficeFixture::SetUp();
        Data = AddDocument("t.ots", "scalc");
        // Title row with comments (one missing), one data row, closing row.
        Data->Cell("B4").Annotation = "Name";
        Data->Cell("D4").Annotation = "Points";
        Data->Cell("B5").Formula = "x";
        Data->Cell("C5").Formula = "1";
        Data->Cell("D5").Formula = "=1+1";
        Data->Cell("B6").Formula = "Total";
        Data->Cell("A9").Formula = "below";
        Data->NamedRanges["TeamDetailRows"] = {"Sheet1", 1, 3, 3, 5};
        // "Coach" names the single cell A1.
        Data->NamedRanges["Coach"] = {"Sheet1", 0, 0, 0, 0};
        Open(Calc, "t.ots");
    }
    std::shared_ptr<TFakeDocumentData> Data;
    TOOoCalc Calc;
};

// Asking for 4 rows inserts 3, so Bottom goes from 5 to 8 and everything below moves down three
// rows (B6 to B9, A9 to A12).
TEST_F(CalcFixture, RangeGrowsAndEveryDataRowIsVisitedWithItsTitles) {
    QStringList seen;
    Calc.PerformTableCellAction(
        [&](IOfficeSheetCell&, const QString& title, int row, int col, Variant& value) {
            seen << QString("%1 %2,%3 %4").arg(title).arg(row).arg(col).arg(value.AsString());
            if (col == 2)
                value = 2.5;
            if (col == 3)
                value = Variant::Null();
        },
        "TeamDetailRows", 1, 4);
    EXPECT_EQ(Data->NamedRanges["TeamDetailRows"].Bottom, 8);
    EXPECT_EQ(Data->Cell("A12").Formula, "below");
    EXPECT_EQ(Data->Cell("B9").Formula, "Total");
    // The new rows go in before the template's data row, which ends up last.
    ASSERT_EQ(seen.size(), 12);
    EXPECT_EQ(seen.mid(0, 3), QStringList({"Name 1,1 ", " 1,2 ", "Points 1,3 "}));
    EXPECT_EQ(seen.mid(9), QStringList({"Name 4,1 x", " 4,2 1", "Points 4,3 =1+1"}));
    // 2.5 is written with "." whatever the desk's separator; Null empties the cell.
    EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
    // Numbers are written with "." whatever the desk uses; a Null value empties the cell.
    EXPECT_EQ(Data->Cell("C5").Formula, "2.5");
    EXPECT_EQ(Data->Cell("C8").Formula, "2.5");
    EXPECT_EQ(Data->Cell("D8").Formula, "");
    EXPECT_EQ(Data->Cell("B8").Formula, "x");
}

TEST_F(CalcFixture, RowCountsBelowTwoAddNoRows) {
    // Counts of 0 and 1 add no rows: 0 visits nothing, and 1 visits the template row's three
    // cells.
    for (int count : {0, 1}) {
        int calls = 0;
        Calc.PerformTableCellAction(
            [&](IOfficeSheetCell&, const QString&, int, int, Variant&) { ++calls; },
            "TeamDetailRows", 1, count);
        EXPECT_EQ(calls, count == 0 ? 0 : 3);
    }
    EXPECT_EQ(Data->NamedRanges["TeamDetailRows"].Bottom, 5);
}

TEST_F(CalcFixture, DoubleIsWrittenWithAPointUnderACommaDesk) {
    TFormatSettings fs = FormatSettings();
    fs.DecimalSeparator = ',';
    SetFormatSettings(fs);
    // GetSetCellContent returns the old content and writes the new one, still "2.5" under a ","
    // desk, and leaves the desk's setting as it was.
    EXPECT_EQ(Calc.GetSetCellContent("C5", 2.5), Variant("1"));
    EXPECT_EQ(Data->Cell("C5").Formula, "2.5");
    EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
    // A cell name can also be a named range, here A1.
    EXPECT_EQ(Calc.GetSetCellContent("Coach", "Rossi"), Variant(""));
    EXPECT_EQ(Data->Cell("A1").Formula, "Rossi");
}

TEST_F(CalcFixture, UnknownCellsAreSkipped) {
    const size_t before = Suite->Calls().size();
    // An unknown name gives an empty Variant and makes no office call at all; an unknown sheet
    // raises instead.
    EXPECT_TRUE(Calc.GetSetCellContent("NoSuchName", 1).IsEmpty());
    Calc.SetCellBkColor("NoSuchName", RGB(1, 2, 3));
    EXPECT_EQ(Suite->Calls().size(), before);
    EXPECT_THROW(Calc.GetSetCellContent("A1", 1, "Sheet9"), EOpenOfficeException);
    Calc.SetCellBkColor("B5", RGB(1, 2, 3));
    // The background colour is stored swapped: RGB(1, 2, 3) becomes 0x010203.
    EXPECT_EQ(Data->Cell("B5").Properties["CellBackColor"], Variant(0x010203));
}

TEST_F(CalcFixture, NamedCellsAndTheirKinds) {
    ASSERT_EQ(Calc.GetNamedCellsCount(), 2);
    EXPECT_EQ(Calc.GetNamedCellByIndex(0), "Coach");
    // A one-cell name counts as a single cell and a larger one as a range; an index past the end
    // raises.
    EXPECT_EQ(Calc.GetCellTypeByIndex(0), crSingleCell);
    EXPECT_EQ(Calc.GetCellTypeByIndex(1), crTableRange);
    EXPECT_THROW(Calc.GetNamedCellByIndex(2), EOpenOfficeException);
}

TEST_F(CalcFixture, WriterCallsOnASpreadsheetRaise) {
    TOOoWriter writer;
    writer.SetFileName(Folder.filePath("t.ots"));
    writer.LoadDocument();
    // A spreadsheet loaded into a Writer component has no text tables, so table calls raise.
    EXPECT_THROW(writer.GetTableCount(), EOpenOfficeException);
}

} // namespace
