// Byte-exact tests of the object streams: value encodings, the binary and XML
// forms of a test model, the converters, reader tolerance and hostile input.

#include "PersistenceTestModel.h"

#include "model/persistence/InstantClasses.h"
#include "model/persistence/InstantPersistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Exercises the object stream layer end to end, with helpers that turn spaced hex into bytes,
// capture what a TInstantWriter writes into memory, load stored fixture files and turn a raised
// Exception into a "Class: message" string, so each test can compare errors as plain text. Every
// test runs under the InstantStreams fixture, which registers the persistence test model and
// restores the global format settings afterwards, so a test that changes the separators cannot
// affect the next one. Most tests build objects with MakeFullObject or the registered classes,
// write them with StreamBytes in binary or XML, and read them back with ReadBytes, either into a
// new object or into one passed in. XML written directly from objects is held against BinaryToXML
// of their binary form. The text converters at the end are compared through their UTF-8 and UTF-16
// inputs.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// Runs the write callback against a writer over an in-memory stream and returns every byte that
// reached the stream.
QByteArray Written(const std::function<void(TInstantWriter&)>& write) {
    TMemoryStream stream;
    {
        TInstantWriter writer(stream);
        write(writer);
        // The writer buffers its output, so without this flush the stream could still be short
        // when Bytes() is taken below.
        writer.FlushBuffer();
    }
    return stream.Bytes();
}

// Loads a file from the persistence fixtures folder. A missing or unreadable file gives an empty
// array, so the comparison that uses it fails instead of the test stopping.
QByteArray Fixture(const QString& name) {
    QFile f(QString(COURTNOTE_FIXTURES_DIR) + "/persistence/" + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Runs the body and gives the class and message of what it raised ("" when nothing).
template <class F> QString Raised(F&& body) {
    try {
        body();
    } catch (const Exception& e) {
        return QString(e.ClassName()) + ": " + e.Message();
    }
    return QString();
}

// Shared setup for every test in the file: the model is registered first, and the user's number
// and date settings are kept so they can be put back.
class InstantStreams : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration runs before every test because the model classes must be known before any
        // object is created or any stream names a class.
        RegisterPersistenceTestModel();
        // The format settings are global. Saving them here lets TearDown undo any change a test
        // makes, such as NumbersInText switching the separators.
        FSaved = FormatSettings();
    }
    void TearDown() override { SetFormatSettings(FSaved); }
    // Settings in force when the test started; TearDown reinstalls them.
    TFormatSettings FSaved;
};

// One row of the encoding table: a label for the failure message, the write to perform, and the
// expected bytes as spaced hex.
struct Encoding {
    const char* name;
    std::function<void(TInstantWriter&)> write;
    const char* hex;
};

TEST_F(InstantStreams, ValueEncodingsAreExact) {
    // Each row's expected bytes start with a one-byte marker. Integers take the smallest signed
    // size: 127 and -128 fit one byte after marker 02, 128 needs two after 03, and 32768 needs
    // four after 04, all little-endian, so 40000 (0x9C40) becomes 40 9C 00 00. Floats are ten-byte
    // extendeds, mantissa first and then sign and exponent. Currency is an eight-byte count of
    // ten-thousandths, so 125000 is 12.5 and -10000 is -1. A date is an eight-byte double.
    const Encoding table[] = {
        {"int 0", [](TInstantWriter& w) { w.WriteInteger(0); }, "02 00"},
        {"int 127", [](TInstantWriter& w) { w.WriteInteger(127); }, "02 7F"},
        {"int -128", [](TInstantWriter& w) { w.WriteInteger(-128); }, "02 80"},
        {"int 128", [](TInstantWriter& w) { w.WriteInteger(128); }, "03 80 00"},
        {"int -129", [](TInstantWriter& w) { w.WriteInteger(-129); }, "03 7F FF"},
        {"int 32767", [](TInstantWriter& w) { w.WriteInteger(32767); }, "03 FF 7F"},
        {"int -32768", [](TInstantWriter& w) { w.WriteInteger(-32768); }, "03 00 80"},
        {"int 32768", [](TInstantWriter& w) { w.WriteInteger(32768); }, "04 00 80 00 00"},
        {"int 40000", [](TInstantWriter& w) { w.WriteInteger(40000); }, "04 40 9C 00 00"},
        {"int -32769", [](TInstantWriter& w) { w.WriteInteger(-32769); }, "04 FF 7F FF FF"},
        {"int min", [](TInstantWriter& w) { w.WriteInteger(INT32_MIN); }, "04 00 00 00 80"},
        {"float 0", [](TInstantWriter& w) { w.WriteFloat(0); }, "05 0000000000000000 0000"},
        {"float 1", [](TInstantWriter& w) { w.WriteFloat(1); }, "05 0000000000000080 FF3F"},
        {"float -2.5", [](TInstantWriter& w) { w.WriteFloat(-2.5); }, "05 00000000000000A0 00C0"},
        {"float 75.5", [](TInstantWriter& w) { w.WriteFloat(75.5); }, "05 0000000000000097 0540"},
        {"float 0.1", [](TInstantWriter& w) { w.WriteFloat(0.1); }, "05 00D0CCCCCCCCCCCC FB3F"},
        {"currency 12.5", [](TInstantWriter& w) { w.WriteCurrency(125000); },
         "10 48E8010000000000"},
        {"currency -1", [](TInstantWriter& w) { w.WriteCurrency(-10000); }, "10 F0D8FFFFFFFFFFFF"},
        {"date 45000.5", [](TInstantWriter& w) { w.WriteDate(45000.5); }, "11 00000000 10F9E540"},
        {"false", [](TInstantWriter& w) { w.WriteBoolean(false); }, "08"},
        {"true", [](TInstantWriter& w) { w.WriteBoolean(true); }, "09"},
        {"empty text", [](TInstantWriter& w) { w.WriteString(""); }, "12 00000000"},
        {"ascii text", [](TInstantWriter& w) { w.WriteString("abc"); }, "06 03 616263"},
        {"accented text", [](TInstantWriter& w) { w.WriteString(QString::fromUtf8("Caffè")); },
         "14 06000000 436166 66C3A8"},
        {"lone accented letter", [](TInstantWriter& w) { w.WriteString(QString::fromUtf8("è")); },
         "12 01000000 E800"},
        {"east asian text", [](TInstantWriter& w) { w.WriteString(QString::fromUtf8("日本")); },
         "12 02000000 E5652C67"},
        {"identifier", [](TInstantWriter& w) { w.WriteIdent(""); }, "07 00"},
        {"binary", [](TInstantWriter& w) { w.WriteBinary(QByteArray("\x01\x02\x03")); },
         "0A 03000000 010203"},
        {"empty binary", [](TInstantWriter& w) { w.WriteBinary(QByteArray()); }, "0A 00000000"},
        {"short text", [](TInstantWriter& w) { w.WriteStr("Id"); }, "02 4964"},
        {"empty short text", [](TInstantWriter& w) { w.WriteStr(""); }, "00"},
    };
    // Both sides are printed as upper-case spaced hex so a mismatch shows readable bytes. The text
    // rows show one length byte for short ASCII, a four-byte byte length with UTF-8 for Caffè (6
    // bytes against 10 in UTF-16), and a four-byte count of UTF-16 units for the other texts.
    for (const Encoding& e : table)
        EXPECT_EQ(Written(e.write).toHex(' ').toUpper(), Hex(e.hex).toHex(' ').toUpper()) << e.name;
}

// Marker 06 has a one-byte length, so 255 ASCII characters still use it. 300 characters need
// marker 0C with a four-byte length (0x12C = 300), which gives 1 + 4 + 300 = 305 bytes in all.
TEST_F(InstantStreams, LongTextsChooseTheirMarker) {
    const QByteArray ascii300 =
        Written([](TInstantWriter& w) { w.WriteString(QString(300, 'a')); });
    EXPECT_EQ(ascii300.left(5), Hex("0C 2C010000"));
    EXPECT_EQ(ascii300.size(), 305);
    const QByteArray ascii255 =
        Written([](TInstantWriter& w) { w.WriteString(QString(255, 'a')); });
    EXPECT_EQ(ascii255.left(2), Hex("06 FF"));
}

TEST_F(InstantStreams, ShortTextIsCutAtACharacterBoundary) {
    const QByteArray ascii = Written([](TInstantWriter& w) { w.WriteStr(QString(300, 'x')); });
    // WriteStr keeps a one-byte length, so at most 255 bytes of UTF-8 follow. 300 ASCII characters
    // give a length byte of 255 plus 255 bytes, 256 in all.
    EXPECT_EQ(ascii.size(), 256);
    EXPECT_EQ(quint8(ascii.at(0)), 255);
    // 200 two-byte characters: 255 would split one; 254 bytes (127 characters) remain.
    const QByteArray accented =
        Written([](TInstantWriter& w) { w.WriteStr(QString(200, QChar(0xE9))); });
    EXPECT_EQ(quint8(accented.at(0)), 254);
    // Reading the cut text back shows that only whole characters remain and no lead byte is left
    // dangling.
    TMemoryStream s(accented);
    TInstantReader r(s);
    EXPECT_EQ(r.ReadStr(), QString(127, QChar(0xE9)));
    // Three-byte characters: 85 of them fill exactly 255 bytes.
    const QByteArray wide =
        Written([](TInstantWriter& w) { w.WriteStr(QString(100, QChar(0x65E5))); });
    EXPECT_EQ(quint8(wide.at(0)), 255);
}

TEST_F(InstantStreams, ExtendedCodecRoundTrips) {
    // The list covers zeros of both signs, the smallest subnormal (5e-324), the smallest normal
    // and the largest finite double, and values such as 0.1 whose mantissa uses all 52 bits.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             1e-300,
                             -1e-300,
                             1e300,
                             5e-324,
                             2.2250738585072014e-308,
                             1.7976931348623157e308,
                             123456789.125,
                             0.1,
                             -75.5,
                             45000.5};
    for (double v : values) {
        const double back = ExtendedToDouble(DoubleToExtended(v));
        EXPECT_EQ(back, v) << v;
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared on its own.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
    // Infinity and NaN must come back as their own kind, not as some large finite number.
    EXPECT_TRUE(std::isinf(ExtendedToDouble(DoubleToExtended(HUGE_VAL))));
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));
    // A NaN keeps its payload and sign, so a file reads and writes back unchanged.
    const quint64 nanBits = 0xFFFFFFEE05000000ull;
    // The raw bits are compared because any NaN compares unequal to itself.
    EXPECT_EQ(
        std::bit_cast<quint64>(ExtendedToDouble(DoubleToExtended(std::bit_cast<double>(nanBits)))),
        nanBits);
    // An extended beyond the double range reads as infinity, one below it as zero.
    EXPECT_TRUE(std::isinf(ExtendedToDouble({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F})));
    EXPECT_EQ(ExtendedToDouble({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}), 0.0);
    // 1e-300 is a normal extended: exponent 0x3C1A.
    const TExtendedBytes tiny = DoubleToExtended(1e-300);
    EXPECT_EQ(tiny[9], 0x3C);
    EXPECT_EQ(tiny[8], 0x1A);
}

TEST_F(InstantStreams, NumbersInTextIgnoreTheUserSettings) {
    // Comma as decimal separator and dot as thousands separator: the stream texts must use neither
    // setting.
    TFormatSettings italian = FormatSettings();
    italian.DecimalSeparator = ',';
    italian.ThousandSeparator = '.';
    SetFormatSettings(italian);
    // The writer gives at most 15 significant digits, so 1/3 becomes fifteen 3s. 123456789012345
    // has 15 digits and stays plain, while 1.5e15 needs 16 and switches to E notation. 0.0001
    // stays plain, and 0.00001 becomes 1E-5.
    const struct {
        double value;
        const char* text;
    } table[] = {{75.5, "75.5"},
                 {0, "0"},
                 {-2.25, "-2.25"},
                 {1e-300, "1E-300"},
                 {1e20, "1E20"},
                 {1.5e15, "1.5E15"},
                 {123456789012345, "123456789012345"},
                 {0.0001, "0.0001"},
                 {0.00001, "1E-5"},
                 {0.1, "0.1"},
                 {1.0 / 3, "0.333333333333333"}};
    for (const auto& row : table)
        EXPECT_EQ(InstantFloatToStr(row.value), row.text) << row.text;
    // The reader accepts either separator, so a comma-separated number parses even though the
    // writer never produces one.
    EXPECT_EQ(InstantStrToFloat("75,5"), 75.5);
    EXPECT_EQ(InstantStrToFloat("75.5"), 75.5);
    EXPECT_EQ(InstantStrToFloat("1E-300"), 1e-300);
    EXPECT_EQ(Raised([] { InstantStrToFloat("7x"); }),
              "EConvertError: '7x' is not a valid floating point value");
    // Currency texts are ten-thousandths shown as decimals: 125000 is 12.5 and -5 is -0.0005.
    EXPECT_EQ(InstantCurrToStr(125000), "12.5");
    EXPECT_EQ(InstantCurrToStr(-5), "-0.0005");
    EXPECT_EQ(InstantStrToCurr("12,5"), 125000);
    // -0.00005 is half of the smallest unit (-0.5 ten-thousandths) and reads as -1.
    EXPECT_EQ(InstantStrToCurr("-0.00005"), -1);

    // An object written under Italian settings reads back under English ones.
    auto obj = MakeFullObject();
    const QByteArray xml = StreamBytes(*obj, TInstantStreamFormat::sfXML);
    EXPECT_TRUE(xml.contains("<Weight>75.5</Weight>"));
    EXPECT_TRUE(xml.contains("<Price>12.5</Price>"));
    // Switching to invariant settings stands for another user, so the read cannot rely on the
    // writer's separators.
    SetFormatSettings(TFormatSettings::Invariant());
    // Adopt takes over the object ReadBytes returns, so it is released when the reference goes out
    // of scope or is reassigned.
    auto back = TInstantRef<TInstantStreamable>::Adopt(ReadBytes(xml, TInstantStreamFormat::sfXML));
    auto* read = static_cast<TInstantObject*>(back.get());
    EXPECT_EQ(read->Attribute<TInstantFloat>("Weight")->Value(), 75.5);
    // A comma written by the designed program under Italian settings reads too.
    QByteArray comma = xml;
    comma.replace("<Weight>75.5</Weight>", "<Weight>75,5</Weight>");
    back = TInstantRef<TInstantStreamable>::Adopt(ReadBytes(comma, TInstantStreamFormat::sfXML));
    EXPECT_EQ(static_cast<TInstantObject*>(back.get())->Attribute<TInstantFloat>("Weight")->Value(),
              75.5);
}

TEST_F(InstantStreams, DateTimeTexts) {
    // Stamps are written as 17 digits: year, month, day, hour, minute, second and milliseconds.
    // Day 0 is 1899-12-30 at midnight.
    EXPECT_EQ(InstantDateTimeToStr(EncodeDateTime(2024, 3, 9, 18, 5, 7, 250)), "20240309180507250");
    EXPECT_EQ(InstantDateTimeToStr(0), "18991230000000000");
    // Eight digits read as a date alone and nine as a time alone (hhnnsszzz), so 100000000 is
    // 10:00.
    EXPECT_EQ(InstantStrToDateTime("20240309"), EncodeDate(2024, 3, 9));
    EXPECT_EQ(InstantStrToDateTime("100000000"), EncodeTime(10, 0, 0, 0));
    EXPECT_EQ(InstantStrToDateTime("20240309180507250"), EncodeDateTime(2024, 3, 9, 18, 5, 7, 250));
    // 1899-12-29 is day -1 and 06:00 is a quarter day. The time fraction extends away from zero,
    // giving -1.25 rather than -0.75.
    EXPECT_EQ(InstantStrToDateTime("18991229060000000"), -1.25);
    // Sixteen digits match neither accepted length, and month 13 is not a date; both raise with
    // the text quoted.
    EXPECT_EQ(Raised([] { InstantStrToDateTime("2024030918050725"); }),
              "EInstantConversionError: Invalid date/time: 2024030918050725");
    EXPECT_EQ(Raised([] { InstantStrToDateTime("20241399"); }),
              "EInstantConversionError: Invalid date/time: 20241399");
    // Values outside the calendar cannot be turned into digits, so writing them raises.
    EXPECT_FALSE(Raised([] { InstantDateTimeToStr(1e300); }).isEmpty());
    EXPECT_FALSE(Raised([] { InstantDateTimeToStr(std::nan("")); }).isEmpty());
}

TEST_F(InstantStreams, GoldenFilesOfTheTestModel) {
    auto obj = MakeFullObject();
    const QByteArray binary = StreamBytes(*obj, TInstantStreamFormat::sfBinary);
    const QByteArray xml = StreamBytes(*obj, TInstantStreamFormat::sfXML);
    // When the environment variable is set, the fixture files are first rewritten from the current
    // output, so the comparisons below pass by construction. When it is unset, the writers are
    // held to the stored files.
    if (qEnvironmentVariableIsSet("COURTNOTE_WRITE_PERSISTENCE_GOLDEN")) {
        QFile b(QString(COURTNOTE_FIXTURES_DIR) + "/persistence/full.bin");
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write(binary);
        QFile x(QString(COURTNOTE_FIXTURES_DIR) + "/persistence/full.xml");
        ASSERT_TRUE(x.open(QIODevice::WriteOnly));
        x.write(xml);
    }
    EXPECT_EQ(binary.toHex(' '), Fixture("full.bin").toHex(' '));
    EXPECT_EQ(xml, Fixture("full.xml"));
    // binary -> XML -> binary
    EXPECT_EQ(XMLToBinary(BinaryToXML(binary)).toHex(' '), binary.toHex(' '));
    // Converting the stored binary checks BinaryToXML against the stored XML without going through
    // the object writer.
    EXPECT_EQ(BinaryToXML(Fixture("full.bin")), Fixture("full.xml"));
}

TEST_F(InstantStreams, DefaultObjectHoldsOnlyTheMandatoryAttributes) {
    // A fresh TTestPart is written as created. The binary keeps the empty Id, the empty
    // Description and a zero stamp, then two end markers. The XML drops the empty Id but keeps
    // Description, and shows the zero stamp as day 0.
    auto obj =
        TInstantRef<TInstantObject>::Adopt(GetInstantClass("TTestPart")->CreateObject(nullptr));
    EXPECT_EQ(StreamBytes(*obj, TInstantStreamFormat::sfBinary).toHex(' '),
              Hex("09 5454657374506172 74"                                // "TTestPart"
                  "00"                                                    // Id
                  "0B 4465736372697074696F6E 12 00000000"                 // Description ""
                  "0F 55706461746554696D655374616D70 11 0000000000000000" // UpdateTimeStamp 0
                  "00 00")
                  .toHex(' '));
    EXPECT_EQ(StreamBytes(*obj, TInstantStreamFormat::sfXML),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<TTestPart>\r\n"
              "  <Description></Description>\r\n"
              "  <UpdateTimeStamp>18991230000000000</UpdateTimeStamp>\r\n"
              "</TTestPart>\r\n");
}

TEST_F(InstantStreams, EmptyContainerElementSpansTwoLines) {
    // A list that differed from its default at creation would be the only way
    // to write one empty; build the stream by hand to check the layout rule.
    const QByteArray binary = Written([](TInstantWriter& w) {
        w.WriteStr("TTestAll");
        w.WriteStr("");
        w.WriteStr("Items");
        // A collection marker followed at once by its end marker is a list with no items. The two
        // further end markers close the attribute list and the object.
        w.WriteValue(vaCollection);
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteListEnd();
    });
    // The converter writes an empty list as an open tag and a close tag on separate lines, unlike
    // an empty text, which stays on one line.
    EXPECT_EQ(BinaryToXML(binary), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                   "<TTestAll>\r\n"
                                   "  <Items>\r\n"
                                   "  </Items>\r\n"
                                   "</TTestAll>\r\n");
}

TEST_F(InstantStreams, ReadBackGivesTheSameValues) {
    auto obj = MakeFullObject();
    // Every attribute kind of the full object is checked after a round trip through each format.
    for (auto format : {TInstantStreamFormat::sfBinary, TInstantStreamFormat::sfXML}) {
        auto back =
            TInstantRef<TInstantStreamable>::Adopt(ReadBytes(StreamBytes(*obj, format), format));
        // dynamic_cast checks that the reader created the registered TTestAll class and not just
        // some TInstantObject.
        auto* r = dynamic_cast<TTestAll*>(back.get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Id(), "ALL-1");
        // The description holds &, quotes and <, so the XML round trip must go through entity
        // escaping and back.
        EXPECT_EQ(r->AttributeByName("Description")->AsString(), "Tom & \"Jerry\" <one>");
        EXPECT_EQ(r->AttributeByName("Name")->AsString(), QString::fromUtf8("Caffè"));
        EXPECT_EQ(r->Attribute<TInstantInteger>("Counter")->Value(), -129);
        EXPECT_EQ(r->Attribute<TInstantCurrency>("Price")->Value(), 125000);
        EXPECT_FALSE(r->Attribute<TInstantBoolean>("Active")->Value());
        EXPECT_EQ(r->Attribute<TInstantDateTime>("UpdateTimeStamp")->Value(),
                  EncodeDateTime(2024, 3, 9, 18, 5, 7, 250));
        EXPECT_EQ(r->Attribute<TInstantDateTime>("Clock")->Value(), EncodeTime(10, 0, 0, 0));
        // The CRLF inside the memo must survive both formats unchanged.
        EXPECT_EQ(r->AttributeByName("Notes")->AsString(), "line 1\r\nline 2");
        // The blob holds a zero byte and 0xFF, so it cannot be carried as plain text.
        EXPECT_EQ(r->Attribute<TInstantBlob>("Data")->Value(), QByteArray("\x00\x01\xAB\xFF", 4));
        EXPECT_EQ(
            r->Attribute<TInstantPart>("Detail")->Value()->AttributeByName("Label")->AsString(),
            "inner");
        auto* items = r->Attribute<TInstantParts>("Items");
        ASSERT_EQ(items->Count(), 2);
        EXPECT_EQ(items->Items(1)->Id(), "I2");
        EXPECT_EQ(items->Items(1)->Attribute<TInstantFloat>("Ratio")->Value(), -0.25);
        // List items read from a stream are owned by the object that read them.
        EXPECT_EQ(items->Items(0)->Owner(), r);
        // A reference keeps the target's Id; the referenced object itself is not part of the
        // stream.
        EXPECT_EQ(r->Attribute<TInstantReference>("Link")->ObjectId(), "I2");
        EXPECT_EQ(r->Attribute<TInstantReferences>("Links")->RefItemId(1), "X9");
        EXPECT_EQ(r->Attribute<TInstantInteger>("Level")->Value(), 0);
        EXPECT_EQ(r->AttributeByName("Scratch")->AsString(), "");
    }
}

TEST_F(InstantStreams, CreationValuesAreWrittenEvenAtTheModelDefault) {
    auto obj = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    // A new TTestAll starts with Preset 7, and that value is written.
    EXPECT_TRUE(StreamBytes(*obj, TInstantStreamFormat::sfXML).contains("<Preset>7</Preset>"));
    obj->Attribute<TInstantInteger>("Preset")->SetValue(0);
    const QByteArray xml = StreamBytes(*obj, TInstantStreamFormat::sfXML);
    // After the user sets 0, Preset is still written.
    EXPECT_TRUE(xml.contains("<Preset>0</Preset>"));
    // Read into a fresh object (Preset 7 again), the user's 0 survives.
    auto fresh = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    // Reading into an existing object keeps that instance. Its creation value of 7 must be
    // overwritten by the 0 in the stream, which needs the 0 to have been written.
    ReadBytes(xml, TInstantStreamFormat::sfXML, fresh.get());
    EXPECT_EQ(fresh->Attribute<TInstantInteger>("Preset")->Value(), 0);
    // Defaults of the model: "STD" and Level 3 are not written, True not either.
    EXPECT_FALSE(xml.contains("<Kind>"));
    EXPECT_FALSE(xml.contains("<Level>"));
    EXPECT_FALSE(xml.contains("<Active>"));
    // A part at its defaults is not written.
    obj->Attribute<TInstantPart>("Detail")->Value();
    EXPECT_FALSE(StreamBytes(*obj, TInstantStreamFormat::sfXML).contains("<Detail>"));
}

TEST_F(InstantStreams, XMLReaderTolerance) {
    // The base text uses all five named entities plus a decimal and a hexadecimal character
    // reference.
    const QByteArray base = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<TTestAll>\r\n"
                            "  <Id>ab</Id>\r\n"
                            "  <Name>  two  words </Name>\r\n"
                            "  <Counter>12</Counter>\r\n"
                            "  <Active>true</Active>\r\n"
                            "  <Notes></Notes>\r\n"
                            "  <Description>x &amp; &lt;y&gt; &quot;z&quot; &apos;w&apos; "
                            "&#233;&#x41;</Description>\r\n"
                            "</TTestAll>\r\n";
    QByteArray lf = base;
    lf.replace("\r\n", "\n");
    // The variants use LF line ends, a leading UTF-8 byte order mark, and tabs and spaces around
    // newlines; none of them may change the values read.
    const QByteArray variants[] = {base, lf, "\xEF\xBB\xBF" + base,
                                   QByteArray(base).replace("\r\n  ", "\t \n")};
    for (const QByteArray& xml : variants) {
        auto back =
            TInstantRef<TInstantStreamable>::Adopt(ReadBytes(xml, TInstantStreamFormat::sfXML));
        auto* r = static_cast<TInstantObject*>(back.get());
        EXPECT_EQ(r->Id(), "ab");
        // Spaces inside a value are data and are kept, unlike the whitespace between elements.
        EXPECT_EQ(r->AttributeByName("Name")->AsString(), "  two  words ");
        EXPECT_EQ(r->Attribute<TInstantInteger>("Counter")->Value(), 12);
        EXPECT_TRUE(r->Attribute<TInstantBoolean>("Active")->Value());
        EXPECT_EQ(r->AttributeByName("Description")->AsString(),
                  QString::fromUtf8("x & <y> \"z\" 'w' éA"));
    }
}

TEST_F(InstantStreams, EmptyElementsInBothForms) {
    // An element with nothing inside, one holding only a line break, and both self-closing forms
    // must all read as empty.
    for (const char* form : {"<Name></Name>", "<Name>\r\n</Name>", "<Name/>", "<Name />"}) {
        const QByteArray xml =
            QByteArray("<TTestAll><Id/>") + form +
            "<Items/><Detail><TTestPart/></Detail><Counter>5</Counter></TTestAll>";
        auto obj = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
        // The value is set first so that the read has to overwrite it with the empty text.
        obj->Attribute<TInstantString>("Name")->SetValue("before");
        ReadBytes(xml, TInstantStreamFormat::sfXML, obj.get());
        EXPECT_EQ(obj->AttributeByName("Name")->AsString(), "") << form;
        EXPECT_EQ(obj->Attribute<TInstantInteger>("Counter")->Value(), 5) << form;
        // Detail still receives a part even though its element holds an object with no attributes.
        EXPECT_TRUE(obj->Attribute<TInstantPart>("Detail")->HasValue()) << form;
    }
    // Binary: an empty text in any of its forms.
    for (const char* value : {"06 00", "0C 00000000", "12 00000000", "14 00000000"}) {
        const QByteArray binary =
            Hex("08 5454657374416C6C 00 04 4E616D65") + Hex(value) + Hex("00 00");
        auto obj = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
        obj->Attribute<TInstantString>("Name")->SetValue("before");
        ReadBytes(binary, TInstantStreamFormat::sfBinary, obj.get());
        EXPECT_EQ(obj->AttributeByName("Name")->AsString(), "") << value;
    }
}

TEST_F(InstantStreams, XMLConversionEdgeCases) {
    // read wraps a body in a TTestAll element; field then returns one attribute of the result as
    // text.
    auto read = [](const QByteArray& body) {
        return TInstantRef<TInstantStreamable>::Adopt(
            ReadBytes("<TTestAll>" + body + "</TTestAll>", TInstantStreamFormat::sfXML));
    };
    auto field = [&](const QByteArray& body, const char* name) {
        auto o = read(body);
        return static_cast<TInstantObject*>(o.get())->AttributeByName(name)->AsString();
    };
    // Boolean text keeps True, and anything else, such as yes, reads as False without an error.
    EXPECT_EQ(field("<Active>True</Active>", "Active"), "True");
    EXPECT_EQ(field("<Active>yes</Active>", "Active"), "False");
    {
        auto o = read("<Born>20240309</Born>");
        EXPECT_EQ(
            static_cast<TInstantObject*>(o.get())->Attribute<TInstantDateTime>("Born")->Value(),
            EncodeDate(2024, 3, 9));
    }
    // XML stamps follow InstantStrToDateTime, so sixteen digits are refused here too.
    EXPECT_EQ(Raised([&] { read("<Born>2024030900000000</Born>"); }),
              "EInstantConversionError: Invalid date/time: 2024030900000000");
    // An attribute a newer model would have is skipped with everything it holds.
    EXPECT_EQ(field("<Future><TTestAll><Future>1</Future></TTestAll><X a=\"1\">2</X></Future>"
                    "<Counter>4</Counter>",
                    "Counter"),
              "4");
    EXPECT_EQ(Raised([&] { read("<Counter>4x</Counter>"); }),
              "EConvertError: '4x' is not a valid integer value");
    // Blob data is hex with two digits per byte. An odd number of digits or a character that is
    // not a hex digit raises, naming what was wrong with the text.
    EXPECT_EQ(Raised([&] { read("<Data>ABC</Data>"); }),
              "EInstantConversionError: Invalid binary data: 3 hexadecimal digits");
    EXPECT_EQ(Raised([&] { read("<Data>ZZ</Data>"); }),
              "EInstantConversionError: Invalid binary data: 'Z' is not a hexadecimal digit");
    // A second declaration is not skipped. The reader takes it as the root element and looks up a
    // class called ?xml.
    EXPECT_EQ(Raised([] {
                  ReadBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TTestAll></TTestAll>",
                            TInstantStreamFormat::sfXML);
              }),
              "EClassNotFound: Class ?xml not found");
    EXPECT_EQ(Raised([] { ReadBytes("<TNoSuch></TNoSuch>", TInstantStreamFormat::sfXML); }),
              "EClassNotFound: Class TNoSuch not found");
    // Text placed directly inside the object element, where attribute elements belong, raises on
    // the data token.
    EXPECT_EQ(Raised([] { ReadBytes("<TTestAll>text</TTestAll>", TInstantStreamFormat::sfXML); }),
              "EInstantError: Invalid token 'xtData'");
}

// A damaged file's names and texts appear in messages as printable text, the
// bytes that are no UTF-8 and the control characters escaped; its data keeps
// reading bad bytes as the replacement character.
TEST_F(InstantStreams, DamagedNamesAreShownPrintable) {
    // Each case puts a byte that is not UTF-8, a cut two-byte sequence or a control character into
    // a name or value that ends up in a message, where it is shown as \xHH.
    const struct {
        const char* What;
        QByteArray Bytes;
        TInstantStreamFormat Format;
        const char* Expected;
    } cases[] = {
        {"element name",
         "<TTest\xFF"
         "All></TTest\xFF"
         "All>",
         TInstantStreamFormat::sfXML, "EClassNotFound: Class TTest\\xFFAll not found"},
        {"cut sequence", "<TTest\xC3></TTest\xC3>", TInstantStreamFormat::sfXML,
         "EClassNotFound: Class TTest\\xC3 not found"},
        {"binary class name", Hex("03 41 FF 43 00 00 00"), TInstantStreamFormat::sfBinary,
         "EClassNotFound: Class A\\xFFC not found"},
        {"value with a control character", "<TTestAll><Counter>4\x01</Counter></TTestAll>",
         TInstantStreamFormat::sfXML, "EConvertError: '4\\x01' is not a valid integer value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Raised([&] { ReadBytes(c.Bytes, c.Format); }), c.Expected) << c.What;

    // Inside a value, the lone byte E9 becomes U+FFFD while the valid multi-byte sequence after it
    // still reads as its one character.
    auto read = TInstantRef<TInstantStreamable>::Adopt(ReadBytes(
        "<TTestAll><Name>caf\xE9 \xE2\x82\xAC</Name></TTestAll>", TInstantStreamFormat::sfXML));
    EXPECT_EQ(static_cast<TInstantObject*>(read.get())->AttributeByName("Name")->AsString(),
              QString::fromUtf8("caf\uFFFD €"));
}

TEST_F(InstantStreams, WrongClassesAreRefused) {
    auto part =
        TInstantRef<TInstantObject>::Adopt(GetInstantClass("TTestPart")->CreateObject(nullptr));
    auto all = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    // Reading into an existing object checks that the stream holds the same class, in both
    // formats.
    for (auto format : {TInstantStreamFormat::sfBinary, TInstantStreamFormat::sfXML})
        EXPECT_EQ(Raised([&] { ReadBytes(StreamBytes(*part, format), format, all.get()); }),
                  "EInstantStreamError: Unexpected class TTestPart. Expected class TTestAll");
    // An object of another class inside a part or a part list.
    const QByteArray inPart =
        "<TTestAll><Detail><TTestOther><Label>x</Label></TTestOther></Detail></TTestAll>";
    EXPECT_EQ(Raised([&] { ReadBytes(inPart, TInstantStreamFormat::sfXML); }),
              "EInstantStreamError: Unexpected class TTestOther. Expected class TTestPart");
    const QByteArray inList = "<TTestAll><Items><TTestItem/><TTestPart/></Items></TTestAll>";
    EXPECT_EQ(Raised([&] { ReadBytes(inList, TInstantStreamFormat::sfXML); }),
              "EInstantStreamError: Unexpected class TTestPart. Expected class TTestItem");
    // A derived class is welcome.
    auto ok = TInstantRef<TInstantStreamable>::Adopt(ReadBytes(
        "<TTestAll><Items><TTestSpecialItem><Extra>e</Extra></TTestSpecialItem></Items></TTestAll>",
        TInstantStreamFormat::sfXML));
    auto* items = static_cast<TInstantObject*>(ok.get())->Attribute<TInstantParts>("Items");
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(items->Items(0)->ClassName(), "TTestSpecialItem");
    // Attribute elements inside an element of a class that is not persistent.
    EXPECT_EQ(
        Raised([] { ReadBytes("<TInstantObject></TInstantObject>", TInstantStreamFormat::sfXML); }),
        "EInstantError: Class TInstantObject is abstract");
}

TEST_F(InstantStreams, BinaryReaderErrors) {
    auto obj = MakeFullObject();
    const QByteArray binary = StreamBytes(*obj, TInstantStreamFormat::sfBinary);
    // Every truncation fails with a clear error, never a crash.
    for (int cut = 0; cut < binary.size(); ++cut) {
        const QString error =
            Raised([&] { ReadBytes(binary.left(cut), TInstantStreamFormat::sfBinary); });
        EXPECT_FALSE(error.isEmpty()) << cut;
    }
    // A length beyond the bytes left.
    const QByteArray huge = Hex("08 5454657374416C6C 00 04 4E616D65 14 FFFFFF7F 41 00 00");
    EXPECT_EQ(Raised([&] { ReadBytes(huge, TInstantStreamFormat::sfBinary); }),
              "EInstantStreamError: Unexpected end of stream: 2147483647 bytes needed at offset "
              "20, 3 left");
    // Marker 12 counts UTF-16 units, so its byte need differs from the raw count; only the start
    // of the message is checked.
    const QByteArray wide = Hex("08 5454657374416C6C 00 04 4E616D65 12 FFFFFFFF 41 00 00");
    EXPECT_TRUE(Raised([&] {
                    ReadBytes(wide, TInstantStreamFormat::sfBinary);
                }).startsWith("EInstantStreamError: Unexpected end of stream"));
    // A missing end marker.
    const QByteArray noEnd = Hex("08 5454657374416C6C 00 00 07");
    EXPECT_EQ(Raised([&] { ReadBytes(noEnd, TInstantStreamFormat::sfBinary); }),
              "EReadError: Invalid property value");
    // A blob with another marker is skipped, then refused.
    const QByteArray blob = Hex("08 5454657374416C6C 00 04 44617461 02 05 00 00");
    EXPECT_EQ(Raised([&] { ReadBytes(blob, TInstantStreamFormat::sfBinary); }),
              "EReadError: Invalid property value");
    // An unknown attribute is skipped whatever it holds.
    const QByteArray unknown = Hex("08 5454657374416C6C 00"
                                   "03 58595A 0E 08 5454657374416C6C 00 00 00 00"
                                   "07 436F756E746572 02 09 00 00");
    auto back =
        TInstantRef<TInstantStreamable>::Adopt(ReadBytes(unknown, TInstantStreamFormat::sfBinary));
    EXPECT_EQ(
        static_cast<TInstantObject*>(back.get())->Attribute<TInstantInteger>("Counter")->Value(),
        9);
    // Markers the conversion to XML does not handle.
    const QByteArray set = Hex("08 5454657374416C6C 00 04 4E616D65 0B 00 00 00");
    EXPECT_EQ(Raised([&] { BinaryToXML(set); }), "EInstantStreamError: Invalid value type 'vaSet'");
    const QByteArray odd = Hex("08 5454657374416C6C 00 04 4E616D65 63 00 00");
    EXPECT_EQ(Raised([&] { BinaryToXML(odd); }), "EInstantStreamError: Invalid value type '99'");
    EXPECT_EQ(Raised([&] { ReadBytes(odd, TInstantStreamFormat::sfBinary); }),
              "EReadError: Invalid property value");
    // A three-byte class name that nobody registered raises EClassNotFound even though the rest of
    // the object is well formed.
    EXPECT_EQ(
        Raised([] { ReadBytes(Hex("03 41 42 43 00 00 00"), TInstantStreamFormat::sfBinary); }),
        "EClassNotFound: Class ABC not found");
}

TEST_F(InstantStreams, NestingIsCapped) {
    // Parts nested 65 deep, in both forms.
    auto nested = [](int depth) {
        QByteArray xml;
        for (int i = 0; i < depth; ++i)
            xml += "<TTestAll><Unknown>";
        for (int i = 0; i < depth; ++i)
            xml += "</Unknown></TTestAll>";
        return xml;
    };
    QByteArray deepParts;
    // Seventy open Detail elements and no closing tags: the depth limit is hit before the missing
    // ends matter.
    for (int i = 0; i < 70; ++i)
        deepParts += "<TTestAll><Detail>";
    EXPECT_EQ(Raised([&] { ReadBytes(deepParts, TInstantStreamFormat::sfXML); }),
              "EInstantStreamError: Objects nested more than 64 levels deep");
    QByteArray deepBinary;
    // Seventy copies of the same object header; the expected message shows the reader nesting each
    // one inside the one before.
    for (int i = 0; i < 70; ++i)
        deepBinary += Hex("08 5454657374416C6C 00 03 58595A 07 00");
    EXPECT_EQ(Raised([&] { ReadBytes(deepBinary, TInstantStreamFormat::sfBinary); }),
              "EInstantStreamError: Objects nested more than 64 levels deep");
    QByteArray deepLists;
    // Each copy opens an Items list whose first item is the next copy, so the converter goes 70
    // lists deep.
    for (int i = 0; i < 70; ++i)
        deepLists += Hex("08 5454657374416C6C 00 05 4974656D73 0E");
    EXPECT_EQ(Raised([&] { BinaryToXML(deepLists); }),
              "EInstantStreamError: Objects nested more than 64 levels deep");
    // Deep unknown elements are skipped without recursion.
    EXPECT_TRUE(Raised([&] {
                    TInstantRef<TInstantStreamable>::Adopt(
                        ReadBytes(nested(5000), TInstantStreamFormat::sfXML));
                }).isEmpty());
}

// The XML written straight from the objects must be, byte for byte, the text
// their binary form converts to: random texts (entities, control characters,
// two- and three-byte characters, surrogate pairs, lone surrogates, texts and
// Ids past 255 bytes), numbers and stamps, over a few hundred objects.
TEST_F(InstantStreams, DirectXMLEqualsTheConvertedBinaryForm) {
    // The pieces cover each character that needs an entity, the edges of one-, two- and three-byte
    // UTF-8 (0x7F/0x80, 0x7FF/0x800, 0xFFFF), a four-byte character, lone high and low surrogates,
    // and texts longer than 255 bytes.
    const QString pieces[] = {"a",
                              "Z9",
                              " ",
                              "&",
                              "<",
                              ">",
                              "\"",
                              "'",
                              "\r\n",
                              "\t",
                              QString(QChar(0)),
                              QString(QChar(0x7F)),
                              QString(QChar(0x80)),
                              QString::fromUtf8("é"),
                              QString::fromUtf8("°"),
                              QString(QChar(0x7FF)),
                              QString(QChar(0x800)),
                              QString::fromUtf8("€"),
                              QString::fromUtf8("中"),
                              QString(QChar(0xFFFF)),
                              QString::fromUtf8("\xF0\x9F\x8F\x80"),
                              QString(QChar(0xD800)),
                              QString(QChar(0xDC00)),
                              QString(300, QChar('x')),
                              QString(100, QChar(0x4E2D))};
    // A fixed seed makes every run draw the same values, so a failing round can be repeated.
    std::mt19937 random(20261214);
    auto pick = [&](int most) {
        QString text;
        // pick(most) joins between 0 and most pieces chosen at random.
        const int count = int(random() % unsigned(most + 1));
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        auto obj = MakeFullObject();
        obj->SetId(pick(4));
        obj->Attribute<TInstantString>("Description")->SetValue(pick(6));
        obj->Attribute<TInstantString>("Name")->SetValue(pick(3));
        obj->Attribute<TInstantString>("Notes")->SetValue(pick(8));
        obj->Attribute<TInstantInteger>("Counter")->SetValue(qint32(random()));
        // Weight is a random 32-bit integer scaled by a power of two between 2^-100 and 2^99.
        obj->Attribute<TInstantFloat>("Weight")->SetValue(
            std::ldexp(double(qint32(random())), int(random() % 200) - 100));
        // Price is a random 32-bit value times 7919 minus 2^40, so it covers large values of both
        // signs.
        obj->Attribute<TInstantCurrency>("Price")->SetValue(qint64(random()) * 7919 - (1LL << 40));
        obj->Attribute<TInstantBoolean>("Active")->SetValue(random() % 2 == 0);
        // Born covers days -600000 to 2299999, plus a day fraction at millisecond steps.
        obj->Attribute<TInstantDateTime>("Born")->SetValue(double(random() % 2900000) - 600000 +
                                                           double(random() % 86400000) / 86400000);
        obj->Attribute<TInstantBlob>("Data")->SetValue(pick(3).toUtf8());
        obj->Attribute<TInstantPart>("Detail")
            ->Value()
            ->Attribute<TInstantString>("Label")
            ->SetValue(pick(3));
        obj->Attribute<TInstantParts>("Items")->Items(0)->SetId(pick(3));
        obj->Attribute<TInstantReference>("Link")->SetReference("TTestItem", pick(3));
        obj->Attribute<TInstantReferences>("Links")->AddReference("TTestSpecialItem", pick(3));
        const QByteArray direct = StreamBytes(*obj, TInstantStreamFormat::sfXML);
        const QByteArray converted = BinaryToXML(StreamBytes(*obj, TInstantStreamFormat::sfBinary));
        // ASSERT stops at the first round that differs, so a single divergence does not flood the
        // output.
        ASSERT_EQ(direct, converted) << "round " << round;
    }
}

TEST_F(InstantStreams, DirectXMLRefusesWhatTheConversionRefuses) {
    // Parts nested past the limit, through a class that holds itself.
    static const bool chainRegistered = [] {
        TInstantAttributeMetadata next;
        next.Name = "Next";
        next.AttributeType = TInstantAttributeType::atPart;
        next.ObjectClassName = "TTestChain";
        RegisterInstantClass<TInstantObject>("TTestChain", "TInstantObject", {next});
        return true;
    }();
    ASSERT_TRUE(chainRegistered);
    // chain(n) builds n objects, each one the Next part of the one before.
    auto chain = [](int depth) {
        auto top = TInstantRef<TInstantObject>::Adopt(
            GetInstantClass("TTestChain")->CreateObject(nullptr));
        TInstantObject* inner = top.get();
        for (int i = 1; i <= depth; ++i) {
            inner->SetId(QString::number(i)); // not at its default: written
            if (i < depth)
                inner = inner->Attribute<TInstantPart>("Next")->Value();
        }
        return top;
    };
    // 64 levels is exactly the limit and passes. At 70, both writers raise the message the readers
    // use.
    EXPECT_EQ(Raised([&] { StreamBytes(*chain(64), TInstantStreamFormat::sfXML); }), "");
    EXPECT_EQ(Raised([&] { StreamBytes(*chain(70), TInstantStreamFormat::sfXML); }),
              "EInstantStreamError: Objects nested more than 64 levels deep");
    EXPECT_EQ(Raised([&] { StreamBytes(*chain(70), TInstantStreamFormat::sfBinary); }),
              "EInstantStreamError: Objects nested more than 64 levels deep");
    // References to classes nobody registered (a long name is cut as the binary
    // form cuts it, so the message names the same class), and a stamp outside
    // the calendar.
    for (const QString& name : {QString("TNoSuchClass"), QString(300, QChar(0xE9))}) {
        auto obj = MakeFullObject();
        obj->Attribute<TInstantReference>("Link")->SetReference(name, "1");
        const QString unknown = Raised([&] { StreamBytes(*obj, TInstantStreamFormat::sfXML); });
        EXPECT_TRUE(unknown.startsWith("EClassNotFound: Class ")) << unknown.toStdString();
        // The direct XML writer must raise the same error, word for word, as converting the binary
        // form.
        EXPECT_EQ(unknown,
                  Raised([&] { BinaryToXML(StreamBytes(*obj, TInstantStreamFormat::sfBinary)); }));
    }
    auto obj = MakeFullObject();
    // 1e300 days lies outside the calendar; both routes must fail the same way.
    obj->Attribute<TInstantDateTime>("Born")->SetValue(1e300);
    const QString stamp = Raised([&] { StreamBytes(*obj, TInstantStreamFormat::sfXML); });
    EXPECT_FALSE(stamp.isEmpty());
    EXPECT_EQ(stamp,
              Raised([&] { BinaryToXML(StreamBytes(*obj, TInstantStreamFormat::sfBinary)); }));
}

TEST_F(InstantStreams, XMLFileFromTheKeptBufferHoldsOnlyItsObject) {
    QTemporaryDir dir;
    const QString file = dir.filePath("object.xml");
    auto large = MakeFullObject();
    // 20000 characters make the first file far longer than the second, so any tail of the first
    // write left in the file would show in the second comparison.
    large->Attribute<TInstantString>("Notes")->SetValue(QString(20000, QChar('n')));
    auto small =
        TInstantRef<TInstantObject>::Adopt(GetInstantClass("TTestPart")->CreateObject(nullptr));
    auto read = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    WriteObjectToXMLFile(file, *large);
    EXPECT_EQ(read(), StreamBytes(*large, TInstantStreamFormat::sfXML));
    WriteObjectToXMLFile(file, *small);
    EXPECT_EQ(read(), StreamBytes(*small, TInstantStreamFormat::sfXML));
}

// Objects that keep their XML write it again only while nothing they write
// has changed: after every kind of change, the first write and the next (from
// what was kept) give what the binary form converts to.
TEST_F(InstantStreams, KeptXMLFollowsEveryChange) {
    auto holder =
        TInstantRef<TInstantObject>::Adopt(GetInstantClass("TTestHolder")->CreateObject(nullptr));
    // The holder has a list and a single part, and both receive TTestKept objects, which keep
    // their XML.
    auto* kept = holder->Attribute<TInstantParts>("Kept");
    auto* one = holder->Attribute<TInstantPart>("One");
    // Parts hold the one reference of what they are given.
    const auto full = [](const QString& id) {
        auto object = MakeFullObject("TTestKept");
        object->SetId(id);
        object->Attribute<TInstantReference>("Link")->Reset();
        object->Attribute<TInstantReferences>("Links")->Reset();
        return object.release();
    };
    TTestAll* const k1 = full("K1");
    TTestAll* const k2 = full("K2");
    TTestAll* const k3 = full("K3");
    kept->Add(k1);
    kept->Add(k2);
    one->SetValue(k3);
    // other is written to binary once here. Later rows assign it to k1 and read its bytes into k3.
    const auto other = MakeFullObject("TTestKept");
    other->Attribute<TInstantString>("Name")->SetValue("other");
    const QByteArray otherBinary = StreamBytes(*other, TInstantStreamFormat::sfBinary);
    auto target =
        TInstantRef<TInstantObject>::Adopt(GetInstantClass("TTestItem")->CreateObject(nullptr));
    target->SetId("T1");
    const auto item = [](TTestAll* object) {
        return object->Attribute<TInstantParts>("Items")->Items(0);
    };

    // Writes the holder through the object XML writer, the path that may reuse kept XML.
    const auto written = [&] {
        QByteArray bytes;
        TInstantXMLWriter writer(bytes);
        holder->WriteObjectXML(writer);
        writer.FlushBuffer();
        return bytes;
    };
    // The reference output goes through the binary writer and the converter.
    const auto expected = [&] {
        return BinaryToXML(StreamBytes(*holder, TInstantStreamFormat::sfBinary));
    };
    // Rows are applied in order and their effects add up: each row acts on the objects as the
    // earlier rows left them.
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"nothing", [] {}},
        {"integer", [&] { k1->Attribute<TInstantInteger>("Counter")->SetValue(5); }},
        {"float", [&] { k1->Attribute<TInstantFloat>("Weight")->SetValue(1.5); }},
        {"currency", [&] { k1->Attribute<TInstantCurrency>("Price")->SetValue(990000); }},
        {"boolean", [&] { k1->Attribute<TInstantBoolean>("Active")->SetValue(true); }},
        {"date-time",
         [&] { k1->Attribute<TInstantDateTime>("Born")->SetValue(EncodeDate(2001, 2, 3)); }},
        {"text with entities", [&] { k1->Attribute<TInstantString>("Name")->SetValue("<&>"); }},
        {"memo", [&] { k1->Attribute<TInstantString>("Notes")->SetValue("a\r\nb"); }},
        {"blob", [&] { k1->Attribute<TInstantBlob>("Data")->SetValue("xyz"); }},
        {"changes disabled",
         [&] {
             // A change made while changes are disabled must still reach the written XML.
             k1->DisableChanges();
             k1->Attribute<TInstantInteger>("Counter")->SetValue(6);
             k1->EnableChanges();
         }},
        {"Id", [&] { k3->SetId("K3b"); }},
        {"part inside",
         [&] {
             k3->Attribute<TInstantPart>("Detail")
                 ->Value()
                 ->Attribute<TInstantString>("Label")
                 ->SetValue("changed");
         }},
        {"part inside reset", [&] { k3->Attribute<TInstantPart>("Detail")->Reset(); }},
        {"list item inside changed",
         [&] { item(k3)->Attribute<TInstantInteger>("Value")->SetValue(-1); }},
        {"list item inside renamed", [&] { item(k3)->SetId("I9"); }},
        {"list item inside deleted", [&] { k3->Attribute<TInstantParts>("Items")->Delete(0); }},
        {"objects exchanged", [&] { kept->Exchange(0, 1); }},
        {"reference to an object",
         [&] { k2->Attribute<TInstantReference>("Link")->SetValue(target.get()); }},
        {"referenced object renamed", [&] { target->SetId("T2"); }},
        {"assigned", [&] { k1->Assign(*other); }},
        {"read from a stream", [&] { ReadBytes(otherBinary, TInstantStreamFormat::sfBinary, k3); }},
        {"moved into the part",
         [&] {
             // Share adds a reference so that k1 survives being deleted from the list. release
             // hands that reference to One, which lets go of k3; k3 is not used after this row.
             auto moved = TInstantRef<TInstantObject>::Share(k1);
             kept->Delete(kept->IndexOf(k1));
             one->SetValue(moved.release()); // k3 goes
         }},
    };
    // Each row is written three ways: the first write after the change, a second that may reuse
    // what the first kept, and a full StreamBytes.
    for (const auto& row : changes) {
        row.apply();
        const QByteArray want = expected();
        EXPECT_EQ(written(), want) << row.change;
        EXPECT_EQ(written(), want) << row.change << ", kept";
        EXPECT_EQ(StreamBytes(*holder, TInstantStreamFormat::sfXML), want) << row.change;
    }
    // Back to the model default, one attribute at a time.
    TTestAll* const k4 = full("K4");
    kept->Add(k4);
    // Resets k4's attributes one at a time, comparing after each.
    for (int i = 0; i < k4->AttributeCount(); ++i) {
        const std::string name = k4->Attributes(i)->Name().toStdString();
        // Writing first makes k4 keep its XML, so the reset has to invalidate what was kept for
        // the writes below to match.
        written();
        k4->Attributes(i)->Reset();
        const QByteArray want = expected();
        EXPECT_EQ(written(), want) << name << " reset";
        EXPECT_EQ(written(), want) << name << " reset, kept";
    }
}

TEST_F(InstantStreams, StreamWrapperCallsBackPerObject) {
    auto obj = MakeFullObject();
    TInstantStream stream;
    QStringList seen;
    // The callback runs once per object. List items and parts come before the object that holds
    // them, in both writing and reading.
    stream.OnProcessObject = [&](TInstantStream*, const TInstantStreamable* o) {
        seen << o->ClassName();
    };
    stream.WriteObject(*obj);
    EXPECT_EQ(seen, QStringList({"TTestPart", "TTestItem", "TTestItem", "TTestAll"}));
    seen.clear();
    // Rewinds so the same stream can be read back.
    stream.Seek(0, TSeekOrigin::soBeginning);
    auto back = TInstantRef<TInstantStreamable>::Adopt(stream.ReadObject());
    EXPECT_EQ(seen, QStringList({"TTestPart", "TTestItem", "TTestItem", "TTestAll"}));
    // Reading stops exactly at the end of what was written: the current position equals the end.
    EXPECT_EQ(stream.Seek(0, TSeekOrigin::soCurrent), stream.Seek(0, TSeekOrigin::soEnd));
}

TEST_F(InstantStreams, ProducerLayout) {
    TMemoryStream out;
    {
        TInstantXMLProducer p(out);
        p.WriteStartTag("A");
        p.WriteStartTag("B");
        // WriteEscapedData turns < into &lt;.
        p.WriteEscapedData("1<2");
        p.WriteEndTag();
        // C gets no data, so its end tag goes on its own line at the same indent.
        p.WriteStartTag("C");
        p.WriteEndTag();
        p.WriteStartTag("D");
        // An empty WriteData still counts as data, so D closes on the same line.
        p.WriteData("");
        p.WriteEndTag();
        // Closing D returns the current tag to its parent A.
        EXPECT_EQ(p.CurrentTag(), "A");
        p.WriteEndTag();
        p.FlushBuffer();
    }
    EXPECT_EQ(out.Bytes(), "<A>\r\n  <B>1&lt;2</B>\r\n  <C>\r\n  </C>\r\n  <D></D>\r\n</A>\r\n");

    // Tags longer than the output buffer take the same layout.
    const QByteArray longTag(20000, 'L');
    TMemoryStream wide;
    {
        TInstantXMLProducer p(wide);
        p.WriteStartTag("A");
        p.WriteStartTag(QString::fromLatin1(longTag));
        p.WriteStartTag(QString::fromLatin1(longTag));
        p.WriteData("x");
        p.WriteEndTag();
        p.WriteEndTag();
        p.WriteEndTag();
        p.FlushBuffer();
    }
    EXPECT_EQ(wide.Bytes(), "<A>\r\n  <" + longTag + ">\r\n    <" + longTag + ">x</" + longTag +
                                ">\r\n  </" + longTag + ">\r\n</A>\r\n");
}

} // namespace

namespace {

TEST_F(InstantStreams, FileStreamWritesOnlyOnCommit) {
    // A folder of the test's own, gone however the case ends.
    const QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dir = temp.path();
    const QString file = dir + "/object.bin";
    auto obj = MakeFullObject();
    {
        // fmCreate opens for writing; after Commit the written bytes are in the file.
        TInstantFileStream out(file, fmCreate);
        out.WriteObject(*obj);
        out.Commit();
    }
    const QByteArray written = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_EQ(written, StreamBytes(*obj, TInstantStreamFormat::sfBinary));
    {
        // Dropped without Commit: the file keeps its bytes.
        TInstantFileStream out(file, fmCreate);
        // A different object is written here but never committed.
        out.WriteObject(*TInstantRef<TInstantObject>::Adopt(
            GetInstantClass("TTestPart")->CreateObject(nullptr)));
    }
    {
        TInstantFileStream in(file, fmOpenRead);
        auto back = TInstantRef<TInstantStreamable>::Adopt(in.ReadObject());
        // Reading gives the Id of the committed object, which shows the uncommitted write left the
        // file unchanged.
        EXPECT_EQ(static_cast<TInstantObject*>(back.get())->Id(), "ALL-1");
    }
    EXPECT_TRUE(Raised([&] {
                    // Opening a missing file for reading raises EFOpenError from the constructor.
                    TInstantFileStream in(dir + "/missing.bin", fmOpenRead);
                }).startsWith("EFOpenError"));
}

} // namespace

namespace {

// Lays out each UTF-16 code unit low byte first, the byte form these tests feed to
// ConvertTextToBinary. Lone surrogates are copied as single units.
QByteArray Utf16Bytes(QStringView text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Converts UTF-8 XML bytes straight to the binary form.
QByteArray Utf8ToBinary(const QByteArray& xml) {
    QByteArray binary;
    ConvertUtf8TextToBinary(xml, binary);
    return binary;
}

// Converts the same text given as UTF-16, through memory streams.
QByteArray Utf16ToBinary(QStringView text) {
    TMemoryStream input(Utf16Bytes(text));
    TMemoryStream output;
    ConvertTextToBinary(input, output);
    return output.Bytes();
}

} // namespace

// The reader takes a file's UTF-8 bytes as they stand: each value and name
// reads as the text those bytes decode to, whatever the mix of entities,
// characters past ASCII and bytes that are no UTF-8; a valid text converts to
// the binary form its UTF-16 form converts to.
TEST_F(InstantStreams, XMLTextReadsAsItsCharacters) {
    // A date as the attribute shows it in the user's settings.
    auto day = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    day->Attribute<TInstantDateTime>("Day")->SetValue(EncodeDate(2024, 3, 9));
    // march9 is taken from the attribute itself, so the expected text does not depend on the
    // user's date format.
    const QString march9 = day->AttributeByName("Day")->AsString();
    // A reference with ten characters between & and ; is decoded, while one with eleven is left as
    // text. References to a surrogate or to 0, unknown names and non-ASCII names also stay as
    // text.
    const struct {
        const char* What;
        QByteArray Xml; // the body of a TTestAll element unless it starts with "<?" or a mark
        const char* Attribute;
        QString Expected; // the attribute's text, or the error raised
    } cases[] = {
        {"non-ASCII text", "<Name>Caff\xC3\xA8 1\xC2\xB0</Name>", "Name",
         QString::fromUtf8("Caffè 1°")},
        {"past the BMP", "<Name>a\xF0\x9F\x98\x80</Name>", "Name", QString::fromUtf8("a😀")},
        {"wider in UTF-8 than in UTF-16", "<Name>\xE4\xB8\xAD\xE6\x96\x87</Name>", "Name",
         QString::fromUtf8("中文")},
        {"long ASCII", "<Notes>" + QByteArray(300, 'x') + "</Notes>", "Notes", QString(300, u'x')},
        {"long non-ASCII", "<Notes>" + QByteArray(200, 'x') + "\xC3\xA9</Notes>", "Notes",
         QString(200, u'x') + QChar(0xE9)},
        {"empty", "<Name></Name>", "Name", ""},
        {"reference of ten characters", "<Name>a&#x0001F600;b</Name>", "Name",
         QString::fromUtf8("a😀b")},
        {"reference of eleven characters", "<Name>a&#x00001F600;b</Name>", "Name",
         "a&#x00001F600;b"},
        {"references beside characters", "<Name>\xC3\xA9&#233;&lt;\xE2\x82\xAC&amp;</Name>", "Name",
         QString::fromUtf8("éé<€&")},
        {"no reference", "<Name>&#xD800; &#0; &nope; &\xC3\xA9;</Name>", "Name",
         QString::fromUtf8("&#xD800; &#0; &nope; &é;")},
        {"mark inside a valid text", "<Name>\xEF\xBB\xBFx</Name>", "Name",
         QString(QChar(0xFEFF)) + "x"},
        {"bad byte beside a reference", "<Name>\xC3&#169;</Name>", "Name",
         QString::fromUtf8("\uFFFD©")},
        {"marks dropped from a text with bad bytes",
         "<Notes>\xFF</Notes><Name>\xEF\xBB\xBFx</Name>", "Name", "x"},
        {"two marks at the start", "\xEF\xBB\xBF\xEF\xBB\xBF<TTestAll><Name>x</Name></TTestAll>",
         "Name", "x"},
        {"three marks at the start",
         "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF<TTestAll><Name>x</Name></TTestAll>", "Name",
         "EInstantError: Invalid token 'xtData'"},
        {"element names in any case", "<NAME>x</name>", "Name", "x"},
        {"a name that folds to ASCII", "<\xE2\x84\xAAind>x</\xE2\x84\xAAind>", "Kind", "x"},
        {"unknown non-ASCII element", "<Caff\xC3\xA8><a>1</a></Caff\xC3\xA8><Name>x</Name>", "Name",
         "x"},
        {"empty element with attributes", "<Name a=\"1\" /><Counter>5</Counter>", "Counter", "5"},
        {"a stamp again", "<Born>20240309</Born><Day>20240309</Day>", "Day", march9},
        {"no stamp after a stamp", "<Born>20240309</Born><Day></Day>", "Day",
         "EInstantConversionError: Invalid date/time: "},
        {"non-ASCII Id", "<Id>\xC3\xA9</Id>", "Id", QString::fromUtf8("é")},
        {"long Id", "<Id>" + QByteArray(300, 'i') + "</Id>", "Id", QString(255, u'i')},
        {"cut in data", "<?xml version=\"1.0\"?><TTestAll><Name>ab", "Name",
         "EInstantStreamError: Unexpected end of XML data"},
        {"cut in a tag", "<?xml version=\"1.0\"?><TTestAll><Name>ab</Na", "Name",
         "EInstantStreamError: Unexpected end of XML data"},
        {"cut in a reference", "<?xml version=\"1.0\"?><TTestAll><Name>a&am", "Name",
         "EInstantStreamError: Unexpected end of XML data"},
    };
    // Up to two leading byte order marks are skipped; a third raises. A mark inside a valid text
    // stays as U+FEFF but is dropped when the file also holds bad bytes. Ids are cut to 255
    // characters.
    for (const auto& c : cases) {
        // Cases starting with a declaration or with the first byte of a byte order mark are read
        // as whole documents; the rest are wrapped in a TTestAll element.
        const bool whole = c.Xml.startsWith("<?") || c.Xml.startsWith("\xEF");
        const QByteArray xml = whole ? c.Xml : "<TTestAll>" + c.Xml + "</TTestAll>";
        QString got;
        const QString raised = Raised([&] {
            auto o =
                TInstantRef<TInstantStreamable>::Adopt(ReadBytes(xml, TInstantStreamFormat::sfXML));
            auto* object = static_cast<TInstantObject*>(o.get());
            // Id is no attribute, so it is read through Id() rather than AttributeByName.
            got = QByteArray(c.Attribute) == "Id"
                      ? object->Id()
                      : object->AttributeByName(c.Attribute)->AsString();
        });
        // A case is checked against the error text when one was raised, otherwise against the
        // attribute's text.
        EXPECT_EQ(raised.isEmpty() ? got : raised, c.Expected) << c.What;
        // fromUtf8 would turn bad bytes into U+FFFD and keep a leading mark as a character, so
        // those cases are left out of the comparison of the two converters.
        if (raised.isEmpty() && QByteArrayView(xml).isValidUtf8() && !xml.startsWith("\xEF")) {
            EXPECT_EQ(Utf8ToBinary(xml).toHex(' '),
                      Utf16ToBinary(QString::fromUtf8(xml)).toHex(' '))
                << c.What;
        }
    }
}

// A UTF-16 text may hold lone surrogates: one standing for a kept byte is
// named as the byte and read as the replacement character; another is data
// like any character (the binary form's UTF-8 makes it "?").
TEST_F(InstantStreams, Utf16TextWithLoneSurrogates) {
    // U+DCFF is named by its low eight bits as byte FF, so the class name prints as \xFF.
    const QString kept(QChar(0xDCFF));
    EXPECT_EQ(Raised([&] { Utf16ToBinary("<TTest" + kept + "All></TTest" + kept + "All>"); }),
              "EClassNotFound: Class TTest\\xFFAll not found");
    // U+DCE9 reads as U+FFFD and the unpaired U+D800 becomes ?, so the expected Name is x, U+FFFD,
    // y and ?.
    const QString text = "<TTestAll><Name>x" + QString(QChar(0xDCE9)) + "y" +
                         QString(QChar(0xD800)) + "</Name></TTestAll>";
    TMemoryStream input(Utf16Bytes(text));
    TMemoryStream binary;
    ConvertTextToBinary(input, binary);
    auto o = TInstantRef<TInstantStreamable>::Adopt(
        ReadBytes(binary.Bytes(), TInstantStreamFormat::sfBinary));
    auto* object = static_cast<TInstantObject*>(o.get());
    EXPECT_EQ(object->AttributeByName("Name")->AsString(),
              "x" + QString(QChar::ReplacementCharacter) + "y?");
}
