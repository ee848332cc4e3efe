#pragma once

// Object streams: the binary object stream, its XML form and the converters
// between them. Game, team and rules files are these streams; the element
// names are also the vocabulary of the HTML export's templates, so every byte
// written here is part of the file format.

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TInstantStreamFormat { sfBinary, sfXML, sfJSON };

enum class TInstantXMLToken { xtNone, xtStartTag, xtEndTag, xtAnyTag, xtData };

// Value markers of the binary stream (the designed platform's value types).
enum TValueType : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// "vaSet" for 11; a marker outside the table is named by its number.
QString ValueTypeName(int marker);
QString XMLTokenName(TInstantXMLToken token);

// Objects nest at most this deep in a stream; deeper input is refused.
constexpr int InstantMaxNesting = 64;

// ---------------------------------------------------------------------------
// Errors

class EInstantError : public Exception {
public:
    // Original: the exception being handled when this one was raised, kept with it.
    explicit EInstantError(const QString& message, std::exception_ptr original = nullptr)
        : Exception(message), FOriginalException(std::move(original)) {}
    const char* ClassName() const override { return "EInstantError"; }
    const std::exception_ptr& OriginalException() const { return FOriginalException; }

private:
    std::exception_ptr FOriginalException;
};

COURTNOTE_EXCEPTION(EInstantStreamError, EInstantError)
COURTNOTE_EXCEPTION(EInstantConversionError, EInstantError)

// Fills the "%s"/"%d" placeholders of a message in order (numbers as decimal).
// The values come from files: each is put in printable (InstantPrintable).
QString InstantFmt(const QString& format, const QStringList& args);

// UTF-8 text of a file. A byte that is no part of valid UTF-8 is kept as the
// character U+DC00 + byte (no character of any text), so that a message can
// name it; data read from the text shows it as U+FFFD.
QString InstantDecodeUtf8(QByteArrayView bytes);
// A text of a file as a message shows it: a byte kept by InstantDecodeUtf8 and
// a control character appear as "\xHH".
QString InstantPrintable(QStringView text);

// ---------------------------------------------------------------------------
// Value codecs shared by the streams and the attributes

using TExtendedBytes = std::array<quint8, 10>;
// The 10-byte extended-precision float (64-bit mantissa with explicit integer
// bit, 15-bit biased exponent, sign), little-endian.
TExtendedBytes DoubleToExtended(double value);
double ExtendedToDouble(const TExtendedBytes& bytes);

// Numbers in files: "." whatever the user's settings; "." or "," accepted.
QString InstantFloatToStr(double value);    // general format, 15 significant digits
double InstantStrToFloat(QStringView text); // EConvertError when not a number
QString InstantCurrToStr(Currency value);
Currency InstantStrToCurr(QStringView text);
qint32 InstantStrToInt(QStringView text);
// "yyyymmddhhnnsszzz"; EInstantStreamError for a value no calendar date has.
QString InstantDateTimeToStr(TDateTime value);
// 8 ("yyyymmdd"), 9 ("hhnnsszzz") or 17 characters; EInstantConversionError otherwise.
TDateTime InstantStrToDateTime(QStringView text);
QString InstantBinaryToHex(const QByteArray& bytes);
QByteArray InstantHexToBinary(QStringView text);
inline double InstantStrToFloat(const QString& text) {
    return InstantStrToFloat(QStringView(text));
}
inline Currency InstantStrToCurr(const QString& text) {
    return InstantStrToCurr(QStringView(text));
}
inline qint32 InstantStrToInt(const QString& text) {
    return InstantStrToInt(QStringView(text));
}
inline TDateTime InstantStrToDateTime(const QString& text) {
    return InstantStrToDateTime(QStringView(text));
}
inline QByteArray InstantHexToBinary(const QString& text) {
    return InstantHexToBinary(QStringView(text));
}
// The five escaped characters; nothing else changes.
QString InstantEscapeXML(const QString& text);
// First 255 bytes of the UTF-8 form, never ending inside a character.
QByteArray InstantShortTextBytes(const QString& text);
// The same without an allocation for ASCII: the bytes land in Buffer, else in Spill.
QByteArrayView InstantShortTextUtf8(QStringView text, char (&buffer)[256], QByteArray& spill);

// ---------------------------------------------------------------------------
// Streamable classes and the class registry

class TInstantStreamable;
class TInstantReader;
class TInstantWriter;
class TInstantXMLWriter;
class TInstantBinaryToTextConverter;
class TInstantTextToBinaryConverter;

// The class of a streamable object: what the streams ask of a class by name.
class TInstantStreamableClass {
public:
    TInstantStreamableClass(const QString& name, const QString& parentName);
    virtual ~TInstantStreamableClass();
    TInstantStreamableClass(const TInstantStreamableClass&) = delete;
    TInstantStreamableClass& operator=(const TInstantStreamableClass&) = delete;

    const QString& ClassName() const { return FName; }
    // The name as the XML form writes it.
    const QByteArray& ClassNameUtf8() const { return FNameUtf8; }
    const QString& ParentName() const { return FParentName; }
    const TInstantStreamableClass* Parent() const;
    bool InheritsFrom(const TInstantStreamableClass* other) const;
    bool InheritsFrom(const QString& className) const;
    virtual bool IsPersistent() const { return false; }

    // A new object of this class (Arg: the connector of a persistent object);
    // the caller holds one reference. Raises for an abstract class.
    virtual TInstantStreamable* CreateInstance(TObject* arg) const = 0;
    // The class's content from XML into binary, and back; base: nothing.
    virtual void ConvertToBinary(TInstantTextToBinaryConverter& converter) const;
    virtual void ConvertToText(TInstantBinaryToTextConverter& converter) const;

private:
    QString FName;
    QByteArray FNameUtf8;
    QString FParentName;
    mutable std::atomic<const TInstantStreamableClass*> FParent{nullptr}; // found on first use
};

// Registers the class under its name (case ignored); raises on a duplicate.
const TInstantStreamableClass*
RegisterInstantStreamableClass(std::unique_ptr<TInstantStreamableClass> cls);
const TInstantStreamableClass* FindInstantStreamableClass(const QString& name);
// Raises EClassNotFound "Class %s not found".
const TInstantStreamableClass* GetInstantStreamableClass(const QString& name);

// Base of everything written to or read from an object stream. Objects are
// reference-counted: Release frees the object when the last reference goes.
class TInstantStreamable : public TObject {
public:
    TInstantStreamable() = default;
    ~TInstantStreamable() override;
    TInstantStreamable(const TInstantStreamable&) = delete;
    TInstantStreamable& operator=(const TInstantStreamable&) = delete;

    virtual const TInstantStreamableClass* StreamableClass() const = 0;
    QString ClassName() const override;

    virtual void ReadObject(TInstantReader& reader);
    virtual void WriteObject(TInstantWriter& writer) const;
    // Writes the object's element straight as XML, the same text its binary
    // form converts to. False, with nothing written, when the class has no
    // text form of its own: the binary form is converted then.
    virtual bool WriteObjectXML(TInstantXMLWriter& writer) const;

    // The object in binary form at the stream's position.
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream) const;

    void AddRef() { ++FRefCount; }
    // Frees the object when no reference is left.
    void Release();
    int RefCount() const { return FRefCount; }

protected:
    // Called once the last reference is gone, before the object is freed.
    virtual void Finalize() {}

private:
    int FRefCount = 1;
};

// Releases on scope exit; the reference count keeps ownership explicit.
template <class T> class TInstantRef {
public:
    TInstantRef() = default;
    // Takes over a reference the caller holds.
    static TInstantRef Adopt(T* object) {
        TInstantRef r;
        r.FObject = object;
        return r;
    }
    // Adds a reference of its own.
    static TInstantRef Share(T* object) {
        if (object)
            object->AddRef();
        return Adopt(object);
    }
    TInstantRef(const TInstantRef& other) : FObject(other.FObject) {
        if (FObject)
            FObject->AddRef();
    }
    TInstantRef(TInstantRef&& other) noexcept : FObject(other.FObject) { other.FObject = nullptr; }
    TInstantRef& operator=(TInstantRef other) noexcept {
        std::swap(FObject, other.FObject);
        return *this;
    }
    ~TInstantRef() { reset(); }
    void reset() {
        if (FObject) {
            T* o = FObject;
            FObject = nullptr;
            o->Release();
        }
    }
    // Hands the reference to the caller.
    T* release() {
        T* o = FObject;
        FObject = nullptr;
        return o;
    }
    T* get() const { return FObject; }
    T* operator->() const { return FObject; }
    T& operator*() const { return *FObject; }
    explicit operator bool() const { return FObject != nullptr; }

private:
    T* FObject = nullptr;
};

// ---------------------------------------------------------------------------
// Binary object stream

class TInstantStream : public TStream {
public:
    // Without a source a memory stream is made on first use and owned.
    explicit TInstantStream(TStream* source = nullptr, bool freeSource = false);
    ~TInstantStream() override;

    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    void SetSize(qint64 newSize) override;

    TStream* Source();
    // Frees the previous source when this stream owns it.
    void SetSource(TStream* source);
    bool FreeSource() const { return FFreeSource; }
    void SetFreeSource(bool value) { FFreeSource = value; }

    TInstantStreamable* ReadObject(TInstantStreamable* object = nullptr, TObject* arg = nullptr);
    void WriteObject(const TInstantStreamable& object);

    std::function<void(TInstantStream* sender, const TInstantStreamable* object)> OnProcessObject;

private:
    TStream* FSource = nullptr;
    bool FFreeSource = false;
};

// A stream over a file. Opened for reading it reads the file; opened with
// fmCreate or a write mode it collects the bytes in memory, and Commit writes
// them atomically (the old file survives any failure, and a stream dropped
// without Commit writes nothing).
class TInstantFileStream : public TInstantStream {
public:
    TInstantFileStream(const QString& fileName, unsigned mode);
    ~TInstantFileStream() override;
    const QString& FileName() const { return FFileName; }
    // Raises EFCreateError or EWriteError naming the file; nothing for a read stream.
    void Commit();

private:
    QString FFileName;
    bool FWriting = false;
};

class TInstantReader {
public:
    // Reads from the stream's position; Flush leaves the stream just after
    // what has been read.
    explicit TInstantReader(TStream& stream);
    virtual ~TInstantReader();
    TInstantReader(const TInstantReader&) = delete;
    TInstantReader& operator=(const TInstantReader&) = delete;

    void FlushBuffer();
    qint64 BytesLeft() const { return FSize - FPos; }
    bool AtEnd() const { return FPos >= FSize; }

    TValueType NextValue();
    TValueType ReadValue();
    bool EndOfList();
    void ReadListEnd(); // EReadError "Invalid property value" unless vaNull

    QString ReadStr(); // short text
    // The bytes of a short text as they stand, valid while the reader lives.
    QByteArrayView ReadStrBytes();
    qint32 ReadInteger();
    qint64 ReadInt64();
    double ReadFloat();
    Currency ReadCurrency();
    // EInstantConversionError for a value no calendar date has.
    TDateTime ReadDate();
    bool ReadBoolean();
    QString ReadString();
    QString ReadIdent();
    QByteArray ReadBinary();
    void SkipValue();
    // Class name, id and the two end markers of an object written only by name.
    void SkipObject();

    // One object. Without Object a new one of the class read is made (Arg goes
    // to its class); Expected, when given, is the class it must be or derive from.
    virtual TInstantStreamable* ReadObject(TInstantStreamable* object, TObject* arg,
                                           const TInstantStreamableClass* expected = nullptr);

    quint8 ReadByte() {
        Need(1);
        return quint8(FBytes[FPos++]);
    }
    QByteArray ReadBytes(qint64 count);
    void EnterNesting();
    void LeaveNesting() { --FDepth; }

private:
    TStream& FStream;
    TInstantStream* FInstantStream = nullptr; // the stream's per-object callback
    qint64 FOrigin = 0;
    QByteArray FData; // the rest of the stream
    const char* FBytes = nullptr;
    qint64 FSize = 0;
    qint64 FPos = 0;
    int FDepth = 0;
    bool FFlushed = false;

    void Need(qint64 count) {
        if (count < 0 || count > FSize - FPos)
            NeedFailed(count);
    }
    [[noreturn]] void NeedFailed(qint64 count) const;
    const char* Take(qint64 count) {
        Need(count);
        const char* p = FBytes + FPos;
        FPos += count;
        return p;
    }
    void SkipValueAt(int depth);
};

// The writers' output: bytes gathered 4096 at a time before each write to the
// stream, since per-value virtual stream calls dominate otherwise. A short
// write raises EWriteError.
class TInstantOutputBuffer {
public:
    static constexpr int Capacity = 16384;

    explicit TInstantOutputBuffer(TStream& stream);
    // Writes straight into Bytes, after what it holds, growing it as needed;
    // after Flush it holds exactly what was written.
    explicit TInstantOutputBuffer(QByteArray& bytes);
    TInstantOutputBuffer(const TInstantOutputBuffer&) = delete;
    TInstantOutputBuffer& operator=(const TInstantOutputBuffer&) = delete;

    void Flush();
    void Write(const void* data, qint64 count) {
        if (count > 0 && count <= FEnd - FPos) {
            std::memcpy(FPos, data, size_t(count));
            FPos += count;
        } else {
            WriteSlow(data, count);
        }
    }
    void WriteByte(char b) {
        if (FPos == FEnd)
            MakeRoom(1);
        *FPos++ = b;
    }
    // Room for Count bytes (at most Capacity) at the place returned; Commit
    // then says where the bytes written there end.
    char* Reserve(int count) {
        if (count > FEnd - FPos)
            MakeRoom(count);
        return FPos;
    }
    void Commit(char* end) { FPos = end; }
    // Where the next byte lands in the stream (in Bytes).
    qint64 Position();
    // Writing into Bytes, all written so far is at hand (WrittenSince).
    bool HoldsAll() const { return FBytes != nullptr; }
    // What was written from Position on; only when HoldsAll.
    QByteArrayView WrittenSince(qint64 position) const {
        return QByteArrayView(FBegin + position, (FPos - FBegin) - position);
    }

private:
    TStream* FStream = nullptr;
    QByteArray* FBytes = nullptr;
    char* FBegin;
    char* FPos;
    char* FEnd;
    char FBuffer[Capacity];

    void MakeRoom(qint64 count);
    void WriteSlow(const void* data, qint64 count);
};

class TInstantWriter {
public:
    explicit TInstantWriter(TStream& stream);
    // Straight into Bytes (see TInstantOutputBuffer).
    explicit TInstantWriter(QByteArray& bytes);
    // Passes what is still buffered to the stream (errors only via FlushBuffer).
    virtual ~TInstantWriter();
    TInstantWriter(const TInstantWriter&) = delete;
    TInstantWriter& operator=(const TInstantWriter&) = delete;

    void FlushBuffer();

    void WriteValue(TValueType value);
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteStr(const QString& text) { WriteStr(QStringView(text)); } // short text
    void WriteStr(QStringView text);
    void WriteInteger(qint32 value);
    void WriteFloat(double value);
    void WriteCurrency(Currency value);
    void WriteDate(TDateTime value);
    void WriteBoolean(bool value);
    void WriteString(const QString& text) { WriteString(QStringView(text)); }
    void WriteString(QStringView text);
    // WriteString of the text that Utf8 encodes; Utf8: valid UTF-8.
    void WriteStringUtf8(QByteArrayView utf8);
    void WriteIdent(const QString& ident);
    void WriteBinary(const QByteArray& bytes);
    virtual void WriteObject(const TInstantStreamable& object);

    void WriteBytes(const void* data, qint64 count) { FOut.Write(data, count); }
    // A short text of up to 255 ASCII characters, no check.
    void WriteShortAscii(const char* data, int count);

private:
    TInstantOutputBuffer FOut;
    TInstantStream* FInstantStream = nullptr;
    int FDepth = 0;

    void WriteByte(char b) { FOut.WriteByte(b); }
};

// ---------------------------------------------------------------------------
// XML form

class TInstantXMLProducer {
public:
    explicit TInstantXMLProducer(TStream& stream);
    // Straight into Bytes (see TInstantOutputBuffer).
    explicit TInstantXMLProducer(QByteArray& bytes);
    ~TInstantXMLProducer();
    TInstantXMLProducer(const TInstantXMLProducer&) = delete;
    TInstantXMLProducer& operator=(const TInstantXMLProducer&) = delete;

    void FlushBuffer();
    void WriteStartTag(const QString& tag);
    void WriteEndTag();
    void WriteData(const QString& text);
    void WriteEscapedData(const QString& text);
    void WritePrologue();
    // The same for a tag and data given as UTF-8 bytes.
    void WriteStartTagUtf8(QByteArrayView tag);
    void WriteDataUtf8(QByteArrayView text);
    void WriteEscapedDataUtf8(QByteArrayView text);
    // Text escaped, as UTF-8: straight into the buffer unless it holds a surrogate.
    void WriteEscapedText(QStringView text);
    // Numbers and stamps in their text form, as data.
    void WriteIntegerData(qint64 value);
    void WriteDateTimeData(TDateTime value);
    // An element that holds one value and nothing else: the start tag, then
    // the value as data, then the end tag with the same name. Tag: valid UTF-8.
    void WriteLeafStartTagUtf8(QByteArrayView tag);
    void WriteLeafEndTagUtf8(QByteArrayView tag);
    QString CurrentTag() const;
    qint64 Position();
    // Open elements: the indentation of the next start tag.
    int Level() const { return int(FTagStarts.size()); }
    // Bytes that end with an end tag's line, written as they stand.
    void WriteKept(QByteArrayView bytes);
    // Where an element about to start begins once the line it may break is
    // ended, so that its bytes read the same wherever they are written again;
    // -1 where they cannot be handed back (KeptSince).
    qint64 StartOfKept();
    QByteArray KeptSince(qint64 start) const;

private:
    TInstantOutputBuffer FOut;
    std::string FTagChars;             // the open tags' UTF-8 names, one after another
    std::vector<qsizetype> FTagStarts; // where each open tag starts in FTagChars
    TInstantXMLToken FLastToken = TInstantXMLToken::xtNone;
    static constexpr int IndentationSize = 2;

    void WriteIndentation(int level);
    // A line break when asked, the indentation of Level, then Before, Tag and After.
    void WriteTagLine(bool lineBreak, int level, QByteArrayView before, QByteArrayView tag,
                      QByteArrayView after);
    void WriteRaw(const char* data, qsizetype count) { FOut.Write(data, count); }
    void WriteRaw(QByteArrayView bytes) { WriteRaw(bytes.data(), bytes.size()); }
    void WriteUtf8(QStringView text, bool escape);
    void PushTag(QByteArrayView tag);
};

// Writes objects straight as XML: the bytes the binary form of the same
// objects converts to, without that binary form in between.
class TInstantXMLWriter {
public:
    explicit TInstantXMLWriter(TStream& stream) : FProducer(stream) {}
    explicit TInstantXMLWriter(QByteArray& bytes) : FProducer(bytes) {}
    TInstantXMLProducer& Producer() { return FProducer; }
    void FlushBuffer() { FProducer.FlushBuffer(); }

    // The start tag of an object's element (the prologue first at the top)
    // and its Id element when the Id is not empty; raises past the nesting limit.
    void BeginObject(const TInstantStreamableClass& cls, QStringView id);
    void EndObject();
    // A property's element around one value (Leaf) or around objects. Name:
    // as the binary form keeps it (InstantShortTextUtf8).
    void BeginProperty(QByteArrayView name, bool leaf);
    void EndProperty(QByteArrayView name, bool leaf);
    // References written so far: the XML of an object holding one names
    // another object's Id, which may change without it, so it is never kept.
    void ReferenceWritten() { ++FReferences; }
    int References() const { return FReferences; }

private:
    TInstantXMLProducer FProducer;
    int FDepth = 0;
    int FReferences = 0;
};

// Reads XML text as the object streams write it. The text is kept as bytes:
// its UTF-8, where a lone surrogate (a byte InstantDecodeUtf8 kept) with
// offset N from D800 is the three bytes FF, 80 + N / 64, 80 + N % 64. So every
// text has one byte form and back, and ASCII stands for itself: a tag or a
// value that is all ASCII reads as its bytes.
class TInstantXMLProcessor {
public:
    // Reads the rest of the stream as UTF-16 (little-endian) text.
    explicit TInstantXMLProcessor(TStream& stream);
    explicit TInstantXMLProcessor(const QString& text);
    // The UTF-8 text of a file from From on, read as InstantDecodeUtf8 reads it
    // (its own leading byte-order mark dropped); the bytes are shared, not copied.
    TInstantXMLProcessor(const QByteArray& utf8, qsizetype from);

    // Blanks (codes up to 32) before a tag are skipped; data keeps them.
    TInstantXMLToken Token();
    QString PeekTag();
    QString PeekTagName();
    QString ReadTag();     // "<name>" or "</name>"
    QString ReadTagName(); // "name" or "/name"
    QString ReadData();    // up to the next "<", entities decoded
    // The same without a copy: valid until the next call of this processor.
    QStringView PeekTagNameView();
    QStringView ReadTagNameView();
    QStringView ReadDataView();
    // The same as the processor's bytes; Text and DataText give what they
    // read as. A tag name is valid until the next call of this processor,
    // data until the next data read.
    QByteArrayView PeekTagNameBytes();
    QByteArrayView ReadTagNameBytes();
    QByteArrayView ReadDataBytes();
    QString Text(QByteArrayView bytes) const;
    // Data: a byte that was no UTF-8 reads as the replacement character.
    QString DataText(QByteArrayView bytes) const;
    // Text and DataText into storage of the processor, valid until the next
    // call of this processor; ASCII needs no allocation.
    QStringView TextView(QByteArrayView bytes);
    QStringView DataTextView(QByteArrayView bytes);
    // Every byte handed out is part of plain UTF-8 text (none stands for a
    // character UTF-8 has not): non-ASCII bytes are that text's UTF-8.
    bool IsPlainUtf8() const { return !FEscaped; }
    // Reads past the end tag of the element whose start tag was just read.
    void Skip(QStringView startTagName);
    void SkipBytes(QByteArrayView startTagName);
    void SkipProcessingInstruction();
    bool Eof();
    // In bytes of the processor's text.
    qint64 Position() const { return FPos; }
    void SetPosition(qint64 value);

private:
    QByteArray FText;
    const char* FChars = nullptr;
    qint64 FSize = 0;
    qint64 FPos = 0;
    bool FEscaped = false;     // the text holds characters as escapes
    bool FKeptBytes = false;   // some of them are bytes InstantDecodeUtf8 kept
    QByteArray FPendingEndTag; // of an element written "<name/>"
    QByteArray FLastPending;   // the pending end tag handed out last
    QByteArray FDecoded;       // data whose entities were decoded
    QString FScratch;          // TextView's text
    // The tag peeked last, so that reading it next does not scan it again.
    qint64 FPeekFrom = -1;
    qint64 FPeekTo = 0;
    QByteArrayView FPeekName;
    QByteArray FPeekPending;

    void Attach(QStringView text);
    QByteArrayView ReadRawData();
    void SkipBlanks();
};

// ---------------------------------------------------------------------------
// Converters

class TInstantConverter {
public:
    virtual ~TInstantConverter();
    void Convert();
    void ConvertProperties();
    const TInstantStreamableClass* ObjectClass() const;
    QString ObjectClassName() const;

protected:
    virtual void InternalConvert() = 0;
    virtual void InternalConvertProperties() = 0;
    bool ClassStackEmpty() const { return FObjectClassList.empty(); }
    void PushObjectClass(const TInstantStreamableClass* cls);
    void PopObjectClass();

private:
    std::vector<const TInstantStreamableClass*> FObjectClassList;
};

class TInstantBinaryToTextConverter : public TInstantConverter {
public:
    TInstantBinaryToTextConverter(TStream& input, TStream& output);
    ~TInstantBinaryToTextConverter() override;
    TInstantReader& Reader() { return FReader; }
    TInstantXMLProducer& Producer() { return FProducer; }
    void Flush();
    // One value of the binary stream as the content of the element open now.
    void ConvertValue();

protected:
    void InternalConvert() override;
    void InternalConvertProperties() override;

private:
    TInstantReader FReader;
    TInstantXMLProducer FProducer;
};

class TInstantTextToBinaryConverter : public TInstantConverter {
public:
    TInstantTextToBinaryConverter(TStream& input, TStream& output);
    // Input: the XML text itself.
    TInstantTextToBinaryConverter(const QString& input, TStream& output);
    // Input: a file's UTF-8 text from From on (see TInstantXMLProcessor);
    // output: straight into Bytes.
    TInstantTextToBinaryConverter(const QByteArray& input, qsizetype from, QByteArray& output);
    ~TInstantTextToBinaryConverter() override;
    TInstantXMLProcessor& Processor() { return FProcessor; }
    TInstantWriter& Writer() { return FWriter; }
    void Flush();

protected:
    void InternalConvert() override;
    void InternalConvertProperties() override;

private:
    TInstantXMLProcessor FProcessor;
    TInstantWriter FWriter;
    // Classes met so far by their element names: a stream has few of them.
    std::vector<std::pair<QByteArray, const TInstantStreamableClass*>> FClassCache;

    const TInstantStreamableClass* ClassOfElement(QByteArrayView name);
};

void ConvertBinaryToText(TStream& input, TStream& output);
// Skips one leading processing instruction, then converts the root element.
void ConvertTextToBinary(TStream& input, TStream& output);
// The same for the UTF-8 text of a file (a byte-order mark first is dropped),
// the binary stream appended to Binary.
void ConvertUtf8TextToBinary(const QByteArray& text, QByteArray& binary);

// sfBinary: at the stream's position; sfXML: the object's XML text.
void WriteObjectToStream(TStream& stream, TInstantStreamFormat format,
                         const TInstantStreamable& object);
// The object's XML text written to the file through WriteFileAtomic, from a
// buffer kept from one save to the next: a large object saved again and again
// (the auto-save) needs no fresh memory each time.
void WriteObjectToXMLFile(const QString& fileName, const TInstantStreamable& object);
// Into Object when given (the object read must be of its class or a derived
// one), else into a new object made with Arg. sfJSON gives nil.
TInstantStreamable* ReadObjectFromStream(TStream& stream, TInstantStreamFormat format,
                                         TInstantStreamable* object = nullptr,
                                         TObject* arg = nullptr);
