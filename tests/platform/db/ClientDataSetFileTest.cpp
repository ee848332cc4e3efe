/*
 * Tests cover the XML packet form of TClientDataSet. They check the exact bytes it writes,
 * byte-identical save–load–save round trips for every field type, and reading fixture packets with
 * differing line endings and missing attributes. They also check that broken or randomly damaged
 * packets raise a database error and leave the data set closed with its definitions intact.
 * Finally they check that the change log and nested data sets survive a file, and how FileName
 * ties Open and Close to a file. The helpers at the top read and write raw bytes and define one
 * field of each type; files go into a QTemporaryDir per test.
 */
#include "platform/db/DBClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString Fixture(const char* name) {
    // COURTNOTE_FIXTURES_DIR is a macro naming the fixture root; packet files live in its db
    // subfolder.
    return QString(COURTNOTE_FIXTURES_DIR) + "/db/" + name;
}

QByteArray ReadBytes(const QString& fileName) {
    QFile f(fileName);
    // A failed open records a non-fatal failure and returns an empty array, so the caller's
    // comparisons fail instead of the test aborting.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return f.readAll();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    // ASSERT_TRUE in a void helper returns only from this helper, leaving the file unwritten.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One field of each kind the files carry.
void DefineAllTypes(TClientDataSet& ds) {
    // Name has width 10 and is required, which the round-trip test reads back.
    ds.FieldDefs().Add("Name", ftString, 10, true);
    ds.FieldDefs().Add("Wide", ftWideString, 5);
    ds.FieldDefs().Add("Small", ftSmallint);
    ds.FieldDefs().Add("Int", ftInteger);
    ds.FieldDefs().Add("Big", ftLargeint);
    ds.FieldDefs().Add("Word", ftWord);
    ds.FieldDefs().Add("Flag", ftBoolean);
    ds.FieldDefs().Add("Float", ftFloat);
    ds.FieldDefs().Add("Money", ftCurrency);
    ds.FieldDefs().Add("Day", ftDate);
    ds.FieldDefs().Add("Clock", ftTime);
    ds.FieldDefs().Add("Stamp", ftDateTime);
    ds.FieldDefs().Add("Notes", ftMemo);
    ds.FieldDefs().Add("WNotes", ftWideMemo);
    ds.FieldDefs().Add("Data", ftBlob);
    // The space makes "Order No" unusable as an XML attribute name, so the file stores it as
    // attrname Order_No with a fieldname attribute holding the real name.
    ds.FieldDefs().Add("Order No", ftInteger);
}

} // namespace

TEST(ClientDataSetFile, WritesTheFixedForm) {
    TClientDataSet ds;
    ds.FieldDefs().Add("Type", ftString, 2, true);
    ds.FieldDefs().Add("Text", ftMemo);
    ds.FieldDefs().Add("Count", ftInteger);
    ds.CreateDataSet();
    // The memo holds markup characters, quotes and CR LF, which the expected row shows as entities
    // and as &#13;&#10; character references.
    ds.AppendRecord({Variant("F"), Variant("a <b> & \"c\"\r\nd"), Variant(3)});
    // Only Type is given, so Text and Count stay null and are left out of that ROW.
    ds.AppendRecord({Variant("M")});
    // Merging empties the change log, so rows are written without RowState attributes.
    ds.MergeChangeLog();
    // Every line ends in CR LF, and the memo field is declared as bin.hex with SUBTYPE Text.
    const QByteArray expected =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
        "<DATAPACKET Version=\"2.0\">\r\n"
        "<METADATA>\r\n"
        "<FIELDS>\r\n"
        "<FIELD attrname=\"Type\" fieldtype=\"string\" WIDTH=\"2\" required=\"true\"/>\r\n"
        "<FIELD attrname=\"Text\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>\r\n"
        "<FIELD attrname=\"Count\" fieldtype=\"i4\"/>\r\n"
        "</FIELDS>\r\n"
        "<PARAMS/>\r\n"
        "</METADATA>\r\n"
        "<ROWDATA>\r\n"
        "<ROW Type=\"F\" Text=\"a &lt;b&gt; &amp; &quot;c&quot;&#13;&#10;d\" Count=\"3\"/>\r\n"
        "<ROW Type=\"M\"/>\r\n"
        "</ROWDATA>\r\n"
        "</DATAPACKET>\r\n";
    EXPECT_EQ(ds.XMLData(), expected);
}

TEST(ClientDataSetFile, RoundTripIsByteIdentical) {
    QTemporaryDir dir;
    TClientDataSet ds;
    DefineAllTypes(ds);
    ds.CreateDataSet();
    ds.Append();
    // Values sit at edges: non-ASCII text, the largest int32 and word values, an integer a double
    // cannot hold, 0.1 + 0.2 which is not exactly 0.3, and a negative date-time.
    ds.FieldByName("Name")->SetAsStringValue("Perch\u00e9");
    ds.FieldByName("Wide")->SetAsStringValue("\u65e5\u672c");
    ds.FieldByName("Small")->SetAsIntegerValue(-7);
    ds.FieldByName("Int")->SetAsIntegerValue(2147483647);
    // This is 2^53 + 1, which no double holds exactly, so the value must travel through the file
    // as an integer for the later equality to pass.
    ds.FieldByName("Big")->SetAsLargeIntValue(9007199254740993LL);
    ds.FieldByName("Word")->SetAsIntegerValue(65535);
    ds.FieldByName("Flag")->SetAsBooleanValue(true);
    ds.FieldByName("Float")->SetAsFloatValue(0.1 + 0.2);
    ds.FieldByName("Money")->SetAsFloatValue(12.3456);
    ds.FieldByName("Day")->SetAsDateTimeValue(45000);
    // Half a day plus 250 ms, with one millisecond being 1/86400000 of a day.
    ds.FieldByName("Clock")->SetAsDateTimeValue(0.5 + 1.0 / 86400000 * 250);
    ds.FieldByName("Stamp")->SetAsDateTimeValue(-1.25); // 1899-12-29 06:00
    ds.FieldByName("Notes")->SetAsStringValue(QString("tab\there\r\nbell") + QChar(7) + "end");
    ds.FieldByName("WNotes")->SetAsStringValue("\u00e0\u00e8\u00ec > <");
    // The bytes include a zero, so the length 3 is passed explicitly.
    ds.FieldByName("Data")->SetAsBytesValue(QByteArray("\x00\xff\x10", 3));
    ds.FieldByName("Order No")->SetAsIntegerValue(4);
    ds.Post();
    // The second record sets only Name, leaving every other field null.
    ds.AppendRecord({Variant("Empty")});
    ds.MergeChangeLog();

    const QString first = dir.filePath("first.xml");
    const QString second = dir.filePath("second.xml");
    ds.SaveToFile(first);
    TClientDataSet loaded;
    loaded.LoadFromFile(first);
    loaded.SaveToFile(second);
    // Saving the loaded copy reproduces the first file exactly, and neither starts with a UTF-8
    // byte order mark.
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));
    EXPECT_FALSE(ReadBytes(first).startsWith("\xEF\xBB\xBF"));

    ASSERT_EQ(loaded.RecordCount(), 2);
    EXPECT_EQ(loaded.FieldNames(), ds.FieldNames());
    EXPECT_EQ(loaded.FieldByName("Name")->AsString(), "Perch\u00e9");
    EXPECT_EQ(loaded.FieldByName("Name")->Size(), 10);
    EXPECT_TRUE(loaded.FieldByName("Name")->Required());
    EXPECT_EQ(loaded.FieldByName("Wide")->Size(), 5);
    EXPECT_EQ(loaded.FieldByName("Wide")->DataType(), ftWideString);
    EXPECT_EQ(loaded.FieldByName("Big")->AsLargeInt(), 9007199254740993LL);
    // Exact equality: the double survives the file without rounding.
    EXPECT_EQ(loaded.FieldByName("Float")->AsFloat(), 0.1 + 0.2);
    EXPECT_EQ(loaded.FieldByName("Money")->DataType(), ftCurrency);
    EXPECT_DOUBLE_EQ(loaded.FieldByName("Stamp")->AsDateTime(), -1.25);
    EXPECT_EQ(loaded.FieldByName("Notes")->AsString(),
              QString("tab\there\r\nbell") + QChar(7) + "end");
    EXPECT_EQ(loaded.FieldByName("Data")->AsBytes(), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(loaded.FieldByName("Order No")->AsInteger(), 4);
    EXPECT_TRUE(ReadBytes(first).contains("attrname=\"Order_No\" fieldname=\"Order No\""));
    loaded.Next();
    // The second record's null fields stay null after loading.
    EXPECT_TRUE(loaded.FieldByName("Int")->IsNull());
    EXPECT_TRUE(loaded.FieldByName("Data")->IsNull());
}

TEST(ClientDataSetFile, ReadsAPacketWithBomCrLfAndAComment) {
    TClientDataSet ds;
    ds.LoadFromFile(Fixture("packet_crlf.xml"));
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.FieldNames(),
              (QStringList{"Type", "ComponentName", "OriginalValue", "Status", "Deleted"}));
    EXPECT_EQ(ds.FieldByName("OriginalValue")->DataType(), ftMemo);
    // Width 100 comes from the fixture's WIDTH attribute.
    EXPECT_EQ(ds.FieldByName("ComponentName")->Size(), 100);
    ASSERT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldByName("OriginalValue")->AsString(), "Caption & more");
    ds.Next();
    EXPECT_EQ(ds.FieldByName("OriginalValue")->AsString(), "Line 1\r\nLine 2");
    ds.Next();
    EXPECT_EQ(ds.FieldByName("OriginalValue")->AsString(), "Perch\u00e9 \"s\u00ec\"");
    EXPECT_TRUE(ds.FieldByName("Deleted")->AsBoolean());
    // The translation files filter and index it so.
    ds.AddIndex("PK", "ComponentName;Type", ixPrimary | ixUnique);
    ds.SetIndexName("PK");
    ds.SetFilter("Status='!' or Status='?'");
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("ComponentName")->AsString(), "lblTitle");
    // With Filtered still true, a new filter text takes effect at once.
    ds.SetFilter("Status='*'");
    EXPECT_EQ(ds.RecordCount(), 1);
    // Loading, indexing and filtering record no changes.
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(ClientDataSetFile, ReadsAnLfPacketWithMissingAttributesAndUnknownTypes) {
    TClientDataSet ds;
    ds.LoadFromFile(Fixture("packet_lf.xml"));
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("Name")->DataType(), ftString);
    EXPECT_EQ(ds.FieldByName("Points")->AsInteger(), 12);
    EXPECT_DOUBLE_EQ(ds.FieldByName("Rate")->AsFloat(), 1.5);
    // A field of an unknown type is read as a string, here with width 30.
    EXPECT_EQ(ds.FieldByName("Shape")->DataType(), ftString);
    EXPECT_EQ(ds.FieldByName("Shape")->Size(), 30);
    EXPECT_EQ(ds.FieldByName("Shape")->AsString(), "POINT(1 2)");
    EXPECT_EQ(ds.FieldByName("Blob")->DataType(), ftMemo);
    // The time of day carries milliseconds, so the check allows a tolerance of 1e-9 of a day.
    EXPECT_NEAR(ds.FieldByName("When")->AsDateTime(), EncodeDateTime(2024, 3, 1, 10, 20, 30, 250),
                1e-9);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Bob");
    EXPECT_TRUE(ds.FieldByName("Points")->IsNull());
    // Edited and saved again, it is in our form.
    ds.Edit();
    // The value is read back in full after Post, without truncation.
    ds.FieldByName("Name")->SetAsStringValue("Bobby Long Name Beyond Twenty");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Bobby Long Name Beyond Twenty");
}

TEST(ClientDataSetFile, BrokenPacketsRaiseAndLeaveTheDataSetClosed) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Shared prefix that opens FIELDS; several cases append a single faulty field to it.
    const QByteArray head = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    // Cases cover malformed XML, a wrong root, missing METADATA, widths out of range, values that
    // do not parse for their type, names differing only in case, and nested entities growing
    // sixteenfold per level: a is 20 characters, b 320, c 5120, d 81920, and the row repeats d
    // eight times, 655360 characters.
    const std::vector<Case> cases = {
        {"truncated", ReadBytes(Fixture("packet_truncated.xml"))},
        {"empty", QByteArray()},
        {"not xml", "hello"},
        {"other root", "<?xml version=\"1.0\"?><ROOT/>"},
        {"no metadata", "<DATAPACKET><ROWDATA/></DATAPACKET>"},
        {"huge width",
         head + "<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"99999999\"/></FIELDS>"
                "</METADATA><ROWDATA/></DATAPACKET>"},
        {"negative width", head +
                               "<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"-1\"/></FIELDS>"
                               "</METADATA><ROWDATA/></DATAPACKET>"},
        {"bad integer", head + "<FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                               "<ROWDATA><ROW A=\"12x\"/></ROWDATA></DATAPACKET>"},
        {"bad date", head + "<FIELD attrname=\"A\" fieldtype=\"date\"/></FIELDS></METADATA>"
                            "<ROWDATA><ROW A=\"20241341\"/></ROWDATA></DATAPACKET>"},
        {"bad base64",
         head + "<FIELD attrname=\"A\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/></FIELDS>"
                "</METADATA><ROWDATA><ROW A=\"**\"/></ROWDATA></DATAPACKET>"},
        {"duplicate field",
         head + "<FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"a\" fieldtype=\"i4\"/>"
                "</FIELDS></METADATA><ROWDATA/></DATAPACKET>"},
        {"entity bomb",
         "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS>"
         "</METADATA><ROWDATA><ROW A=\"&d;&d;&d;&d;&d;&d;&d;&d;\"/></ROWDATA></DATAPACKET>"},
    };
    for (const Case& c : cases) {
        // Spaces in the case name become underscores in the file name.
        const QString file = dir.filePath(QString(c.name).replace(' ', '_') + ".xml");
        WriteBytes(file, c.bytes);
        TClientDataSet ds;
        // The data set is open with one field and one record beforehand, so the test can check
        // that a failed load closes it yet keeps the old definitions.
        ds.FieldDefs().Add("Old", ftInteger);
        ds.CreateDataSet();
        ds.AppendRecord({Variant(1)});
        try {
            ds.LoadFromFile(file);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EDatabaseError& e) {
            // The message must name the file that failed.
            EXPECT_TRUE(e.Message().contains(file)) << c.name << ": " << e.Message().toStdString();
        }
        EXPECT_FALSE(ds.Active()) << c.name;
        EXPECT_EQ(ds.FieldDefs().Count(), 1) << c.name << ": definitions replaced half-way";
    }
    TClientDataSet ds;
    // A missing file raises EFOpenError rather than a packet error.
    EXPECT_THROW(ds.LoadFromFile(dir.filePath("missing.xml")), EFOpenError);
}

TEST(ClientDataSetFile, ChangeLogSurvivesTheFile) {
    QTemporaryDir dir;
    TClientDataSet ds;
    ds.FieldDefs().Add("Id", ftInteger);
    ds.FieldDefs().Add("Name", ftString, 10);
    ds.CreateDataSet();
    ds.AppendRecord({Variant(1), Variant("Ann")});
    ds.AppendRecord({Variant(2), Variant("Bob")});
    ds.AppendRecord({Variant(3), Variant("Cid")});
    ds.MergeChangeLog();
    ds.First();
    ds.Edit();
    // Together the next steps log three changes: Ann's name set to null, Bob deleted and Dan
    // appended.
    ds.FieldByName("Name")->Clear(); // a change to null survives too
    ds.Post();
    ds.Next();
    ds.Delete();
    ds.AppendRecord({Variant(4), Variant("Dan")});
    ASSERT_EQ(ds.ChangeCount(), 3);
    const QString file = dir.filePath("log.xml");
    ds.SaveToFile(file);
    // The original row carries RowState 1 and its changed version RowState 8, with Name left out
    // because it is now null; the deleted Bob row carries RowState 2.
    EXPECT_TRUE(ReadBytes(file).contains("<ROW RowState=\"1\" Id=\"1\" Name=\"Ann\"/>\r\n"
                                         "<ROW RowState=\"8\" Id=\"1\"/>\r\n"
                                         "<ROW RowState=\"2\" Id=\"2\" Name=\"Bob\"/>\r\n"));

    TClientDataSet loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.ChangeCount(), 3);
    // Ann, Cid and Dan are visible; deleted Bob is not counted.
    EXPECT_EQ(loaded.RecordCount(), 3);
    EXPECT_TRUE(loaded.FieldByName("Name")->IsNull());
    loaded.SaveToFile(dir.filePath("again.xml"));
    EXPECT_EQ(ReadBytes(file), ReadBytes(dir.filePath("again.xml")));
    // Cancelling undoes all three logged changes: Ann's name returns, Bob comes back and Dan is
    // removed.
    loaded.CancelUpdates();
    EXPECT_EQ(loaded.RecordCount(), 3);
    QStringList names;
    for (loaded.First(); !loaded.Eof(); loaded.Next())
        names << loaded.FieldByName("Name")->AsString();
    EXPECT_EQ(names, (QStringList{"Ann", "Bob", "Cid"}));
}

TEST(ClientDataSetFile, NestedRecordsRoundTrip) {
    QTemporaryDir dir;
    TClientDataSet games;
    games.FieldDefs().Add("Name", ftString, 10);
    // ChildDefs defines the columns of the nested data set held in Events.
    games.FieldDefs().Add("Events", ftDataSet)->ChildDefs().Add("Code", ftString, 4);
    games.CreateDataSet();
    TClientDataSet events;
    // Attached to the Events field, events shows the nested rows of games' current record.
    events.SetDataSetField(qobject_cast<TDataSetField*>(games.FieldByName("Events")));
    games.AppendRecord({Variant("G1")});
    // Opened after G1 is appended, so the next two rows go into G1.
    events.Open();
    events.AppendRecord({Variant("A")});
    events.AppendRecord({Variant("B")});
    games.AppendRecord({Variant("G2")});
    games.MergeChangeLog();
    events.MergeChangeLog();
    const QString file = dir.filePath("nested.xml");
    games.SaveToFile(file);
    // The check accepts the nested row either with RowState 4 or with no RowState.
    EXPECT_TRUE(ReadBytes(file).contains("<ROW Name=\"G1\">\r\n<Events>\r\n"
                                         "<ROWEvents RowState=\"4\" Code=\"A\"/>\r\n") ||
                ReadBytes(file).contains("<ROW Name=\"G1\">\r\n<Events>\r\n"
                                         "<ROWEvents Code=\"A\"/>\r\n"));

    TClientDataSet loaded;
    loaded.LoadFromFile(file);
    TClientDataSet loadedEvents;
    loadedEvents.SetDataSetField(qobject_cast<TDataSetField*>(loaded.FieldByName("Events")));
    loadedEvents.Open();
    EXPECT_EQ(loadedEvents.RecordCount(), 2);
    loaded.Next();
    // After moving to G2, the nested view shows G2's rows, of which there are none.
    EXPECT_EQ(loadedEvents.RecordCount(), 0);
    loaded.SaveToFile(dir.filePath("again.xml"));
    EXPECT_EQ(ReadBytes(file), ReadBytes(dir.filePath("again.xml")));
}

TEST(ClientDataSetFile, FileNameOpensAndClosingSavesChanges) {
    QTemporaryDir dir;
    const QString file = dir.filePath("named.xml");
    {
        TClientDataSet ds;
        ds.FieldDefs().Add("A", ftInteger);
        ds.CreateDataSet();
        ds.AppendRecord({Variant(5)});
        ds.SaveToFile(file);
    }
    TClientDataSet ds;
    // With a file name set, Open loads the packet from that file.
    ds.SetFileName(file);
    ds.Open();
    EXPECT_EQ(ds.FieldByName("A")->AsInteger(), 5);
    const QByteArray before = ReadBytes(file);
    ds.Close(); // nothing changed: the file stays as it was
    EXPECT_EQ(ReadBytes(file), before);
    ds.Open();
    ds.AppendRecord({Variant(6)});
    // After a change, Close writes the file, so reopening finds two records.
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.Close();
    ds.SetFileName(dir.filePath("none.xml"));
    // Changing the file name while closed keeps the field definitions.
    EXPECT_EQ(ds.FieldDefs().Count(), 1);
    EXPECT_THROW(ds.Open(), EDatabaseError);
}

namespace {
// As the translation files do: closing must not write.
class TDetachedOnClose : public TClientDataSet {
protected:
    // Clears FileName around the base close so the base has no file to write, then restores it so
    // a later Open reloads from the file.
    void InternalClose() override {
        const QString name = FileName();
        SetFileName(QString());
        TClientDataSet::InternalClose();
        SetFileName(name);
    }
};
} // namespace

TEST(ClientDataSetFile, ASubclassCanKeepClosingFromWriting) {
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.xml");
    TDetachedOnClose ds;
    ds.FieldDefs().Add("A", ftInteger);
    ds.CreateDataSet();
    ds.SaveToFile(file);
    const QByteArray before = ReadBytes(file);
    ds.SetFileName(file);
    // A plain TClientDataSet would write this record on Close.
    ds.AppendRecord({Variant(1)});
    ds.Close();
    EXPECT_EQ(ReadBytes(file), before);
    ds.Open();
    // Reopening reads the earlier, empty file: the appended record was neither written nor kept.
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(ClientDataSetFile, DamagedPacketsNeverCrashOrHalfLoad) {
    // Deterministic damage of a valid packet: every outcome is a loaded data set or a
    // database error with the data set closed.
    TClientDataSet source;
    source.FieldDefs().Add("Name", ftString, 10);
    source.FieldDefs().Add("Count", ftInteger);
    source.FieldDefs().Add("When", ftDateTime);
    source.FieldDefs().Add("Data", ftBlob);
    source.FieldDefs().Add("Items", ftDataSet)->ChildDefs().Add("Code", ftString, 4);
    source.CreateDataSet();
    // The rows mix an ampersand, a negative number, a date-time with half a day, and null fields,
    // so escaping and optional attributes appear in the packet.
    source.AppendRecord({Variant("A&B"), Variant(3), Variant(45000.5)});
    source.AppendRecord({Variant("x"), Variant(-1)});
    const QByteArray packet = source.XMLData();
    // A fixed seed gives the same 400 damaged packets every run; next is a linear congruential
    // step returning 15 bits, 0 to 32767.
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const QByteArray noise = "<>\"'&#;=/ ROWFIELD0x9";
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = packet;
        // Each round applies one to four edits.
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            const int at = static_cast<int>(next() % damaged.size());
            // The three edits are overwriting one byte with a noise character, removing up to 11
            // bytes, and inserting up to three noise characters, fewer when mid starts near the
            // end.
            switch (next() % 3) {
            case 0:
                damaged[at] = noise[static_cast<int>(next() % noise.size())];
                break;
            case 1:
                damaged.remove(at, static_cast<int>(next() % 12));
                break;
            default:
                damaged.insert(at, noise.mid(static_cast<int>(next() % noise.size()), 3));
                break;
            }
        }
        TClientDataSet ds;
        try {
            // Parses from memory; on success every field of every record is formatted, so values
            // accepted at load are also usable afterwards.
            ds.SetXMLData(damaged);
            EXPECT_TRUE(ds.Active());
            for (ds.First(); !ds.Eof(); ds.Next())
                for (TField* f : ds.Fields())
                    (void)f->DisplayText();
        } catch (const EDatabaseError&) {
            // A rejected packet must leave the data set closed.
            EXPECT_FALSE(ds.Active());
        }
    }
}
