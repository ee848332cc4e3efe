#include "model/persistence/InstantClasses.h"

#include "platform/rtl/AtomicFile.h"

#include <QHash>
#include <QtEndian>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char* const ValueTypeNames[] = {
    "vaNull",    "vaList",  "vaInt8",       "vaInt16",  "vaInt32",    "vaExtended",
    "vaString",  "vaIdent", "vaFalse",      "vaTrue",   "vaBinary",   "vaSet",
    "vaLString", "vaNil",   "vaCollection", "vaSingle", "vaCurrency", "vaDate",
    "vaWString", "vaInt64", "vaUTF8String", "vaDouble",
};

const char* const XMLPrologue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

QString NumberText(qint64 value) {
    return QString::number(value);
}

[[noreturn]] void InvalidPropertyValue() {
    throw EReadError("Invalid property value");
}

[[noreturn]] void UnexpectedEndOfXML() {
    throw EInstantStreamError("Unexpected end of XML data");
}

template <class T> T ReadLE(const char* p) {
    return qFromLittleEndian<T>(p);
}

template <class T> void AppendLE(QByteArray& out, T v) {
    char raw[sizeof(T)];
    qToLittleEndian<T>(v, raw);
    out.append(raw, sizeof(T));
}

struct TStreamableRegistry {
    std::vector<std::unique_ptr<TInstantStreamableClass>> classes;
    QHash<QString, TInstantStreamableClass*> byName; // upper-case name
};

TStreamableRegistry& Registry() {
    static TStreamableRegistry registry;
    return registry;
}

// Parses the digits of a date or time part; a part that is not all digits is 0.
int DigitsPart(const QString& text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QByteArray ReadAllRemaining(TStream& stream) {
    QByteArray all;
    // Reads in blocks of at most 1 MiB, sized by what the stream has left.
    const qint64 pos = stream.Seek(0, TSeekOrigin::soCurrent);
    const qint64 end = stream.Seek(0, TSeekOrigin::soEnd);
    stream.Seek(pos, TSeekOrigin::soBeginning);
    const qint64 Block =
        pos >= 0 && end >= pos ? std::clamp<qint64>(end - pos, 1, 1 << 20) : 1 << 20;
    for (;;) {
        const qint64 old = all.size();
        all.resize(old + Block);
        const qint64 got = stream.Read(all.data() + old, Block);
        all.resize(old + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    return all;
}

} // namespace

QString ValueTypeName(int marker) {
    if (marker >= 0 && marker < int(std::size(ValueTypeNames)))
        return QString::fromLatin1(ValueTypeNames[marker]);
    return NumberText(marker);
}

QString XMLTokenName(TInstantXMLToken token) {
    switch (token) {
    case TInstantXMLToken::xtNone:
        return "xtNone";
    case TInstantXMLToken::xtStartTag:
        return "xtStartTag";
    case TInstantXMLToken::xtEndTag:
        return "xtEndTag";
    case TInstantXMLToken::xtAnyTag:
        return "xtAnyTag";
    case TInstantXMLToken::xtData:
        return "xtData";
    }
    return QString();
}

QString InstantFmt(const QString& format, const QStringList& args) {
    QString result;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'%' && i + 1 < format.size()) {
            const QChar d = format.at(i + 1);
            if (d == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            if ((d == u's' || d == u'd') && next < args.size()) {
                result += args.at(next++);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Codecs

TExtendedBytes DoubleToExtended(double value) {
    const quint64 bits = std::bit_cast<quint64>(value);
    const bool negative = (bits >> 63) != 0;
    const int e = int((bits >> 52) & 0x7FF);
    const quint64 f = bits & ((quint64(1) << 52) - 1);
    quint64 mantissa = 0;
    int exponent = 0;
    if (e == 0 && f == 0) {
        // zero keeps its sign only
    } else if (e == 0x7FF) {
        exponent = 0x7FFF;
        mantissa = quint64(1) << 63;
        if (f != 0)
            mantissa |= (quint64(1) << 62) | (f << 11);
    } else if (e == 0) {
        // A subnormal double is a normal extended.
        const int shift = std::countl_zero(f);
        mantissa = f << shift;
        exponent = 16383 + 63 - 1074 - shift;
    } else {
        mantissa = (quint64(1) << 63) | (f << 11);
        exponent = e - 1023 + 16383;
    }
    TExtendedBytes out{};
    for (int i = 0; i < 8; ++i)
        out[i] = quint8(mantissa >> (8 * i));
    const quint16 se = quint16(exponent | (negative ? 0x8000 : 0));
    out[8] = quint8(se & 0xFF);
    out[9] = quint8(se >> 8);
    return out;
}

double ExtendedToDouble(const TExtendedBytes& bytes) {
    quint64 mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= quint64(bytes[i]) << (8 * i);
    const quint16 se = quint16(bytes[8] | (bytes[9] << 8));
    const bool negative = (se & 0x8000) != 0;
    int exponent = se & 0x7FFF;
    double result;
    if (mantissa == 0) {
        result = exponent == 0x7FFF ? HUGE_VAL : 0.0;
    } else if (exponent == 0x7FFF) {
        if ((mantissa << 1) == 0) {
            result = HUGE_VAL;
        } else {
            // NaN keeps the payload bits a double has room for.
            quint64 bits = (quint64(0x7FF) << 52) | ((mantissa >> 11) & ((quint64(1) << 52) - 1));
            if ((bits & ((quint64(1) << 52) - 1)) == 0)
                bits |= quint64(1) << 51;
            if (negative)
                bits |= quint64(1) << 63;
            return std::bit_cast<double>(bits);
        }
    } else {
        if (exponent == 0)
            exponent = 1; // extended denormals
        result = std::ldexp(double(mantissa), exponent - 16383 - 63);
    }
    return negative ? -result : result;
}

QString InstantFloatToStr(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buf, int(r.ptr - buf));
    // "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5": the designed general format.
    const int e = text.indexOf(u'e');
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exp = text.mid(e + 1);
        QString sign;
        if (exp.startsWith(u'+') || exp.startsWith(u'-')) {
            if (exp.at(0) == u'-')
                sign = "-";
            exp.remove(0, 1);
        }
        while (exp.size() > 1 && exp.at(0) == u'0')
            exp.remove(0, 1);
        text = mantissa + "E" + sign + exp;
    }
    return text;
}

double InstantStrToFloat(const QString& text) {
    QString s = text.trimmed();
    s.replace(u',', u'.');
    const QString upper = s.toUpper();
    if (upper == "INF" || upper == "+INF")
        return HUGE_VAL;
    if (upper == "-INF")
        return -HUGE_VAL;
    if (upper == "NAN")
        return std::nan("");
    if (s.startsWith(u'+'))
        s.remove(0, 1);
    const QByteArray latin = s.toLatin1();
    double value = 0;
    const char* first = latin.constData();
    const char* last = first + latin.size();
    // from_chars takes "inf"/"nan" words itself; only digits are wanted here.
    const bool digitsOnly = !latin.isEmpty() && std::all_of(latin.begin(), latin.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+';
    });
    const auto r = digitsOnly ? std::from_chars(first, last, value, std::chars_format::general)
                              : std::from_chars_result{first, std::errc::invalid_argument};
    if (r.ec != std::errc() || r.ptr != last)
        throw EConvertError(InstantFmt("'%s' is not a valid floating point value", {text}));
    return value;
}

QString InstantCurrToStr(Currency value) {
    const bool negative = value < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString text = QString::number(magnitude / 10000);
    if (const quint64 frac = magnitude % 10000) {
        QString digits = QString::number(frac).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

Currency InstantStrToCurr(const QString& text) {
    const QString s = text.trimmed();
    auto fail = [&]() -> Currency {
        throw EConvertError(InstantFmt("'%s' is not a valid floating point value", {text}));
    };
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+'))
        negative = s.at(i++) == u'-';
    quint64 whole = 0;
    int digits = 0;
    for (; i < s.size() && s.at(i).isDigit(); ++i, ++digits) {
        whole = whole * 10 + (s.at(i).unicode() - u'0');
        if (whole > quint64(922337203685477))
            return fail();
    }
    quint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < s.size() && (s.at(i) == u'.' || s.at(i) == u',')) {
        for (++i; i < s.size() && s.at(i).isDigit(); ++i, ++digits) {
            if (fracDigits < 4) {
                frac = frac * 10 + (s.at(i).unicode() - u'0');
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = s.at(i) >= u'5';
                ++fracDigits;
            }
        }
    }
    if (digits == 0 || i != s.size())
        return fail();
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    quint64 magnitude = whole * 10000 + frac + (roundUp ? 1 : 0);
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return fail();
    return negative ? -qint64(magnitude) : qint64(magnitude);
}

qint32 InstantStrToInt(const QString& text) {
    const QString s = text.trimmed();
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, 10);
    if (!ok || s.startsWith(u' ') || v < std::numeric_limits<qint32>::min() ||
        v > std::numeric_limits<qint32>::max())
        throw EConvertError(InstantFmt("'%s' is not a valid integer value", {text}));
    return qint32(v);
}

QString InstantDateTimeToStr(TDateTime value) {
    // 0001-01-01 .. 9999-12-31 23:59:59.999
    if (!std::isfinite(value) || value < -693593.0 || value >= 2958466.0)
        throw EInstantStreamError(
            InstantFmt("Invalid date/time value %s", {InstantFloatToStr(value)}));
    int y, m, d, h, n, s, z;
    DecodeDateTime(value, y, m, d, h, n, s, z);
    return QString::asprintf("%04d%02d%02d%02d%02d%02d%03d", y, m, d, h, n, s, z);
}

TDateTime InstantStrToDateTime(const QString& text) {
    const int len = int(text.size());
    if (len != 8 && len != 9 && len != 17)
        throw EInstantConversionError(InstantFmt("Invalid date/time: %s", {text}));
    auto fail = [&]() -> TDateTime {
        throw EInstantConversionError(InstantFmt("Invalid date/time: %s", {text}));
    };
    TDateTime date = 0;
    TDateTime time = 0;
    if (len != 9) {
        const int y = DigitsPart(text, 0, 4), m = DigitsPart(text, 4, 2),
                  d = DigitsPart(text, 6, 2);
        if ((y != 0 || m != 0 || d != 0) && !TryEncodeDate(y, m, d, date))
            return fail();
    }
    if (len != 8) {
        const int o = len == 9 ? 0 : 8;
        const int h = DigitsPart(text, o, 2), n = DigitsPart(text, o + 2, 2),
                  s = DigitsPart(text, o + 4, 2), z = DigitsPart(text, o + 6, 3);
        if (!TryEncodeTime(h, n, s, z, time))
            return fail();
    }
    return date < 0 ? date - time : date + time;
}

QString InstantBinaryToHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray InstantHexToBinary(const QString& text) {
    const QString s = text.trimmed();
    if (s.size() % 2 != 0)
        throw EInstantConversionError(
            InstantFmt("Invalid binary data: %s hexadecimal digits", {NumberText(s.size())}));
    QByteArray out;
    out.reserve(s.size() / 2);
    auto digit = [&](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        throw EInstantConversionError(
            InstantFmt("Invalid binary data: '%s' is not a hexadecimal digit", {QString(c)}));
    };
    for (int i = 0; i < s.size(); i += 2)
        out.append(char(digit(s.at(i)) * 16 + digit(s.at(i + 1))));
    return out;
}

QString InstantEscapeXML(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += "&quot;";
            break;
        case u'&':
            out += "&amp;";
            break;
        case u'\'':
            out += "&apos;";
            break;
        case u'<':
            out += "&lt;";
            break;
        case u'>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray InstantShortTextBytes(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > 255) {
        qsizetype cut = 255;
        while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// Classes

TInstantStreamableClass::TInstantStreamableClass(const QString& name, const QString& parentName)
    : FName(name), FParentName(parentName) {}

TInstantStreamableClass::~TInstantStreamableClass() = default;

const TInstantStreamableClass* TInstantStreamableClass::Parent() const {
    return FParentName.isEmpty() ? nullptr : FindInstantStreamableClass(FParentName);
}

bool TInstantStreamableClass::InheritsFrom(const TInstantStreamableClass* other) const {
    int guard = 0;
    for (const TInstantStreamableClass* c = this; c && guard < 1000; c = c->Parent(), ++guard)
        if (c == other)
            return true;
    return false;
}

bool TInstantStreamableClass::InheritsFrom(const QString& className) const {
    return InheritsFrom(FindInstantStreamableClass(className));
}

void TInstantStreamableClass::ConvertToBinary(TInstantTextToBinaryConverter& converter) const {
    // Only persistent objects hold attribute elements.
    const QString next = converter.Processor().PeekTagName();
    if (next.compare(u'/' + ClassName(), Qt::CaseInsensitive) != 0)
        throw EInstantError(
            InstantFmt("Invalid class %s. Expected %s", {ClassName(), "TInstantObject"}));
}

void TInstantStreamableClass::ConvertToText(TInstantBinaryToTextConverter&) const {}

const TInstantStreamableClass*
RegisterInstantStreamableClass(std::unique_ptr<TInstantStreamableClass> cls) {
    auto& reg = Registry();
    const QString key = cls->ClassName().toUpper();
    if (reg.byName.contains(key))
        throw EInstantError(InstantFmt("Class %s already registered", {cls->ClassName()}));
    TInstantStreamableClass* raw = cls.get();
    reg.classes.push_back(std::move(cls));
    reg.byName.insert(key, raw);
    return raw;
}

const TInstantStreamableClass* FindInstantStreamableClass(const QString& name) {
    return Registry().byName.value(name.toUpper(), nullptr);
}

const TInstantStreamableClass* GetInstantStreamableClass(const QString& name) {
    const TInstantStreamableClass* cls = FindInstantStreamableClass(name);
    if (!cls)
        throw EClassNotFound(InstantFmt("Class %s not found", {name}));
    return cls;
}

// ---------------------------------------------------------------------------
// Streamable

TInstantStreamable::~TInstantStreamable() = default;

QString TInstantStreamable::ClassName() const {
    return StreamableClass()->ClassName();
}

void TInstantStreamable::ReadObject(TInstantReader&) {}

void TInstantStreamable::WriteObject(TInstantWriter&) const {}

void TInstantStreamable::LoadFromStream(TStream* stream) {
    if (!stream)
        return;
    TInstantReader reader(*stream);
    reader.ReadObject(this, nullptr);
    reader.FlushBuffer();
}

void TInstantStreamable::SaveToStream(TStream* stream) const {
    if (!stream)
        return;
    TInstantWriter writer(*stream);
    writer.WriteObject(*this);
    writer.FlushBuffer();
}

void TInstantStreamable::Release() {
    if (--FRefCount == 0) {
        Finalize();
        // The last reference owned the object.
        std::unique_ptr<TInstantStreamable> self(this);
    }
}

// ---------------------------------------------------------------------------
// TInstantStream

TInstantStream::TInstantStream(TStream* source, bool freeSource)
    : FSource(source), FFreeSource(freeSource) {}

TInstantStream::~TInstantStream() {
    SetSource(nullptr);
}

TStream* TInstantStream::Source() {
    if (!FSource) {
        FSource = new TMemoryStream; // owned: released in SetSource
        FFreeSource = true;
    }
    return FSource;
}

void TInstantStream::SetSource(TStream* source) {
    if (source == FSource)
        return;
    if (FFreeSource) {
        std::unique_ptr<TStream> owned(FSource);
        FFreeSource = false;
    }
    FSource = source;
}

qint64 TInstantStream::Read(void* buffer, qint64 count) {
    return Source()->Read(buffer, count);
}

qint64 TInstantStream::Write(const void* buffer, qint64 count) {
    return Source()->Write(buffer, count);
}

qint64 TInstantStream::Seek(qint64 offset, TSeekOrigin origin) {
    return Source()->Seek(offset, origin);
}

void TInstantStream::SetSize(qint64 newSize) {
    Source()->SetSize(newSize);
}

TInstantStreamable* TInstantStream::ReadObject(TInstantStreamable* object, TObject* arg) {
    TInstantReader reader(*this);
    TInstantStreamable* result = reader.ReadObject(object, arg);
    reader.FlushBuffer();
    return result;
}

void TInstantStream::WriteObject(const TInstantStreamable& object) {
    TInstantWriter writer(*this);
    writer.WriteObject(object);
    writer.FlushBuffer();
}

TInstantFileStream::TInstantFileStream(const QString& fileName, unsigned mode)
    : FFileName(fileName), FWriting((mode & 0xFF03) != fmOpenRead) {
    if (FWriting) {
        if (mode != fmCreate) {
            // Changing an existing file: start from its bytes.
            TFileStream existing(fileName, fmOpenRead | fmShareDenyNone);
            auto copy = std::make_unique<TMemoryStream>();
            copy->CopyFrom(existing, 0);
            copy->Seek(0, TSeekOrigin::soBeginning);
            SetSource(copy.release());
        } else {
            SetSource(std::make_unique<TMemoryStream>().release());
        }
    } else {
        SetSource(std::make_unique<TFileStream>(fileName, mode).release());
    }
    SetFreeSource(true);
}

TInstantFileStream::~TInstantFileStream() = default;

void TInstantFileStream::Commit() {
    if (!FWriting)
        return;
    WriteFileAtomic(FFileName, static_cast<TMemoryStream*>(Source())->Bytes());
}

// ---------------------------------------------------------------------------
// Reader

namespace {
struct TNestingGuard {
    TInstantReader& reader;
    explicit TNestingGuard(TInstantReader& r) : reader(r) { reader.EnterNesting(); }
    ~TNestingGuard() { reader.LeaveNesting(); }
};
} // namespace

TInstantReader::TInstantReader(TStream& stream) : FStream(stream) {
    FOrigin = stream.Seek(0, TSeekOrigin::soCurrent);
    FData = ReadAllRemaining(stream);
}

TInstantReader::~TInstantReader() {
    if (!FFlushed) {
        try {
            FlushBuffer();
        } catch (...) {
            // An error is already on its way out.
        }
    }
}

void TInstantReader::FlushBuffer() {
    FStream.Seek(FOrigin + FPos, TSeekOrigin::soBeginning);
    FFlushed = true;
}

void TInstantReader::Need(qint64 count) {
    if (count < 0 || count > BytesLeft())
        throw EInstantStreamError(
            InstantFmt("Unexpected end of stream: %d bytes needed at offset %d, %d left",
                       {NumberText(count), NumberText(FPos), NumberText(BytesLeft())}));
}

void TInstantReader::EnterNesting() {
    if (++FDepth > InstantMaxNesting) {
        --FDepth;
        throw EInstantStreamError(
            InstantFmt("Objects nested more than %d levels deep", {NumberText(InstantMaxNesting)}));
    }
}

quint8 TInstantReader::ReadByte() {
    Need(1);
    return quint8(FData.at(FPos++));
}

QByteArray TInstantReader::ReadBytes(qint64 count) {
    Need(count);
    QByteArray out = FData.mid(FPos, count);
    FPos += count;
    return out;
}

TValueType TInstantReader::NextValue() {
    Need(1);
    return TValueType(quint8(FData.at(FPos)));
}

TValueType TInstantReader::ReadValue() {
    return TValueType(ReadByte());
}

bool TInstantReader::EndOfList() {
    return NextValue() == vaNull;
}

void TInstantReader::ReadListEnd() {
    if (ReadValue() != vaNull)
        InvalidPropertyValue();
}

QString TInstantReader::ReadStr() {
    const int len = ReadByte();
    return QString::fromUtf8(ReadBytes(len));
}

qint64 TInstantReader::ReadInt64() {
    switch (ReadValue()) {
    case vaInt8:
        Need(1);
        FPos += 1;
        return qint8(FData.at(FPos - 1));
    case vaInt16:
        Need(2);
        FPos += 2;
        return ReadLE<qint16>(FData.constData() + FPos - 2);
    case vaInt32:
        Need(4);
        FPos += 4;
        return ReadLE<qint32>(FData.constData() + FPos - 4);
    case vaInt64:
        Need(8);
        FPos += 8;
        return ReadLE<qint64>(FData.constData() + FPos - 8);
    default:
        InvalidPropertyValue();
    }
}

qint32 TInstantReader::ReadInteger() {
    const qint64 v = ReadInt64();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        InvalidPropertyValue();
    return qint32(v);
}

double TInstantReader::ReadFloat() {
    switch (NextValue()) {
    case vaExtended: {
        ReadValue();
        Need(10);
        TExtendedBytes b;
        std::memcpy(b.data(), FData.constData() + FPos, 10);
        FPos += 10;
        return ExtendedToDouble(b);
    }
    case vaSingle:
        ReadValue();
        Need(4);
        FPos += 4;
        return std::bit_cast<float>(ReadLE<quint32>(FData.constData() + FPos - 4));
    case vaDouble:
    case vaDate:
        ReadValue();
        Need(8);
        FPos += 8;
        return std::bit_cast<double>(ReadLE<quint64>(FData.constData() + FPos - 8));
    default:
        return double(ReadInt64());
    }
}

Currency TInstantReader::ReadCurrency() {
    if (NextValue() == vaCurrency) {
        ReadValue();
        Need(8);
        FPos += 8;
        return ReadLE<qint64>(FData.constData() + FPos - 8);
    }
    const qint64 v = ReadInt64();
    if (v > std::numeric_limits<qint64>::max() / 10000 ||
        v < std::numeric_limits<qint64>::min() / 10000)
        InvalidPropertyValue();
    return v * 10000;
}

TDateTime TInstantReader::ReadDate() {
    return ReadFloat(); // vaDate, or any number
}

bool TInstantReader::ReadBoolean() {
    switch (ReadValue()) {
    case vaFalse:
        return false;
    case vaTrue:
        return true;
    default:
        InvalidPropertyValue();
    }
}

QString TInstantReader::ReadString() {
    switch (ReadValue()) {
    case vaString:
        return QString::fromLatin1(ReadBytes(ReadByte()));
    case vaLString: {
        const QByteArray n = ReadBytes(4);
        return QString::fromLatin1(ReadBytes(ReadLE<quint32>(n.constData())));
    }
    case vaUTF8String: {
        const QByteArray n = ReadBytes(4);
        return QString::fromUtf8(ReadBytes(ReadLE<quint32>(n.constData())));
    }
    case vaWString: {
        const QByteArray n = ReadBytes(4);
        const quint32 count = ReadLE<quint32>(n.constData());
        if (count > BytesLeft() / 2)
            Need(qint64(count) * 2);
        const QByteArray raw = ReadBytes(qint64(count) * 2);
        QString text(qsizetype(count), Qt::Uninitialized);
        for (quint32 i = 0; i < count; ++i)
            text[i] = QChar(ReadLE<quint16>(raw.constData() + 2 * i));
        return text;
    }
    default:
        InvalidPropertyValue();
    }
}

QString TInstantReader::ReadIdent() {
    if (ReadValue() != vaIdent)
        InvalidPropertyValue();
    return ReadStr();
}

QByteArray TInstantReader::ReadBinary() {
    if (ReadValue() != vaBinary)
        InvalidPropertyValue();
    const QByteArray n = ReadBytes(4);
    return ReadBytes(ReadLE<quint32>(n.constData()));
}

void TInstantReader::SkipObject() {
    TNestingGuard guard(*this);
    ReadStr(); // class name
    ReadStr(); // Id
    while (!EndOfList()) {
        ReadStr();
        SkipValue();
    }
    ReadListEnd();
    ReadListEnd();
}

void TInstantReader::SkipValue() {
    SkipValueAt(0);
}

void TInstantReader::SkipValueAt(int depth) {
    auto skipCounted = [this](int unit) {
        const QByteArray n = ReadBytes(4);
        const quint32 count = ReadLE<quint32>(n.constData());
        if (count > BytesLeft() / unit)
            Need(qint64(count) * unit);
        FPos += qint64(count) * unit;
    };
    const TValueType value = ReadValue();
    switch (value) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList: {
        TNestingGuard guard(*this);
        while (!EndOfList())
            SkipValueAt(depth + 1);
        ReadListEnd();
        break;
    }
    case vaInt8:
        ReadBytes(1);
        break;
    case vaInt16:
        ReadBytes(2);
        break;
    case vaInt32:
    case vaSingle:
        ReadBytes(4);
        break;
    case vaInt64:
    case vaCurrency:
    case vaDate:
    case vaDouble:
        ReadBytes(8);
        break;
    case vaExtended:
        ReadBytes(10);
        break;
    case vaString:
        ReadBytes(ReadByte());
        break;
    case vaIdent:
        // The empty identifier stands before a part's or a reference's object.
        if (ReadStr().isEmpty())
            SkipObject();
        break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
        skipCounted(1);
        break;
    case vaWString:
        skipCounted(2);
        break;
    case vaSet:
        while (!ReadStr().isEmpty()) {
        }
        break;
    case vaCollection:
        while (!EndOfList())
            SkipObject();
        ReadListEnd();
        break;
    default:
        throw EInstantStreamError(
            InstantFmt("Invalid value type '%s'", {ValueTypeName(int(value))}));
    }
}

TInstantStreamable* TInstantReader::ReadObject(TInstantStreamable* object, TObject* arg,
                                               const TInstantStreamableClass* expected) {
    TNestingGuard guard(*this);
    const QString name = ReadStr();
    const TInstantStreamableClass* cls = GetInstantStreamableClass(name);
    TInstantRef<TInstantStreamable> created;
    if (object) {
        if (!cls->InheritsFrom(object->StreamableClass()))
            throw EInstantStreamError(InstantFmt("Unexpected class %s. Expected class %s",
                                                 {cls->ClassName(), object->ClassName()}));
    } else {
        if (expected && !cls->InheritsFrom(expected))
            throw EInstantStreamError(InstantFmt("Unexpected class %s. Expected class %s",
                                                 {cls->ClassName(), expected->ClassName()}));
        created = TInstantRef<TInstantStreamable>::Adopt(cls->CreateInstance(arg));
        object = created.get();
    }
    object->ReadObject(*this);
    ReadListEnd();
    if (auto* s = dynamic_cast<TInstantStream*>(&FStream); s && s->OnProcessObject)
        s->OnProcessObject(s, object);
    return created ? created.release() : object;
}

// ---------------------------------------------------------------------------
// Writer

TInstantWriter::TInstantWriter(TStream& stream) : FStream(stream) {}

TInstantWriter::~TInstantWriter() {
    try {
        FlushBuffer();
    } catch (...) {
        // Errors reach callers through their own FlushBuffer.
    }
}

void TInstantWriter::FlushBuffer() {
    if (FBuffer.isEmpty())
        return;
    const QByteArray pending = std::move(FBuffer);
    FBuffer.clear();
    if (FStream.Write(pending.constData(), pending.size()) != pending.size())
        throw EWriteError("Stream write error");
}

void TInstantWriter::WriteBytes(const void* data, qint64 count) {
    FBuffer.append(static_cast<const char*>(data), count);
    if (FBuffer.size() >= 4096)
        FlushBuffer();
}

void TInstantWriter::WriteValue(TValueType value) {
    const char b = char(value);
    WriteBytes(&b, 1);
}

void TInstantWriter::WriteStr(const QString& text) {
    const QByteArray bytes = InstantShortTextBytes(text);
    const char len = char(quint8(bytes.size()));
    WriteBytes(&len, 1);
    WriteBytes(bytes.constData(), bytes.size());
}

void TInstantWriter::WriteInteger(qint32 value) {
    QByteArray b;
    if (value >= -128 && value <= 127) {
        b.append(char(vaInt8));
        b.append(char(qint8(value)));
    } else if (value >= -32768 && value <= 32767) {
        b.append(char(vaInt16));
        AppendLE<qint16>(b, qint16(value));
    } else {
        b.append(char(vaInt32));
        AppendLE<qint32>(b, value);
    }
    WriteBytes(b.constData(), b.size());
}

void TInstantWriter::WriteFloat(double value) {
    WriteValue(vaExtended);
    const TExtendedBytes e = DoubleToExtended(value);
    WriteBytes(e.data(), 10);
}

void TInstantWriter::WriteCurrency(Currency value) {
    QByteArray b(1, char(vaCurrency));
    AppendLE<qint64>(b, value);
    WriteBytes(b.constData(), b.size());
}

void TInstantWriter::WriteDate(TDateTime value) {
    QByteArray b(1, char(vaDate));
    AppendLE<quint64>(b, std::bit_cast<quint64>(value));
    WriteBytes(b.constData(), b.size());
}

void TInstantWriter::WriteBoolean(bool value) {
    WriteValue(value ? vaTrue : vaFalse);
}

void TInstantWriter::WriteString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray b;
    if (utf8.size() < 2 * text.size()) {
        const bool ascii =
            std::all_of(utf8.begin(), utf8.end(), [](char c) { return (quint8(c) & 0x80) == 0; });
        if (!ascii) {
            b.append(char(vaUTF8String));
            AppendLE<quint32>(b, quint32(utf8.size()));
        } else if (utf8.size() <= 255) {
            b.append(char(vaString));
            b.append(char(quint8(utf8.size())));
        } else {
            b.append(char(vaLString));
            AppendLE<quint32>(b, quint32(utf8.size()));
        }
        b.append(utf8);
    } else {
        b.append(char(vaWString));
        AppendLE<quint32>(b, quint32(text.size()));
        for (const QChar c : text)
            AppendLE<quint16>(b, c.unicode());
    }
    WriteBytes(b.constData(), b.size());
}

void TInstantWriter::WriteIdent(const QString& ident) {
    WriteValue(vaIdent);
    WriteStr(ident);
}

void TInstantWriter::WriteBinary(const QByteArray& bytes) {
    QByteArray b(1, char(vaBinary));
    AppendLE<quint32>(b, quint32(bytes.size()));
    WriteBytes(b.constData(), b.size());
    WriteBytes(bytes.constData(), bytes.size());
}

void TInstantWriter::WriteObject(const TInstantStreamable& object) {
    if (++FDepth > InstantMaxNesting) {
        --FDepth;
        throw EInstantStreamError(
            InstantFmt("Objects nested more than %d levels deep", {NumberText(InstantMaxNesting)}));
    }
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{FDepth};
    WriteStr(object.ClassName());
    object.WriteObject(*this);
    WriteListEnd();
    if (auto* s = dynamic_cast<TInstantStream*>(&FStream); s && s->OnProcessObject)
        s->OnProcessObject(s, &object);
}

// ---------------------------------------------------------------------------
// XML producer

TInstantXMLProducer::TInstantXMLProducer(TStream& stream) : FStream(stream) {}

TInstantXMLProducer::~TInstantXMLProducer() {
    try {
        FlushBuffer();
    } catch (...) {
        // Errors reach callers through their own FlushBuffer.
    }
}

void TInstantXMLProducer::FlushBuffer() {
    if (FBuffer.isEmpty())
        return;
    const QByteArray pending = std::move(FBuffer);
    FBuffer.clear();
    if (FStream.Write(pending.constData(), pending.size()) != pending.size())
        throw EWriteError("Stream write error");
}

void TInstantXMLProducer::WriteRaw(const QByteArray& bytes) {
    FBuffer.append(bytes);
    if (FBuffer.size() >= 4096)
        FlushBuffer();
}

void TInstantXMLProducer::WriteIndentation(int level) {
    WriteRaw(QByteArray(qsizetype(level) * FIndentationSize, ' '));
}

void TInstantXMLProducer::WriteStartTag(const QString& tag) {
    if (FLastToken == TInstantXMLToken::xtStartTag)
        WriteRaw("\r\n");
    WriteIndentation(int(FTagStack.size()));
    WriteRaw('<' + tag.toUtf8() + '>');
    FTagStack.append(tag);
    FLastToken = TInstantXMLToken::xtStartTag;
}

void TInstantXMLProducer::WriteEndTag() {
    if (FTagStack.isEmpty())
        throw EInstantStreamError("No XML element is open");
    const TInstantXMLToken last = FLastToken;
    if (last == TInstantXMLToken::xtStartTag)
        WriteRaw("\r\n");
    const QString tag = FTagStack.takeLast();
    if (last == TInstantXMLToken::xtStartTag || last == TInstantXMLToken::xtEndTag)
        WriteIndentation(int(FTagStack.size()));
    WriteRaw("</" + tag.toUtf8() + ">\r\n");
    FLastToken = TInstantXMLToken::xtEndTag;
}

void TInstantXMLProducer::WriteData(const QString& text) {
    WriteRaw(text.toUtf8());
    FLastToken = TInstantXMLToken::xtData;
}

void TInstantXMLProducer::WriteEscapedData(const QString& text) {
    WriteData(InstantEscapeXML(text));
}

void TInstantXMLProducer::WritePrologue() {
    WriteRaw(XMLPrologue);
}

QString TInstantXMLProducer::CurrentTag() const {
    return FTagStack.isEmpty() ? QString() : FTagStack.last();
}

qint64 TInstantXMLProducer::Position() {
    return FStream.Seek(0, TSeekOrigin::soCurrent) + FBuffer.size();
}

// ---------------------------------------------------------------------------
// XML processor

TInstantXMLProcessor::TInstantXMLProcessor(TStream& stream) {
    const QByteArray raw = ReadAllRemaining(stream);
    const qsizetype count = raw.size() / 2;
    FText.resize(count);
    for (qsizetype i = 0; i < count; ++i)
        FText[i] = QChar(ReadLE<quint16>(raw.constData() + 2 * i));
}

TInstantXMLProcessor::TInstantXMLProcessor(const QString& text) : FText(text) {}

void TInstantXMLProcessor::SkipBlanks() {
    while (FPos < FText.size() && FText.at(FPos).unicode() <= 32)
        ++FPos;
}

TInstantXMLToken TInstantXMLProcessor::Token() {
    if (!FPendingEndTag.isEmpty())
        return TInstantXMLToken::xtAnyTag;
    const qint64 start = FPos;
    SkipBlanks();
    if (FPos >= FText.size()) {
        FPos = start;
        return TInstantXMLToken::xtNone;
    }
    if (FText.at(FPos) == u'<')
        return TInstantXMLToken::xtAnyTag;
    FPos = start; // data keeps its leading blanks
    return TInstantXMLToken::xtData;
}

QString TInstantXMLProcessor::ReadTag() {
    if (!FPendingEndTag.isEmpty()) {
        const QString tag = u'<' + FPendingEndTag + u'>';
        FPendingEndTag.clear();
        return tag;
    }
    SkipBlanks();
    if (FPos >= FText.size())
        UnexpectedEndOfXML();
    if (FText.at(FPos) != u'<')
        throw EInstantError(
            InstantFmt("Invalid token '%s'", {XMLTokenName(TInstantXMLToken::xtData)}));
    QString tag(u'<');
    ++FPos;
    bool closed = false;
    bool selfClosing = false;
    while (FPos < FText.size()) {
        const QChar c = FText.at(FPos++);
        if (c == u'>') {
            closed = true;
            break;
        }
        if (c.unicode() <= 32) {
            // The rest of the tag (attributes) is dropped.
            QChar last;
            while (FPos < FText.size() && FText.at(FPos) != u'>')
                last = FText.at(FPos++).unicode() > 32 ? FText.at(FPos - 1) : last;
            if (FPos < FText.size()) {
                ++FPos;
                closed = true;
                selfClosing = last == u'/';
            }
            break;
        }
        tag += c;
    }
    if (!closed)
        UnexpectedEndOfXML();
    if (tag.size() > 2 && tag.endsWith(u'/')) {
        tag.chop(1);
        selfClosing = true;
    }
    if (selfClosing && tag.size() > 1 && tag.at(1) != u'/' && tag.at(1) != u'?')
        FPendingEndTag = u'/' + tag.mid(1);
    return tag + u'>';
}

QString TInstantXMLProcessor::ReadTagName() {
    const QString tag = ReadTag();
    return tag.mid(1, tag.size() - 2);
}

QString TInstantXMLProcessor::PeekTag() {
    const qint64 pos = FPos;
    const QString pending = FPendingEndTag;
    QString tag;
    try {
        tag = ReadTag();
    } catch (...) {
        FPos = pos;
        FPendingEndTag = pending;
        throw;
    }
    FPos = pos;
    FPendingEndTag = pending;
    return tag;
}

QString TInstantXMLProcessor::PeekTagName() {
    const QString tag = PeekTag();
    return tag.mid(1, tag.size() - 2);
}

QString TInstantXMLProcessor::ReadData() {
    if (!FPendingEndTag.isEmpty())
        return QString();
    QString out;
    while (FPos < FText.size()) {
        const QChar c = FText.at(FPos);
        if (c == u'<')
            break;
        ++FPos;
        if (c != u'&') {
            out += c;
            continue;
        }
        const qint64 semi = FText.indexOf(u';', FPos);
        const qint64 lt = FText.indexOf(u'<', FPos);
        if (semi < 0 || semi - FPos > 10 || (lt >= 0 && lt < semi)) {
            out += c;
            continue;
        }
        const QString name = FText.mid(FPos, semi - FPos);
        QString decoded;
        if (name == "quot")
            decoded = "\"";
        else if (name == "amp")
            decoded = "&";
        else if (name == "apos")
            decoded = "'";
        else if (name == "lt")
            decoded = "<";
        else if (name == "gt")
            decoded = ">";
        else if (name.startsWith(u'#') && name.size() > 1) {
            bool ok = false;
            const uint code = name.at(1) == u'x' || name.at(1) == u'X'
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t cp = code;
                decoded = QString::fromUcs4(&cp, 1);
            }
        }
        if (decoded.isEmpty()) {
            out += c; // left as it stands
            continue;
        }
        out += decoded;
        FPos = semi + 1;
    }
    return out;
}

void TInstantXMLProcessor::Skip(const QString& startTagName) {
    int level = 1;
    while (level > 0) {
        switch (Token()) {
        case TInstantXMLToken::xtNone:
            UnexpectedEndOfXML();
        case TInstantXMLToken::xtData:
            ReadData();
            break;
        default: {
            const QString name = ReadTagName();
            if (name == startTagName)
                ++level;
            else if (name.size() == startTagName.size() + 1 && name.startsWith(u'/') &&
                     name.mid(1) == startTagName)
                --level;
        }
        }
    }
}

void TInstantXMLProcessor::SkipProcessingInstruction() {
    if (Token() == TInstantXMLToken::xtAnyTag && PeekTagName().startsWith(u'?'))
        ReadTag();
}

bool TInstantXMLProcessor::Eof() {
    return Token() == TInstantXMLToken::xtNone;
}

void TInstantXMLProcessor::SetPosition(qint64 value) {
    FPos = std::clamp<qint64>(value, 0, FText.size());
    FPendingEndTag.clear();
}

// ---------------------------------------------------------------------------
// Converters

TInstantConverter::~TInstantConverter() = default;

void TInstantConverter::Convert() {
    InternalConvert();
}

void TInstantConverter::ConvertProperties() {
    InternalConvertProperties();
}

const TInstantStreamableClass* TInstantConverter::ObjectClass() const {
    return FObjectClassList.empty() ? nullptr : FObjectClassList.back();
}

QString TInstantConverter::ObjectClassName() const {
    const TInstantStreamableClass* cls = ObjectClass();
    return cls ? cls->ClassName() : QString();
}

void TInstantConverter::PushObjectClass(const TInstantStreamableClass* cls) {
    if (int(FObjectClassList.size()) >= InstantMaxNesting)
        throw EInstantStreamError(
            InstantFmt("Objects nested more than %d levels deep", {NumberText(InstantMaxNesting)}));
    FObjectClassList.push_back(cls);
}

void TInstantConverter::PopObjectClass() {
    FObjectClassList.pop_back();
}

TInstantBinaryToTextConverter::TInstantBinaryToTextConverter(TStream& input, TStream& output)
    : FReader(input), FProducer(output) {}

TInstantBinaryToTextConverter::~TInstantBinaryToTextConverter() = default;

void TInstantBinaryToTextConverter::Flush() {
    FReader.FlushBuffer();
    FProducer.FlushBuffer();
}

void TInstantBinaryToTextConverter::InternalConvert() {
    const QString name = FReader.ReadStr();
    const TInstantStreamableClass* cls = GetInstantStreamableClass(name);
    const bool top = ClassStackEmpty();
    PushObjectClass(cls);
    if (top)
        FProducer.WritePrologue();
    FProducer.WriteStartTag(cls->ClassName());
    ConvertProperties();
    FReader.ReadListEnd();
    FProducer.WriteEndTag();
    PopObjectClass();
}

void TInstantBinaryToTextConverter::InternalConvertProperties() {
    ObjectClass()->ConvertToText(*this);
}

void TInstantBinaryToTextConverter::ConvertValue() {
    const TValueType value = FReader.NextValue();
    switch (value) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
        FProducer.WriteData(NumberText(FReader.ReadInteger()));
        break;
    case vaExtended:
        FProducer.WriteData(InstantFloatToStr(FReader.ReadFloat()));
        break;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
        FProducer.WriteEscapedData(FReader.ReadString());
        break;
    case vaIdent:
        FReader.ReadIdent();
        Convert();
        break;
    case vaFalse:
    case vaTrue:
        FProducer.WriteData(FReader.ReadBoolean() ? "TRUE" : "FALSE");
        break;
    case vaBinary:
        FProducer.WriteData(InstantBinaryToHex(FReader.ReadBinary()));
        break;
    case vaCollection:
        FReader.ReadValue();
        while (!FReader.EndOfList())
            Convert();
        FReader.ReadListEnd();
        break;
    case vaCurrency:
        FProducer.WriteEscapedData(InstantCurrToStr(FReader.ReadCurrency()));
        break;
    case vaDate:
        FProducer.WriteData(InstantDateTimeToStr(FReader.ReadDate()));
        break;
    default:
        throw EInstantStreamError(
            InstantFmt("Invalid value type '%s'", {ValueTypeName(int(value))}));
    }
}

TInstantTextToBinaryConverter::TInstantTextToBinaryConverter(TStream& input, TStream& output)
    : FProcessor(input), FWriter(output) {}

TInstantTextToBinaryConverter::~TInstantTextToBinaryConverter() = default;

void TInstantTextToBinaryConverter::Flush() {
    FWriter.FlushBuffer();
}

void TInstantTextToBinaryConverter::InternalConvert() {
    const QString name = FProcessor.ReadTagName();
    const TInstantStreamableClass* cls = GetInstantStreamableClass(name);
    PushObjectClass(cls);
    FWriter.WriteStr(cls->ClassName());
    ConvertProperties();
    FProcessor.ReadTag();
    FWriter.WriteListEnd();
    PopObjectClass();
}

void TInstantTextToBinaryConverter::InternalConvertProperties() {
    ObjectClass()->ConvertToBinary(*this);
}

void ConvertBinaryToText(TStream& input, TStream& output) {
    TInstantBinaryToTextConverter converter(input, output);
    converter.Convert();
    converter.Flush();
}

void ConvertTextToBinary(TStream& input, TStream& output) {
    TInstantTextToBinaryConverter converter(input, output);
    converter.Processor().SkipProcessingInstruction();
    converter.Convert();
    converter.Flush();
}

// ---------------------------------------------------------------------------
// Stream-format routines

void WriteObjectToStream(TStream& stream, TInstantStreamFormat format,
                         const TInstantStreamable& object) {
    switch (format) {
    case TInstantStreamFormat::sfBinary: {
        TInstantWriter writer(stream);
        writer.WriteObject(object);
        writer.FlushBuffer();
        break;
    }
    case TInstantStreamFormat::sfXML: {
        TMemoryStream binary;
        {
            TInstantWriter writer(binary);
            writer.WriteObject(object);
            writer.FlushBuffer();
        }
        binary.Seek(0, TSeekOrigin::soBeginning);
        ConvertBinaryToText(binary, stream);
        break;
    }
    case TInstantStreamFormat::sfJSON:
        throw EInstantStreamError("Stream format not supported");
    }
}

TInstantStreamable* ReadObjectFromStream(TStream& stream, TInstantStreamFormat format,
                                         TInstantStreamable* object, TObject* arg) {
    switch (format) {
    case TInstantStreamFormat::sfBinary: {
        TInstantReader reader(stream);
        TInstantStreamable* result = reader.ReadObject(object, arg);
        reader.FlushBuffer();
        return result;
    }
    case TInstantStreamFormat::sfXML: {
        QByteArray bytes = ReadAllRemaining(stream);
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        const QString text = QString::fromUtf8(bytes);
        QByteArray utf16;
        utf16.reserve(text.size() * 2);
        for (const QChar c : text)
            AppendLE<quint16>(utf16, c.unicode());
        TMemoryStream textStream(utf16);
        TMemoryStream binary;
        ConvertTextToBinary(textStream, binary);
        binary.Seek(0, TSeekOrigin::soBeginning);
        TInstantReader reader(binary);
        return reader.ReadObject(object, arg);
    }
    case TInstantStreamFormat::sfJSON:
        break;
    }
    return nullptr;
}
