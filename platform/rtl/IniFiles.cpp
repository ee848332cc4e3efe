/*
 * Keeps an INI file in memory as ordered sections, each an ordered list of key lines and lines
 * kept as written, and writes the whole file back on demand. TCustomIniFile builds the integer,
 * boolean and float reads and writes and the existence tests on its string-level virtuals.
 * TMemIniFile implements those over its private Data: the constructor fills it through SetStrings,
 * and UpdateFile turns it back into text through GetStrings. TIniFile calls UpdateFile after each
 * WriteString, EraseSection and DeleteKey, so the typed writers, which go through the virtual
 * WriteString, also reach the disk at once.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <vector>

// ---------------------------------------------------------------------------
// TCustomIniFile

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int def) const {
    // An absent key reads as empty text, which StrToIntDef rejects, so the default comes back.
    // Hexadecimal forms such as "$1F" or "0x1F" are read too, as 31.
    return StrToIntDef(ReadString(section, ident, QString()), def);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool def) const {
    // The default goes in as 1 or 0, so an absent or non-numeric value keeps it, while "2" or "-1"
    // reads as true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
    // Written as "1" or "0", which ReadBool reads back.
    WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double def) const {
    const QString text = ReadString(section, ident, QString());
    TFormatSettings fs = TFormatSettings::Invariant();
    double value;
    if (TryStrToFloat(text, value, fs))
        return value;
    // The invariant '.' is tried first. "3,5" fails there because parsing stops at the comma with
    // text left over; this second try with ',' gives 3.5.
    fs.DecimalSeparator = ',';
    return TryStrToFloat(text, value, fs) ? value : def;
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value) {
    // Written with '.' and at most 15 significant digits whatever the user's locale, so
    // ReadFloat's first try reads it back.
    WriteString(section, ident, FloatToStr(value, TFormatSettings::Invariant()));
}

// Goes through the virtual ReadSections and compares with SameText, which folds only ASCII
// letters, while Data's own lookups use Qt's case-insensitive compare.
bool TCustomIniFile::SectionExists(const QString& section) const {
    QStringList sections;
    ReadSections(sections);
    for (const QString& s : sections)
        if (SameText(s, section))
            return true;
    return false;
}

// A missing section yields an empty key list, so the answer is false rather than an error.
bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) const {
    QStringList idents;
    ReadSection(section, idents);
    for (const QString& s : idents)
        if (SameText(s, ident))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// TMemIniFile

namespace {

// A line of a section: a key with its value, or a line kept as it stands
// (a comment, or text without "=") so that it survives a rewrite.
struct TIniLine {
    QString key;
    QString value;
    // False for a comment or a line without "="; such a line is written back from raw alone.
    bool isKey = true;
    QString raw;
};

struct TIniSection {
    QString name;
    std::vector<TIniLine> lines;
};

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

struct TMemIniFile::Data {
    std::vector<QString> preamble; // comments before the first section
    std::vector<TIniSection> sections;
    // Set by every change; the constructor clears it after loading and UpdateFile clears it after
    // writing.
    bool modified = false;

    // Returns the first section whose name matches. The pointer points into the vector and becomes
    // invalid when a section is appended.
    TIniSection* FindSection(const QString& name) {
        for (TIniSection& s : sections)
            if (SameName(s.name, name))
                return &s;
        return nullptr;
    }
    const TIniSection* FindSection(const QString& name) const {
        // Reuses the non-const search; nothing is changed through the cast.
        return const_cast<Data*>(this)->FindSection(name);
    }
    // Skips kept lines, so a comment that contains the name never matches. If the file repeats a
    // key, the first copy wins.
    static TIniLine* FindKey(TIniSection& section, const QString& key) {
        for (TIniLine& line : section.lines)
            if (line.isKey && SameName(line.key, key))
                return &line;
        return nullptr;
    }
};

TMemIniFile::TMemIniFile(const QString& fileName)
    : TCustomIniFile(fileName), FData(std::make_unique<Data>()) {
    QFile file(fileName);
    // A missing file leaves the data empty and Modified false.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EIniFileException(
            QString("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    // A failed read throws rather than loading part of the file.
    if (file.error() != QFileDevice::NoError)
        throw EIniFileException(
            QString("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    // A UTF-8 byte order mark is dropped so that it does not become part of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Files written on the designed platform may be in its 8-bit code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One bad sequence makes the whole file read as Latin-1, which maps each byte to the code
    // point of the same value, so no byte is lost.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    TStringList lines;
    lines.SetText(text);
    SetStrings(lines.ToQStringList());
    // SetStrings marks the data as changed, but freshly loaded data matches the file.
    FData->modified = false;
}

TMemIniFile::~TMemIniFile() = default;

// Builds a fresh Data and replaces the old one only at the end. Lines are trimmed and blank ones
// dropped, and text before the first header goes to the preamble. "a = b=c" splits at the first
// "=" into key "a" and value "b=c".
void TMemIniFile::SetStrings(const QStringList& lines) {
    Data data;
    TIniSection* current = nullptr;
    for (const QString& line : lines) {
        const QString s = Trim(line);
        if (s.isEmpty())
            continue;
        if (s.startsWith('[') && s.endsWith(']') && s.size() >= 2) {
            const QString name = Trim(s.mid(1, s.size() - 2));
            // A repeated section header continues the first section of that name.
            current = data.FindSection(name);
            if (!current) {
                data.sections.push_back(TIniSection{name, {}});
                current = &data.sections.back();
            }
            continue;
        }
        if (!current) {
            // Any line before the first header lands here, not only comments.
            data.preamble.push_back(s);
            continue;
        }
        TIniLine entry;
        const int eq = s.indexOf('=');
        if (s.startsWith(';') || eq < 0) {
            entry.isKey = false;
            entry.raw = s;
        } else {
            entry.key = Trim(s.left(eq));
            entry.value = Trim(s.mid(eq + 1));
        }
        current->lines.push_back(entry);
    }
    // The whole content was replaced, so it counts as changed even when the lines match the file.
    data.modified = true;
    *FData = std::move(data);
}

// Blank lines are dropped on reading; here one follows the preamble and one follows each section.
// Sections a with x=1 and b with y=2 give "[a]", "x=1", "", "[b]", "y=2", "".
void TMemIniFile::GetStrings(QStringList& lines) const {
    lines.clear();
    for (const QString& s : FData->preamble)
        lines << s;
    if (!FData->preamble.empty())
        lines << QString();
    for (const TIniSection& section : FData->sections) {
        lines << '[' + section.name + ']';
        for (const TIniLine& line : section.lines)
            lines << (line.isKey ? line.key + '=' + line.value : line.raw);
        lines << QString();
    }
}

void TMemIniFile::Clear() {
    FData->preamble.clear();
    FData->sections.clear();
    FData->modified = true;
}

bool TMemIniFile::Modified() const {
    return FData->modified;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident,
                                const QString& def) const {
    const TIniSection* s = FData->FindSection(section);
    if (!s)
        return def;
    // FindKey takes a non-const section; the lookup only reads.
    const TIniLine* line = Data::FindKey(const_cast<TIniSection&>(*s), ident);
    return line ? line->value : def;
}

// A new section or key is appended at the end. An existing key keeps its place but takes the
// spelling of ident. Modified is set even when the value did not change.
void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    TIniSection* s = FData->FindSection(section);
    if (!s) {
        FData->sections.push_back(TIniSection{section, {}});
        s = &FData->sections.back();
    }
    if (TIniLine* line = Data::FindKey(*s, ident)) {
        line->key = ident;
        line->value = value;
    } else {
        TIniLine entry;
        entry.key = ident;
        entry.value = value;
        s->lines.push_back(entry);
    }
    FData->modified = true;
}

void TMemIniFile::ReadSection(const QString& section, QStringList& idents) const {
    idents.clear();
    // Keys come in file order with their stored spelling; kept lines are left out.
    if (const TIniSection* s = FData->FindSection(section))
        for (const TIniLine& line : s->lines)
            if (line.isKey)
                idents << line.key;
}

void TMemIniFile::ReadSections(QStringList& sections) const {
    sections.clear();
    for (const TIniSection& s : FData->sections)
        sections << s.name;
}

void TMemIniFile::ReadSectionValues(const QString& section, QStringList& lines) const {
    lines.clear();
    if (const TIniSection* s = FData->FindSection(section))
        for (const TIniLine& line : s->lines)
            if (line.isKey)
                lines << line.key + '=' + line.value;
}

// SetStrings merges repeated headers and WriteString reuses a matching section, so each name
// occurs once and removing the first match removes it.
void TMemIniFile::EraseSection(const QString& section) {
    auto& sections = FData->sections;
    for (auto it = sections.begin(); it != sections.end(); ++it)
        if (SameName(it->name, section)) {
            sections.erase(it);
            FData->modified = true;
            return;
        }
}

// Removes only the first matching key line. If the file repeated the key, the next copy becomes
// the one ReadString finds.
void TMemIniFile::DeleteKey(const QString& section, const QString& ident) {
    TIniSection* s = FData->FindSection(section);
    if (!s)
        return;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
        if (it->isKey && SameName(it->key, ident)) {
            s->lines.erase(it);
            FData->modified = true;
            return;
        }
}

// Each line ends with CRLF and the text is written as UTF-8 without a byte order mark, so a file
// read as Latin-1 is written back as UTF-8. Modified is cleared only once WriteFileAtomic has
// returned.
void TMemIniFile::UpdateFile() {
    QStringList lines;
    GetStrings(lines);
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    WriteFileAtomic(FileName(), text.toUtf8());
    FData->modified = false;
}

// ---------------------------------------------------------------------------
// TIniFile

TIniFile::TIniFile(const QString& fileName) : TMemIniFile(fileName) {}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    TMemIniFile::WriteString(section, ident, value);
    // Each call rewrites the whole file, so a series of writes costs one full file write per call.
    UpdateFile();
}

void TIniFile::EraseSection(const QString& section) {
    TMemIniFile::EraseSection(section);
    // The file is written even when no section matched.
    UpdateFile();
}

void TIniFile::DeleteKey(const QString& section, const QString& ident) {
    TMemIniFile::DeleteKey(section, ident);
    UpdateFile();
}
