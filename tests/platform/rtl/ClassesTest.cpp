/*
 * Tests the string list and the byte streams case by case with gtest. The string list cases cover
 * sorted lookup under each duplicate mode, the positional edits a sorted list refuses, ownership
 * of attached objects, line text, comma and delimited text, name=value entries, change events held
 * back during an update, and UTF-8 files. The stream cases cover reading, writing, seeking,
 * resizing and copying in memory, then opening files in each mode and the errors that name the
 * file. Each test builds its own lists and temporary folders, so no state passes between tests.
 */
#include "platform/rtl/Classes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// When an EXPECT_EQ fails, gtest prints values through these overloads; joining with '|' keeps
// empty entries visible in the output.
static void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join('|').toStdString() << ']';
}

namespace {

// Turns a list into a QStringList, so one EXPECT_EQ compares the whole contents and prints them
// through PrintTo.
QStringList Items(const TStringList& list) {
    return list.ToQStringList();
}

// Counts its own destruction, to check who owns the entry objects.
class TCounted : public TObject {
public:
    // Holds a reference to the caller's counter, so that counter must outlive every TCounted made
    // from it.
    explicit TCounted(int& deaths) : FDeaths(deaths) {}
    ~TCounted() override { ++FDeaths; }

private:
    int& FDeaths;
};

} // namespace

// ---------------------------------------------------------------------------
// TStringList

TEST(StringListTest, SortedFindAndDuplicates) {
    TStringList list;
    list.SetSorted(true);
    // "apple" matches the earlier "Apple" when case is ignored, and the default duplicate mode
    // drops it, leaving four entries.
    for (const char* s : {"pear", "Apple", "fig", "banana", "apple"})
        list.Add(s);
    // dupIgnore and not case-sensitive: "apple" is "Apple".
    EXPECT_EQ(Items(list), (QStringList{"Apple", "banana", "fig", "pear"}));
    int index = -1;
    EXPECT_TRUE(list.Find("FIG", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find("cherry", index));
    // A failed Find still sets the index to the insertion point: "cherry" falls between "banana"
    // and "fig", so 2; "zz" sorts past all four entries, so 4, the count.
    EXPECT_EQ(index, 2); // where it would go
    EXPECT_FALSE(list.Find("zz", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(list.IndexOf("PEAR"), 3);
    EXPECT_EQ(list.IndexOf("kiwi"), -1);
    // Adding an existing entry under dupIgnore adds nothing and returns the index of the entry it
    // matched.
    EXPECT_EQ(list.Add("BANANA"), 1); // the existing entry's index

    list.SetDuplicates(TDuplicates::dupError);
    try {
        list.Add("fig");
        FAIL() << "no EStringListError";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
    }
    // The refused Add left the list unchanged.
    EXPECT_EQ(list.Count(), 4);

    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add("fig");
    list.Add("Fig");
    EXPECT_EQ(list.Count(), 6);
    // With duplicates accepted Find gives the first of the equal entries.
    EXPECT_TRUE(list.Find("fig", index));
    EXPECT_EQ(index, 2);
    // Only checks that both later entries equal "fig" without case, since the order among equal
    // entries is not fixed here.
    EXPECT_TRUE(SameText(list[3], "fig") && SameText(list[4], "fig"));

    // Case-sensitive: "apple" and "Apple" differ and sort alphabetically first.
    TStringList cs;
    cs.SetCaseSensitive(true);
    cs.SetSorted(true);
    for (const char* s : {"b", "B", "a", "A", "a"})
        cs.Add(s);
    // The second "a" is dropped as a duplicate, and each capital sorts before its lower-case
    // letter.
    EXPECT_EQ(Items(cs), (QStringList{"A", "a", "B", "b"}));
    EXPECT_EQ(cs.IndexOf("a"), 1);
    EXPECT_EQ(cs.IndexOf("A"), 0);
}

TEST(StringListTest, SortedListRefusesPositionalChanges) {
    TStringList list;
    list.Add("b");
    list.Add("a");
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (QStringList{"a", "b"}));
    EXPECT_THROW(list.Insert(0, "c"), EStringListError);
    EXPECT_THROW(list.SetStrings(0, "c"), EStringListError);
    EXPECT_THROW(list.Move(0, 1), EStringListError);
    try {
        // Index 2 is one past the end of a two-entry list; the message carries the bad index.
        list.Strings(2);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
    EXPECT_THROW(list.Delete(-1), EStringListError);
    list.SetSorted(false);
    // Trace: a,b becomes c,a,b after Insert, then a,b,c after Move(0,2), then b,a,c after
    // Exchange(0,1).
    list.Insert(0, "c");
    list.Move(0, 2);
    list.Exchange(0, 1);
    EXPECT_EQ(Items(list), (QStringList{"b", "a", "c"}));
    // The comparer gets the list and two indices; negating compare gives descending order.
    list.CustomSort([](const TStringList& l, int a, int b) { return -l[a].compare(l[b]); });
    EXPECT_EQ(Items(list), (QStringList{"c", "b", "a"}));
}

TEST(StringListTest, ObjectsAndOwnership) {
    int deaths = 0;
    {
        // Passing true makes the list own the objects and free them.
        TStringList owning(true);
        owning.AddObject("a", new TCounted(deaths));
        owning.AddObject("b", new TCounted(deaths));
        owning.AddObject("c", new TCounted(deaths));
        owning.Delete(0);
        EXPECT_EQ(deaths, 1);
        owning.SetObjects(0, new TCounted(deaths)); // replaces and frees b's object
        EXPECT_EQ(deaths, 2);

        TStringList view;
        // Assign copies the object pointers, not the objects, so both lists point at the same
        // TCounted instances.
        view.Assign(owning);
        EXPECT_EQ(view.Objects(1), owning.Objects(1));
        EXPECT_EQ(view.IndexOfObject(owning.Objects(1)), 1);
        view.Clear(); // does not own
        EXPECT_EQ(deaths, 2);
    }
    // Destroying the owning list frees its two remaining objects, the replacement and c's: 2 + 2 =
    // 4.
    EXPECT_EQ(deaths, 4);

    TStringList plain;
    TCounted kept(deaths);
    plain.AddObject("x", &kept);
    plain.Clear();
    // A list that does not own its objects leaves them alive when cleared.
    EXPECT_EQ(deaths, 4);
}

TEST(StringListTest, TextUsesCrLf) {
    TStringList list;
    // CR LF, a lone LF and a lone CR each end a line; Text writes CR LF after every line, the last
    // included.
    list.SetText("a\r\nb\nc\rd");
    EXPECT_EQ(Items(list), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
    list.SetText("a\r\n\r\nb\r\n");
    // A break at the very end adds no empty entry, but an empty line between two breaks does.
    EXPECT_EQ(Items(list), (QStringList{"a", "", "b"}));
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), "");
}

TEST(StringListTest, CommaAndDelimitedText) {
    struct Case {
        QString text;
        QStringList items;
    };
    // Blanks around unquoted items are trimmed, a trailing comma yields an empty last item, and an
    // unclosed quote takes the rest as one item.
    const std::vector<Case> reads = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b,c", {"a", "b", "c"}}, // blanks split too unless StrictDelimiter
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"  a , b ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"\"", {""}},
        {"", {}},
        {"\"open", {"open"}},
    };
    for (const Case& c : reads) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(Items(list), c.items) << c.text.toStdString();
    }

    TStringList list;
    list.SetFromQStringList({"a", "b c", "say \"hi\"", "", "d,e"});
    // Items holding a blank, quote or comma are quoted with inner quotes doubled; an empty item is
    // written as nothing between two commas.
    EXPECT_EQ(list.CommaText(), "a,\"b c\",\"say \"\"hi\"\"\",,\"d,e\"");
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(Items(back), Items(list));
    list.SetFromQStringList({""});
    // A single empty item is written as "", because empty text reads back as no items at all.
    EXPECT_EQ(list.CommaText(), "\"\"");

    TStringList strict;
    strict.SetDelimiter(';');
    strict.SetQuoteChar('\'');
    strict.SetStrictDelimiter(true);
    // With StrictDelimiter set, only ';' splits, so " c" keeps its leading blank, and the quote
    // char shields the ';' inside x;y.
    strict.SetDelimitedText("a b; c;'x;y'");
    EXPECT_EQ(Items(strict), (QStringList{"a b", " c", "x;y"}));
    // Only the item holding the delimiter needs quoting on the way out.
    EXPECT_EQ(strict.DelimitedText(), "a b; c;'x;y'");
    // CommaText keeps its own delimiter and quote whatever the list's are.
    EXPECT_EQ(strict.CommaText(), "\"a b\",\" c\",x;y");
    EXPECT_EQ(strict.Delimiter(), ';');
}

TEST(StringListTest, NamesAndValues) {
    TStringList list;
    list.SetFromQStringList({"Width=10", "Title=a=b", "plain", "EMPTY="});
    EXPECT_EQ(list.Names(0), "Width");
    EXPECT_EQ(list.Names(2), "");
    // Name lookup ignores case, and the value runs from the first separator on, so "Title=a=b"
    // gives "a=b".
    EXPECT_EQ(list.Values("width"), "10");
    EXPECT_EQ(list.Values("Title"), "a=b");
    EXPECT_EQ(list.Values("plain"), "");
    // An entry without a separator has an empty name and an empty value.
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.IndexOfName("empty"), 3);
    list.SetValues("Width", "20");
    EXPECT_EQ(list[0], "Width=20");
    list.SetValues("Height", "5");
    EXPECT_EQ(list[4], "Height=5");
    list.SetValues("Title", ""); // an empty value removes the entry
    EXPECT_EQ(Items(list), (QStringList{"Width=20", "plain", "EMPTY=", "Height=5"}));
    list.SetNameValueSeparator(':');
    list.Add("Key:v");
    // The new separator governs later lookups; the case of the name is still ignored.
    EXPECT_EQ(list.Values("key"), "v");

    TStringList sorted;
    sorted.SetSorted(true);
    sorted.Add("b=1");
    sorted.Add("c=2");
    sorted.SetValues("b", "9");
    // On a sorted list, a new name goes in at its sorted place, so "a=0" comes first.
    sorted.SetValues("a", "0");
    EXPECT_EQ(Items(sorted), (QStringList{"a=0", "b=9", "c=2"}));
}

TEST(StringListTest, ChangeEventsRespectUpdates) {
    TStringList list;
    int changing = 0, changed = 0;
    list.OnChanging = [&](TStringList*) { ++changing; };
    list.OnChange = [&](TStringList*) { ++changed; };
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(changing, 2);
    // Updates nest: the inner pair fires nothing, and only the outermost EndUpdate fires one
    // OnChanging and one OnChange, taking both counts from 2 to 3.
    list.BeginUpdate();
    list.Add("c");
    list.Delete(0);
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_EQ(changed, 2);
    list.EndUpdate();
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(changing, 3);
    list.SetText("x\ny"); // one change for the whole text
    EXPECT_EQ(changed, 4);
    list.Add("y"); // unsorted lists take duplicates as they come
    // The list now holds x, y and a second y.
    EXPECT_EQ(list.Count(), 3);
}

TEST(StringListTest, FilesAreUtf8WithCrLf) {
    QTemporaryDir dir;
    const QString name = dir.filePath("list.txt");
    TStringList list;
    list.SetFromQStringList({QString::fromUtf8("Zoë"), "b"});
    // Writes UTF-8 without a byte order mark and ends every line with CR LF; "ë" is the bytes C3
    // AB.
    list.SaveToFile(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Zo\xc3\xab\r\nb\r\n"));
    file.close();

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file begins with a UTF-8 byte order mark and uses LF breaks; the load yields only the
    // two words.
    file.write("\xEF\xBB\xBFone\ntwo\n");
    file.close();
    TStringList read;
    read.LoadFromFile(name);
    EXPECT_EQ(Items(read), (QStringList{"one", "two"}));
    EXPECT_THROW(read.LoadFromFile(dir.filePath("missing.txt")), EFOpenError);
}

// ---------------------------------------------------------------------------
// Streams

TEST(StreamTest, MemoryStreamReadsWritesAndSeeks) {
    TMemoryStream s;
    s.WriteBytes("hello");
    EXPECT_EQ(s.Position(), 5);
    EXPECT_EQ(s.Size(), 5);
    s.SetPosition(1);
    char buf[4] = {};
    s.ReadBuffer(buf, 3);
    EXPECT_EQ(QByteArray(buf, 3), "ell");
    // Read returns how many bytes it got, here the one byte left ("o"), whereas ReadBuffer throws
    // unless it gets the full count.
    EXPECT_EQ(s.Read(buf, 4), 1);
    try {
        s.ReadBuffer(buf, 1);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    // Writing past the end after a seek fills the gap with zeros.
    s.Seek(2, TSeekOrigin::soEnd);
    // soEnd adds the offset to the size: 5 + 2 = 7, so the write leaves zeros at 5 and 6 and the
    // size becomes 8.
    s.WriteBytes("!");
    EXPECT_EQ(s.Bytes(), QByteArray("hello\0\0!", 8));
    s.SetSize(3);
    // Shrinking below the position pulls the position back to the new end.
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(s.Bytes(), "hel");
    s.Seek(-10, TSeekOrigin::soCurrent);
    // A seek before the start stops at 0.
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.ReadBytes(), "hel");

    TMemoryStream copy;
    // A count of 0 copies the whole source from its start, whatever its position; asking for 5
    // bytes with only 2 left throws.
    EXPECT_EQ(copy.CopyFrom(s, 0), 3);
    EXPECT_EQ(copy.Bytes(), "hel");
    s.SetPosition(1);
    EXPECT_THROW(copy.CopyFrom(s, 5), EReadError);

    TStringStream text(QString::fromUtf8("Zoë"));
    // Size counts UTF-8 bytes: "ë" takes two, so four in all.
    EXPECT_EQ(text.Size(), 4);
    EXPECT_EQ(text.DataString(), QString::fromUtf8("Zoë"));
}

TEST(StreamTest, FileStreamOpensCreatesAndNamesTheFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath("data.bin");
    {
        TFileStream out(name, fmCreate);
        out.WriteBytes("abcdef");
        // SetSize cuts the file itself, leaving "abcd" on disk.
        out.SetSize(4);
        EXPECT_EQ(out.Size(), 4);
    }
    {
        TFileStream in(name, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(in.ReadBytes(), "abcd");
        // Writing to a read-only stream returns 0 bytes written rather than throwing.
        EXPECT_EQ(in.Write("x", 1), 0);
    }
    {
        TFileStream rw(name, fmOpenReadWrite);
        // Position 3, the last byte, so "Z" overwrites 'd' and the size stays 4.
        rw.Seek(-1, TSeekOrigin::soEnd);
        rw.WriteBytes("Z");
    }
    TMemoryStream m;
    m.LoadFromFile(name);
    EXPECT_EQ(m.Bytes(), "abcZ");
    m.SaveToFile(dir.filePath("copy.bin"));
    TMemoryStream m2;
    m2.LoadFromFile(dir.filePath("copy.bin"));
    EXPECT_EQ(m2.Bytes(), "abcZ");

    try {
        TFileStream missing(dir.filePath("missing.bin"), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        // The open error names the missing file.
        EXPECT_TRUE(e.Message().contains("missing.bin")) << e.Message().toStdString();
    }
    // A path under a regular file cannot be created, even by root.
    EXPECT_THROW(TFileStream(name + "/sub.bin", fmCreate), EFCreateError);
    EXPECT_THROW(m.LoadFromFile(dir.filePath("missing.bin")), EFOpenError);
}
