/*
 * Shared helpers live here. Caption positions convert to and from names through one table indexed
 * by enumeration value. An owning object list is built on a vector of unique_ptr. A helper frees
 * the objects attached to a string list. Version information is reported only for the running
 * program's own file, found by comparing canonical paths, and is filled from compile-time version
 * constants. The object list keeps each object alive until it is deleted, extracted or cleared, or
 * the list is destroyed; the raw pointers returned by Items stay valid only that long.
 */
#include "foundation/QVClasses.h"

#include "platform/os/Version.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// The order must match TQVXLabelPosition, since both conversions use the enumeration value as the
// index; e.g. lpLeftMiddle (7) maps to "LeftMiddle".
constexpr std::array<const char*, QVXLabelPositionCount> LabelPositionNames{
    "TopLeft", "TopCenter",  "TopRight",   "BottomLeft", "BottomCenter", "BottomRight",
    "LeftTop", "LeftMiddle", "LeftBottom", "RightTop",   "RightMiddle",  "RightBottom"};

// The version strings of the program file, in the order the reader appends them.
struct TVersionKey {
    const char* Key;
    const char* Value;
};
// Values are appended in array order and the keys themselves are never added to the list, so a
// caller knows each line only by its position.
constexpr std::array<TVersionKey, 13> ProgramVersionKeys{{
    {"OriginalFileName", "courtnote"},
    {"ProductName", "Courtnote"},
    {"InternalName", "courtnote"},
    {"ProductVersion", Version::Text},
    {"FileVersion", Version::Text},
    {"FileDescription", "Courtnote basketball scouting"},
    {"CompanyName", "Velmar"},
    {"LegalCopyright", "Copyright (C) Velmar"},
    {"LegalTradeMarks", ""},
    {"Comments", ""},
    {"CompanyURL", ""},
    {"ProductURL", ""},
    {"Email-Support", ""},
}};

// Resolves links and relative parts; gives an empty string for a file that does not exist.
QString CanonicalPath(const QString& fileName) {
    return QFileInfo(fileName).canonicalFilePath();
}

bool IsProgramFile(const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    // /proc/self/exe is the Linux link to the running executable; canonicalising both sides makes
    // a link to the program, or a relative name for it, compare equal.
    const QString self = CanonicalPath(QStringLiteral("/proc/self/exe"));
    const QString asked = CanonicalPath(fileName);
    // Testing self for emptiness stops two nonexistent files, which both canonicalise to empty,
    // from matching.
    return !self.isEmpty() && self == asked;
}

} // namespace

QString LabelPositionToStr(TQVXLabelPosition position) {
    const int i = int(position);
    // Out-of-range values, possible by casting an int to the enumeration, give an empty string
    // rather than reading past the table.
    if (i < 0 || i >= QVXLabelPositionCount)
        return QString();
    return QString::fromLatin1(LabelPositionNames[std::size_t(i)]);
}

bool TryStrToLabelPosition(const QString& name, TQVXLabelPosition& position) {
    // Linear scan in table order; the first case-insensitive match wins, and position is left
    // untouched when none matches. E.g. "bottomright" gives lpBottomRight (5).
    for (int i = 0; i < QVXLabelPositionCount; ++i) {
        if (name.compare(QLatin1String(LabelPositionNames[std::size_t(i)]), Qt::CaseInsensitive) ==
            0) {
            position = TQVXLabelPosition(i);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------

TQVObjectList::~TQVObjectList() = default;

// Shared by Items and Delete; Insert does its own check because index == Count() is valid there
// and appends.
void TQVObjectList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", {index}));
}

TObject* TQVObjectList::Items(int index) const {
    CheckIndex(index);
    return FItems[std::size_t(index)].get();
}

int TQVObjectList::Add(std::unique_ptr<TObject> object) {
    FItems.push_back(std::move(object));
    // The new object is always last, so its index is the old count.
    return Count() - 1;
}

void TQVObjectList::Insert(int index, std::unique_ptr<TObject> object) {
    if (index < 0 || index > Count())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    // Objects from index onward move up by one; the list takes ownership of the new one.
    FItems.insert(FItems.begin() + index, std::move(object));
}

// Compares pointers only, so it finds that very object and not an equal one; -1 when absent.
int TQVObjectList::IndexOf(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)].get() == object)
            return i;
    return -1;
}

void TQVObjectList::Delete(int index) {
    CheckIndex(index);
    // Erasing destroys the unique_ptr and so frees the object; later indexes shift down by one.
    FItems.erase(FItems.begin() + index);
}

// The pointer is moved out before the slot is erased, so the erase frees nothing; returns null
// when the object is not in the list.
std::unique_ptr<TObject> TQVObjectList::Extract(TObject* object) {
    const int i = IndexOf(object);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TObject> result = std::move(FItems[std::size_t(i)]);
    FItems.erase(FItems.begin() + i);
    return result;
}

void TQVObjectList::Clear() {
    // Objects may look at the list while they go: empty it first.
    std::vector<std::unique_ptr<TObject>> items;
    // After the swap FItems is already empty; the objects are freed when items goes out of scope
    // at the end of the method, so any object that looks at the list meanwhile sees Count() == 0.
    items.swap(FItems);
}

// ---------------------------------------------------------------------------

TObject* TQVObjectStringList::FindObject(const QString& name) const {
    // Find reports the matching line through index; no match gives null.
    int index = -1;
    if (Find(name, index))
        return Objects(index);
    return nullptr;
}

void FreeStringsObjects(TStringList& list) {
    // When the list owns its objects, Clear frees them itself, so freeing them here as well would
    // free each object twice.
    if (list.OwnsObjects()) {
        list.Clear(); // the list frees them itself
        return;
    }
    for (int i = 0; i < list.Count(); ++i) {
        // The unique_ptr frees the object at the end of each iteration, after the line's pointer
        // has been set to null, so the list never holds a freed object.
        std::unique_ptr<TObject> object(list.Objects(i));
        list.SetObjects(i, nullptr);
        list.SetStrings(i, QString());
    }
    list.Clear();
}

// ---------------------------------------------------------------------------

void SplitFileVersion(quint32 mostSignificant, quint32 leastSignificant, int& major, int& minor,
                      int& release, int& build) {
    // Each 32-bit word packs two 16-bit numbers, high half first; e.g. 0x00020003 gives major 2
    // and minor 3.
    major = int(mostSignificant >> 16);
    minor = int(mostSignificant & 0xFFFF);
    release = int(leastSignificant >> 16);
    build = int(leastSignificant & 0xFFFF);
}

void GetFileVersionInfoStrings(const QString& fileName, int& major, int& minor, int& release,
                               int& build, TStringList* list) {
    // Zeroed first so that every early return leaves 0.0.0.0.
    major = minor = release = build = 0;
    if (!IsProgramFile(fileName))
        return; // no version information
    const auto word = [](int hi, int lo) {
        // Masks each number to 16 bits and packs the pair the way SplitFileVersion unpacks it;
        // e.g. word(1, 4) is 0x00010004.
        return (quint32(hi & 0xFFFF) << 16) | quint32(lo & 0xFFFF);
    };
    SplitFileVersion(word(Version::Major, Version::Minor), word(Version::Release, Version::Build),
                     major, minor, release, build);
    // The list is only appended to, never cleared; without it only the numbers are filled.
    if (!list)
        return;
    for (const TVersionKey& k : ProgramVersionKeys)
        list->Add(QString::fromUtf8(k.Value));
}
