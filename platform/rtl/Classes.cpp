/*
 * Implements the runtime classes declared in Classes.h: a root object that reports its demangled
 * type name, an abstract stream, a byte-array memory stream, a QFile-backed file stream, and a
 * string list of string/object pairs. The stream base class builds Position, Size and the raising
 * buffer helpers entirely from the four virtuals Read, Write, Seek and SetSize. The memory stream
 * and the string list write files through WriteFileAtomic. The string list keeps its entries in
 * one vector and brackets every change with Changing/Changed, which notify only when no update is
 * open. Sorted mode keeps the vector in CompareStrings order and inserts at the index Find
 * reports.
 */
#include "platform/rtl/Classes.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"

#include <QFile>

#include <cstring>
#include <typeinfo>

#include <cxxabi.h>

// ---------------------------------------------------------------------------
// TObject

QString TObject::ClassName() const {
    // __cxa_demangle allocates its result with malloc, so the unique_ptr frees it with std::free.
    // The raw mangled name is returned whenever status is non-zero or the result is null.
    int status = 0;
    const char* mangled = typeid(*this).name();
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

// ---------------------------------------------------------------------------
// TStream

qint64 TStream::Position() {
    // A zero-offset relative seek leaves the stream where it is and reports the position, so each
    // subclass needs only its own Seek.
    return Seek(0, TSeekOrigin::soCurrent);
}

void TStream::SetPosition(qint64 value) {
    Seek(value, TSeekOrigin::soBeginning);
}

qint64 TStream::Size() {
    // The current position is saved and restored around the seek to the end, so asking for the
    // size does not move the stream.
    const qint64 pos = Seek(0, TSeekOrigin::soCurrent);
    const qint64 size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, qint64 count) {
    // A count of zero or less does nothing. Any shortfall raises instead of returning, unlike
    // Read.
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, qint64 count) {
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

void TStream::WriteBytes(const QByteArray& bytes) {
    WriteBuffer(bytes.constData(), bytes.size());
}

QByteArray TStream::ReadBytes(qint64 count) {
    // Clamps the request to what is left. For example, with size 10 and position 4, a count of 100
    // or -1 both read 6 bytes. The buffer is then truncated to the bytes Read really delivered.
    const qint64 left = std::max<qint64>(Size() - Position(), 0);
    if (count < 0 || count > left)
        count = left;
    QByteArray result(count, Qt::Uninitialized);
    const qint64 got = Read(result.data(), count);
    result.truncate(got);
    return result;
}

qint64 TStream::CopyFrom(TStream& source, qint64 count) {
    // A count of 0 rewinds the source and copies all of it. Any other count copies from the
    // source's current position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const qint64 result = count;
    // Copies in chunks of at most 65536 bytes. For example, 150000 bytes go as 65536, 65536 and
    // 18928. A short read or write raises part-way through, and what was already written stays
    // written.
    QByteArray buffer(std::min<qint64>(count, 1 << 16), Qt::Uninitialized);
    while (count > 0) {
        const qint64 n = std::min<qint64>(count, buffer.size());
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.constData(), n);
        count -= n;
    }
    return result;
}

// ---------------------------------------------------------------------------
// TMemoryStream

qint64 TMemoryStream::Read(void* buffer, qint64 count) {
    // Reading at or past the end returns 0, which ReadBuffer turns into EReadError.
    if (count <= 0 || FPosition >= FData.size())
        return 0;
    const qint64 n = std::min<qint64>(count, FData.size() - FPosition);
    std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

qint64 TMemoryStream::Write(const void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    // Growing zero-fills any gap. For example, with a size of 4 and the position at 10, writing 2
    // bytes resizes to 12 and zeroes bytes 4 to 9.
    if (FPosition + count > FData.size()) {
        // A gap left by a seek past the end reads as zeros.
        const qint64 old = FData.size();
        FData.resize(FPosition + count);
        if (FPosition > old)
            std::memset(FData.data() + old, 0, size_t(FPosition - old));
    }
    std::memcpy(FData.data() + FPosition, buffer, size_t(count));
    FPosition += count;
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin) {
    switch (origin) {
    case TSeekOrigin::soBeginning:
        FPosition = offset;
        break;
    case TSeekOrigin::soCurrent:
        FPosition += offset;
        break;
    case TSeekOrigin::soEnd:
        FPosition = FData.size() + offset;
        break;
    }
    // Only negative positions are clamped. A position past the end is kept, and the next Write
    // fills the gap.
    if (FPosition < 0)
        FPosition = 0;
    return FPosition;
}

void TMemoryStream::SetSize(qint64 newSize) {
    const qint64 old = FData.size();
    // A negative size empties the buffer. Grown bytes are zeroed, and the position is pulled back
    // inside the new size.
    FData.resize(std::max<qint64>(newSize, 0));
    if (FData.size() > old)
        std::memset(FData.data() + old, 0, size_t(FData.size() - old));
    if (FPosition > FData.size())
        FPosition = FData.size();
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QString("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    FData = file.readAll();
    // readAll can return partial data on a failed read, so the device error is checked rather than
    // the byte count.
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QString("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    // Reset only after a successful read, so the next Read starts at the first byte.
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const QString& fileName) {
    WriteFileAtomic(fileName, FData);
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    // Rewinds the source and takes everything in it. The source is left at its end.
    stream.SetPosition(0);
    FData = stream.ReadBytes(-1);
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& stream) {
    // Writes the whole buffer at the target's current position, whatever this stream's own
    // position is.
    stream.WriteBytes(FData);
}

// ---------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const QString& fileName, unsigned mode)
    : FFileName(fileName), FFile(std::make_unique<QFile>(fileName)) {
    // fmCreate is all of 0xFF00, so the test needs every bit set. The file is opened read-write
    // and truncated, or created if absent.
    if ((mode & fmCreate) == fmCreate) {
        if (!FFile->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError(
                QString("Cannot create file \"%1\". %2").arg(fileName, FFile->errorString()));
        return;
    }
    QIODevice::OpenMode qtMode = QIODevice::ReadOnly;
    // Only the low two bits choose access, so share flags such as fmShareDenyNone change nothing.
    // ExistingOnly keeps a write-mode open from creating the file, and a value of 3 falls back to
    // read-only.
    if ((mode & 3) == fmOpenWrite)
        qtMode = QIODevice::WriteOnly | QIODevice::ExistingOnly;
    else if ((mode & 3) == fmOpenReadWrite)
        qtMode = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    if (!FFile->open(qtMode))
        throw EFOpenError(
            QString("Cannot open file \"%1\". %2").arg(fileName, FFile->errorString()));
}

TFileStream::~TFileStream() = default;

qint64 TFileStream::Read(void* buffer, qint64 count) {
    if (count <= 0 || !FFile->isReadable())
        return 0;
    const qint64 n = FFile->read(static_cast<char*>(buffer), count);
    // An error from QFile reads as 0 bytes rather than -1, so callers only ever see a short count.
    return n < 0 ? 0 : n;
}

qint64 TFileStream::Write(const void* buffer, qint64 count) {
    if (count <= 0 || !FFile->isWritable())
        return 0;
    const qint64 n = FFile->write(static_cast<const char*>(buffer), count);
    return n < 0 ? 0 : n;
}

qint64 TFileStream::Seek(qint64 offset, TSeekOrigin origin) {
    qint64 target = offset;
    if (origin == TSeekOrigin::soCurrent)
        target += FFile->pos();
    else if (origin == TSeekOrigin::soEnd)
        target += FFile->size();
    // A negative target is clamped to 0. Returning pos() reports where the file really is, even
    // when seek failed.
    FFile->seek(std::max<qint64>(target, 0));
    return FFile->pos();
}

void TFileStream::SetSize(qint64 newSize) {
    if (!FFile->resize(newSize))
        throw EWriteError(
            QString("Cannot write file \"%1\". %2").arg(FFileName, FFile->errorString()));
    // A file shrunk below the position gets its position moved to the new end.
    if (FFile->pos() > newSize)
        FFile->seek(newSize);
}

// ---------------------------------------------------------------------------
// TStringList

namespace {

[[noreturn]] void ListIndexError(int index) {
    throw EStringListError(QString("List index out of bounds (%1)").arg(index));
}

[[noreturn]] void SortedListError() {
    throw EStringListError("Operation not allowed on sorted list");
}

void FreeObject(TObject* object) {
    // The unique_ptr deletes the object as it goes out of scope. A null pointer deletes nothing.
    std::unique_ptr<TObject> owned(object);
}

} // namespace

TStringList::~TStringList() {
    OnChange = nullptr;
    OnChanging = nullptr;
    // Objects are deleted only when the list owns them. Otherwise their pointers are simply
    // dropped.
    if (FOwnsObjects)
        for (Item& item : FItems)
            FreeObject(std::exchange(item.obj, nullptr));
}

int TStringList::Count() const {
    return int(FItems.size());
}

const QString& TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return FItems[size_t(index)].str;
}

void TStringList::SetStrings(int index, const QString& value) {
    // Replacing a string in place could break the sort order, so sorted lists refuse it.
    if (FSorted)
        SortedListError();
    if (index < 0 || index >= Count())
        ListIndexError(index);
    Changing();
    FItems[size_t(index)].str = value;
    Changed();
}

TObject* TStringList::Objects(int index) const {
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return FItems[size_t(index)].obj;
}

void TStringList::SetObjects(int index, TObject* object) {
    if (index < 0 || index >= Count())
        ListIndexError(index);
    Changing();
    TObject* old = std::exchange(FItems[size_t(index)].obj, object);
    // The old object is not freed when the same pointer is set again, so re-setting an owned
    // object does not delete it. Objects are allowed on a sorted list because they play no part in
    // the order.
    if (FOwnsObjects && old != object)
        FreeObject(old);
    Changed();
}

int TStringList::Add(const QString& s) {
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const QString& s, TObject* object) {
    int index = Count();
    // An unsorted list appends. A sorted one inserts at Find's index. With dupAccept that index
    // lies before existing equal entries. With dupIgnore, the index of the existing entry is
    // returned and the passed object is not stored.
    if (FSorted && Find(s, index)) {
        if (FDuplicates == TDuplicates::dupIgnore)
            return index;
        if (FDuplicates == TDuplicates::dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    Changing();
    FItems.insert(FItems.begin() + index, Item{s, object});
    Changed();
    return index;
}

void TStringList::Insert(int index, const QString& s) {
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString& s, TObject* object) {
    if (FSorted)
        SortedListError();
    if (index < 0 || index > Count())
        ListIndexError(index);
    Changing();
    FItems.insert(FItems.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count())
        ListIndexError(index);
    Changing();
    TObject* object = FItems[size_t(index)].obj;
    FItems.erase(FItems.begin() + index);
    // The entry is erased before its object is freed, so the list never holds a freed pointer.
    if (FOwnsObjects)
        FreeObject(object);
    Changed();
}

void TStringList::Clear() {
    if (FItems.empty())
        return;
    Changing();
    std::vector<Item> items;
    // Swapping into a local vector empties the list before any owned object is freed. An already
    // empty list returns early without notifying.
    items.swap(FItems);
    if (FOwnsObjects)
        for (Item& item : items)
            FreeObject(item.obj);
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    if (index1 < 0 || index1 >= Count())
        ListIndexError(index1);
    if (index2 < 0 || index2 >= Count())
        ListIndexError(index2);
    Changing();
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
    // Equal indices return before any check, even on a sorted list. newIndex counts after the
    // removal: for A B C, Move(0, 2) gives B C A.
    if (curIndex == newIndex)
        return;
    if (FSorted)
        SortedListError();
    if (curIndex < 0 || curIndex >= Count())
        ListIndexError(curIndex);
    if (newIndex < 0 || newIndex >= Count())
        ListIndexError(newIndex);
    Changing();
    Item item = std::move(FItems[size_t(curIndex)]);
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, std::move(item));
    Changed();
}

void TStringList::AddStrings(const TStringList& other) {
    if (&other == this)
        return;
    TUpdateGuard update(*this);
    // Only the object pointers are copied. On a sorted list, each add follows the duplicate rule.
    for (const Item& item : other.FItems)
        AddObject(item.str, item.obj);
}

void TStringList::Assign(const TStringList& other) {
    if (&other == this)
        return;
    TUpdateGuard update(*this);
    // Clear frees this list's own owned objects before the other list's pointers are added.
    Clear();
    for (const Item& item : other.FItems)
        AddObject(item.str, item.obj);
}

int TStringList::IndexOf(const QString& s) const {
    if (FSorted) {
        // Uses the binary search, so any entry equal under CompareStrings matches, ignoring case
        // unless the list is case-sensitive.
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(FItems[size_t(i)].str, s) == 0)
            return i;
    return -1;
}

int TStringList::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[size_t(i)].str;
        // The name is the text before the first separator. Entries without a separator never
        // match.
        const int p = s.indexOf(FNameValueSeparator);
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].obj == object)
            return i;
    return -1;
}

bool TStringList::Find(const QString& s, int& index) const {
    // With duplicates accepted the first of equal entries is found.
    bool result = false;
    int l = 0;
    int h = Count() - 1;
    while (l <= h) {
        // Worked example with dupAccept on a b b c, searching for b: i=1 matches and h becomes 0;
        // i=0 is smaller, so l becomes 1, and the index is 1. Searching for bb in a c ends with
        // index 1, where bb would go.
        const int i = (l + h) / 2;
        const int c = CompareStrings(FItems[size_t(i)].str, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                result = true;
                if (FDuplicates != TDuplicates::dupAccept)
                    l = i;
            }
        }
    }
    // Only meaningful when the entries are in CompareStrings order.
    index = l;
    return result;
}

void TStringList::Sort() {
    CustomSort([](const TStringList& list, int a, int b) {
        return list.CompareStrings(list.FItems[size_t(a)].str, list.FItems[size_t(b)].str);
    });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    // Fewer than two entries sort to themselves with no notification. Otherwise Changing and
    // Changed fire even if the order does not change.
    if (Count() < 2)
        return;
    Changing();
    // The comparer sees the list as it is being sorted, so sort in place.
    std::function<void(int, int)> quickSort = [&](int l, int r) {
        int i;
        do {
            i = l;
            int j = r;
            // The pivot is held by index, not value, so a swap that moves the pivot entry must
            // move p with it, as the branch below does.
            int p = (l + r) / 2;
            do {
                while (compare(*this, i, p) < 0)
                    ++i;
                while (compare(*this, j, p) > 0)
                    --j;
                if (i <= j) {
                    if (i != j)
                        std::swap(FItems[size_t(i)], FItems[size_t(j)]);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The left part is sorted by recursion and the right part by the outer loop. The sort
            // is not stable.
            if (l < j)
                quickSort(l, j);
            l = i;
        } while (i < r);
    };
    quickSort(0, Count() - 1);
    Changed();
}

void TStringList::SetSorted(bool value) {
    if (FSorted == value)
        return;
    // Sorts before setting the flag. Turning sorting off keeps the current order.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (FCaseSensitive == value)
        return;
    FCaseSensitive = value;
    // A sorted list is re-sorted because the order changed with the comparison. Entries that
    // become duplicates under the new rule are kept.
    if (FSorted)
        Sort();
}

int TStringList::CompareStrings(const QString& a, const QString& b) const {
    // Letters order alphabetically first, as a linguistic comparison does;
    // case only breaks ties when the list is case-sensitive.
    const int c = a.compare(b, Qt::CaseInsensitive);
    // For example, "apple" sorts before "Banana" either way. "A" and "a" tie unless the list is
    // case-sensitive, and then "A" comes first by code unit.
    if (c != 0 || !FCaseSensitive)
        return c;
    return a.compare(b, Qt::CaseSensitive);
}

void TStringList::Changing() {
    // While an update is open, individual changes do not notify.
    if (FUpdateCount == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed() {
    if (FUpdateCount == 0 && OnChange)
        OnChange(this);
}

void TStringList::BeginUpdate() {
    // Only the outermost BeginUpdate notifies Changing, and only the matching last EndUpdate
    // notifies Changed. An extra EndUpdate at zero is ignored.
    if (FUpdateCount == 0)
        Changing();
    ++FUpdateCount;
}

void TStringList::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

QString TStringList::Text() const {
    // Every line, the last included, gets CRLF. An empty list gives an empty string, and one empty
    // line gives "\r\n".
    QString result;
    for (const Item& item : FItems) {
        result += item.str;
        result += QLatin1String("\r\n");
    }
    return result;
}

void TStringList::SetText(const QString& value) {
    TUpdateGuard update(*this);
    Clear();
    const int n = value.size();
    int i = 0;
    // CR, LF and CRLF each end a line, and a final break adds no empty line. For example, "a\n\rb"
    // gives a, "", b, because LF followed by CR is two breaks.
    while (i < n) {
        const int start = i;
        while (i < n && value[i] != '\r' && value[i] != '\n')
            ++i;
        Add(value.mid(start, i - start));
        if (i < n && value[i] == '\r')
            ++i;
        if (i < n && value[i] == '\n')
            ++i;
    }
}

QString TStringList::CommaText() const {
    if (FDelimiter == ',' && FQuoteChar == '"' && !FStrictDelimiter)
        return DelimitedText();
    // The method is const, but the comma settings must be swapped in temporarily, so the restorers
    // work on a non-const view of the list.
    TStringList& self = const_cast<TStringList&>(*this);
    const TValueRestorer delimiter(self.FDelimiter, ',');
    const TValueRestorer quote(self.FQuoteChar, '"');
    const TValueRestorer strict(self.FStrictDelimiter, false);
    return DelimitedText();
}

void TStringList::SetCommaText(const QString& value) {
    const TValueRestorer delimiter(FDelimiter, ',');
    const TValueRestorer quote(FQuoteChar, '"');
    const TValueRestorer strict(FStrictDelimiter, false);
    SetDelimitedText(value);
}

QString TStringList::DelimitedText() const {
    // A single empty line is written as two quote characters so that it is not confused with an
    // empty list.
    if (Count() == 1 && FItems[0].str.isEmpty())
        return QString(2, FQuoteChar);
    QString result;
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[size_t(i)].str;
        bool quote = false;
        for (const QChar c : s)
            if (c == FDelimiter || c == FQuoteChar || (!FStrictDelimiter && c.unicode() <= ' ')) {
                quote = true;
                break;
            }
        if (i > 0)
            result += FDelimiter;
        result += quote ? AnsiQuotedStr(s, FQuoteChar) : s;
    }
    return result;
}

void TStringList::SetDelimitedText(const QString& value) {
    auto isBlank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    TUpdateGuard update(*this);
    Clear();
    const int n = value.size();
    int i = 0;
    // When not strict, blanks around items are skipped and end an unquoted item. When strict, only
    // the delimiter splits.
    if (!FStrictDelimiter)
        while (i < n && isBlank(value[i]))
            ++i;
    while (i < n) {
        QString s;
        if (value[i] == FQuoteChar) {
            // A quoted item: doubled quotes stand for one; an unclosed quote runs to the end.
            ++i;
            while (i < n) {
                if (value[i] == FQuoteChar) {
                    if (i + 1 < n && value[i + 1] == FQuoteChar) {
                        s += FQuoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += value[i++];
            }
        } else {
            const int start = i;
            while (i < n && value[i] != FDelimiter &&
                   (FStrictDelimiter || value[i].unicode() > ' '))
                ++i;
            s = value.mid(start, i - start);
        }
        // Worked example, not strict: a b,"c""d", gives the items a, b, c"d and an empty last
        // item.
        Add(s);
        if (!FStrictDelimiter)
            while (i < n && isBlank(value[i]))
                ++i;
        if (i < n && value[i] == FDelimiter) {
            // The loop ends before a trailing delimiter could start an item, so the empty last
            // item is added here.
            if (i + 1 == n)
                Add(QString());
            do {
                ++i;
            } while (!FStrictDelimiter && i < n && isBlank(value[i]));
        }
    }
}

QString TStringList::Names(int index) const {
    const QString& s = Strings(index);
    const int p = s.indexOf(FNameValueSeparator);
    // Only the first separator splits, so "a=b=c" has the name a and the value b=c. A line without
    // a separator has an empty name and an empty value.
    return p >= 0 ? s.left(p) : QString();
}

QString TStringList::ValueFromIndex(int index) const {
    const QString& s = Strings(index);
    const int p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStringList::Values(const QString& name) const {
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TStringList::SetValues(const QString& name, const QString& value) {
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + FNameValueSeparator + value;
    // A new name is added as name=value, going to its sorted place when the list is sorted.
    if (i < 0) {
        Add(line);
    } else if (FSorted) {
        // The new line may sort elsewhere; the entry's object moves with it.
        TObject* object = FItems[size_t(i)].obj;
        TUpdateGuard update(*this);
        // Erasing directly skips notifying and freeing, so the entry's object survives its
        // re-insertion. The update guard reports the whole change once.
        FItems.erase(FItems.begin() + i);
        AddObject(line, object);
    } else {
        SetStrings(i, line);
    }
}

QStringList TStringList::ToQStringList() const {
    QStringList result;
    result.reserve(Count());
    for (const Item& item : FItems)
        result << item.str;
    return result;
}

void TStringList::SetFromQStringList(const QStringList& list) {
    TUpdateGuard update(*this);
    Clear();
    for (const QString& s : list)
        Add(s);
}

void TStringList::LoadFromFile(const QString& fileName) {
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    QByteArray bytes = stream.Bytes();
    // A leading UTF-8 byte order mark is dropped so it does not become part of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    SetText(QString::fromUtf8(bytes));
}

void TStringList::SaveToFile(const QString& fileName) {
    // Text ends every line with CRLF. The bytes are UTF-8 without a byte order mark and are
    // written atomically.
    WriteFileAtomic(fileName, Text().toUtf8());
}
