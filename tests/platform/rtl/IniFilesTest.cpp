/*
 * Exercises TIniFile and TMemIniFile on real files in a temporary folder. Each test writes bytes
 * with WriteAll, loads them, reads and changes values, flushes, and compares the bytes on disk
 * through ReadAll. The expected results show several rules: sections and keys match without regard
 * to case, repeated sections merge, and values are kept verbatim. A rewrite keeps unknown
 * sections, comments and lines without "=", uses CRLF line ends and puts a blank line after each
 * section. TMemIniFile changes reach disk only through UpdateFile, while TIniFile writes after
 * every change.
 */
#include "platform/rtl/IniFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Prints QString values in quotes so gtest failure messages show the text itself.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Joins a list with "|" so an expected list and an actual list can be compared by eye in a failure
// message.
static void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join('|').toStdString() << ']';
}

namespace {

QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE in a void helper only returns from the helper, and the calling test goes on. The
// QFile is closed when it goes out of scope, so the bytes are on disk before an ini object reads
// them.
void WriteAll(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file as a user or an older version may have left it: BOM, LF, blanks
// around "=", a comment, a line without "=", a repeated section, values with
// backslashes and quotes.
const QByteArray KUserFile = "\xEF\xBB\xBF; Courtnote settings\n"
                             "[Main]\n"
                             "Language = English\n"
                             "Theme=Dark\n"
                             "\n"
                             "[Unknown]\n"
                             "Foo=bar\n"
                             "; note\n"
                             "novalue\n"
                             "[main]\n"
                             "Path=C:\\Data\\x\\n\n"
                             "Quoted=\"a b\"\n"
                             "Eq=a=b\n";

} // namespace

TEST(IniFileTest, ReadsIgnoringCaseAndKeepsEverythingOnRewrite) {
    QTemporaryDir dir;
    const QString name = dir.filePath("Courtnote.ini");
    WriteAll(name, KUserFile);

    // Loading alone leaves Modified false; only the writes and the delete below set it.
    TMemIniFile ini(name);
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.ReadString("MAIN", "language", "x"), "English");
    EXPECT_EQ(ini.ReadString("Main", "Path", ""), "C:\\Data\\x\\n"); // no escapes
    EXPECT_EQ(ini.ReadString("Main", "Quoted", ""), "\"a b\"");      // no unquoting
    // The key ends at the first "=", so "Eq=a=b" keeps "a=b" as its value.
    EXPECT_EQ(ini.ReadString("main", "Eq", ""), "a=b");
    EXPECT_EQ(ini.ReadString("Main", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nowhere", "Theme", "def"), "def");

    QStringList list;
    ini.ReadSections(list);
    // Each section is listed once, in the spelling seen first: the later "[main]" merges into
    // "Main" instead of adding a third entry.
    EXPECT_EQ(list, (QStringList{"Main", "Unknown"}));
    ini.ReadSection("unknown", list);
    EXPECT_EQ(list, (QStringList{"Foo"}));
    ini.ReadSectionValues("Main", list);
    EXPECT_EQ(list, (QStringList{"Language=English", "Theme=Dark", "Path=C:\\Data\\x\\n",
                                 "Quoted=\"a b\"", "Eq=a=b"}));
    EXPECT_TRUE(ini.SectionExists("UNKNOWN"));
    EXPECT_FALSE(ini.SectionExists("Other"));
    EXPECT_TRUE(ini.ValueExists("main", "THEME"));
    EXPECT_FALSE(ini.ValueExists("main", "novalue"));

    ini.WriteString("MAIN", "theme", "Light");
    ini.WriteInteger("New", "Count", 3);
    ini.DeleteKey("Main", "quoted");
    EXPECT_TRUE(ini.Modified());
    // The expected bytes show how a rewrite works. The leading BOM is dropped and a blank line
    // follows the first comment. The key keeps the spelling last passed to WriteString ("theme")
    // in its old place, and "Language = English" loses its blanks. Lines from the repeated
    // "[main]" now sit under "[Main]", the deleted key is gone, and the new section is appended
    // last.
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ReadAll(name), QByteArray("; Courtnote settings\r\n"
                                        "\r\n"
                                        "[Main]\r\n"
                                        "Language=English\r\n"
                                        "theme=Light\r\n"
                                        "Path=C:\\Data\\x\\n\r\n"
                                        "Eq=a=b\r\n"
                                        "\r\n"
                                        "[Unknown]\r\n"
                                        "Foo=bar\r\n"
                                        "; note\r\n"
                                        "novalue\r\n"
                                        "\r\n"
                                        "[New]\r\n"
                                        "Count=3\r\n"
                                        "\r\n"));

    // What we write reads back to the same bytes.
    const QByteArray first = ReadAll(name);
    // Loading the rewritten file and saving it again without changes must give the same bytes, so
    // repeated saves do not drift.
    TMemIniFile again(name);
    again.UpdateFile();
    EXPECT_EQ(ReadAll(name), first);

    // EraseSection also matches without regard to case; the change stays in memory because no
    // UpdateFile follows.
    again.EraseSection("unknown");
    again.ReadSections(list);
    EXPECT_EQ(list, (QStringList{"Main", "New"}));
}

TEST(IniFileTest, TypedValues) {
    QTemporaryDir dir;
    const QString name = dir.filePath("typed.ini");
    WriteAll(name, "[S]\nHex=0x10\nDollar=$1F\nBad=12a\nNeg=-3\n"
                   "Zero=0\nTwo=2\nYes=yes\n"
                   "Dot=1.5\nComma=1,5\nWord=x\n");
    TMemIniFile ini(name);
    // Both "0x" and "$" hex prefixes are read; text that is not a whole number, such as "12a",
    // gives the default 7.
    EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 16);
    EXPECT_EQ(ini.ReadInteger("S", "Dollar", 0), 31);
    EXPECT_EQ(ini.ReadInteger("S", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "Neg", 0), -3);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 9), 9);
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "Two", false));
    EXPECT_TRUE(ini.ReadBool("S", "Yes", true));
    EXPECT_FALSE(ini.ReadBool("S", "Yes", false));
    EXPECT_EQ(ini.ReadFloat("S", "Dot", 0), 1.5);
    // ReadFloat accepts "," as well as "." as the decimal separator, so "1,5" reads as 1.5.
    EXPECT_EQ(ini.ReadFloat("S", "Comma", 0), 1.5);
    EXPECT_EQ(ini.ReadFloat("S", "Word", -1), -1);

    // Files never follow the user's settings: numbers use ".".
    const TFormatSettings saved = FormatSettings();
    // The global settings switch to a "," decimal separator only around the two writes, and they
    // are restored before the checks because later tests read them.
    TFormatSettings comma = saved;
    comma.DecimalSeparator = ',';
    SetFormatSettings(comma);
    ini.WriteFloat("S", "Out", 2.25);
    ini.WriteBool("S", "Flag", true);
    SetFormatSettings(saved);
    EXPECT_EQ(ini.ReadString("S", "Out", ""), "2.25");
    EXPECT_EQ(ini.ReadString("S", "Flag", ""), "1");
}

TEST(IniFileTest, IniFileWritesAtOnceAndMemIniFileOnUpdate) {
    QTemporaryDir dir;
    const QString name = dir.filePath("now.ini");
    {
        // The inner block destroys mem before the check, so its pending change is dropped, and no
        // file is created.
        TMemIniFile mem(name);
        mem.WriteString("A", "k", "v");
    }
    EXPECT_FALSE(QFile::exists(name)); // nothing written without UpdateFile

    // With TIniFile every write shows at once through ReadAll, in the same CRLF layout that
    // UpdateFile produces.
    TIniFile ini(name);
    ini.WriteString("A", "k", "v");
    EXPECT_EQ(ReadAll(name), QByteArray("[A]\r\nk=v\r\n\r\n"));
    ini.WriteInteger("A", "n", 1);
    EXPECT_EQ(ReadAll(name), QByteArray("[A]\r\nk=v\r\nn=1\r\n\r\n"));
    ini.DeleteKey("a", "K");
    EXPECT_EQ(ReadAll(name), QByteArray("[A]\r\nn=1\r\n\r\n"));
    ini.EraseSection("A");
    // Erasing the last section leaves an existing empty file, not a missing one, because ReadAll
    // of a missing file would return "<missing>".
    EXPECT_EQ(ReadAll(name), QByteArray());
}

TEST(IniFileTest, StringsAndOddInput) {
    // An empty file name gives an ini that lives only in memory; this test never saves it.
    TMemIniFile ini("");
    ini.SetStrings({"[ A ]", " x = 1 ", "[]", "y=2", "[B", "z=3"});
    QStringList lines;
    ini.GetStrings(lines);
    // Names inside brackets and the text around "=" are trimmed. "[]" starts a section with an
    // empty name and gets a blank separator line before it, and "[B" without a closing bracket is
    // kept as a plain line.
    EXPECT_EQ(lines, (QStringList{"[A]", "x=1", "", "[]", "y=2", "[B", "z=3", ""}));
    // Clear removes every section, so GetStrings then yields no lines, not even blank separators.
    ini.Clear();
    ini.GetStrings(lines);
    EXPECT_TRUE(lines.isEmpty());

    QTemporaryDir dir;
    // An 8-bit file from the designed platform still reads.
    const QString latin = dir.filePath("latin.ini");
    // These bytes are not valid UTF-8, yet they must read to the same string as the UTF-8 file
    // below with its CRLF line ends.
    WriteAll(latin, "[S]\nName=Zo\xeb\n");
    EXPECT_EQ(TMemIniFile(latin).ReadString("S", "Name", ""), QString::fromUtf8("Zoë"));
    const QString utf8 = dir.filePath("utf8.ini");
    WriteAll(utf8, "[S]\r\nName=Zo\xc3\xab\r\n");
    EXPECT_EQ(TMemIniFile(utf8).ReadString("S", "Name", ""), QString::fromUtf8("Zoë"));

    // A folder in place of the file cannot be read.
    EXPECT_THROW(TMemIniFile ini2(dir.path()), EIniFileException);
}
