/*
 * Reads and writes streamable objects in two forms, a tagged binary stream and indented XML, and
 * converts between the two. Classes register once in a process-wide registry, and readers and
 * converters use it to turn a stored class name back into an instance. The binary reader takes
 * every remaining byte of its stream up front and walks them by position; FlushBuffer then seeks
 * the stream to just past what was consumed. The writer and the XML producer fill a
 * TInstantOutputBuffer, which either flushes to a stream or grows a byte array in place. An XML
 * load is turned into the binary form in a per-thread scratch buffer and then read by the binary
 * reader.
 */
#include "model/persistence/InstantClasses.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Indexed by the value-type marker byte, so the order here must follow the marker numbering:
// marker 2 names "vaInt8". ValueTypeName gives the bare number for a marker past the table.
const char* const ValueTypeNames[] = {
    "vaNull",    "vaList",  "vaInt8",       "vaInt16",  "vaInt32",    "vaExtended",
    "vaString",  "vaIdent", "vaFalse",      "vaTrue",   "vaBinary",   "vaSet",
    "vaLString", "vaNil",   "vaCollection", "vaSingle", "vaCurrency", "vaDate",
    "vaWString", "vaInt64", "vaUTF8String", "vaDouble",
};

// Written only once, before the top-level object; it ends in CR LF like every tag line the
// producer writes.
const char* const XMLPrologue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// InstantFmt takes only strings, so counts and offsets pass through here first.
QString NumberText(qint64 value) {
    return QString::number(value);
}

// Marked noreturn so that a switch default ending in this call needs no return of its own.
[[noreturn]] void InvalidPropertyValue() {
    throw EReadError("Invalid property value");
}

[[noreturn]] void UnexpectedEndOfXML() {
    throw EInstantStreamError("Unexpected end of XML data");
}

// Reads from any address, aligned or not, in little-endian order whatever the host order is.
template <class T> T ReadLE(const char* p) {
    return qFromLittleEndian<T>(p);
}

// Appends the little-endian bytes of V, so the stream layout does not depend on the host.
template <class T> void AppendLE(QByteArray& out, T v) {
    char raw[sizeof(T)];
    qToLittleEndian<T>(v, raw);
    out.append(raw, sizeof(T));
}

// A hash of a class name's code units (UTF-16, or bytes of an ASCII name,
// which give the same) from its length and three of them: the comparison
// that follows reads them all.
template <class Unit> quint32 ClassNameHash(const Unit* units, qsizetype size) {
    // Unsigned units keep the shift below from sign-extending; char16_t for a registered QString
    // and unsigned char for an ASCII stream name give equal values for equal ASCII text.
    static_assert(std::is_unsigned_v<Unit>);
    // The length and two units are mixed, so names of equal length with the same middle and last
    // unit collide and fall back on probing. For example "TFoo" (size 4) uses units[2] and
    // units[3], both 'o'.
    quint32 h = quint32(size) * 0x9E3779B1u;
    if (size > 0)
        h ^= quint32(units[size / 2]) | quint32(units[size - 1]) << 16;
    h *= 0x85EBCA6Bu;
    return h ^ (h >> 15);
}

// Owns every registered class through classes; the other three members only point into it. Nothing
// is ever removed, which the lookups rely on.
struct TStreamableRegistry {
    // Also decides the load of byExact, since AddExact runs before the push and counts the classes
    // already held.
    std::vector<std::unique_ptr<TInstantStreamableClass>> classes;
    // The case-insensitive fallback: FindInstantStreamableClass tries it only when the exact
    // lookup fails.
    QHash<QString, TInstantStreamableClass*> byName; // upper-case name
    // By the name as registered: open addressing, a power of two long. Every
    // object read or made asks for its class, so this is not a QHash.
    std::vector<TInstantStreamableClass*> byExact;
    // Used only for stream names holding a non-ASCII byte, which cannot be hashed against the
    // UTF-16 table.
    QHash<QByteArray, TInstantStreamableClass*> byUtf8; // name as registered, in UTF-8

    // Linear probing from the hash slot to the first empty one; it needs an empty slot to exist,
    // which AddExact guarantees by keeping the table at most half full.
    void PlaceExact(TInstantStreamableClass* cls) {
        const QString& name = cls->ClassName();
        // The mask is valid because the table length is always a power of two: 64 at first, then
        // doubled.
        const std::size_t mask = byExact.size() - 1;
        std::size_t i =
            ClassNameHash(reinterpret_cast<const char16_t*>(name.constData()), name.size()) & mask;
        while (byExact[i])
            i = (i + 1) & mask;
        byExact[i] = cls;
    }
    void AddExact(TInstantStreamableClass* cls) {
        // Grows when the table would pass half full. With 32 classes in 64 slots, the 33rd gives
        // (32 + 1) * 2 = 66 > 64, so every pointer is placed again in 128 slots.
        if ((classes.size() + 1) * 2 > byExact.size()) {
            std::vector<TInstantStreamableClass*> old = std::move(byExact);
            byExact.assign(std::max<std::size_t>(64, old.size() * 2), nullptr);
            for (TInstantStreamableClass* c : old)
                if (c)
                    PlaceExact(c);
        }
        PlaceExact(cls);
    }
    // Same: whether the class's name is the one asked for.
    template <class Unit, class Same>
    TInstantStreamableClass* FindExact(const Unit* units, qsizetype size, Same same) const {
        // Empty until the first registration, when the mask below would wrap.
        if (byExact.empty())
            return nullptr;
        const std::size_t mask = byExact.size() - 1;
        // A probe ends at the first empty slot; since slots are never cleared, a name not met
        // before it is not registered.
        for (std::size_t i = ClassNameHash(units, size) & mask; byExact[i]; i = (i + 1) & mask)
            if (same(*byExact[i]))
                return byExact[i];
        return nullptr;
    }
};

// A function-local static is built on its first use, so a registration made during static
// initialization of another unit still finds it constructed.
TStreamableRegistry& Registry() {
    static TStreamableRegistry registry;
    return registry;
}

const TInstantStreamableClass* FindClassByUtf8(QByteArrayView name) {
    // Streams spell class names as they were registered: no upper-casing then.
    const auto& reg = Registry();
    // Viewed as unsigned bytes so that the ASCII test and the hash read 0x80 and above as large
    // values.
    const auto* units = reinterpret_cast<const unsigned char*>(name.data());
    // Bytes of an ASCII name equal its UTF-16 units, so the hash matches the one taken from the
    // registered QString.
    if (std::all_of(units, units + name.size(), [](unsigned char c) { return c < 0x80; }))
        return reg.FindExact(units, name.size(), [name](const TInstantStreamableClass& c) {
            return QByteArrayView(c.ClassNameUtf8()) == name;
        });
    // fromRawData wraps the bytes without a copy just for the lookup; the wrapper does not outlive
    // this call.
    return reg.byUtf8.value(QByteArray::fromRawData(name.data(), name.size()), nullptr);
}
// Parses the digits of a date or time part; a part that is not all digits is 0.
int DigitsPart(QStringView text, int from, int count) {
    // Callers check the text's length first, so every index read here exists. For example "0731"
    // from 0 with count 4 gives 731.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return 0;
        // A decimal digit only: QChar::isDigit would also take digits of other scripts.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The XML of a saved object (the binary form of a loaded one): kept from one
// save (load) to the next, so each writes into memory it already has.
class TScratchBuffer {
public:
    // Only the first live instance on a thread takes the shared buffer; one made while it is in
    // use (a nested save or load) writes into its own FOwn, so the outer one's bytes are not
    // overwritten.
    TScratchBuffer() {
        if (!InUse()) {
            InUse() = true;
            FShared = true;
        }
    }
    // Only the instance that took the shared buffer frees it for the next one.
    ~TScratchBuffer() {
        if (FShared) {
            // A very large buffer is not kept.
            if (Data().capacity() > (qsizetype(64) << 20))
                Data() = QByteArray();
            InUse() = false;
        }
    }
    TScratchBuffer(const TScratchBuffer&) = delete;
    TScratchBuffer& operator=(const TScratchBuffer&) = delete;
    // Callers get a reference; it stays valid only while this object lives.
    QByteArray& Buffer() { return FShared ? Data() : FOwn; }

private:
    // True only for the instance that holds the shared buffer.
    bool FShared = false;
    QByteArray FOwn;
    // Per thread, so saves on different threads never share a buffer.
    static bool& InUse() {
        thread_local bool inUse = false;
        return inUse;
    }
    static QByteArray& Data() {
        thread_local QByteArray data;
        return data;
    }
};

// Returns every byte from the current position to the end and leaves the stream at its end;
// callers seek back themselves when they consume less.
QByteArray ReadAllRemaining(TStream& stream) {
    const qint64 pos = stream.Seek(0, TSeekOrigin::soCurrent);
    // A memory stream's bytes are taken directly instead of being read through Read.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
        // The bytes are shared, not copied; the stream moves past them as a read would.
        const QByteArray& bytes = memory->Bytes();
        // A position past the end gives an empty result rather than an out-of-range slice.
        const qint64 from = std::clamp<qint64>(pos, 0, bytes.size());
        stream.Seek(0, TSeekOrigin::soEnd);
        return from == 0 ? bytes : bytes.sliced(from);
    }
    QByteArray all;
    // Reads in blocks of at most 1 MiB, sized by what the stream has left.
    const qint64 end = stream.Seek(0, TSeekOrigin::soEnd);
    stream.Seek(pos, TSeekOrigin::soBeginning);
    // Known only when both seeks report positions; otherwise blocks of 1 MiB are read until a read
    // returns nothing.
    const bool known = pos >= 0 && end >= pos;
    // For example 300 bytes left gives one block of 300; the read after it returns 0 and ends the
    // loop, and the reserve of end - pos + 1 keeps both resizes in one allocation.
    const qint64 Block = known ? std::clamp<qint64>(end - pos, 1, 1 << 20) : 1 << 20;
    if (known)
        all.reserve(end - pos + 1);
    for (;;) {
        const qint64 old = all.size();
        all.resize(old + Block);
        const qint64 got = stream.Read(all.data() + old, Block);
        // A negative read result counts as nothing read, so the array never shrinks below what it
        // held.
        all.resize(old + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    return all;
}

// Digits of a non-negative number, at least Width of them, into Out; gives the end.
char* PutDigits(char* out, unsigned value, int width) {
    char tmp[12];
    int n = 0;
    // A do-while, so value 0 still gives the digit "0".
    do {
        tmp[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // Digits are stored in reverse, so zeros appended here come out in front: value 7 with width 2
    // is stored "70" and written "07".
    while (n < width)
        tmp[n++] = '0';
    while (n > 0)
        *out++ = tmp[--n];
    return out;
}

char* PutInteger(char* out, qint64 value) {
    // Only the negative branch writes the minus sign; the magnitude then goes the same way as a
    // positive value.
    if (value < 0) {
        *out++ = '-';
        // The magnitude is taken in unsigned arithmetic so the most negative qint64 gives 2^63
        // instead of overflowing.
        const quint64 magnitude = quint64(0) - quint64(value);
        // PutDigits takes a 32-bit unsigned, so a magnitude above that is formatted by snprintf.
        if (magnitude > 0xFFFFFFFFu)
            return out + std::snprintf(out, 24, "%llu", (unsigned long long)magnitude);
        return PutDigits(out, unsigned(magnitude), 1);
    }
    if (quint64(value) > 0xFFFFFFFFu)
        return out + std::snprintf(out, 24, "%llu", (unsigned long long)value);
    return PutDigits(out, unsigned(value), 1);
}

// 0001-01-01 .. 9999-12-31 23:59:59.999: what a file's stamp can hold.
bool DateTimeInCalendar(TDateTime value) {
    // isfinite rejects NaN and infinities before the range test.
    return std::isfinite(value) && value >= -693593.0 && value < 2958466.0;
}

// "yyyymmddhhnnsszzz" into Out (17 bytes).
void PutDateTime(char* out, TDateTime value) {
    // Refused before any caching, so a cached stamp is always a value inside the calendar.
    if (!DateTimeInCalendar(value))
        throw EInstantStreamError(
            InstantFmt("Invalid date/time value %s", {InstantFloatToStr(value)}));
    // Files repeat a few stamps over and over, and the objects interleave
    // them (an event's time, then its update stamp): a few are kept.
    struct TStampText {
        // A fresh slot holds the bits of a NaN, and a NaN never passes the calendar test, so an
        // unused slot cannot match.
        quint64 bits = std::bit_cast<quint64>(std::numeric_limits<double>::quiet_NaN());
        char text[17] = {};
    };
    thread_local std::array<TStampText, 4> stamps;
    thread_local unsigned nextStamp = 0;
    // Compared by bit pattern, so -0.0 and 0.0 take separate slots though equal as doubles.
    const quint64 bits = std::bit_cast<quint64>(value);
    for (const TStampText& stamp : stamps)
        if (stamp.bits == bits) {
            std::memcpy(out, stamp.text, 17);
            return;
        }
    // The calendar date changes seldom from one stamp to the next: decoded once a
    // day (days counted as the platform rounds them, to the millisecond).
    struct TDayParts {
        qint64 day = std::numeric_limits<qint64>::min();
        int y = 0, m = 0, d = 0;
    };
    thread_local std::array<TDayParts, 2> days;
    // The day index counts whole days of the value rounded to the millisecond: 45000.75 gives
    // 3888064800000 ms, divided by 86400000 that is day 45000.
    const qint64 day = qint64(std::nearbyint(value * 86400000.0)) / 86400000;
    // A two-entry cache with the most recent day first; on a miss the first moves to the second
    // and the new day is decoded into the first.
    TDayParts* parts = days[0].day == day ? &days[0] : &days[1];
    if (parts->day != day) {
        days[1] = days[0];
        parts = &days[0];
        DecodeDate(value, parts->y, parts->m, parts->d);
        parts->day = day;
    }
    int h, n, sec, z;
    DecodeTime(value, h, n, sec, z);
    char* p = out;
    p = PutDigits(p, unsigned(parts->y), 4);
    p = PutDigits(p, unsigned(parts->m), 2);
    p = PutDigits(p, unsigned(parts->d), 2);
    p = PutDigits(p, unsigned(h), 2);
    p = PutDigits(p, unsigned(n), 2);
    p = PutDigits(p, unsigned(sec), 2);
    PutDigits(p, unsigned(z), 3);
    // The four stamp slots are replaced in turn, oldest first.
    TStampText& stamp = stamps[nextStamp++ % stamps.size()];
    stamp.bits = bits;
    std::memcpy(stamp.text, out, 17);
}

} // namespace

// Used in error messages, so an unknown marker still gives readable text.
QString ValueTypeName(int marker) {
    if (marker >= 0 && marker < int(std::size(ValueTypeNames)))
        return QString::fromLatin1(ValueTypeNames[marker]);
    return NumberText(marker);
}

// Used in error messages; a value outside the enumerators gives an empty string.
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

// Both %s and %d take the next string argument, %% gives one percent sign, and a placeholder with
// no argument left stays as written. "Class %s not found" with {"TFoo"} gives "Class TFoo not
// found".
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
            // Each argument goes through InstantPrintable, so control characters and kept bytes in
            // a name show as \xHH escapes.
            if ((d == u's' || d == u'd') && next < args.size()) {
                result += InstantPrintable(args.at(next++));
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

namespace {

// InstantDecodeUtf8 maps an undecodable byte b to KeptByteBase + b; only bytes 0x80 to 0xFF can
// fail to decode, giving units 0xDC80 to 0xDCFF.
constexpr char16_t KeptByteBase = 0xDC00;

// These units are lone low surrogates, which a decoded valid text never holds alone, so the range
// marks kept bytes.
bool IsKeptByte(char16_t c) {
    return c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xFF;
}

// The length of the valid UTF-8 sequence starting at bytes[i]; 0 when none.
qsizetype Utf8SequenceLength(QByteArrayView bytes, qsizetype i) {
    // The caller passes a valid index, so bytes[i] exists.
    const quint8 lead = quint8(bytes[i]);
    qsizetype length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut by the end of the bytes is not valid.
    if (i + length > bytes.size())
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        const quint8 next = quint8(bytes[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (code below the least value for its length), code points past
    // 0x10FFFF and encoded surrogates. For example C0 80 decodes to 0, below 0x80, so it gives 0.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

// Keeps every byte of invalid UTF-8 instead of replacing it: valid text is decoded whole, and only
// on an error is it decoded again a sequence at a time.
QString InstantDecodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    // The first decode's output is dropped; the slow pass rebuilds the text from the start.
    text.clear();
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = Utf8SequenceLength(bytes, i);
        // A byte that starts no valid sequence becomes one kept unit and decoding goes on at the
        // next byte. Bytes 'A', 0xFF, 'B' give "A", U+DCFF, "B".
        if (length == 0) {
            text += QChar(char16_t(KeptByteBase + quint8(bytes[i])));
            ++i;
            continue;
        }
        text += QString::fromUtf8(bytes.sliced(i, length));
        i += length;
    }
    return text;
}

// Shows text safely in messages: control characters, DEL and kept bytes become \xHH of their low
// byte, so U+DCFF shows as \xFF and a tab as \x09.
QString InstantPrintable(QStringView text) {
    const auto plain = [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F && !IsKeptByte(c.unicode());
    };
    // Text with nothing to escape is returned as it is, without building a new string a character
    // at a time.
    if (std::all_of(text.begin(), text.end(), plain))
        return text.toString();
    QString result;
    for (const QChar c : text) {
        if (plain(c))
            result += c;
        else
            result += QStringLiteral("\\x") + QString::asprintf("%02X", c.unicode() & 0xFF);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Codecs

TExtendedBytes DoubleToExtended(double value) {
    // Converts to the 10-byte extended layout: a 64-bit mantissa with its integer bit explicit,
    // then 15 exponent bits (bias 16383) and the sign, all little-endian. 1.0 gives seven zero
    // bytes, then 80, FF, 3F.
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
    // The sign goes into the top bit of the exponent word, so -0.0 keeps its sign.
    const quint16 se = quint16(exponent | (negative ? 0x8000 : 0));
    out[8] = quint8(se & 0xFF);
    out[9] = quint8(se >> 8);
    return out;
}

// Reverses DoubleToExtended; precision past 53 mantissa bits, and exponents a double cannot hold,
// are lost in the ldexp below.
double ExtendedToDouble(const TExtendedBytes& bytes) {
    quint64 mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= quint64(bytes[i]) << (8 * i);
    const quint16 se = quint16(bytes[8] | (bytes[9] << 8));
    const bool negative = (se & 0x8000) != 0;
    int exponent = se & 0x7FFF;
    double result;
    if (mantissa == 0) {
        // A zero mantissa with the top exponent is taken as infinity; with any other exponent it
        // is zero, the sign still applied at the end.
        result = exponent == 0x7FFF ? HUGE_VAL : 0.0;
    } else if (exponent == 0x7FFF) {
        // Only the integer bit set under the top exponent means infinity.
        if ((mantissa << 1) == 0) {
            result = HUGE_VAL;
        } else {
            // NaN keeps the payload bits a double has room for.
            quint64 bits = (quint64(0x7FF) << 52) | ((mantissa >> 11) & ((quint64(1) << 52) - 1));
            // A payload whose set bits all fall below the ones kept would read as infinity, so the
            // quiet bit is set to keep it a NaN.
            if ((bits & ((quint64(1) << 52) - 1)) == 0)
                bits |= quint64(1) << 51;
            if (negative)
                bits |= quint64(1) << 63;
            return std::bit_cast<double>(bits);
        }
    } else {
        // Exponent 0 scales like exponent 1 in the extended form, because it has no hidden bit.
        if (exponent == 0)
            exponent = 1; // extended denormals
        // The mantissa is an integer scaled by 2^(exponent - 16383 - 63): for 1.0, mantissa 2^63
        // and exponent 16383 give ldexp(2^63, -63) = 1.
        result = std::ldexp(double(mantissa), exponent - 16383 - 63);
    }
    return negative ? -result : result;
}

// Non-finite values and zero get fixed words; -0.0 compares equal to zero and also gives "0".
QString InstantFloatToStr(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    char buf[64];
    // At most 15 significant digits, in fixed or scientific form as to_chars chooses: 0.1 gives
    // "0.1".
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
        // Leading zeros of the exponent go, keeping at least one digit.
        while (exp.size() > 1 && exp.at(0) == u'0')
            exp.remove(0, 1);
        text = mantissa + "E" + sign + exp;
    }
    return text;
}

// Accepts a comma as the decimal point, a leading plus, and INF, -INF or NAN in any case: " 1,5 "
// gives 1.5. Anything else throws EConvertError, including empty text.
double InstantStrToFloat(QStringView text) {
    QString s = text.trimmed().toString();
    // Only the first comparison needs the upper case; the number itself is parsed from s.
    s.replace(u',', u'.');
    const QString upper = s.toUpper();
    if (upper == "INF" || upper == "+INF")
        return HUGE_VAL;
    if (upper == "-INF")
        return -HUGE_VAL;
    if (upper == "NAN")
        return std::nan("");
    // from_chars does not take a leading plus, so it is dropped here; "+-1" keeps its minus and is
    // refused by from_chars.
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
    // Characters outside digits, point, sign and exponent letters are refused before parsing, so
    // words like "infinity" fail.
    const auto r = digitsOnly ? std::from_chars(first, last, value, std::chars_format::general)
                              : std::from_chars_result{first, std::errc::invalid_argument};
    // The whole text must be used, so "1.5x" or "1.5 2" fail.
    if (r.ec != std::errc() || r.ptr != last)
        throw EConvertError(
            InstantFmt("'%s' is not a valid floating point value", {text.toString()}));
    return value;
}

// Currency holds ten-thousandths: 123450 gives "12.345" and -5 gives "-0.0005", trailing fraction
// zeros dropped.
QString InstantCurrToStr(Currency value) {
    const bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic so the most negative value does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString text = QString::number(magnitude / 10000);
    // A whole value has no point at all: 20000 gives "2".
    if (const quint64 frac = magnitude % 10000) {
        QString digits = QString::number(frac).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

// Parses decimal text into ten-thousandths, with point or comma and an optional sign; any other
// character, or no digit at all, throws EConvertError with the floating-point message.
Currency InstantStrToCurr(QStringView text) {
    const QStringView s = text.trimmed();
    auto fail = [&]() -> Currency {
        throw EConvertError(
            InstantFmt("'%s' is not a valid floating point value", {text.toString()}));
    };
    int i = 0;
    bool negative = false;
    // Only one sign, and only before the first digit.
    if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+'))
        negative = s.at(i++) == u'-';
    quint64 whole = 0;
    int digits = 0;
    for (; i < s.size() && s.at(i).isDigit(); ++i, ++digits) {
        whole = whole * 10 + (s.at(i).unicode() - u'0');
        // This bound keeps whole * 10000 inside 64 bits; the total is checked again against qint64
        // below.
        if (whole > quint64(922337203685477))
            return fail();
    }
    quint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    // Either separator is accepted, as in InstantStrToFloat.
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
    // Digits counts whole and fraction digits together, so ".5" parses and "-" alone fails; text
    // left after the number also fails.
    if (digits == 0 || i != s.size())
        return fail();
    // Short fractions are scaled to four places: "1.5" gives frac 5000.
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    // Rounding up can carry into the whole part: "0.99995" gives 9999 + 1 = 10000.
    quint64 magnitude = whole * 10000 + frac + (roundUp ? 1 : 0);
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return fail();
    return negative ? -qint64(magnitude) : qint64(magnitude);
}

// Accepts optional blanks around an optional sign and decimal digits; values outside qint32 throw
// EConvertError.
qint32 InstantStrToInt(QStringView text) {
    const QStringView s = text.trimmed();
    {
        // Plain digits with an optional minus: what the files hold.
        qsizetype i = s.startsWith(u'-') ? 1 : 0;
        const qsizetype digits = s.size() - i;
        // Nine digits cannot overflow qint32, so this path needs no range check: "-42" gives -42
        // here.
        if (digits >= 1 && digits <= 9) {
            qint32 v = 0;
            for (; i < s.size(); ++i) {
                const char16_t c = s[i].unicode();
                if (c < u'0' || c > u'9')
                    break;
                v = v * 10 + (c - u'0');
            }
            if (i == s.size())
                return s.startsWith(u'-') ? -v : v;
        }
    }
    // Longer or unusual text, like "1234567890" or a leading plus, goes through toLongLong and is
    // range-checked against qint32.
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, 10);
    if (!ok || s.startsWith(u' ') || v < std::numeric_limits<qint32>::min() ||
        v > std::numeric_limits<qint32>::max())
        throw EConvertError(InstantFmt("'%s' is not a valid integer value", {text.toString()}));
    return qint32(v);
}

// Always 17 characters: PutDateTime throws for a value outside the calendar.
QString InstantDateTimeToStr(TDateTime value) {
    char text[17];
    PutDateTime(text, value);
    return QString::fromLatin1(text, 17);
}

// Takes "yyyymmdd" (8), "hhnnsszzz" (9) or both joined (17); a length of 9 is time only, with date
// 0.
TDateTime InstantStrToDateTime(QStringView text) {
    const int len = int(text.size());
    // Any other length fails before a digit is read, so the fixed offsets below always exist.
    if (len != 8 && len != 9 && len != 17)
        throw EInstantConversionError(InstantFmt("Invalid date/time: %s", {text.toString()}));
    auto fail = [&]() -> TDateTime {
        throw EInstantConversionError(InstantFmt("Invalid date/time: %s", {text.toString()}));
    };
    TDateTime date = 0;
    TDateTime time = 0;
    // Lengths 8 and 17 carry a date at the start.
    if (len != 9) {
        const int y = DigitsPart(text, 0, 4), m = DigitsPart(text, 4, 2),
                  d = DigitsPart(text, 6, 2);
        // Stamps of a file fall on few days (an object's times interleave
        // with its update stamp's): the last two days' dates are kept.
        struct TDay {
            int y = 0, m = 0, d = 0;
            TDateTime date = 0;
        };
        thread_local std::array<TDay, 2> days;
        // The two most recent dates are kept, newest first, so interleaved stamps of two days
        // encode neither again.
        if (y == days[0].y && m == days[0].m && d == days[0].d) {
            date = days[0].date;
        } else if (y == days[1].y && m == days[1].m && d == days[1].d) {
            date = days[1].date;
        } else if (y != 0 || m != 0 || d != 0) {
            if (!TryEncodeDate(y, m, d, date))
                return fail();
            days[1] = days[0];
            days[0] = {y, m, d, date};
        }
    }
    if (len != 8) {
        // The time starts at 0 in a time-only text and at 8 after a date.
        const int o = len == 9 ? 0 : 8;
        const int h = DigitsPart(text, o, 2), n = DigitsPart(text, o + 2, 2),
                  s = DigitsPart(text, o + 4, 2), z = DigitsPart(text, o + 6, 3);
        if (!TryEncodeTime(h, n, s, z, time))
            return fail();
    }
    // A negative date counts its time away from zero, so the time is subtracted: date -1 with time
    // 0.25 gives -1.25.
    return date < 0 ? date - time : date + time;
}

// Two upper-case hex digits a byte, the form InstantHexToBinary reads back.
QString InstantBinaryToHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Blanks around the digits are dropped; either letter case is read, so "0aFF" gives bytes 0x0A,
// 0xFF.
QByteArray InstantHexToBinary(QStringView text) {
    const QStringView s = text.trimmed();
    // An odd count is refused before any digit is read, so the pair loop below never reads past
    // the end.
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

// Replaces only the five characters with named entities; line ends and control characters pass
// unchanged.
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

// UTF-8 cut to at most 255 bytes, so the length fits the single byte that short strings carry.
QByteArray InstantShortTextBytes(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > 255) {
        // Byte 255 is the first one dropped; while it is a continuation byte the cut moves back,
        // so no character is split. A character starting at 253 moves the cut to 253.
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
    : FName(name), FNameUtf8(name.toUtf8()), FParentName(parentName) {}

// Classes are owned by the registry's unique_ptrs and deleted only at process end.
TInstantStreamableClass::~TInstantStreamableClass() = default;

// The parent is found by name on first use; a parent not yet registered gives null and is searched
// for again on the next call.
const TInstantStreamableClass* TInstantStreamableClass::Parent() const {
    if (FParentName.isEmpty())
        return nullptr;
    // Classes are never unregistered: once found, the parent stays.
    const TInstantStreamableClass* parent = FParent.load(std::memory_order_relaxed);
    // Relaxed order is enough: every thread that looks finds the same registered pointer, and
    // registered classes are never freed.
    if (!parent) {
        parent = FindInstantStreamableClass(FParentName);
        FParent.store(parent, std::memory_order_relaxed);
    }
    return parent;
}

// Walks this class and its parents; a class counts as inheriting from itself.
bool TInstantStreamableClass::InheritsFrom(const TInstantStreamableClass* other) const {
    int guard = 0;
    // The count stops the walk after 1000 steps, so a parent chain that loops back cannot hang it;
    // a null Other is never matched.
    for (const TInstantStreamableClass* c = this; c && guard < 1000; c = c->Parent(), ++guard)
        if (c == other)
            return true;
    return false;
}

// An unknown name gives null, and so false.
bool TInstantStreamableClass::InheritsFrom(const QString& className) const {
    return InheritsFrom(FindInstantStreamableClass(className));
}

// The base form of a class with no attributes: its element must end right after its start tag.
void TInstantStreamableClass::ConvertToBinary(TInstantTextToBinaryConverter& converter) const {
    // Only persistent objects hold attribute elements.
    const QString next = converter.Processor().PeekTagName();
    // Case-insensitive, so an end tag spelled in another case still matches the class name.
    if (next.compare(u'/' + ClassName(), Qt::CaseInsensitive) != 0)
        throw EInstantError(
            InstantFmt("Invalid class %s. Expected %s", {ClassName(), "TInstantObject"}));
}

void TInstantStreamableClass::ConvertToText(TInstantBinaryToTextConverter&) const {}

// Takes ownership; throws EInstantError when a name equal to this one in any case is already
// registered.
const TInstantStreamableClass*
RegisterInstantStreamableClass(std::unique_ptr<TInstantStreamableClass> cls) {
    auto& reg = Registry();
    const QString key = cls->ClassName().toUpper();
    if (reg.byName.contains(key))
        throw EInstantError(InstantFmt("Class %s already registered", {cls->ClassName()}));
    TInstantStreamableClass* raw = cls.get();
    // Room is made before AddExact places the pointer, so a failing allocation leaves no table
    // slot pointing at an object nothing owns.
    if (reg.classes.size() == reg.classes.capacity()) // the push below cannot fail
        reg.classes.reserve(std::max<std::size_t>(32, reg.classes.size() * 2));
    // Placed in the exact table first; the name maps then hold the same pointer.
    reg.AddExact(raw);
    reg.classes.push_back(std::move(cls));
    reg.byName.insert(key, raw);
    reg.byUtf8.insert(raw->ClassName().toUtf8(), raw);
    return raw;
}

// The exact spelling first, through the probing table; then any case through byName.
const TInstantStreamableClass* FindInstantStreamableClass(const QString& name) {
    const auto& reg = Registry();
    if (TInstantStreamableClass* cls = reg.FindExact(
            reinterpret_cast<const char16_t*>(name.constData()), name.size(),
            [&name](const TInstantStreamableClass& c) { return c.ClassName() == name; }))
        return cls;
    // The fallback costs an upper-cased copy of the name, which the exact path avoids.
    return reg.byName.value(name.toUpper(), nullptr);
}

// The throwing form of FindInstantStreamableClass.
const TInstantStreamableClass* GetInstantStreamableClass(const QString& name) {
    const TInstantStreamableClass* cls = FindInstantStreamableClass(name);
    if (!cls)
        throw EClassNotFound(InstantFmt("Class %s not found", {name}));
    return cls;
}

// ---------------------------------------------------------------------------
// Streamable

TInstantStreamable::~TInstantStreamable() = default;

// Depends on StreamableClass, defined by each streamable type.
QString TInstantStreamable::ClassName() const {
    return StreamableClass()->ClassName();
}

// The base reads nothing; ReadObject still reads the closing list end after it.
void TInstantStreamable::ReadObject(TInstantReader&) {}

void TInstantStreamable::WriteObject(TInstantWriter&) const {}

bool TInstantStreamable::WriteObjectXML(TInstantXMLWriter&) const {
    return false;
}

// A null stream does nothing.
void TInstantStreamable::LoadFromStream(TStream* stream) {
    if (!stream)
        return;
    TInstantReader reader(*stream);
    reader.ReadObject(this, nullptr);
    // Seeks the stream to just past this object, since the reader took every remaining byte.
    reader.FlushBuffer();
}

// A null stream does nothing; FlushBuffer writes out what the writer still holds.
void TInstantStreamable::SaveToStream(TStream* stream) const {
    if (!stream)
        return;
    TInstantWriter writer(*stream);
    writer.WriteObject(*this);
    writer.FlushBuffer();
}

// Finalize runs while the object is still whole; the unique_ptr then deletes it as the block ends.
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

// Frees the source only when this stream owns it.
TInstantStream::~TInstantStream() {
    SetSource(nullptr);
}

// A stream made without a source gets an owned memory stream on first use.
TStream* TInstantStream::Source() {
    if (!FSource) {
        FSource = new TMemoryStream; // owned: released in SetSource
        FFreeSource = true;
    }
    return FSource;
}

// Setting the current source again does nothing, so an owned source is not freed while still in
// use.
void TInstantStream::SetSource(TStream* source) {
    if (source == FSource)
        return;
    // The old source is deleted only when owned; the new one is not owned until SetFreeSource says
    // so.
    if (FFreeSource) {
        std::unique_ptr<TStream> owned(FSource);
        FFreeSource = false;
    }
    FSource = source;
}

// Read, Write, Seek and SetSize all pass through Source, so each may make the memory stream.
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

// The reader seeks this stream to just past the object it read.
TInstantStreamable* TInstantStream::ReadObject(TInstantStreamable* object, TObject* arg) {
    TInstantReader reader(*this);
    TInstantStreamable* result = reader.ReadObject(object, arg);
    reader.FlushBuffer();
    return result;
}

// FlushBuffer writes the buffered bytes out before the writer goes away.
void TInstantStream::WriteObject(const TInstantStreamable& object) {
    TInstantWriter writer(*this);
    writer.WriteObject(object);
    writer.FlushBuffer();
}

// When the masked mode differs from fmOpenRead, all reads and writes go to a memory copy, and the
// file changes only through Commit.
TInstantFileStream::TInstantFileStream(const QString& fileName, unsigned mode)
    : FFileName(fileName), FWriting((mode & 0xFF03) != fmOpenRead) {
    if (FWriting) {
        // Opening an existing file copies all its bytes and starts at position 0; fmCreate starts
        // from an empty stream.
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

// Does nothing for a read-only stream; without a call, writes never reach the file.
void TInstantFileStream::Commit() {
    if (!FWriting)
        return;
    // The cast holds because a writing stream's source is always one of the memory streams set in
    // the constructor.
    WriteFileAtomic(FFileName, static_cast<TMemoryStream*>(Source())->Bytes());
}

// ---------------------------------------------------------------------------
// Reader

namespace {
// Nesting depth held for a scope, given back on return and on a throw.
struct TNestingGuard {
    TInstantReader& reader;
    explicit TNestingGuard(TInstantReader& r) : reader(r) { reader.EnterNesting(); }
    ~TNestingGuard() { reader.LeaveNesting(); }
};
} // namespace

// Keeps the stream only by reference, so the stream must outlive the reader.
TInstantReader::TInstantReader(TStream& stream)
    : FStream(stream), FInstantStream(dynamic_cast<TInstantStream*>(&stream)) {
    // FOrigin plus FPos is where FlushBuffer leaves the stream.
    FOrigin = stream.Seek(0, TSeekOrigin::soCurrent);
    // The stream itself is left at its end until FlushBuffer seeks it back.
    FData = ReadAllRemaining(stream);
    FBytes = FData.constData();
    FSize = FData.size();
}

// Callers that finish normally call FlushBuffer themselves; this covers a reader left by an
// exception.
TInstantReader::~TInstantReader() {
    if (!FFlushed) {
        try {
            FlushBuffer();
        } catch (...) {
            // An error is already on its way out.
        }
    }
}

// Moves the stream to just past the bytes consumed, so the next reader of the stream starts there.
void TInstantReader::FlushBuffer() {
    FStream.Seek(FOrigin + FPos, TSeekOrigin::soBeginning);
    FFlushed = true;
}

// The message names the bytes asked for, the offset in the buffer and the bytes left.
void TInstantReader::NeedFailed(qint64 count) const {
    throw EInstantStreamError(
        InstantFmt("Unexpected end of stream: %d bytes needed at offset %d, %d left",
                   {NumberText(count), NumberText(FPos), NumberText(FSize - FPos)}));
}

// Each nested object or list counts one level past InstantMaxNesting; the count is taken back
// before throwing, so the guard is not left unbalanced.
void TInstantReader::EnterNesting() {
    if (++FDepth > InstantMaxNesting) {
        --FDepth;
        throw EInstantStreamError(
            InstantFmt("Objects nested more than %d levels deep", {NumberText(InstantMaxNesting)}));
    }
}

// A copy of the bytes, which lives after the reader.
QByteArray TInstantReader::ReadBytes(qint64 count) {
    const char* p = Take(count);
    return QByteArray(p, count);
}

// Looks at the next marker without consuming it.
TValueType TInstantReader::NextValue() {
    Need(1);
    return TValueType(quint8(FBytes[FPos]));
}

// Consumes the marker byte.
TValueType TInstantReader::ReadValue() {
    return TValueType(ReadByte());
}

// True when the next marker is vaNull, which ends every list and object; it is not consumed.
bool TInstantReader::EndOfList() {
    return NextValue() == vaNull;
}

// Anything else where a list must end means the data does not match what is being read.
void TInstantReader::ReadListEnd() {
    if (ReadValue() != vaNull)
        InvalidPropertyValue();
}

// A length byte, then that many bytes: at most 255. The view points into the reader's buffer and
// is valid while the reader lives.
QByteArrayView TInstantReader::ReadStrBytes() {
    const int len = ReadByte();
    return QByteArrayView(Take(len), len);
}

// Invalid UTF-8 is replaced by QString::fromUtf8, not kept as InstantDecodeUtf8 would keep it.
QString TInstantReader::ReadStr() {
    const QByteArrayView bytes = ReadStrBytes();
    return QString::fromUtf8(bytes);
}

// Each integer size is sign-extended to 64 bits; any other marker throws EReadError.
qint64 TInstantReader::ReadInt64() {
    switch (ReadValue()) {
    case vaInt8:
        // The int8 cast sign-extends: byte 0xFF reads as -1.
        return qint8(*Take(1));
    case vaInt16:
        return ReadLE<qint16>(Take(2));
    case vaInt32:
        return ReadLE<qint32>(Take(4));
    case vaInt64:
        return ReadLE<qint64>(Take(8));
    default:
        InvalidPropertyValue();
    }
}

// Any integer marker is accepted, but the value must fit in 32 bits.
qint32 TInstantReader::ReadInteger() {
    const qint64 v = ReadInt64();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        InvalidPropertyValue();
    return qint32(v);
}

// Accepts the float forms and, through ReadInt64, any integer; the marker is peeked first so an
// integer is left for ReadInt64 to consume.
double TInstantReader::ReadFloat() {
    switch (NextValue()) {
    case vaExtended: {
        ReadValue();
        TExtendedBytes b;
        std::memcpy(b.data(), Take(10), 10);
        return ExtendedToDouble(b);
    }
    case vaSingle:
        // A single is widened to double without loss.
        ReadValue();
        return std::bit_cast<float>(ReadLE<quint32>(Take(4)));
    case vaDouble:
    // A date is stored as a double, so ReadDate can read it here.
    case vaDate:
        ReadValue();
        return std::bit_cast<double>(ReadLE<quint64>(Take(8)));
    // The integer markers; any other marker throws inside ReadInt64.
    default:
        return double(ReadInt64());
    }
}

// A currency value is read as stored; an integer is taken as whole units: vaInt8 5 gives 50000.
Currency TInstantReader::ReadCurrency() {
    if (NextValue() == vaCurrency) {
        ReadValue();
        return ReadLE<qint64>(Take(8));
    }
    // The range test keeps the multiplication by 10000 inside qint64.
    const qint64 v = ReadInt64();
    if (v > std::numeric_limits<qint64>::max() / 10000 ||
        v < std::numeric_limits<qint64>::min() / 10000)
        InvalidPropertyValue();
    return v * 10000;
}

TDateTime TInstantReader::ReadDate() {
    const TDateTime value = ReadFloat(); // vaDate, or any number
    // A damaged stamp would load and then make every later save fail: refused
    // here, as the XML reader refuses a date no calendar has.
    if (!DateTimeInCalendar(value))
        throw EInstantConversionError(
            InstantFmt("Invalid date/time: %s", {InstantFloatToStr(value)}));
    return value;
}

// Only the two boolean markers are accepted.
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

// Reads any of the four string forms; any other marker throws EReadError.
QString TInstantReader::ReadString() {
    switch (ReadValue()) {
    // Short and long single-byte strings are read as Latin-1, one character a byte.
    case vaString: {
        const int len = ReadByte();
        return QString::fromLatin1(Take(len), len);
    }
    case vaLString: {
        // The length is checked by Take before the bytes are used.
        const quint32 len = ReadLE<quint32>(Take(4));
        return QString::fromLatin1(Take(len), len);
    }
    case vaUTF8String: {
        const quint32 len = ReadLE<quint32>(Take(4));
        return QString::fromUtf8(Take(len), len);
    }
    case vaWString: {
        const quint32 count = ReadLE<quint32>(Take(4));
        // Compared against half the bytes left before multiplying, so Need reports the full count
        // when the text is cut short.
        if (count > (FSize - FPos) / 2)
            Need(qint64(count) * 2);
        const char* raw = Take(qint64(count) * 2);
        QString text(qsizetype(count), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        // The units are read one by one as little-endian, so the result does not depend on host
        // order.
        for (quint32 i = 0; i < count; ++i)
            out[i] = ReadLE<quint16>(raw + 2 * i);
        return text;
    }
    default:
        InvalidPropertyValue();
    }
}

// An identifier is the vaIdent marker followed by a short string.
QString TInstantReader::ReadIdent() {
    if (ReadValue() != vaIdent)
        InvalidPropertyValue();
    return ReadStr();
}

// A four-byte length, then the bytes copied out.
QByteArray TInstantReader::ReadBinary() {
    if (ReadValue() != vaBinary)
        InvalidPropertyValue();
    const quint32 len = ReadLE<quint32>(Take(4));
    return ReadBytes(len);
}

// An object is its class name, its Id, then name and value pairs up to one vaNull, then a second
// vaNull; the nesting guard bounds how deep skipped parts go.
void TInstantReader::SkipObject() {
    TNestingGuard guard(*this);
    ReadStrBytes(); // class name
    ReadStrBytes(); // Id
    while (!EndOfList()) {
        ReadStrBytes();
        SkipValue();
    }
    ReadListEnd();
    ReadListEnd();
}

// The top of a skip, at depth 0.
void TInstantReader::SkipValue() {
    SkipValueAt(0);
}

// Consumes one value of any marker without building anything, recursing into lists, parts and
// collections.
void TInstantReader::SkipValueAt(int depth) {
    // A four-byte count of units, each Unit bytes long; FPos moves directly past them.
    auto skipCounted = [this](int unit) {
        const quint32 count = ReadLE<quint32>(Take(4));
        // The count is checked against the bytes left before multiplying, so an oversized count
        // throws instead of moving FPos past the end.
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
        // Each list adds a level, so a deeply nested list throws instead of exhausting the call
        // stack.
        TNestingGuard guard(*this);
        while (!EndOfList())
            SkipValueAt(depth + 1);
        ReadListEnd();
        break;
    }
    case vaInt8:
        Take(1);
        break;
    case vaInt16:
        Take(2);
        break;
    case vaInt32:
    case vaSingle:
        Take(4);
        break;
    case vaInt64:
    case vaCurrency:
    case vaDate:
    case vaDouble:
        Take(8);
        break;
    case vaExtended:
        Take(10);
        break;
    case vaString:
        Take(ReadByte());
        break;
    case vaIdent:
        // The empty identifier stands before a part's or a reference's object.
        if (ReadStrBytes().isEmpty())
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
    // A set is names up to an empty one.
    case vaSet:
        while (!ReadStrBytes().isEmpty()) {
        }
        break;
    // A collection is whole objects up to a list end.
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

// Reads one object: into Object when given (its class must be the stored one or a parent of it),
// else into a new instance of the stored class, which must inherit from Expected when that is
// given.
TInstantStreamable* TInstantReader::ReadObject(TInstantStreamable* object, TObject* arg,
                                               const TInstantStreamableClass* expected) {
    TNestingGuard guard(*this);
    // A view into the reader's buffer, so the class name is looked up without a copy.
    const QByteArrayView nameBytes = ReadStrBytes();
    // The stored spelling is tried first; only a miss pays for decoding the name, and
    // GetInstantStreamableClass then throws when the class is unknown.
    const TInstantStreamableClass* cls = FindClassByUtf8(nameBytes);
    if (!cls)
        cls = GetInstantStreamableClass(InstantDecodeUtf8(nameBytes));
    TInstantRef<TInstantStreamable> created;
    // The stored class may be a subclass of the given object's class, not the reverse.
    if (object) {
        if (!cls->InheritsFrom(object->StreamableClass()))
            throw EInstantStreamError(InstantFmt("Unexpected class %s. Expected class %s",
                                                 {cls->ClassName(), object->ClassName()}));
    } else {
        if (expected && !cls->InheritsFrom(expected))
            throw EInstantStreamError(InstantFmt("Unexpected class %s. Expected class %s",
                                                 {cls->ClassName(), expected->ClassName()}));
        // The new object is owned by Created until the end, so a throw while reading frees it.
        created = TInstantRef<TInstantStreamable>::Adopt(cls->CreateInstance(arg));
        object = created.get();
    }
    // The object reads its own data; the list end after it must follow.
    object->ReadObject(*this);
    ReadListEnd();
    // The callback runs only when reading straight from a TInstantStream.
    if (FInstantStream && FInstantStream->OnProcessObject)
        FInstantStream->OnProcessObject(FInstantStream, object);
    // Ownership of a new object passes to the caller; a given object is returned as it came.
    return created ? created.release() : object;
}

// ---------------------------------------------------------------------------
// Output buffer

TInstantOutputBuffer::TInstantOutputBuffer(TStream& stream)
    : FStream(&stream), FBegin(FBuffer), FPos(FBuffer), FEnd(FBuffer + Capacity) {}

// Writes after what the array already holds; the array's size covers the free space as well until
// Flush cuts it back to what was written.
TInstantOutputBuffer::TInstantOutputBuffer(QByteArray& bytes) : FBytes(&bytes) {
    const qsizetype used = bytes.size();
    // At least Capacity bytes of free space; an array with a larger capacity uses all of it.
    bytes.resize(std::max(bytes.capacity(), used + Capacity));
    FBegin = bytes.data();
    FPos = FBegin + used;
    FEnd = FBegin + bytes.size();
}

// For an array, only shrinks it to what was written; for a stream, writes the buffer out and
// empties it.
void TInstantOutputBuffer::Flush() {
    const qint64 count = FPos - FBegin;
    if (FBytes) {
        // Down to what was written; the next write makes room again.
        FBytes->resize(count);
        FBegin = FBytes->data();
        FPos = FEnd = FBegin + count;
        return;
    }
    // Nothing to write: no call to the stream.
    if (count == 0)
        return;
    FPos = FBegin;
    // A short write throws EWriteError; the buffer is already empty by then.
    if (FStream->Write(FBegin, count) != count)
        throw EWriteError("Stream write error");
}

// For an array, the bytes written so far; for a stream, the stream's position plus what is still
// buffered.
qint64 TInstantOutputBuffer::Position() {
    if (FBytes)
        return FPos - FBegin;
    return FStream->Seek(0, TSeekOrigin::soCurrent) + (FPos - FBegin);
}

// Room for Count more bytes: a stream's buffer is emptied, an array grows.
void TInstantOutputBuffer::MakeRoom(qint64 count) {
    if (!FBytes) {
        Flush(); // Count is at most Capacity
        return;
    }
    const qint64 used = FPos - FBegin;
    // Growth at least doubles the array, so a run of small writes costs linear time overall.
    FBytes->resize(std::max({used + count, 2 * qint64(FBytes->size()), used + Capacity}));
    FBegin = FBytes->data();
    FPos = FBegin + used;
    FEnd = FBegin + FBytes->size();
}

// Nothing happens for zero or negative counts.
void TInstantOutputBuffer::WriteSlow(const void* data, qint64 count) {
    if (count <= 0)
        return;
    // Bytes that fit after making room are copied; a large write to a stream skips the buffer.
    if (FBytes || count < Capacity) {
        MakeRoom(count);
        std::memcpy(FPos, data, size_t(count));
        FPos += count;
        return;
    }
    // Buffered bytes go first so that the stream gets everything in order.
    Flush();
    if (FStream->Write(data, count) != count)
        throw EWriteError("Stream write error");
}

// ---------------------------------------------------------------------------
// Writer

TInstantWriter::TInstantWriter(TStream& stream)
    : FOut(stream), FInstantStream(dynamic_cast<TInstantStream*>(&stream)) {}

// Writes straight into Bytes, after what it already holds; no OnProcessObject callback is made,
// since there is no stream.
TInstantWriter::TInstantWriter(QByteArray& bytes) : FOut(bytes) {}

// Flushes whatever is buffered; a failure here is swallowed.
TInstantWriter::~TInstantWriter() {
    try {
        FlushBuffer();
    } catch (...) {
        // Errors reach callers through their own FlushBuffer.
    }
}

// Writes the buffered bytes out, or cuts an array back to what was written.
void TInstantWriter::FlushBuffer() {
    FOut.Flush();
}

// One marker byte.
void TInstantWriter::WriteValue(TValueType value) {
    WriteByte(char(value));
}

// Count must be 0 to 255, the range of the length byte.
void TInstantWriter::WriteShortAscii(const char* data, int count) {
    WriteByte(char(quint8(count)));
    WriteBytes(data, count);
}

namespace {

// The characters of Text as single bytes when every one is ASCII, into Out.
bool NarrowAscii(QStringView text, char* out) {
    // Writes every unit into Out whatever its value, so Out must hold text.size() bytes; callers
    // ignore Out when the result is false.
    const char16_t* p = text.utf16();
    char16_t any = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // One OR of all units: the text is ASCII only when the OR stays below 0x80.
        any |= p[i];
        out[i] = char(p[i]);
    }
    return any < 0x80;
}

} // namespace

// A short string: one length byte, then the bytes, with no marker; what ReadStrBytes and ReadStr
// read back.
void TInstantWriter::WriteStr(QStringView text) {
    // Text of up to 255 units may be ASCII and go out unchanged without conversion.
    if (text.size() <= 255) {
        char ascii[256];
        if (NarrowAscii(text, ascii)) {
            WriteShortAscii(ascii, int(text.size()));
            return;
        }
    }
    // Other text is written as UTF-8 cut at a character boundary to 255 bytes.
    const QByteArray bytes = InstantShortTextBytes(text.toString());
    WriteByte(char(quint8(bytes.size())));
    WriteBytes(bytes.constData(), bytes.size());
}

// Uses the smallest integer marker that holds the value: 100 gives vaInt8 then 64, 200 gives
// vaInt16 then C8 00, 40000 gives vaInt32.
void TInstantWriter::WriteInteger(qint32 value) {
    char b[5];
    int n;
    if (value >= -128 && value <= 127) {
        b[0] = char(vaInt8);
        b[1] = char(qint8(value));
        n = 2;
    } else if (value >= -32768 && value <= 32767) {
        b[0] = char(vaInt16);
        qToLittleEndian<qint16>(qint16(value), b + 1);
        n = 3;
    } else {
        b[0] = char(vaInt32);
        qToLittleEndian<qint32>(value, b + 1);
        n = 5;
    }
    WriteBytes(b, n);
}

// Every float goes out as extended, whatever the value.
void TInstantWriter::WriteFloat(double value) {
    char b[11];
    b[0] = char(vaExtended);
    const TExtendedBytes e = DoubleToExtended(value);
    std::memcpy(b + 1, e.data(), 10);
    WriteBytes(b, 11);
}

// The eight bytes of the scaled value, little-endian, after the marker.
void TInstantWriter::WriteCurrency(Currency value) {
    char b[9];
    b[0] = char(vaCurrency);
    qToLittleEndian<qint64>(value, b + 1);
    WriteBytes(b, 9);
}

// The double's bits stored as a 64-bit little-endian integer, the layout ReadFloat takes for
// vaDate.
void TInstantWriter::WriteDate(TDateTime value) {
    char b[9];
    b[0] = char(vaDate);
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), b + 1);
    WriteBytes(b, 9);
}

void TInstantWriter::WriteBoolean(bool value) {
    WriteValue(value ? vaTrue : vaFalse);
}

// Picks the smallest form: short ASCII as vaString, else UTF-8 when it is shorter than UTF-16,
// else UTF-16.
void TInstantWriter::WriteString(QStringView text) {
    if (!text.isEmpty() && text.size() <= 255) {
        // Plain ASCII: one byte a character, always shorter than UTF-16.
        char b[2 + 255];
        if (NarrowAscii(text, b + 2)) {
            b[0] = char(vaString);
            b[1] = char(quint8(text.size()));
            WriteBytes(b, 2 + text.size());
            return;
        }
    }
    // The fast path failed: the text is empty, longer than 255 units, or not ASCII.
    const QByteArray utf8 = text.toUtf8();
    char head[5];
    // UTF-8 is used only when it takes fewer bytes than UTF-16: "café" is 5 bytes against 8, so
    // vaUTF8String; "é" alone is 2 against 2, so vaWString.
    if (utf8.size() < 2 * text.size()) {
        const bool ascii =
            std::all_of(utf8.begin(), utf8.end(), [](char c) { return (quint8(c) & 0x80) == 0; });
        if (!ascii) {
            head[0] = char(vaUTF8String);
            qToLittleEndian<quint32>(quint32(utf8.size()), head + 1);
            WriteBytes(head, 5);
        } else if (utf8.size() <= 255) {
            head[0] = char(vaString);
            head[1] = char(quint8(utf8.size()));
            WriteBytes(head, 2);
        } else {
            head[0] = char(vaLString);
            qToLittleEndian<quint32>(quint32(utf8.size()), head + 1);
            WriteBytes(head, 5);
        }
        WriteBytes(utf8.constData(), utf8.size());
    } else {
        // Also the form of empty text, since 0 bytes is not less than 0: vaWString with a count of
        // 0.
        head[0] = char(vaWString);
        qToLittleEndian<quint32>(quint32(text.size()), head + 1);
        WriteBytes(head, 5);
        QByteArray b;
        b.reserve(text.size() * 2);
        for (const QChar c : text)
            AppendLE<quint16>(b, c.unicode());
        WriteBytes(b.constData(), b.size());
    }
}

void TInstantWriter::WriteStringUtf8(QByteArrayView utf8) {
    // The choices of WriteString, made on the bytes: its UTF-16 length is one
    // unit a character, two past the BMP.
    qsizetype units = 0;
    // The OR of every byte, to tell ASCII from the rest in one pass.
    quint8 any = 0;
    for (const char c : utf8) {
        const quint8 b = quint8(c);
        any |= b;
        // Each byte that is not a continuation byte starts a character; a lead byte of 0xF0 and
        // above adds one more unit for the surrogate pair. "€" (E2 82 AC) gives 1 unit.
        units += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    // The same choice as WriteString's ASCII fast path, made without decoding.
    if (any < 0x80 && !utf8.isEmpty() && utf8.size() <= 255) {
        char head[2] = {char(vaString), char(quint8(utf8.size()))};
        WriteBytes(head, 2);
        WriteBytes(utf8.data(), utf8.size());
        return;
    }
    // The same test WriteString makes: UTF-8 shorter than two bytes a unit. "€" has 3 bytes
    // against 2, so it goes on to WriteString's UTF-16 form.
    if (any >= 0x80 && utf8.size() < 2 * units) {
        char head[5];
        head[0] = char(vaUTF8String);
        qToLittleEndian<quint32>(quint32(utf8.size()), head + 1);
        WriteBytes(head, 5);
        WriteBytes(utf8.data(), utf8.size());
        return;
    }
    // A mark at the start is text here, not a mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // Invalid bytes and the other cases are decoded and given to WriteString, which then makes the
    // same choice again on the text.
    const QString text = decoder.decode(utf8);
    WriteString(text);
}

// The vaIdent marker, then the name as a short string.
void TInstantWriter::WriteIdent(const QString& ident) {
    WriteValue(vaIdent);
    WriteStr(ident);
}

// A four-byte length, then the bytes unchanged.
void TInstantWriter::WriteBinary(const QByteArray& bytes) {
    char head[5];
    head[0] = char(vaBinary);
    qToLittleEndian<quint32>(quint32(bytes.size()), head + 1);
    WriteBytes(head, 5);
    WriteBytes(bytes.constData(), bytes.size());
}

// Writes the class name, the object's own data and a list end; the callback runs only when writing
// to a TInstantStream.
void TInstantWriter::WriteObject(const TInstantStreamable& object) {
    if (++FDepth > InstantMaxNesting) {
        --FDepth;
        throw EInstantStreamError(
            InstantFmt("Objects nested more than %d levels deep", {NumberText(InstantMaxNesting)}));
    }
    // The depth is given back on every way out, including a throw from the object's WriteObject.
    const TScopeExit leave([this] { --FDepth; });
    // The class name as registered, with no marker before it, as ReadObject expects.
    WriteStr(object.ClassName());
    object.WriteObject(*this);
    WriteListEnd();
    if (FInstantStream && FInstantStream->OnProcessObject)
        FInstantStream->OnProcessObject(FInstantStream, &object);
}

// ---------------------------------------------------------------------------
// XML producer

TInstantXMLProducer::TInstantXMLProducer(TStream& stream) : FOut(stream) {}

// Writes straight into Bytes, after what it already holds.
TInstantXMLProducer::TInstantXMLProducer(QByteArray& bytes) : FOut(bytes) {}

// Flushes what is buffered; a failure here is swallowed.
TInstantXMLProducer::~TInstantXMLProducer() {
    try {
        FlushBuffer();
    } catch (...) {
        // Errors reach callers through their own FlushBuffer.
    }
}

void TInstantXMLProducer::FlushBuffer() {
    FOut.Flush();
}

// IndentationSize blanks per level, written in pieces of at most 64 from one static row.
void TInstantXMLProducer::WriteIndentation(int level) {
    static const char Blanks[] = "                                                                ";
    // Level 0 writes nothing.
    qsizetype count = qsizetype(level) * IndentationSize;
    while (count > 0) {
        const qsizetype n = std::min<qsizetype>(count, sizeof Blanks - 1);
        WriteRaw(Blanks, n);
        count -= n;
    }
}

namespace {

// The XML entity of each ASCII character that needs one; zero for the rest.
struct TEntity {
    // Room for the longest entity and its terminating zero.
    char text[7];
    quint8 length;
};

// Built at compile time: only the five escaped characters get an entry, so the table is indexed by
// any byte value.
constexpr std::array<TEntity, 256> MakeEntities() {
    std::array<TEntity, 256> table{};
    table['"'] = {"&quot;", 6};
    table['&'] = {"&amp;", 5};
    table['\''] = {"&apos;", 6};
    table['<'] = {"&lt;", 4};
    table['>'] = {"&gt;", 4};
    return table;
}

// Every entry past the five has length 0, which the writers read as no escape needed.
constexpr std::array<TEntity, 256> Entities = MakeEntities();

// Longest entity: the room one character may need.
constexpr int MaxEntityLength = 6;

} // namespace

// Text as UTF-8, escaped when asked: ASCII runs byte by byte, the rest through
// the codec a run at a time (runs end at ASCII, so surrogate pairs stay whole).
void TInstantXMLProducer::WriteUtf8(QStringView text, bool escape) {
    // Walks UTF-16 units; every non-ASCII unit goes through the UTF-8 codec, so surrogate handling
    // is the codec's.
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = p[i];
        // A run of units of 0x80 and above; both halves of a surrogate pair are in that range, so
        // a pair never splits across runs.
        if (c >= 0x80) {
            qsizetype j = i + 1;
            while (j < n && p[j] >= 0x80)
                ++j;
            // One conversion a run, not a character.
            WriteRaw(text.sliced(i, j - i).toUtf8());
            i = j;
            continue;
        }
        // Only data written with escaping on goes through the five entities; tag names and raw
        // data do not.
        if (escape) {
            switch (c) {
            case u'"':
                WriteRaw("&quot;", 6);
                ++i;
                continue;
            case u'&':
                WriteRaw("&amp;", 5);
                ++i;
                continue;
            case u'\'':
                WriteRaw("&apos;", 6);
                ++i;
                continue;
            case u'<':
                WriteRaw("&lt;", 4);
                ++i;
                continue;
            case u'>':
                WriteRaw("&gt;", 4);
                ++i;
                continue;
            default:
                break;
            }
        }
        // An ASCII character not needing escape goes out as its one byte.
        FOut.WriteByte(char(c));
        ++i;
    }
}

// Open tag names are kept end to end in one char buffer, with each start offset on a stack;
// WriteEndTag pops one.
void TInstantXMLProducer::PushTag(QByteArrayView tag) {
    // The offset is taken before appending, so it points at the first byte of this name.
    FTagStarts.push_back(qsizetype(FTagChars.size()));
    FTagChars.append(tag.data(), size_t(tag.size()));
}

namespace {
// One OR over every byte: below 0x80 means every byte is ASCII.
bool IsAscii(QByteArrayView bytes) {
    quint8 any = 0;
    for (const char c : bytes)
        any |= quint8(c);
    return any < 0x80;
}
} // namespace

// Writes the start tag and keeps its name open, so WriteEndTag can close it with no name passed.
void TInstantXMLProducer::WriteStartTagUtf8(QByteArrayView tag) {
    QByteArray checked;
    // ASCII names skip the conversion and go out as given.
    if (!IsAscii(tag)) {
        // Through the codec, so that a broken sequence is written as any text's would be.
        checked = QString::fromUtf8(tag).toUtf8();
        tag = checked;
    }
    WriteLeafStartTagUtf8(tag);
    PushTag(tag);
}

// Writes a start tag without opening it; the caller writes the matching WriteLeafEndTagUtf8 with
// the same name. The indentation is the count of open tags.
void TInstantXMLProducer::WriteLeafStartTagUtf8(QByteArrayView tag) {
    // A start tag after another start tag first ends that one's line.
    WriteTagLine(FLastToken == TInstantXMLToken::xtStartTag, int(FTagStarts.size()), "<", tag, ">");
    FLastToken = TInstantXMLToken::xtStartTag;
}

void TInstantXMLProducer::WriteLeafEndTagUtf8(QByteArrayView tag) {
    // After data the end tag follows on the same line; else on a line of its own.
    const bool ownLine =
        FLastToken == TInstantXMLToken::xtStartTag || FLastToken == TInstantXMLToken::xtEndTag;
    // A line break comes only after a start tag: an empty element <Name> is followed by CR LF,
    // indentation and </Name> on a line of its own.
    WriteTagLine(FLastToken == TInstantXMLToken::xtStartTag, ownLine ? int(FTagStarts.size()) : 0,
                 "</", tag, ">\r\n");
    FLastToken = TInstantXMLToken::xtEndTag;
}

// Writes a line break when asked, Level indentations, then Before, Tag and After, as one reserved
// block when that fits in the buffer.
void TInstantXMLProducer::WriteTagLine(bool lineBreak, int level, QByteArrayView before,
                                       QByteArrayView tag, QByteArrayView after) {
    // IndentationSize blanks a level, as WriteIndentation writes.
    const qsizetype blanks = qsizetype(level) * IndentationSize;
    // Room for the line, and for the last store of blanks to reach past them.
    const qsizetype room = 2 + blanks + before.size() + tag.size() + after.size() + 8;
    // Lines longer than the buffer are written in pieces, each of which may flush.
    if (room > TInstantOutputBuffer::Capacity) {
        if (lineBreak)
            WriteRaw("\r\n", 2);
        WriteIndentation(level);
        WriteRaw(before);
        WriteRaw(tag);
        WriteRaw(after);
        return;
    }
    // The whole line at once into the buffer.
    char* p = FOut.Reserve(int(room));
    // The break goes before the indentation, ending the previous line.
    if (lineBreak) {
        *p++ = '\r';
        *p++ = '\n';
    }
    // Indentation in stores of eight blanks, not a call of memset; what they
    // write past it is overwritten by the tag.
    for (qsizetype i = 0; i < blanks; i += 8)
        std::memcpy(p + i, "        ", 8);
    // With 6 blanks, the one store of eight writes two blanks past them; the +8 in Room keeps that
    // inside what was reserved.
    p += blanks;
    // Before, tag and after are copied in turn behind the indentation.
    for (const QByteArrayView part : {before, tag, after}) {
        std::memcpy(p, part.data(), size_t(part.size()));
        p += part.size();
    }
    // Marks the end actually written; what was reserved past it stays free.
    FOut.Commit(p);
}

// Short ASCII names go through a stack buffer without allocating a byte array.
void TInstantXMLProducer::WriteStartTag(const QString& tag) {
    char ascii[256];
    // NarrowAscii writes into ascii only for up to 255 units, which the size test guarantees.
    if (tag.size() <= 255 && NarrowAscii(tag, ascii)) {
        WriteStartTagUtf8(QByteArrayView(ascii, tag.size()));
        return;
    }
    WriteStartTagUtf8(tag.toUtf8());
}

// Closes the innermost tag opened by WriteStartTagUtf8; with none open, EInstantStreamError is
// thrown.
void TInstantXMLProducer::WriteEndTag() {
    // Tags written by the leaf methods are not on this stack and cannot be closed here.
    if (FTagStarts.empty())
        throw EInstantStreamError("No XML element is open");
    const qsizetype start = FTagStarts.back();
    FTagStarts.pop_back();
    // The view points into FTagChars, so the name is cut off only after the end tag is written.
    WriteLeafEndTagUtf8(
        QByteArrayView(FTagChars.data() + start, qsizetype(FTagChars.size()) - start));
    // Drops the closed name; FTagStarts has already dropped its start.
    FTagChars.resize(size_t(start));
}

// Data written as given, with no escaping: the caller must pass text that is valid as XML data.
void TInstantXMLProducer::WriteData(const QString& text) {
    WriteUtf8(text, false);
    FLastToken = TInstantXMLToken::xtData;
}

// Non-ASCII bytes are decoded and encoded again, so invalid UTF-8 goes out as the codec writes it.
void TInstantXMLProducer::WriteDataUtf8(QByteArrayView text) {
    if (!IsAscii(text)) {
        WriteData(QString::fromUtf8(text));
        return;
    }
    // ASCII bytes go out as given, without escaping.
    WriteRaw(text);
    FLastToken = TInstantXMLToken::xtData;
}

// ASCII text is escaped with the entity table; anything else goes through WriteEscapedData.
void TInstantXMLProducer::WriteEscapedDataUtf8(QByteArrayView text) {
    if (!IsAscii(text)) {
        WriteEscapedData(QString::fromUtf8(text));
        return;
    }
    // Runs between escaped characters are written whole, not byte by byte.
    const char* p = text.data();
    const qsizetype n = text.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Indexed by the byte as unsigned, so bytes of 0x80 and above are in range; they are never
        // here, since the text is ASCII.
        const TEntity& entity = Entities[quint8(p[i])];
        if (entity.length == 0)
            continue;
        // The run before the character, then its entity; From moves past the escaped character.
        WriteRaw(p + from, i - from);
        WriteRaw(entity.text, entity.length);
        from = i + 1;
    }
    // The rest after the last escaped character, or the whole text when none needed escaping.
    WriteRaw(p + from, n - from);
    FLastToken = TInstantXMLToken::xtData;
}

// Every non-ASCII run goes through the codec; the five ASCII specials become entities.
void TInstantXMLProducer::WriteEscapedData(const QString& text) {
    WriteUtf8(text, true);
    FLastToken = TInstantXMLToken::xtData;
}

// A fast path that encodes and escapes straight into the output buffer when the worst case fits,
// six bytes a unit.
void TInstantXMLProducer::WriteEscapedText(QStringView text) {
    const qsizetype n = text.size();
    // At most six bytes a unit: an entity is up to six, a BMP character at most three in UTF-8.
    if (n <= TInstantOutputBuffer::Capacity / MaxEntityLength) {
        // Straight into the buffer; a surrogate starts over below.
        char* const start = FOut.Reserve(int(n * MaxEntityLength));
        // Start is kept so the reserved block can be abandoned if a surrogate is met.
        char* p = start;
        const char16_t* c = text.utf16();
        const char16_t* const end = c + n;
        for (; c != end; ++c) {
            const char16_t u = *c;
            // Non-ASCII units are encoded here into two or three UTF-8 bytes.
            if (u >= 0x80) {
                // Two or three bytes, as the codec writes them; surrogates go to the codec.
                if (u >= 0xD800 && u <= 0xDFFF)
                    break;
                // Below 0x800 two bytes: U+00E9 gives C3 A9; up to U+FFFF three: U+20AC gives E2
                // 82 AC.
                if (u < 0x800) {
                    *p++ = char(0xC0 | (u >> 6));
                } else {
                    *p++ = char(0xE0 | (u >> 12));
                    *p++ = char(0x80 | ((u >> 6) & 0x3F));
                }
                *p++ = char(0x80 | (u & 0x3F));
                continue;
            }
            // ASCII units index the entity table directly.
            const TEntity& entity = Entities[u];
            if (entity.length == 0) {
                *p++ = char(u);
            } else {
                // A fixed six-byte copy, whatever the entity's length; the reservation makes room
                // for it, and P then moves only by the real length.
                std::memcpy(p, entity.text, MaxEntityLength);
                p += entity.length;
            }
        }
        // Reaching the end means every unit was handled; a break on a surrogate commits nothing
        // here.
        if (c == end) {
            FOut.Commit(p);
            FLastToken = TInstantXMLToken::xtData;
            return;
        }
    }
    // After a break the whole text is written again from its start through the codec, so nothing
    // is written twice.
    WriteUtf8(text, true);
    FLastToken = TInstantXMLToken::xtData;
}

// A decimal integer with a minus for negative values, no separators.
void TInstantXMLProducer::WriteIntegerData(qint64 value) {
    char digits[24];
    // PutInteger returns the end, so the difference is the count of digits written.
    WriteRaw(digits, PutInteger(digits, value) - digits);
    FLastToken = TInstantXMLToken::xtData;
}

// Exactly 17 digits, "yyyymmddhhnnsszzz"; a value outside the calendar throws before anything is
// written.
void TInstantXMLProducer::WriteDateTimeData(TDateTime value) {
    char text[17];
    PutDateTime(text, value);
    WriteRaw(text, 17);
    FLastToken = TInstantXMLToken::xtData;
}

// Written only at the top level; BeginObject calls it when no object is open.
void TInstantXMLProducer::WritePrologue() {
    WriteRaw(XMLPrologue, qsizetype(std::strlen(XMLPrologue)));
}

// The innermost tag opened by WriteStartTagUtf8, or empty when none is open.
QString TInstantXMLProducer::CurrentTag() const {
    if (FTagStarts.empty())
        return QString();
    const qsizetype start = FTagStarts.back();
    return QString::fromUtf8(FTagChars.data() + start, qsizetype(FTagChars.size()) - start);
}

// Counts the bytes written so far, buffered ones included.
qint64 TInstantXMLProducer::Position() {
    return FOut.Position();
}

// A start tag breaks the line of a start tag before it; ending that line
// first leaves the element's own bytes the same after either kind of tag.
qint64 TInstantXMLProducer::StartOfKept() {
    // Only a start tag leaves a line open.
    if (FLastToken == TInstantXMLToken::xtStartTag) {
        WriteRaw("\r\n", 2);
        FLastToken = TInstantXMLToken::xtEndTag;
    }
    // -1 when the output goes to a stream, whose bytes cannot be taken back; a position only when
    // everything written is still in memory.
    return FOut.HoldsAll() ? FOut.Position() : -1;
}

// Valid only for a start that StartOfKept gave as a position.
QByteArray TInstantXMLProducer::KeptSince(qint64 start) const {
    return FOut.WrittenSince(start).toByteArray();
}

// Writes bytes kept earlier as a whole element: they end with a line end, so the next tag follows
// as after an end tag.
void TInstantXMLProducer::WriteKept(QByteArrayView bytes) {
    // Ends any open start-tag line first, so the bytes land just as they did when they were kept.
    StartOfKept();
    WriteRaw(bytes);
    FLastToken = TInstantXMLToken::xtEndTag;
}

// ---------------------------------------------------------------------------
// XML writer

QByteArrayView InstantShortTextUtf8(QStringView text, char (&buffer)[256], QByteArray& spill) {
    // ASCII text of up to 255 units goes into Buffer; the view returned then points into Buffer or
    // Spill, which must both outlive it.
    if (text.size() <= 255 && NarrowAscii(text, buffer))
        return QByteArrayView(buffer, text.size());
    // Other text is UTF-8 cut to 255 bytes, held by Spill.
    spill = InstantShortTextBytes(text.toString());
    return spill;
}

// Opens an object's element, and an Id element inside it when Id is not empty: <TFoo>, then
// <Id>7</Id>.
void TInstantXMLWriter::BeginObject(const TInstantStreamableClass& cls, QStringView id) {
    // The limit is checked before any byte is written for this object.
    if (FDepth >= InstantMaxNesting)
        throw EInstantStreamError(
            InstantFmt("Objects nested more than %d levels deep", {NumberText(InstantMaxNesting)}));
    // Only the outermost object writes the prologue.
    if (FDepth == 0)
        FProducer.WritePrologue();
    ++FDepth;
    // The registered class name's UTF-8 form, so no conversion is made per object.
    FProducer.WriteStartTagUtf8(cls.ClassNameUtf8());
    if (id.isEmpty())
        return;
    char buffer[256];
    QByteArray spill;
    // The Id is a leaf: it is written and closed here, not left open.
    FProducer.WriteLeafStartTagUtf8("Id");
    FProducer.WriteEscapedDataUtf8(InstantShortTextUtf8(id, buffer, spill));
    FProducer.WriteLeafEndTagUtf8("Id");
}

// Must follow a matching BeginObject; closes its element.
void TInstantXMLWriter::EndObject() {
    FProducer.WriteEndTag();
    --FDepth;
}

// A leaf property's start and end tags are written by the caller around its data; any other
// property stays open until EndProperty.
void TInstantXMLWriter::BeginProperty(QByteArrayView name, bool leaf) {
    if (leaf)
        FProducer.WriteLeafStartTagUtf8(name);
    else
        FProducer.WriteStartTagUtf8(name);
}

// Must match the Leaf used by BeginProperty: a non-leaf closes the innermost open tag, whatever
// Name says.
void TInstantXMLWriter::EndProperty(QByteArrayView name, bool leaf) {
    if (leaf)
        FProducer.WriteLeafEndTagUtf8(name);
    else
        FProducer.WriteEndTag();
}

// ---------------------------------------------------------------------------
// XML processor

namespace {

constexpr char EscapeLead = '\xFF'; // never part of UTF-8

// Encodes one code point in one to four bytes; callers pass no surrogate values.
void AppendUtf8(QByteArray& out, char32_t code) {
    char bytes[4];
    int n;
    // 'A' is one byte, U+00E9 two (C3 A9), U+20AC three (E2 82 AC), U+1F600 four (F0 9F 98 80).
    if (code < 0x80) {
        bytes[0] = char(code);
        n = 1;
    } else if (code < 0x800) {
        bytes[0] = char(0xC0 | (code >> 6));
        bytes[1] = char(0x80 | (code & 0x3F));
        n = 2;
    } else if (code < 0x10000) {
        bytes[0] = char(0xE0 | (code >> 12));
        bytes[1] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = char(0x80 | (code & 0x3F));
        n = 3;
    } else {
        bytes[0] = char(0xF0 | (code >> 18));
        bytes[1] = char(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = char(0x80 | (code & 0x3F));
        n = 4;
    }
    out.append(bytes, n);
}

// Either half of a surrogate pair, high or low.
bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// The processor's byte form of a UTF-16 text; Escaped: it holds a lone
// surrogate, Kept: one InstantDecodeUtf8 keeps a byte as.
QByteArray ProcessorBytes(QStringView text, bool& escaped, bool& kept) {
    // Both flags start false, so they report only this text.
    escaped = kept = false;
    QByteArray out;
    // A first guess of 1.5 bytes a unit; longer output grows as usual.
    out.reserve(text.size() + text.size() / 2);
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            out.append(char(c));
        } else if (!IsSurrogate(c)) {
            AppendUtf8(out, c);
        } else if (c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (p[i + 1] - 0xDC00));
            ++i;
        } else {
            // Any other surrogate is alone, and becomes a three-byte escape led by EscapeLead.
            escaped = true;
            kept = kept || IsKeptByte(c);
            // The escape holds the unit's offset from 0xD800 in two six-bit pieces: U+DCFF gives
            // offset 0x4FF, written FF 93 BF.
            const unsigned bits = c - 0xD800u;
            const char escape[3] = {EscapeLead, char(0x80 | (bits >> 6)),
                                    char(0x80 | (bits & 0x3F))};
            out.append(escape, 3);
        }
    }
    return out;
}

// The text of bytes in the processor's form into Out (replaced).
void DecodeProcessorBytes(QByteArrayView bytes, QString& out) {
    // One UTF-16 unit at most per byte.
    out.resize(bytes.size());
    // Written as UTF-16 units into the string's storage and cut to length at the end.
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // A sequence cut short (a position set by hand) reads as the replacement character.
    auto next = [&](qsizetype k) -> char32_t { return i + k < n ? p[i + k] & 0x3F : 0; };
    // Bytes are in the processor's form, so only the escape and ordinary lead bytes occur here.
    while (i < n) {
        const quint8 b = p[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        char32_t code;
        qsizetype length;
        // An escape gives back the lone surrogate: FF 93 BF gives 0xD800 + 0x4FF = U+DCFF.
        if (b == 0xFF) {
            *o++ = char16_t(0xD800 + ((next(1) << 6) | next(2)));
            i += 3;
            continue;
        }
        // The lead byte alone gives the sequence length.
        if (b >= 0xF0) {
            code = (char32_t(b & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) | next(3);
            length = 4;
        } else if (b >= 0xE0) {
            code = (char32_t(b & 0x0F) << 12) | (next(1) << 6) | next(2);
            length = 3;
        } else {
            code = (char32_t(b & 0x1F) << 6) | next(1);
            length = 2;
        }
        // A sequence cut short by the end becomes the replacement character.
        if (i + length > n)
            code = QChar::ReplacementCharacter;
        i += length;
        // Code points past the BMP become a surrogate pair.
        if (code >= 0x10000) {
            *o++ = QChar::highSurrogate(code);
            *o++ = QChar::lowSurrogate(code);
        } else {
            *o++ = char16_t(code);
        }
    }
    // Cut down to the units actually written; there are never more than the bytes.
    out.resize(o - reinterpret_cast<char16_t*>(out.data()));
}

} // namespace

// The stream holds UTF-16, little-endian; an odd last byte is dropped.
TInstantXMLProcessor::TInstantXMLProcessor(TStream& stream) {
    const QByteArray raw = ReadAllRemaining(stream);
    // Counted in whole units: a 7-byte rest gives 3 units.
    const qsizetype count = raw.size() / 2;
    QString text(count, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // A little-endian host copies the bytes as they are; any other host swaps each unit.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        if (count > 0)
            std::memcpy(out, raw.constData(), size_t(count) * 2);
    } else {
        for (qsizetype i = 0; i < count; ++i)
            out[i] = ReadLE<quint16>(raw.constData() + 2 * i);
    }
    Attach(text);
}

// The text goes through ProcessorBytes: lone surrogates are escaped.
TInstantXMLProcessor::TInstantXMLProcessor(const QString& text) {
    Attach(text);
}

// Works on UTF-8 from byte From on; From is clamped into the array.
TInstantXMLProcessor::TInstantXMLProcessor(const QByteArray& utf8, qsizetype from) {
    from = std::clamp<qsizetype>(from, 0, utf8.size());
    const QByteArrayView bytes = QByteArrayView(utf8).sliced(from);
    // Invalid UTF-8 is decoded keeping its bad bytes as kept units, then put into the processor's
    // form, so FKeptBytes can be set.
    if (!bytes.isValidUtf8()) {
        Attach(InstantDecodeUtf8(bytes));
        return;
    }
    // Valid UTF-8 is its own byte form; the decoder drops a mark at its start.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        from += 3;
    // Valid UTF-8 needs no conversion: the array is shared and read from From.
    FText = utf8;
    FChars = FText.constData() + from;
    FSize = FText.size() - from;
}

// Sets FEscaped and FKeptBytes from the text.
void TInstantXMLProcessor::Attach(QStringView text) {
    FText = ProcessorBytes(text, FEscaped, FKeptBytes);
    FChars = FText.constData();
    FSize = FText.size();
}

// Decodes bytes of the processor's form, kept bytes and lone surrogates included.
QString TInstantXMLProcessor::Text(QByteArrayView bytes) const {
    QString text;
    DecodeProcessorBytes(bytes, text);
    return text;
}

// Like Text, but each kept byte becomes U+FFFD, so data never holds a kept unit.
QString TInstantXMLProcessor::DataText(QByteArrayView bytes) const {
    QString text = Text(bytes);
    // Only text from invalid UTF-8 can hold kept bytes; otherwise the scan is skipped.
    if (FKeptBytes)
        for (QChar& c : text)
            if (IsKeptByte(c.unicode()))
                c = QChar::ReplacementCharacter;
    return text;
}

// Returns a view of FScratch, valid only until the next call that writes FScratch.
QStringView TInstantXMLProcessor::TextView(QByteArrayView bytes) {
    // Non-ASCII bytes are fully decoded; ASCII bytes are widened one to one.
    if (!IsAscii(bytes)) {
        DecodeProcessorBytes(bytes, FScratch);
        return FScratch;
    }
    // Each ASCII byte is its own UTF-16 unit.
    FScratch.resize(bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(FScratch.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = quint8(bytes[i]);
    return FScratch;
}

// Kept bytes are replaced in FScratch itself, which Text's view points at.
QStringView TInstantXMLProcessor::DataTextView(QByteArrayView bytes) {
    const QStringView text = TextView(bytes);
    // Changes are made in FScratch, so the view returned shows them.
    if (FKeptBytes)
        for (QChar& c : FScratch)
            if (IsKeptByte(c.unicode()))
                c = QChar::ReplacementCharacter;
    return text;
}

// Moves FPos past bytes of 32 and below: blanks, tabs and line ends.
void TInstantXMLProcessor::SkipBlanks() {
    // Line ends and indentation eight bytes at a time: the first byte above 32
    // has its top bit set in Above (a carry reaches only bytes after it).
    qint64 pos = FPos;
    // Eight bytes a step while eight remain; the rest go byte by byte below.
    while (FSize - pos >= 8) {
        const quint64 eight = qFromLittleEndian<quint64>(FChars + pos);
        // A byte up to 32 plus 0x5F stays at or below 0x7F, top bit clear; 33 gives 0x80. ORing
        // the bytes keeps the top bit for bytes of 0x80 and above.
        const quint64 above = ((eight + 0x5F5F5F5F5F5F5F5Full) | eight) & 0x8080808080808080ull;
        if (above != 0) {
            // The lowest set bit is the earliest byte, as the load is little-endian; dividing its
            // index by 8 gives the byte's offset.
            FPos = pos + (std::countr_zero(above) >> 3);
            return;
        }
        pos += 8;
    }
    // Fewer than eight left: one byte at a time.
    while (pos < FSize && quint8(FChars[pos]) <= 32)
        ++pos;
    FPos = pos;
}

// Classifies what comes next without consuming it.
TInstantXMLToken TInstantXMLProcessor::Token() {
    // An end tag queued by a self-closing tag comes first.
    if (!FPendingEndTag.isEmpty())
        return TInstantXMLToken::xtAnyTag;
    const qint64 start = FPos;
    SkipBlanks();
    // Only blanks left: nothing more, and the blanks stay unread.
    if (FPos >= FSize) {
        FPos = start;
        return TInstantXMLToken::xtNone;
    }
    if (FChars[FPos] == '<')
        return TInstantXMLToken::xtAnyTag;
    // Leading blanks are part of the data, so the position goes back to before them.
    FPos = start; // data keeps its leading blanks
    return TInstantXMLToken::xtData;
}

// Reads one tag and returns its name, without the angle brackets; an end tag's name starts with
// '/'. The view is valid until the next tag read.
QByteArrayView TInstantXMLProcessor::ReadTagNameBytes() {
    // The end tag queued by a self-closing tag is returned before anything else.
    if (!FPendingEndTag.isEmpty()) {
        FLastPending = std::move(FPendingEndTag);
        FPendingEndTag.clear();
        return FLastPending;
    }
    // A tag peeked at this same position is returned from the peek without scanning again.
    if (FPos == FPeekFrom) {
        FPos = FPeekTo;
        if (!FPeekPending.isEmpty())
            FPendingEndTag = FPeekPending;
        return FPeekName;
    }
    // Blanks before a tag are dropped.
    SkipBlanks();
    if (FPos >= FSize)
        UnexpectedEndOfXML();
    // Data where a tag must come is an error, named by its token.
    if (FChars[FPos] != '<')
        throw EInstantError(
            InstantFmt("Invalid token '%s'", {XMLTokenName(TInstantXMLToken::xtData)}));
    // Scanned through locals: a store of the position per byte costs as much as the scan.
    const char* const end = FChars + FSize;
    // The name starts right after '<'.
    const char* const nameStart = FChars + FPos + 1;
    const char* p = nameStart;
    // Eight bytes at a time to the first '>' or blank (exact per byte: no carries).
    constexpr quint64 Ones = 0x0101010101010101ull, Tops = 0x8080808080808080ull;
    // Eight bytes a step while eight remain; the rest byte by byte.
    while (end - p >= 8) {
        const quint64 eight = qFromLittleEndian<quint64>(p);
        // Each byte's low seven bits plus 0x5F reach the top bit only when above 32 and never
        // carry; ORing the byte keeps bytes of 0x80 and above.
        const quint64 above32 = (((eight & ~Tops) + 0x5F * Ones) | eight) & Tops;
        // A byte of this XOR is zero exactly where the byte is '>'.
        const quint64 gt = eight ^ (0x3E * Ones);
        // The same carry-free test marks the bytes of gt that are not zero.
        const quint64 nonZero = (((gt & ~Tops) + ~Tops) | gt) & Tops;
        // A stop is a byte that is either 32 and below or '>'; "Name>" stops at offset 4.
        const quint64 stops = ~(above32 & nonZero) & Tops;
        if (stops != 0) {
            // The first stop in memory order is the lowest byte.
            p += std::countr_zero(stops) >> 3;
            break;
        }
        p += 8;
    }
    // Finishes the scan for the bytes past the last whole group.
    while (p != end && *p != '>' && quint8(*p) > 32)
        ++p;
    // A tag with no end is refused, and the position moves to the end.
    if (p == end) {
        FPos = FSize;
        UnexpectedEndOfXML();
    }
    const char* nameEnd = p;
    bool selfClosing = false;
    // A blank ended the name: what follows up to '>' is skipped, noting the last non-blank byte.
    if (*p != '>') {
        // The rest of the tag (attributes) is dropped.
        quint8 last = 0;
        for (++p; p != end && *p != '>'; ++p)
            if (quint8(*p) > 32)
                last = quint8(*p);
        if (p == end) {
            FPos = FSize;
            UnexpectedEndOfXML();
        }
        // <Name a="1"/> ends in '/' before '>', so it is self-closing.
        selfClosing = last == '/';
    }
    FPos = p + 1 - FChars;
    qsizetype length = nameEnd - nameStart;
    // <Name/> ends its name scan at '>', leaving "Name/"; the slash is dropped from the name. A
    // lone "/" is kept.
    if (length > 1 && nameEnd[-1] == '/') {
        --length;
        selfClosing = true;
    }
    const QByteArrayView name(nameStart, length);
    // A self-closing element queues its end tag, "/Name", which the next read returns; end tags
    // and processing instructions queue nothing.
    if (selfClosing && length > 0 && name[0] != '/' && name[0] != '?') {
        FPendingEndTag.reserve(length + 1);
        FPendingEndTag.append('/');
        FPendingEndTag.append(name);
    }
    return name;
}

// Reads the next tag's name and goes back; the position and the queued end tag are as before.
QByteArrayView TInstantXMLProcessor::PeekTagNameBytes() {
    // A copy into FLastPending keeps the view valid after the queued tag is taken.
    if (!FPendingEndTag.isEmpty()) {
        FLastPending = FPendingEndTag;
        return FLastPending;
    }
    // The same tag was already peeked here.
    if (FPos == FPeekFrom)
        return FPeekName;
    // A peek reads and goes back, also when the read fails.
    const TValueRestorer pos(FPos);
    // The restorer puts FPos back when this method ends, also on a throw.
    const QByteArrayView name = ReadTagNameBytes();
    // A tag of the text itself (not a pending end tag): the view stays valid.
    FPeekFrom = pos.Saved();
    FPeekTo = FPos;
    FPeekName = name;
    // An end tag queued by the peeked tag is held back for the read, so a peek never queues it.
    if (!FPendingEndTag.isEmpty()) {
        FPeekPending = std::move(FPendingEndTag);
        FPendingEndTag.clear();
    } else if (!FPeekPending.isEmpty()) {
        FPeekPending.clear();
    }
    return name;
}

// The view is into FScratch, valid only until the next view call.
QStringView TInstantXMLProcessor::ReadTagNameView() {
    return TextView(ReadTagNameBytes());
}

QStringView TInstantXMLProcessor::PeekTagNameView() {
    return TextView(PeekTagNameBytes());
}

// The name in angle brackets: "<Name>", or "</Name>" for an end tag.
QString TInstantXMLProcessor::ReadTag() {
    const QString name = Text(ReadTagNameBytes());
    QString tag;
    tag.reserve(name.size() + 2);
    tag += u'<';
    tag += name;
    tag += u'>';
    return tag;
}

// A copy of the name, which outlives the next read.
QString TInstantXMLProcessor::ReadTagName() {
    return Text(ReadTagNameBytes());
}

// Both the position and the queued end tag are put back, so reading the same tag again gives the
// same result.
QString TInstantXMLProcessor::PeekTag() {
    const TValueRestorer pos(FPos);
    // Copied and restored by value: reading may clear or set it.
    const TValueRestorer pending(FPendingEndTag);
    return ReadTag();
}

// A copy, unlike PeekTagNameView.
QString TInstantXMLProcessor::PeekTagName() {
    return Text(PeekTagNameBytes());
}

// Data up to the next '<'. Without '&' the view points into the text; with entities it points into
// FDecoded, valid until the next call.
QByteArrayView TInstantXMLProcessor::ReadRawData() {
    // Where an end tag is queued there is no data: an element like <Name/> reads as empty.
    if (!FPendingEndTag.isEmpty())
        return QByteArrayView();
    const qint64 start = FPos;
    const char* const end = FChars + FSize;
    // Data runs to the next '<', or to the end of the text.
    const char* tag =
        static_cast<const char*>(std::memchr(FChars + FPos, '<', size_t(FSize - FPos)));
    const char* stop = tag ? tag : end;
    const char* amp =
        static_cast<const char*>(std::memchr(FChars + FPos, '&', size_t(stop - (FChars + FPos))));
    // Stops at the first '&' within the data, or at the data's end.
    FPos = (amp ? amp : stop) - FChars;
    // No entity: the bytes are returned without a copy.
    if (!amp)
        return QByteArrayView(FChars + start, qsizetype(FPos - start));
    // Entities: decoded into a copy.
    FDecoded.resize(0);
    // The bytes before the first '&' are copied as they are.
    FDecoded.append(FChars + start, qsizetype(FPos - start));
    while (FPos < FSize) {
        const char c = FChars[FPos];
        if (c == '<')
            break;
        ++FPos;
        if (c != '&') {
            FDecoded += c;
            continue;
        }
        // A reference longer than 10 characters (UTF-16 units), or one that a
        // tag interrupts, is no reference.
        qint64 semi = -1;
        int units = 0;
        // Looks ahead for the ';' that ends a reference, counting UTF-16 units as the processor's
        // bytes stand for them; more than ten units before it means no reference.
        for (qint64 k = FPos; k < FSize && units <= 10;) {
            const quint8 b = quint8(FChars[k]);
            if (b == '<')
                break;
            if (b == ';') {
                semi = k;
                break;
            }
            // One byte a unit for ASCII.
            if (b < 0x80) {
                k += 1;
            } else if (b == 0xFF) {
                k += 3;
            } else if (b >= 0xF0) {
                k += 4;
                ++units; // a surrogate pair
            } else {
                k += b >= 0xE0 ? 3 : 2;
            }
            ++units;
        }
        // No ';' in reach: the '&' is kept as text, and the scan goes on from the next byte.
        if (semi < 0) {
            FDecoded += c;
            continue;
        }
        // The bytes between '&' and ';', without either.
        const QByteArrayView name(FChars + FPos, qsizetype(semi - FPos));
        char32_t decoded = 0;
        if (name == "quot")
            decoded = '"';
        else if (name == "amp")
            decoded = '&';
        else if (name == "apos")
            decoded = '\'';
        else if (name == "lt")
            decoded = '<';
        else if (name == "gt")
            decoded = '>';
        else if (name.startsWith('#') && name.size() > 1) {
            bool ok = false;
            // The numbers are decimal, or hex after x or X: "#65" and "#x41" both give 'A'.
            const QString number = Text(name);
            const uint code = number.at(1) == u'x' || number.at(1) == u'X'
                                  ? number.mid(2).toUInt(&ok, 16)
                                  : number.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and values past 0x10FFFF are refused, and the reference then stays
            // as text.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                decoded = code;
        }
        // An unknown name leaves its '&' as text; the bytes after it are copied as they come.
        if (decoded == 0) {
            FDecoded += c; // left as it stands
            continue;
        }
        AppendUtf8(FDecoded, decoded);
        // Moves past the ';', so the reference is not copied as text.
        FPos = semi + 1;
    }
    // Returned even when the loop stops at a '<'.
    return FDecoded;
}

// Bytes in the processor's form, entities decoded; kept units are not replaced.
QByteArrayView TInstantXMLProcessor::ReadDataBytes() {
    return ReadRawData();
}

// Kept bytes become U+FFFD; the view is into FScratch.
QStringView TInstantXMLProcessor::ReadDataView() {
    return DataTextView(ReadRawData());
}

// A copy, with kept bytes replaced by U+FFFD.
QString TInstantXMLProcessor::ReadData() {
    return DataText(ReadRawData());
}

// The name is put into the processor's form so it compares with the bytes read.
void TInstantXMLProcessor::Skip(QStringView startTagName) {
    bool escaped = false, kept = false;
    SkipBytes(ProcessorBytes(startTagName, escaped, kept));
}

// Called after the start tag is read: skips to past the matching end tag, counting nested elements
// of the same name. For "<A></A></A>" left, the level goes 2, 1, 0.
void TInstantXMLProcessor::SkipBytes(QByteArrayView startTagName) {
    // A copy, since reading on may overwrite the storage a view points into.
    const QByteArray start = startTagName.toByteArray(); // reading on may reuse the view's storage
    // The start tag is already read, so one element is open.
    int level = 1;
    while (level > 0) {
        switch (Token()) {
        case TInstantXMLToken::xtNone:
            // No end tag before the text ends throws, so the switch never falls through.
            UnexpectedEndOfXML();
        case TInstantXMLToken::xtData:
            ReadRawData();
            break;
        default: {
            const QByteArrayView name = ReadTagNameBytes();
            // Only exact names count: elements of other names nest freely.
            if (name == start)
                ++level;
            else if (name.size() == start.size() + 1 && name.startsWith('/') &&
                     name.sliced(1) == start)
                --level;
        }
        }
    }
}

// Skips one <?...?> tag, such as the prologue, when it comes next; anything else is left.
void TInstantXMLProcessor::SkipProcessingInstruction() {
    if (Token() == TInstantXMLToken::xtAnyTag && PeekTagNameBytes().startsWith('?'))
        ReadTagNameBytes();
}

// True when only blanks remain and no end tag is queued.
bool TInstantXMLProcessor::Eof() {
    return Token() == TInstantXMLToken::xtNone;
}

// Clamps the position into the text, so any value is accepted.
void TInstantXMLProcessor::SetPosition(qint64 value) {
    FPos = std::clamp<qint64>(value, 0, FSize);
    // A queued end tag belonged to the old position.
    FPendingEndTag.clear();
}

// ---------------------------------------------------------------------------
// Converters

TInstantConverter::~TInstantConverter() = default;

// The derived converter does the work in InternalConvert.
void TInstantConverter::Convert() {
    InternalConvert();
}

// The class on top of the stack converts its own properties in InternalConvertProperties.
void TInstantConverter::ConvertProperties() {
    InternalConvertProperties();
}

// Null when no object is being converted.
const TInstantStreamableClass* TInstantConverter::ObjectClass() const {
    return FObjectClassList.empty() ? nullptr : FObjectClassList.back();
}

QString TInstantConverter::ObjectClassName() const {
    const TInstantStreamableClass* cls = ObjectClass();
    return cls ? cls->ClassName() : QString();
}

// The count of classes on the stack is the nesting depth, bounded like the reader's and writer's.
void TInstantConverter::PushObjectClass(const TInstantStreamableClass* cls) {
    if (int(FObjectClassList.size()) >= InstantMaxNesting)
        throw EInstantStreamError(
            InstantFmt("Objects nested more than %d levels deep", {NumberText(InstantMaxNesting)}));
    FObjectClassList.push_back(cls);
}

// Must match an earlier push.
void TInstantConverter::PopObjectClass() {
    FObjectClassList.pop_back();
}

// Reads the binary from Input and writes XML to Output.
TInstantBinaryToTextConverter::TInstantBinaryToTextConverter(TStream& input, TStream& output)
    : FReader(input), FProducer(output) {}

TInstantBinaryToTextConverter::~TInstantBinaryToTextConverter() = default;

// Seeks the input just past what was read, and writes out the buffered XML.
void TInstantBinaryToTextConverter::Flush() {
    FReader.FlushBuffer();
    FProducer.FlushBuffer();
}

// Converts one binary object into one XML element, its class found by name as ReadObject finds it.
void TInstantBinaryToTextConverter::InternalConvert() {
    const QByteArrayView nameBytes = FReader.ReadStrBytes();
    const TInstantStreamableClass* cls = FindClassByUtf8(nameBytes);
    if (!cls)
        cls = GetInstantStreamableClass(InstantDecodeUtf8(nameBytes));
    // Only the outermost object gets the prologue.
    const bool top = ClassStackEmpty();
    PushObjectClass(cls);
    if (top)
        FProducer.WritePrologue();
    // The element is named by the registered class name, not by the stored spelling.
    FProducer.WriteStartTag(cls->ClassName());
    ConvertProperties();
    // An object's data must end with a list end.
    FReader.ReadListEnd();
    FProducer.WriteEndTag();
    PopObjectClass();
}

// The class converts its own properties, by reading from the reader and writing to the producer.
void TInstantBinaryToTextConverter::InternalConvertProperties() {
    ObjectClass()->ConvertToText(*this);
}

// Writes one value as XML data in the text form the reading side parses back.
void TInstantBinaryToTextConverter::ConvertValue() {
    // Peeked, so the reads below consume the marker themselves.
    const TValueType value = FReader.NextValue();
    switch (value) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
        // Any integer marker goes out in decimal.
        FProducer.WriteIntegerData(FReader.ReadInteger());
        break;
    case vaExtended:
        // A float is written by InstantFloatToStr: "1.5E20" for 1.5e20.
        FProducer.WriteData(InstantFloatToStr(FReader.ReadFloat()));
        break;
    case vaString: {
        // Single-byte text: ASCII goes out as it stands.
        FReader.ReadValue();
        // Read without a copy; the view is used before the reader reads again.
        const QByteArrayView bytes = FReader.ReadStrBytes();
        // A non-ASCII byte in a short string is read as Latin-1, so it is widened to its
        // character.
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; }))
            FProducer.WriteEscapedDataUtf8(bytes);
        else
            FProducer.WriteEscapedData(QString::fromLatin1(bytes));
        break;
    }
    case vaLString:
    case vaWString:
    case vaUTF8String:
        // The long and wide forms are read into a string and escaped.
        FProducer.WriteEscapedData(FReader.ReadString());
        break;
    case vaIdent:
        // An identifier stands before a nested object, which is converted in turn.
        FReader.ReadIdent();
        Convert();
        break;
    case vaFalse:
    case vaTrue:
        // Booleans are written as the words TRUE and FALSE.
        FProducer.WriteData(FReader.ReadBoolean() ? "TRUE" : "FALSE");
        break;
    case vaBinary:
        // Binary goes out as upper-case hex, with no escaping needed.
        FProducer.WriteDataUtf8(FReader.ReadBinary().toHex().toUpper());
        break;
    case vaCollection:
        // The collection marker is consumed here; each object inside is then converted.
        FReader.ReadValue();
        while (!FReader.EndOfList())
            Convert();
        FReader.ReadListEnd();
        break;
    case vaCurrency:
        // Currency uses InstantCurrToStr: 123450 gives "12.345".
        FProducer.WriteEscapedData(InstantCurrToStr(FReader.ReadCurrency()));
        break;
    // A date is read as its double and written as 17 digits, "yyyymmddhhnnsszzz".
    case vaDate:
        // Refused by the text form, with the message a direct XML write gives.
        FProducer.WriteDateTimeData(FReader.ReadFloat());
        break;
    default:
        throw EInstantStreamError(
            InstantFmt("Invalid value type '%s'", {ValueTypeName(int(value))}));
    }
}

// Reads XML from Input as UTF-16 and writes binary to Output.
TInstantTextToBinaryConverter::TInstantTextToBinaryConverter(TStream& input, TStream& output)
    : FProcessor(input), FWriter(output) {}

TInstantTextToBinaryConverter::TInstantTextToBinaryConverter(const QString& input, TStream& output)
    : FProcessor(input), FWriter(output) {}

// Reads UTF-8 text from byte From and writes the binary after what Output already holds.
TInstantTextToBinaryConverter::TInstantTextToBinaryConverter(const QByteArray& input,
                                                             qsizetype from, QByteArray& output)
    : FProcessor(input, from), FWriter(output) {}

// Finds a class from an element name, through a cache of up to 64 names.
const TInstantStreamableClass* TInstantTextToBinaryConverter::ClassOfElement(QByteArrayView name) {
    // One text has one byte form: the bytes stand for the name.
    for (const auto& [known, cls] : FClassCache)
        if (known.size() == name.size() &&
            std::memcmp(known.constData(), name.data(), size_t(name.size())) == 0)
            return cls;
    // A miss is decoded and looked up; an unknown class throws EClassNotFound.
    const TInstantStreamableClass* cls = GetInstantStreamableClass(FProcessor.Text(name));
    // The cache stops growing at 64 entries; later names are looked up every time.
    if (FClassCache.size() < 64)
        FClassCache.emplace_back(name.toByteArray(), cls);
    return cls;
}

TInstantTextToBinaryConverter::~TInstantTextToBinaryConverter() = default;

void TInstantTextToBinaryConverter::Flush() {
    FWriter.FlushBuffer();
}

// Converts one XML element into one binary object, named by the element's class.
void TInstantTextToBinaryConverter::InternalConvert() {
    const TInstantStreamableClass* cls = ClassOfElement(FProcessor.ReadTagNameBytes());
    PushObjectClass(cls);
    // The registered class name, so a differently cased element name writes the same bytes.
    FWriter.WriteStr(cls->ClassName());
    ConvertProperties();
    // The end tag closes the element; its name is not checked against the start tag.
    FProcessor.ReadTagNameBytes(); // the end tag, whatever its name
    FWriter.WriteListEnd();
    PopObjectClass();
}

void TInstantTextToBinaryConverter::InternalConvertProperties() {
    ObjectClass()->ConvertToBinary(*this);
}

// Converts one binary object into an XML document.
void ConvertBinaryToText(TStream& input, TStream& output) {
    TInstantBinaryToTextConverter converter(input, output);
    converter.Convert();
    converter.Flush();
}

// Converts one XML document held as UTF-16 into one binary object.
void ConvertTextToBinary(TStream& input, TStream& output) {
    TInstantTextToBinaryConverter converter(input, output);
    // The prologue is skipped, so the element is the first tag read.
    converter.Processor().SkipProcessingInstruction();
    converter.Convert();
    converter.Flush();
}

// Converts one XML document held as UTF-8 into binary appended to Binary.
void ConvertUtf8TextToBinary(const QByteArray& text, QByteArray& binary) {
    // A UTF-8 byte order mark at the start is skipped.
    TInstantTextToBinaryConverter converter(text, text.startsWith("\xEF\xBB\xBF") ? 3 : 0, binary);
    converter.Processor().SkipProcessingInstruction();
    converter.Convert();
    converter.Flush();
}

// ---------------------------------------------------------------------------
// Stream-format routines

void WriteObjectToStream(TStream& stream, TInstantStreamFormat format,
                         const TInstantStreamable& object) {
    // Writes one object in the format asked for.
    switch (format) {
    // The binary form goes straight to the stream.
    case TInstantStreamFormat::sfBinary: {
        TInstantWriter writer(stream);
        writer.WriteObject(object);
        writer.FlushBuffer();
        break;
    }
    // An object that writes its own XML does so directly; any other is written as binary in memory
    // and converted.
    case TInstantStreamFormat::sfXML: {
        {
            // The inner scope ends this writer before anything else writes to the same stream.
            TInstantXMLWriter writer(stream);
            // False means the object wrote nothing and the binary path takes over.
            if (object.WriteObjectXML(writer)) {
                writer.FlushBuffer();
                break;
            }
        }
        // The binary is built whole in memory before conversion.
        TMemoryStream binary;
        {
            TInstantWriter writer(binary);
            writer.WriteObject(object);
            writer.FlushBuffer();
        }
        // The conversion reads the binary from its start.
        binary.Seek(0, TSeekOrigin::soBeginning);
        ConvertBinaryToText(binary, stream);
        break;
    }
    // JSON is refused with EInstantStreamError.
    case TInstantStreamFormat::sfJSON:
        throw EInstantStreamError("Stream format not supported");
    }
}

// Writes an object's XML to a file in one write, building it in the thread's scratch buffer when
// the object writes its own XML.
void WriteObjectToXMLFile(const QString& fileName, const TInstantStreamable& object) {
    // Kept from one save to the next, so the XML reuses memory already allocated.
    TScratchBuffer scratch;
    QByteArray& bytes = scratch.Buffer();
    // Emptied but with its memory kept.
    bytes.resize(0);
    {
        TInstantXMLWriter writer(bytes);
        // An object that cannot write XML itself goes through WriteObjectToStream and its binary
        // conversion.
        if (!object.WriteObjectXML(writer)) {
            TMemoryStream stream;
            WriteObjectToStream(stream, TInstantStreamFormat::sfXML, object);
            WriteFileAtomic(fileName, stream.Bytes());
            return;
        }
        writer.FlushBuffer();
    }
    // The scratch bytes are wrapped without a copy; the scratch buffer lives until the write
    // returns.
    WriteFileAtomic(fileName, QByteArray::fromRawData(bytes.constData(), bytes.size()));
}

// Reads one object in the format asked for; for JSON the result is null.
TInstantStreamable* ReadObjectFromStream(TStream& stream, TInstantStreamFormat format,
                                         TInstantStreamable* object, TObject* arg) {
    // Object and Arg act as in TInstantReader::ReadObject.
    switch (format) {
    case TInstantStreamFormat::sfBinary: {
        // The reader leaves the stream just past the object.
        TInstantReader reader(stream);
        TInstantStreamable* result = reader.ReadObject(object, arg);
        reader.FlushBuffer();
        return result;
    }
    case TInstantStreamFormat::sfXML: {
        // Every remaining byte is read, so the source stream is left at its end.
        const QByteArray text = ReadAllRemaining(stream);
        // The binary form in memory kept from one load to the next: a large
        // block asked of the allocator on each load costs more than the copy.
        // Its size is mostly under half the text's: room made at once.
        TScratchBuffer scratch;
        QByteArray& bytes = scratch.Buffer();
        bytes.resize(0);
        // Room for the converter's output buffer on top of half the text, so the conversion rarely
        // has to grow the array.
        bytes.reserve(text.size() / 2 + TInstantOutputBuffer::Capacity);
        ConvertUtf8TextToBinary(text, bytes);
        // The binary form is read back from memory by the binary reader.
        TMemoryStream binary(bytes);
        TInstantReader reader(binary);
        // The object is read as from a binary stream, with the same class checks.
        return reader.ReadObject(object, arg);
    }
    case TInstantStreamFormat::sfJSON:
        // JSON is not read; the null below is returned.
        break;
    }
    return nullptr;
}
