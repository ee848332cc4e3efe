#pragma once

// Runtime classes: the root object, streams and the string list.

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Root of the program's non-visual, non-QObject classes (model objects, list
// entries). Only there so that containers can hold and own "any object".
class TObject {
public:
    virtual ~TObject() = default;
    virtual QString ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---------------------------------------------------------------------------
// Streams

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Horizontal alignment of a text, shared by fields and controls.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TStream : public TObject {
public:
    // Read and Write return the number of bytes moved; they never raise for a short count.
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;
    virtual void SetSize(qint64 newSize) = 0;

    qint64 Position();
    void SetPosition(qint64 value);
    qint64 Size();

    // Raise EReadError ("Stream read error") / EWriteError ("Stream write error")
    // when fewer bytes than asked could be moved.
    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);
    void WriteBytes(const QByteArray& bytes);
    // Reads up to count bytes (all that is left when count is negative).
    QByteArray ReadBytes(qint64 count = -1);
    // Copies count bytes from source (all of it from its start when count is 0).
    qint64 CopyFrom(TStream& source, qint64 count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray& bytes) : FData(bytes) {}

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    void SetSize(qint64 newSize) override;
    void Clear();

    const QByteArray& Bytes() const { return FData; }
    void LoadFromFile(const QString& fileName);
    // Written atomically (temporary file, sync, rename).
    void SaveToFile(const QString& fileName);
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);

private:
    QByteArray FData;
    qint64 FPosition = 0;
};

// File open modes as the designed platform numbers them.
enum : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

class QFile;
class TFileStream : public TStream {
public:
    // Raises EFOpenError or EFCreateError naming the file.
    TFileStream(const QString& fileName, unsigned mode);
    ~TFileStream() override;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    void SetSize(qint64 newSize) override;
    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
    std::unique_ptr<QFile> FFile;
};

// A memory stream holding text; DataString decodes the bytes as UTF-8.
class TStringStream : public TMemoryStream {
public:
    TStringStream() = default;
    explicit TStringStream(const QString& text) : TMemoryStream(text.toUtf8()) {}
    QString DataString() const { return QString::fromUtf8(Bytes()); }
};

// ---------------------------------------------------------------------------
// String list

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TObject {
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int Count() const;
    const QString& operator[](int index) const { return Strings(index); }
    const QString&
    Strings(int index) const; // raises EStringListError "List index out of bounds (%d)"
    void SetStrings(int index, const QString& value);
    TObject* Objects(int index) const;
    void SetObjects(int index, TObject* object);

    int Add(const QString& s);
    int AddObject(const QString& s, TObject* object);
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, TObject* object);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void AddStrings(const TStringList& other);
    void Assign(const TStringList& other); // strings and objects (not ownership)

    int IndexOf(const QString& s) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const TObject* object) const;
    // Binary search of a sorted list; index is where s is or would go.
    bool Find(const QString& s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    // Lines joined with CRLF (a trailing CRLF after the last); setting splits on CR, LF or CRLF.
    QString Text() const;
    void SetText(const QString& value);
    QString CommaText() const;
    void SetCommaText(const QString& value);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar value) { FDelimiter = value; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar value) { FQuoteChar = value; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }
    QString DelimitedText() const;
    void SetDelimitedText(const QString& value);
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar value) { FNameValueSeparator = value; }

    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    // An empty value removes the entry, as designed.
    void SetValues(const QString& name, const QString& value);

    QStringList ToQStringList() const;
    void SetFromQStringList(const QStringList& list);

    void LoadFromFile(const QString& fileName); // UTF-8 (BOM accepted), CRLF or LF
    void SaveToFile(const QString& fileName);   // UTF-8, CRLF, atomic

    void BeginUpdate();
    void EndUpdate();
    std::function<void(TStringList*)> OnChange;
    std::function<void(TStringList*)> OnChanging;

private:
    struct Item {
        QString str;
        TObject* obj = nullptr;
    };
    std::vector<Item> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    bool FStrictDelimiter = false;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
    QChar FDelimiter = ',';
    QChar FQuoteChar = '"';
    QChar FNameValueSeparator = '=';
    int FUpdateCount = 0;

    int CompareStrings(const QString& a, const QString& b) const;
    void Changing();
    void Changed();
};
