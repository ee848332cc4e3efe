/*
 * Keeps the records of a data set in memory, in a TClientRowSet that maps record ids to rows and
 * lists the ids in record order. Each row carries a change-log status and, once changed, its
 * original values. Posts, deletes and the log operations change the rows and keep a per-index
 * cache of key counts up to date, and unique indexes are checked against that cache before a post.
 * A nested data set reads and writes the row set stored in its master's current field value. Data
 * move to and from an XML data packet: TPacketReader fills new field definitions and a new row set
 * that replace the data set's own only after the whole packet has parsed, and PacketData writes
 * definitions and rows with RowState attributes. Closing a top-level data set with unsaved changes
 * and a file name writes that file through WriteFileAtomic.
 */
#include "platform/db/DBClient.h"

#include "platform/rtl/AtomicFile.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

// Raised by CheckUnique and AddIndex when two non-deleted records would share the key of a unique
// index.
const char* const SKeyViolation = "Key violation.";
// Raised when InternalOpen has neither loaded data nor an existing file, and when ApplyUpdates has
// no file to write or runs on a nested data set.
const char* const SNoDataProvider = "Missing data provider or data packet.";

// ---- field types in the data packet ---------------------------------------

struct TPacketType {
    // Value written as the fieldtype attribute.
    const char* FieldType;
    // Value of the SUBTYPE attribute; an empty string means no SUBTYPE is written, which
    // WriteFieldDefs tests by its first character.
    const char* SubType;
    TFieldType Type;
};

// For writing the first entry of a type is used; for reading, fieldtype and subtype
// are matched ignoring case, then fieldtype alone.
constexpr TPacketType PacketTypes[] = {
    {"string", "", ftString},
    {"string", "FixedChar", ftFixedChar},
    {"string", "Guid", ftGuid},
    {"string.uni", "", ftWideString},
    {"string.uni", "FixedChar", ftFixedWideChar},
    {"i1", "", ftShortint},
    {"ui1", "", ftByte},
    {"i2", "", ftSmallint},
    {"ui2", "", ftWord},
    {"i4", "", ftInteger},
    {"i4", "Autoinc", ftAutoInc},
    {"ui4", "", ftLongWord},
    {"i8", "", ftLargeint},
    {"boolean", "", ftBoolean},
    {"r4", "", ftSingle},
    {"r8", "", ftFloat},
    {"r8", "Money", ftCurrency},
    {"r10", "", ftExtended},
    {"fixed", "", ftBCD},
    {"fixedFMT", "", ftFMTBcd},
    {"date", "", ftDate},
    {"time", "", ftTime},
    {"datetime", "", ftDateTime},
    {"SQLdateTime", "", ftTimeStamp},
    {"bin.hex", "Binary", ftBlob},
    {"bin.hex", "", ftBlob},
    {"bin.hex", "Text", ftMemo},
    {"bin.hex", "Graphics", ftGraphic},
    {"bin.hex", "Formatted", ftFmtMemo},
    {"bin.hex", "WideText", ftWideMemo},
    {"bin.hex", "TypedBinary", ftTypedBinary},
    {"bin.hex", "Bytes", ftBytes},
    {"bin.hex", "VarBytes", ftVarBytes},
    {"nested", "", ftDataSet},
};

// Linear scan that returns the first entry for the type, so ftBlob writes as bin.hex with SUBTYPE
// Binary and never as the later entry without a subtype. A null result (a type not in the table)
// makes WriteFieldDefs raise an error.
const TPacketType* PacketTypeOf(TFieldType type) {
    for (const TPacketType& t : PacketTypes)
        if (t.Type == type)
            return &t;
    return nullptr;
}

// How a value is turned into attribute text and back, chosen per field type by ValueKindOf.
enum class TValueKind { Text, Integer, Boolean, Float, Date, Time, DateTime, Bytes, Nested };

// Every type not listed reads and writes as Text, including strings, GUIDs and the memo types
// ftMemo, ftWideMemo and ftFmtMemo, even though the table files memos under bin.hex; their values
// are escaped text, not Base64.
TValueKind ValueKindOf(TFieldType type) {
    switch (type) {
    case ftShortint:
    case ftByte:
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLongWord:
    case ftLargeint:
        return TValueKind::Integer;
    case ftBoolean:
        return TValueKind::Boolean;
    case ftSingle:
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftBCD:
    case ftFMTBcd:
        return TValueKind::Float;
    case ftDate:
        return TValueKind::Date;
    case ftTime:
        return TValueKind::Time;
    case ftDateTime:
    case ftTimeStamp:
        return TValueKind::DateTime;
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftBytes:
    case ftVarBytes:
        return TValueKind::Bytes;
    case ftDataSet:
        return TValueKind::Nested;
    default:
        return TValueKind::Text;
    }
}

// The two wide string types, whose WIDTH attribute counts bytes, two per character, while their
// Size counts characters.
bool IsWideType(TFieldType type) {
    return type == ftWideString || type == ftFixedWideChar;
}

// Types whose size goes into the packet. WriteFieldDefs and ReadFields handle the two BCD types
// before they reach this test, since for those the size means decimals and WIDTH means precision.
bool HasWidth(TFieldType type) {
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
    case ftWideString:
    case ftFixedWideChar:
    case ftBytes:
    case ftVarBytes:
    case ftBCD:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// ---- dates: TDateTime <-> "yyyymmdd", "hh:nn:ssmmm" -------------------------

const QDate BaseDate(1899, 12, 30);

// The integer part of a TDateTime counts days from BaseDate and the fraction is the time of day.
// The fraction is taken by its magnitude, so -1.25 gives day -1 at 06:00 and 2.5 gives day 2 with
// 43200000 ms. trunc rounds toward zero, which puts negative values on the correct day.
void SplitDateTime(double value, QDate& date, int& ms) {
    const double day = std::trunc(value);
    const double frac = std::fabs(value - day);
    ms = static_cast<int>(std::llround(frac * 86400000.0));
    // Rounding can reach a full day (a fraction of 0.9999999999 gives 86400000 ms); clamping keeps
    // the time on the same day at 23:59:59.999 instead of yielding hour 24.
    if (ms >= 86400000)
        ms = 86399999;
    date = BaseDate.addDays(static_cast<qint64>(day));
}

// Date as yyyymmdd; the time part is dropped, so 1.75 gives the day after BaseDate.
QString DatePart(double value) {
    QDate d;
    int ms = 0;
    SplitDateTime(value, d, ms);
    return QString::asprintf("%04d%02d%02d", d.year(), d.month(), d.day());
}

// Time as hh:nn:ss followed directly by three millisecond digits with no separator; 0.5 gives
// 43200000 ms and the text "12:00:00000".
QString TimePart(double value) {
    QDate d;
    int ms = 0;
    SplitDateTime(value, d, ms);
    return QString::asprintf("%02d:%02d:%02d%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                             ms % 1000);
}

// Accepts yyyymmdd and, once dashes are removed, yyyy-mm-dd; any other length or an invalid
// calendar date fails. The day is counted from BaseDate and is negative before it.
bool ParseDatePart(const QString& s, qint64& day) {
    QString t = s;
    t.remove('-');
    if (t.size() != 8)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const QDate d(t.left(4).toInt(&ok1), t.mid(4, 2).toInt(&ok2), t.mid(6, 2).toInt(&ok3));
    if (!ok1 || !ok2 || !ok3 || !d.isValid())
        return false;
    day = BaseDate.daysTo(d);
    return true;
}

// Fractions with fewer than three digits are scaled up, so ".5" reads as 500 ms. More than three
// digits fail. "12:30:15250" gives (12*60+30)*60+15 = 45015 s, i.e. 45015250 ms.
bool ParseTimePart(const QString& s, int& ms) {
    // "hh:nn:ss", optionally followed by milliseconds ("mmm" or ".mmm").
    const QStringList parts = s.left(8).split(':');
    // The length test also rejects texts shorter than "hh:nn:ss", for which left(8) gives fewer
    // than eight characters.
    if (s.size() < 8 || parts.size() != 3)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int h = parts[0].toInt(&ok1);
    const int m = parts[1].toInt(&ok2);
    const int sec = parts[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return false;
    int milli = 0;
    QString rest = s.mid(8);
    if (rest.startsWith('.') || rest.startsWith(','))
        rest = rest.mid(1);
    if (!rest.isEmpty()) {
        bool ok = false;
        milli = rest.left(3).toInt(&ok);
        if (!ok || rest.size() > 3 || milli < 0)
            return false;
        for (int i = static_cast<int>(rest.size()); i < 3; ++i)
            milli *= 10;
    }
    ms = ((h * 60 + m) * 60 + sec) * 1000 + milli;
    return true;
}

// Inverse of SplitDateTime: for negative days the fraction is subtracted, so day -1 with 21600000
// ms (06:00) gives -1.25, which splits back into the same day and time.
double JoinDateTime(qint64 day, int ms) {
    const double frac = ms / 86400000.0;
    return day < 0 ? static_cast<double>(day) - frac : static_cast<double>(day) + frac;
}

// ---- XML text ---------------------------------------------------------------

// Control characters that XML 1.0 cannot carry are written as character references
// and mapped through this private range while parsing.
constexpr char32_t ControlMapBase = 0x10FF00;

// Values are always written inside double quotes, so the apostrophe is left as it is. Every
// character below 0x20, tab, CR and LF included, becomes a decimal reference such as &#13;. Under
// XML attribute normalization a literal line break would read back as a space, while a reference
// keeps the character.
QString EscapeAttr(const QString& s) {
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

// Runs on the raw bytes before QXmlStreamReader sees them, because XML 1.0 rejects references to
// control characters. Each &#n; or &#xn; naming a code below 0x20, other than tab, LF and CR, is
// replaced by the UTF-8 of ControlMapBase + n, so "&#1;" becomes U+10FF01. Tab, LF and CR stay
// references for the parser to resolve.
QByteArray MapControlReferences(const QByteArray& data) {
    if (!data.contains("&#"))
        return data;
    QByteArray out;
    out.reserve(data.size());
    qsizetype i = 0;
    while (i < data.size()) {
        const qsizetype amp = data.indexOf("&#", i);
        if (amp < 0) {
            out.append(data.mid(i));
            break;
        }
        out.append(data.mid(i, amp - i));
        const qsizetype semi = data.indexOf(';', amp);
        bool ok = false;
        int code = -1;
        // Needs at least one character between "&#" and ";", and at most seven. When no ';'
        // follows, semi is -1 and the test fails.
        if (semi > amp + 2 && semi - amp <= 10) {
            const QByteArray num = data.mid(amp + 2, semi - amp - 2);
            code = (num.startsWith('x') || num.startsWith('X')) ? num.mid(1).toInt(&ok, 16)
                                                                : num.toInt(&ok, 10);
        }
        if (ok && code >= 0 && code < 0x20 && code != 9 && code != 10 && code != 13) {
            const char32_t mapped = ControlMapBase + static_cast<char32_t>(code);
            out.append(QString::fromUcs4(&mapped, 1).toUtf8());
            i = semi + 1;
        } else {
            out.append("&#");
            i = amp + 2;
        }
    }
    return out;
}

// Turns the characters U+10FF00..U+10FF1F that MapControlReferences produced back into control
// characters 0..0x1F. ParseValue applies it only to Text values.
QString UnmapControls(const QString& s) {
    // The mapped characters are surrogate pairs beginning with 0xDBFF.
    if (!s.contains(QChar(0xDBFF)))
        return s;
    QString out;
    const QList<uint> ucs = s.toUcs4();
    for (uint c : ucs) {
        if (c >= ControlMapBase && c < ControlMapBase + 0x20)
            out += QChar(static_cast<char16_t>(c - ControlMapBase));
        else {
            const char32_t cc = c;
            out += QString::fromUcs4(&cc, 1);
        }
    }
    return out;
}

bool IsNameStart(QChar c) {
    return c.isLetter() || c == '_';
}

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '-' || c == '.';
}

// Makes a field name usable as an XML attribute and element name. Every character that is not an
// ASCII letter, digit, '_', '-' or '.' becomes '_', and '_' is prefixed when the result is empty
// or starts with something other than a letter or '_'. "Unit Price" gives "Unit_Price" and "2nd"
// gives "_2nd".
QString SanitizeAttrName(const QString& name) {
    QString out;
    for (const QChar c : name)
        out += IsNameChar(c) && c.unicode() < 0x80 ? c : QChar('_');
    if (out.isEmpty() || !IsNameStart(out[0]))
        out.prepend('_');
    return out;
}

// Shortest text that reads back as the same double, with "." and an exponent where 'g' chooses one
// (0.1 gives "0.1", 1e20 gives "1e+20"). ParseValue reads both forms.
QString FormatFloatValue(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

struct TAttrNames {
    // Same index as the field definition the name belongs to.
    std::vector<QString> Names; // per field definition
};

// RowState is reserved for the change log, and a name already taken gets the first free suffix _1,
// _2 and so on. Fields named "a b" and "a_b" both sanitize to "a_b", so the second becomes
// "a_b_1", and a field named RowState becomes "RowState_1". The writer emits fieldname whenever
// the attribute name differs from the field name.
TAttrNames MakeAttrNames(const TFieldDefs& defs) {
    TAttrNames result;
    QStringList used{QStringLiteral("RowState")};
    for (int i = 0; i < defs.Count(); ++i) {
        QString attr = SanitizeAttrName(defs.Items(i)->Name());
        if (used.contains(attr)) {
            int n = 1;
            while (used.contains(attr + "_" + QString::number(n)))
                ++n;
            attr += "_" + QString::number(n);
        }
        used << attr;
        result.Names.push_back(attr);
    }
    return result;
}

// Attribute text of a non-null value. Dates and times arrive as TDateTime doubles, bytes are
// written as Base64, and nested values give an empty string because WriteRow writes nested rows as
// child elements. Text is taken as it is; EscapeAttr escapes it later.
QString ValueText(TFieldType type, const QVariant& v) {
    switch (ValueKindOf(type)) {
    case TValueKind::Integer:
        return QString::number(v.toLongLong());
    case TValueKind::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TValueKind::Float:
        return FormatFloatValue(v.toDouble());
    case TValueKind::Date:
        return DatePart(v.toDouble());
    case TValueKind::Time:
        return TimePart(v.toDouble());
    case TValueKind::DateTime:
        return DatePart(v.toDouble()) + "T" + TimePart(v.toDouble());
    case TValueKind::Bytes:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case TValueKind::Nested:
        return QString();
    case TValueKind::Text:
        break;
    }
    return v.toString();
}

// Returns false for text that does not fit the type, and ReadRows turns that into a packet error.
// Integers of every width are read as qlonglong.
bool ParseValue(TFieldType type, const QString& text, QVariant& out) {
    bool ok = true;
    switch (ValueKindOf(type)) {
    case TValueKind::Integer:
        out = text.trimmed().toLongLong(&ok);
        return ok;
    case TValueKind::Boolean: {
        const QString t = text.trimmed();
        if (t.compare("TRUE", Qt::CaseInsensitive) == 0 || t == "1")
            out = true;
        else if (t.compare("FALSE", Qt::CaseInsensitive) == 0 || t == "0")
            out = false;
        else
            return false;
        return true;
    }
    case TValueKind::Float: {
        // The copy is needed because replace changes the string; it turns a decimal comma into a
        // point. Non-finite results such as "inf" are rejected.
        const double d = QString(text).trimmed().replace(',', '.').toDouble(&ok);
        out = d;
        return ok && std::isfinite(d);
    }
    case TValueKind::Date: {
        qint64 day = 0;
        // Takes at most ten characters and cuts at 'T', so both "yyyymmddThh:..." and "yyyy-mm-dd"
        // leave just the date.
        if (!ParseDatePart(text.trimmed().left(10).section('T', 0, 0), day))
            return false;
        out = static_cast<double>(day);
        return true;
    }
    case TValueKind::Time: {
        int ms = 0;
        QString t = text.trimmed();
        if (t.contains('T'))
            t = t.section('T', 1);
        if (!ParseTimePart(t, ms))
            return false;
        // A time value is a fraction of a day with day 0, e.g. 06:00 gives 0.25.
        out = JoinDateTime(0, ms);
        return true;
    }
    case TValueKind::DateTime: {
        const QString t = text.trimmed();
        qint64 day = 0;
        int ms = 0;
        const QString datePart = t.section('T', 0, 0);
        if (!ParseDatePart(datePart, day))
            return false;
        // The time part is optional: a date-time without 'T' means midnight of that day.
        if (t.contains('T') && !ParseTimePart(t.section('T', 1), ms))
            return false;
        out = JoinDateTime(day, ms);
        return true;
    }
    case TValueKind::Bytes: {
        // Strict Base64: any invalid character makes the value invalid rather than being skipped.
        const auto decoded = QByteArray::fromBase64Encoding(
            text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        out = decoded.decoded;
        return true;
    }
    case TValueKind::Nested:
        // An attribute whose name matches a nested field is rejected, since nested rows come only
        // as child elements.
        return false;
    case TValueKind::Text:
        break;
    }
    out = UnmapControls(text);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// The master link of a detail data set.

class TClientDataSet::TMasterLink : public TDataLink {
public:
    // Owned by the detail's FMasterLink, so the detail pointer lives as long as the link.
    explicit TMasterLink(TClientDataSet* detail) : FDetail(detail) {}

protected:
    // The master opening or closing refilters the detail and moves it to its first record.
    void ActiveChanged() override { FDetail->MasterChanged(); }
    void CheckBrowseMode() override {
        if (FDetail->Active())
            FDetail->CheckBrowseMode();
    }
    // A null field means the master record as a whole changed, e.g. after a scroll. Otherwise only
    // a field named in MasterFields, compared without letter case, refilters the detail.
    void RecordChanged(TField* field) override {
        if (!field) {
            FDetail->MasterChanged();
            return;
        }
        // Only a change of a linking field moves the detail.
        for (const QString& name : SplitFieldNames(FDetail->MasterFields()))
            if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                FDetail->MasterChanged();
                return;
            }
    }

private:
    TClientDataSet* FDetail;
};

// ---------------------------------------------------------------------------
// TClientDataSet

TClientDataSet::TClientDataSet(QObject* owner) : TDataSet(owner) {}

// Resetting the link first leaves no master link referring to this object while the rest of it is
// destroyed.
TClientDataSet::~TClientDataSet() {
    // Closing here would reach into a half-destroyed object; drop the data silently.
    FMasterLink.reset();
}

// A nested data set uses the row set it took from its master's current field value, any other data
// set its own FStore; either may be null when closed or before any data exist.
TClientRowSet* TClientDataSet::Store() const {
    return DataSetField() ? FNestedStore.get() : FStore.get();
}

// Creates the row set on first write. For a nested data set whose master record holds no row set
// yet, the master is put into edit state and given a new row set through the field, so that
// posting the master stores it. A closed master is an error.
TClientRowSet& TClientDataSet::WritableStore() {
    if (!DataSetField()) {
        if (!FStore)
            FStore = std::make_shared<TClientRowSet>();
        return *FStore;
    }
    if (!FNestedStore) {
        // The master record has no records of ours yet: give it a record set.
        TDataSetField* f = DataSetField();
        TDataSet* master = f->DataSet();
        if (!master || !master->Active())
            DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"),
                          master);
        if (master->State() == dsBrowse)
            master->Edit();
        FNestedStore = std::make_shared<TClientRowSet>();
        f->SetData(QVariant::fromValue(FNestedStore));
    }
    return *FNestedStore;
}

// Must be called while inactive. Without field definitions, definitions are built from the
// persistent data fields. Booleans get size 0, and a nested data set field adds its nested data
// set's data fields as child definitions, one level deep.
void TClientDataSet::CreateDataSet() {
    CheckInactive();
    if (FieldDefs().Count() == 0) {
        for (TField* f : Fields()) {
            if (f->FieldKind() != fkData)
                continue;
            TFieldDef* def =
                FieldDefs().Add(f->FieldName(), f->DataType(),
                                f->DataType() == ftBoolean ? 0 : f->Size(), f->Required());
            if (auto* nested = qobject_cast<TDataSetField*>(f); nested && nested->NestedDataSet())
                for (TField* c : nested->NestedDataSet()->Fields())
                    if (c->FieldKind() == fkData)
                        def->ChildDefs().Add(c->FieldName(), c->DataType(), c->Size(),
                                             c->Required());
        }
    }
    if (FieldDefs().Count() == 0)
        DatabaseError(QStringLiteral("Field definitions missing"), this);
    // A fresh empty store with FHaveData set keeps InternalOpen from looking for a file, and
    // FDirty false keeps a close without changes from overwriting FileName.
    FStore = std::make_shared<TClientRowSet>();
    FHaveData = true;
    FDirty = false;
    Open();
}

// Cancels a pending edit first. Then it drops every row, including those in the change log, so the
// removed records are not logged as deleted. The key caches go with them and are rebuilt on
// demand, and FDirty makes the next close write the emptied set.
void TClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    TClientRowSet& store = WritableStore();
    store.Rows.clear();
    store.Order.clear();
    FUniqueKeys.clear();
    FDirty = true;
    RebuildOrder();
    DataEvent(deDataSetChange);
}

// A nested data set takes its definitions from the master field's child definitions when it has
// none, and its rows from the master's current field value, which may still be null until
// WritableStore creates one. A top-level data set without loaded data loads its file; with neither
// data nor an existing file, opening fails.
void TClientDataSet::InternalOpen() {
    FUniqueKeys.clear();
    if (DataSetField()) {
        TDataSetField* f = DataSetField();
        TDataSet* master = f->DataSet();
        if (!master || !master->Active())
            DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"),
                          master);
        if (FieldDefs().Count() == 0) {
            const TFieldDef* def = master->FieldDefs().Find(f->FieldName());
            if (const TFieldDefs* child = def->ChildDefsOrNull())
                FieldDefs().Assign(*child);
        }
        FNestedStore = f->GetData().value<TClientRowSetPtr>();
        FHaveData = true;
        return;
    }
    if (!FHaveData) {
        if (!FFileName.isEmpty() && QFileInfo::exists(FFileName)) {
            QFile file(FFileName);
            if (!file.open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                                      .arg(FFileName, file.errorString()));
            // The size is checked before readAll so an oversized file is never read into memory.
            if (file.size() > MaxFileSize)
                DatabaseError(
                    QStringLiteral("File \"%1\" is too large to be a data packet").arg(FFileName),
                    this);
            ReadPacket(file.readAll(), FFileName);
        } else {
            DatabaseError(QString::fromLatin1(SNoDataProvider), this);
        }
    }
    // After opening, a top-level data set always has a store, even when ReadPacket was not needed.
    if (!FStore)
        FStore = std::make_shared<TClientRowSet>();
}

// The packet is built from the store before the store is released, and the state is cleared before
// the write starts, so an exception from WriteFileAtomic leaves the data set already closed.
void TClientDataSet::InternalClose() {
    FUniqueKeys.clear();
    // Data changed since they were loaded go back to the named file (a pending edit
    // is dropped, as closing drops it). A failed save loses the data of the session
    // but never the file.
    if (!DataSetField() && FHaveData && FDirty && !FFileName.isEmpty()) {
        const QByteArray data = PacketData();
        FStore.reset();
        FHaveData = false;
        FDirty = false;
        WriteFileAtomic(FFileName, data);
    }
    // Also reached after a save. A nested data set only drops its reference here; its row set
    // stays in the master's field value.
    FStore.reset();
    FNestedStore.reset();
    FHaveData = false;
    FDirty = false;
}

void TClientDataSet::InternalInitFieldDefs() {}

// Ids of the visible records in stored order. Deleted rows stay in Rows and Order for the change
// log and are skipped here.
std::vector<qint64> TClientDataSet::InternalRecordIds() const {
    std::vector<qint64> ids;
    const TClientRowSet* store = Store();
    if (!store)
        return ids;
    ids.reserve(store->Order.size());
    for (qint64 id : store->Order)
        if (store->Rows.at(id).Status != usDeleted)
            ids.push_back(id);
    return ids;
}

// Column index is FieldNo - 1. Fields without a column (FieldNo <= 0), unknown ids and rows
// shorter than the definitions give an invalid QVariant, which stands for null.
QVariant TClientDataSet::InternalGetValue(qint64 recordId, const TField* field) const {
    const TClientRowSet* store = Store();
    if (!store || field->FieldNo() <= 0)
        return QVariant();
    const auto it = store->Rows.find(recordId);
    if (it == store->Rows.end())
        return QVariant();
    const size_t col = static_cast<size_t>(field->FieldNo() - 1);
    return col < it->second.Values.size() ? it->second.Values[col] : QVariant();
}

// The full value vector a post would store, with one slot per field definition. It starts from the
// stored row, so columns without a TField keep their values, then overlays the buffer slots of the
// data fields. Row is null for an insert.
std::vector<QVariant> TClientDataSet::RowValuesFromBuffer(const TRow* row,
                                                          const TRecordBuffer& buffer) const {
    std::vector<QVariant> values(static_cast<size_t>(FieldDefs().Count()));
    if (row)
        for (size_t i = 0; i < values.size() && i < row->Values.size(); ++i)
            values[i] = row->Values[i];
    for (TField* f : Fields()) {
        if (f->FieldKind() != fkData || f->FieldNo() <= 0)
            continue;
        const int slot = FieldSlot(f);
        if (slot >= 0 && slot < static_cast<int>(buffer.size()))
            values[static_cast<size_t>(f->FieldNo() - 1)] = buffer[static_cast<size_t>(slot)];
    }
    // Every record has its own record set for each nested field.
    for (int i = 0; i < FieldDefs().Count(); ++i)
        if (FieldDefs().Items(i)->DataType() == ftDataSet &&
            !values[static_cast<size_t>(i)].isValid())
            values[static_cast<size_t>(i)] = QVariant::fromValue(std::make_shared<TClientRowSet>());
    return values;
}

// FDirty is set before any change, so a post counts as unsaved data even if a later step throws.
qint64 TClientDataSet::InternalPost(qint64 recordId, const TRecordBuffer& buffer,
                                    qint64 insertBefore) {
    TClientRowSet& store = WritableStore();
    FDirty = true;
    // A negative id means an insert. The new row gets the next id and is placed before
    // insertBefore; when insertBefore is negative or not found, std::find yields end() and the row
    // goes last.
    if (recordId < 0) {
        const qint64 id = store.NextId++;
        TRow row;
        row.Values = RowValuesFromBuffer(nullptr, buffer);
        row.Status = FLogChanges ? usInserted : usUnmodified;
        UpdateUniqueKeys(nullptr, &row.Values);
        store.Rows.emplace(id, std::move(row));
        auto at = insertBefore >= 0
                      ? std::find(store.Order.begin(), store.Order.end(), insertBefore)
                      : store.Order.end();
        store.Order.insert(at, id);
        return id;
    }
    TRow& row = store.Rows.at(recordId);
    std::vector<QVariant> values = RowValuesFromBuffer(&row, buffer);
    UpdateUniqueKeys(&row.Values, &values);
    // Only the first change of an unmodified row saves its originals, so after several edits
    // Original still holds the values as loaded. Inserted rows stay inserted.
    if (FLogChanges && row.Status == usUnmodified) {
        row.Original = row.Values;
        row.Status = usModified;
    }
    row.Values = std::move(values);
    return recordId;
}

// The key caches lose the row's key first.
void TClientDataSet::InternalDelete(qint64 recordId) {
    TClientRowSet& store = WritableStore();
    FDirty = true;
    TRow& row = store.Rows.at(recordId);
    UpdateUniqueKeys(&row.Values, nullptr);
    // A logged delete keeps the row as deleted with its original values. An unmodified row saves
    // its current values as originals, and a modified row goes back to its originals, because a
    // deleted record is written with those values (RowState 2).
    if (FLogChanges && row.Status != usInserted) {
        if (row.Status == usUnmodified)
            row.Original = row.Values;
        else
            row.Values = row.Original;
        row.Status = usDeleted;
        return;
    }
    // Inserted rows, and any row when changes are not logged, disappear entirely, leaving nothing
    // in the log.
    store.Rows.erase(recordId);
    store.Order.erase(std::find(store.Order.begin(), store.Order.end(), recordId));
}

// Builds one comparable text for the index columns of a row. Null becomes \x01, case-insensitive
// strings are case-folded, doubles use 17 significant digits so different doubles never share a
// text, and bytes are hex. Each column ends with \x1F, so ("ab","c") and ("a","bc") differ. Two
// nulls give the same text and so count as equal keys.
QString TClientDataSet::KeyText(const TUniqueKeys& keys, const std::vector<QVariant>& values) {
    QString text;
    for (const auto& [col, ci] : keys.Columns) {
        const QVariant v = col < values.size() ? values[col] : QVariant();
        if (!v.isValid())
            text += QChar(1);
        else if (v.typeId() == QMetaType::QString)
            text += ci ? v.toString().toCaseFolded() : v.toString();
        else if (v.typeId() == QMetaType::Double)
            text += QString::number(v.toDouble(), 'g', 17);
        else if (v.typeId() == QMetaType::QByteArray)
            text += QString::fromLatin1(v.toByteArray().toHex());
        else
            text += v.toString();
        text += QChar(0x1F);
    }
    return text;
}

// Cache keyed by the upper-cased index name and built on first use by counting the key texts of
// all non-deleted rows. Fields without a column are left out; an index with no columns left is
// never checked. Every place that replaces rows wholesale or changes the index definitions clears
// FUniqueKeys so that stale counts are never used.
TClientDataSet::TUniqueKeys& TClientDataSet::UniqueKeys(const TIndexDef& index) {
    const QString name = index.Name().toUpper();
    const auto found = FUniqueKeys.find(name);
    if (found != FUniqueKeys.end())
        return found->second;
    TUniqueKeys keys;
    std::vector<TField*> fields;
    GetFieldList(fields, index.Fields());
    const QStringList caseIns = SplitFieldNames(index.CaseInsFields());
    for (TField* f : fields) {
        if (f->FieldNo() <= 0)
            continue;
        bool ci = (index.Options() & ixCaseInsensitive) != 0;
        for (const QString& n : caseIns)
            ci = ci || n.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
        keys.Columns.emplace_back(static_cast<size_t>(f->FieldNo() - 1), ci);
    }
    if (const TClientRowSet* store = Store())
        for (const auto& [id, row] : store->Rows)
            if (row.Status != usDeleted)
                ++keys.Counts[KeyText(keys, row.Values)];
    return FUniqueKeys.emplace(name, std::move(keys)).first->second;
}

// Keeps each cached index in step with a single row change: oldValues is null for an insert,
// newValues null for a delete, and both are set for an edit. A count that drops to zero is
// removed, so Counts holds only keys in use; indexes not cached yet are built later from the rows.
void TClientDataSet::UpdateUniqueKeys(const std::vector<QVariant>* oldValues,
                                      const std::vector<QVariant>* newValues) {
    for (auto& [name, keys] : FUniqueKeys) {
        if (oldValues) {
            const QString key = KeyText(keys, *oldValues);
            if (--keys.Counts[key] <= 0)
                keys.Counts.remove(key);
        }
        if (newValues)
            ++keys.Counts[KeyText(keys, *newValues)];
    }
}

// Counts the other records holding the key: the record being posted is subtracted when it already
// holds it. Editing a record that is the only one with key K gives 1 - 1 = 0 and passes; inserting
// another record with K gives 1 and fails.
void TClientDataSet::CheckUnique(const TIndexDef& index, qint64 recordId,
                                 const std::vector<QVariant>& values) {
    TUniqueKeys& keys = UniqueKeys(index);
    if (keys.Columns.empty())
        return;
    const QString key = KeyText(keys, values);
    int count = keys.Counts.value(key);
    const TClientRowSet* store = Store();
    if (store && recordId >= 0) {
        const auto it = store->Rows.find(recordId);
        if (it != store->Rows.end() && it->second.Status != usDeleted &&
            KeyText(keys, it->second.Values) == key)
            --count; // the record itself
    }
    if (count > 0)
        DatabaseError(QString::fromLatin1(SKeyViolation));
}

// Builds the values exactly as InternalPost would store them and checks every unique index, so a
// key violation is raised before anything changes.
void TClientDataSet::InternalCheckPost(qint64 recordId, const TRecordBuffer& buffer) {
    const TClientRowSet* store = Store();
    const TRow* row = nullptr;
    if (store && recordId >= 0) {
        const auto it = store->Rows.find(recordId);
        if (it != store->Rows.end())
            row = &it->second;
    }
    const std::vector<QVariant> values = RowValuesFromBuffer(row, buffer);
    for (int i = 0; i < FIndexDefs.Count(); ++i)
        if (FIndexDefs.Items(i)->IsUnique())
            CheckUnique(*FIndexDefs.Items(i), recordId, values);
}

// ---- indexes -----------------------------------------------------------------

void TClientDataSet::AddIndex(const QString& name, const QString& fields, TIndexOptions options,
                              const QString& descFields, const QString& caseInsFields) {
    // A temporary index definition is used to count keys in the current rows. The cache is cleared
    // before and after counting so the temporary entry is never kept. When existing records
    // already share a key, the index is not added.
    if (name.trimmed().isEmpty())
        DatabaseError(QStringLiteral("Index name missing"), this);
    if (Active())
        CheckFieldsExist(fields);
    TIndexDef probe(QStringLiteral("\x01probe"), fields, options);
    probe.SetCaseInsFields(caseInsFields);
    FUniqueKeys.clear();
    if (Active() && probe.IsUnique()) {
        CheckBrowseMode();
        const TUniqueKeys& keys = UniqueKeys(probe);
        const bool duplicates = std::any_of(keys.Counts.begin(), keys.Counts.end(),
                                            [](int count) { return count > 1; });
        FUniqueKeys.clear();
        if (duplicates)
            DatabaseError(QString::fromLatin1(SKeyViolation));
    }
    // The order is rebuilt only when the new index is the one already selected by name.
    TIndexDef* def = FIndexDefs.Add(name, fields, options);
    def->SetDescFields(descFields);
    def->SetCaseInsFields(caseInsFields);
    if (FIndexName.compare(name, Qt::CaseInsensitive) == 0)
        IndexChanged();
}

// Deleting the selected index falls back to record order.
void TClientDataSet::DeleteIndex(const QString& name) {
    const int i = FIndexDefs.IndexOf(name);
    if (i < 0)
        DatabaseError(QStringLiteral("Index '%1' not found").arg(name), this);
    FIndexDefs.Delete(i);
    FUniqueKeys.clear();
    if (FIndexName.compare(name, Qt::CaseInsensitive) == 0) {
        FIndexName.clear();
        IndexChanged();
    }
}

// An empty name or DEFAULT_ORDER selects record order. The two sort settings exclude each other:
// setting one clears the other.
void TClientDataSet::SetIndexName(const QString& value) {
    if (!value.isEmpty() && value.compare("DEFAULT_ORDER", Qt::CaseInsensitive) != 0)
        FIndexDefs.Find(value);
    FIndexName = value;
    FIndexFieldNames.clear();
    IndexChanged();
}

void TClientDataSet::SetIndexFieldNames(const QString& value) {
    if (Active())
        CheckFieldsExist(value);
    FIndexFieldNames = value;
    FIndexName.clear();
    IndexChanged();
}

// Ignored while inactive; otherwise finishes a pending edit through CheckBrowseMode, then re-sorts
// and refreshes the controls.
void TClientDataSet::IndexChanged() {
    if (!Active())
        return;
    CheckBrowseMode();
    RebuildOrder();
    DataEvent(deDataSetChange);
}

// IndexFieldNames sorts ascending and case-sensitive. A named index takes descending and
// case-insensitive either from its options, for all fields, or per field from its DescFields and
// CaseInsFields lists. An unknown index name gives no keys, which leaves record order.
std::vector<TDataSet::TSortKey> TClientDataSet::InternalSortKeys() const {
    std::vector<TSortKey> keys;
    if (!FIndexFieldNames.isEmpty()) {
        std::vector<TField*> fields;
        GetFieldList(fields, FIndexFieldNames);
        for (TField* f : fields)
            keys.push_back({f, false, false});
        return keys;
    }
    if (FIndexName.isEmpty() || FIndexDefs.IndexOf(FIndexName) < 0)
        return keys;
    const TIndexDef* def = FIndexDefs.Find(FIndexName);
    std::vector<TField*> fields;
    GetFieldList(fields, def->Fields());
    const QStringList desc = SplitFieldNames(def->DescFields());
    const QStringList caseIns = SplitFieldNames(def->CaseInsFields());
    for (TField* f : fields) {
        bool d = (def->Options() & ixDescending) != 0;
        bool ci = (def->Options() & ixCaseInsensitive) != 0;
        for (const QString& n : desc)
            d = d || n.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
        for (const QString& n : caseIns)
            ci = ci || n.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
        keys.push_back({f, d, ci});
    }
    return keys;
}

// ---- change log ----------------------------------------------------------------

int TClientDataSet::ChangeCount() const {
    // A modified record counts once, although the packet writes it as two rows.
    const TClientRowSet* store = Store();
    if (!store)
        return 0;
    int n = 0;
    for (const auto& [id, row] : store->Rows)
        if (row.Status != usUnmodified)
            ++n;
    return n;
}

namespace {

// Accepts the change log of one row set: deleted rows go, the others become unmodified and lose
// their originals. The order of the surviving rows is kept. Row sets nested in field values are
// not touched.
void MergeRows(TClientRowSet* store) {
    std::vector<qint64> order;
    for (qint64 id : store->Order) {
        TClientRowSet::TRow& row = store->Rows.at(id);
        if (row.Status == usDeleted) {
            store->Rows.erase(id);
            continue;
        }
        row.Status = usUnmodified;
        row.Original.clear();
        order.push_back(id);
    }
    store->Order = std::move(order);
}

} // namespace

// Does nothing without a store; it neither re-sorts nor changes FDirty.
void TClientDataSet::MergeChangeLog() {
    if (TClientRowSet* store = Store())
        MergeRows(store);
}

// maxErrors is ignored and the result is always 0. Requires a file name and a top-level data set.
// Without logged changes nothing is written, which includes changes made while logging was off.
int TClientDataSet::ApplyUpdates(int /*maxErrors*/) {
    CheckActive();
    CheckBrowseMode();
    if (FFileName.isEmpty() || DataSetField())
        DatabaseError(QString::fromLatin1(SNoDataProvider), this);
    if (ChangeCount() == 0)
        return 0;
    // The file first, from a merged copy: the log is merged only once the
    // records are safely stored.
    TClientRowSet merged = *Store();
    MergeRows(&merged);
    try {
        // A write error is rethrown with the file name; the live change log is then still
        // unmerged.
        WriteFileAtomic(FFileName, PacketData(&merged));
    } catch (const Exception& e) {
        throw EDatabaseError(
            QStringLiteral("Cannot apply the updates to \"%1\": %2").arg(FFileName, e.Message()));
    }
    MergeChangeLog();
    FDirty = false;
    return 0;
}

// Inserted rows are removed, modified and deleted rows get their original values back, and every
// row becomes unmodified. The key caches are cleared because the rows' keys change.
void TClientDataSet::CancelUpdates() {
    TClientRowSet* store = Store();
    if (!store)
        return;
    Cancel();
    FUniqueKeys.clear();
    std::vector<qint64> order;
    for (qint64 id : store->Order) {
        TRow& row = store->Rows.at(id);
        if (row.Status == usInserted) {
            store->Rows.erase(id);
            continue;
        }
        if (row.Status != usUnmodified)
            row.Values = row.Original;
        row.Status = usUnmodified;
        row.Original.clear();
        order.push_back(id);
    }
    store->Order = std::move(order);
    if (Active()) {
        RebuildOrder();
        DataEvent(deDataSetChange);
    }
}

// In insert state the record reports inserted before it has been posted; without a current record
// it reports unmodified.
TUpdateStatus TClientDataSet::UpdateStatus() const {
    const TClientRowSet* store = Store();
    if (State() == dsInsert)
        return usInserted;
    const qint64 id = CurrentRecordId();
    if (!store || id < 0)
        return usUnmodified;
    return store->Rows.at(id).Status;
}

// ---- master/detail and nesting ---------------------------------------------------

TDataSource* TClientDataSet::MasterSource() const {
    // Null until SetMasterSource has created the link.
    return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

// A data source on this data set itself is refused. The link is created once and reused; a null
// value detaches the master.
void TClientDataSet::SetMasterSource(TDataSource* value) {
    if (value && value->DataSet() == this)
        DatabaseError(QStringLiteral("Circular datalinks are not allowed"), this);
    if (!FMasterLink)
        FMasterLink = std::make_unique<TMasterLink>(this);
    FMasterLink->SetDataSource(value);
    MasterChanged();
}

void TClientDataSet::SetMasterFields(const QString& value) {
    FMasterFields = value;
    MasterChanged();
}

// The detail side of the link: the current sort fields (IndexFieldNames, else the selected index),
// or the master field names when neither is set. They are cut to as many fields as MasterFields
// names, so MasterFields "CustNo" with IndexFieldNames "CustNo;Date" compares CustNo only.
std::vector<TField*> TClientDataSet::DetailFields() const {
    std::vector<TField*> fields;
    const int count = static_cast<int>(SplitFieldNames(FMasterFields).size());
    if (!FIndexFieldNames.isEmpty())
        GetFieldList(fields, FIndexFieldNames);
    else if (!FIndexName.isEmpty() && FIndexDefs.IndexOf(FIndexName) >= 0)
        GetFieldList(fields, FIndexDefs.Find(FIndexName)->Fields());
    else
        GetFieldList(fields, FMasterFields);
    if (static_cast<int>(fields.size()) > count)
        fields.resize(static_cast<size_t>(count));
    return fields;
}

// Without an active master link or master fields every record is in range. Otherwise each detail
// field must compare equal to the master field at the same position.
bool TClientDataSet::InternalRecordInRange(qint64 recordId) const {
    if (!FMasterLink || !FMasterLink->Active() || FMasterFields.isEmpty())
        return true;
    TDataSet* master = FMasterLink->DataSet();
    const QStringList masterNames = SplitFieldNames(FMasterFields);
    const std::vector<TField*> detail = DetailFields();
    for (size_t i = 0; i < detail.size() && i < static_cast<size_t>(masterNames.size()); ++i) {
        const QVariant mv = master->FieldByName(masterNames[static_cast<int>(i)])->GetData();
        if (CompareValues(InternalGetValue(recordId, detail[i]), mv, false) != 0)
            return false;
    }
    return true;
}

// Each nested data field of a new record gets its own empty row set, and the linking fields are
// preset from the master so the new record stays in range.
void TClientDataSet::InternalInitRecord() {
    TRecordBuffer& buffer = CurrentBuffer();
    for (TField* f : Fields())
        if (f->DataType() == ftDataSet && f->FieldKind() == fkData)
            buffer[static_cast<size_t>(FieldSlot(f))] =
                QVariant::fromValue(std::make_shared<TClientRowSet>());
    if (!FMasterLink || !FMasterLink->Active() || FMasterFields.isEmpty())
        return;
    TDataSet* master = FMasterLink->DataSet();
    const QStringList masterNames = SplitFieldNames(FMasterFields);
    const std::vector<TField*> detail = DetailFields();
    for (size_t i = 0; i < detail.size() && i < static_cast<size_t>(masterNames.size()); ++i)
        detail[i]->SetData(master->FieldByName(masterNames[static_cast<int>(i)])->GetData());
}

// Ignored while inactive; otherwise ends a pending edit, refilters and moves to the first record.
void TClientDataSet::MasterChanged() {
    if (!Active())
        return;
    CheckBrowseMode();
    RebuildOrder();
    First();
}

void TClientDataSet::SetDataSetField(TDataSetField* value) {
    TDataSet::SetDataSetField(value);
}

// The master moved to another record: a pending edit belongs to the previous record and is
// cancelled, the rows are re-read from the new record's field value, and the key caches are
// dropped because their counts came from the other rows.
void TClientDataSet::ParentChanged() {
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    FNestedStore = DataSetField()->GetData().value<TClientRowSetPtr>();
    FUniqueKeys.clear();
    TDataSet::ParentChanged();
}

// Marks a client data set master as dirty so that closing it writes its file with the nested
// change.
void TClientDataSet::DataEventHook(TDataEvent event, TField* field) {
    (void)field;
    // A change inside a nested data set changes the master's data.
    if (DataSetField() && event == deDataSetChange && DataSetField()->DataSet())
        if (auto* master = qobject_cast<TClientDataSet*>(DataSetField()->DataSet()))
            master->FDirty = true;
}

// Controls are told to update their state only while the data set is open.
void TClientDataSet::SetReadOnly(bool value) {
    FReadOnlyFlag = value;
    if (Active())
        DataEvent(deUpdateState);
}

bool TClientDataSet::CanModify() const {
    return !FReadOnlyFlag && TDataSet::CanModify();
}

// ---------------------------------------------------------------------------
// The data packet file

/*
    The form we write, one element per line, lines ended by CR LF, UTF-8 without
    byte-order mark:

    <?xml version="1.0" standalone="yes"?>
    <DATAPACKET Version="2.0">
    <METADATA>
    <FIELDS>
    <FIELD attrname="Name" fieldtype="string" WIDTH="100" required="true"/>
    <FIELD attrname="Notes" fieldtype="bin.hex" SUBTYPE="Text"/>
    <FIELD attrname="Items" fieldtype="nested">
    <FIELDS>
    <FIELD attrname="Qty" fieldtype="i4"/>
    </FIELDS>
    <PARAMS/>
    </FIELD>
    </FIELDS>
    <PARAMS/>
    </METADATA>
    <ROWDATA>
    <ROW Name="x" Notes="line 1&#13;&#10;line 2"/>
    <ROW RowState="4" Name="new">
    <Items>
    <ROWItems Qty="3"/>
    </Items>
    </ROW>
    </ROWDATA>
    </DATAPACKET>

    FIELD attributes, in this order: attrname; fieldname (only when the field's name
    is not a usable XML name, attrname then being the name made usable); fieldtype and
    SUBTYPE (the table above); WIDTH (strings: characters, "string.uni": bytes, two per
    character; bytes; "fixed": precision) and DECIMALS ("fixed"); required="true",
    readonly="true", hidden="true" when set.
    ROW: one attribute per non-null value in field order. Texts as they are (& < > "
    and control characters escaped; CR and LF as &#13; and &#10;); integers in
    decimal; booleans TRUE/FALSE; floats in the shortest form that reads back to the
    same number, with "."; dates yyyymmdd, times hh:nn:ssmmm, date-times
    yyyymmddThh:nn:ssmmm; blobs and bytes in Base64. Nested records follow as child
    elements of the row.
    RowState (first attribute) carries the change log: absent for an unchanged record,
    4 for an inserted one, 2 for a deleted one (its original values), and for a
    modified one two rows: 1 with the original values, then 8 with all the new ones.

    The reader also takes a byte-order mark, LF line ends, blanks between elements,
    attribute names in any letter case, missing optional attributes, "," in numbers,
    dates with dashes and times with ".mmm"; a field type it does not know reads as
    text. Comments (the translation files carry one) are skipped.
*/

namespace {

// One FIELD element per definition, in order, with the attribute name at the same index in attrs.
// A type missing from PacketTypes throws while the text is still being built, before any caller
// writes a file.
void WriteFieldDefs(QString& out, const TFieldDefs& defs, const TAttrNames& attrs) {
    out += "<FIELDS>\r\n";
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* def = defs.Items(i);
        const TPacketType* pt = PacketTypeOf(def->DataType());
        if (!pt)
            DatabaseError(QStringLiteral("Field '%1' of this type cannot be saved to a file")
                              .arg(def->Name()));
        const QString& attr = attrs.Names[static_cast<size_t>(i)];
        out += "<FIELD attrname=\"" + EscapeAttr(attr) + "\"";
        if (attr != def->Name())
            out += " fieldname=\"" + EscapeAttr(def->Name()) + "\"";
        out += " fieldtype=\"" + QString::fromLatin1(pt->FieldType) + "\"";
        if (*pt->SubType)
            out += " SUBTYPE=\"" + QString::fromLatin1(pt->SubType) + "\"";
        if (def->DataType() == ftBCD || def->DataType() == ftFMTBcd) {
            // Size holds the decimals and Precision the width; a precision of 0 is written as 32,
            // so Size 4 gives DECIMALS="4" WIDTH="32".
            out += QStringLiteral(" DECIMALS=\"%1\" WIDTH=\"%2\"")
                       .arg(def->Size())
                       .arg(def->Precision() > 0 ? def->Precision() : 32);
        } else if (HasWidth(def->DataType())) {
            // A wide string of Size 20 is written as WIDTH="40".
            out += QStringLiteral(" WIDTH=\"%1\"")
                       .arg(IsWideType(def->DataType()) ? def->Size() * 2 : def->Size());
        }
        if (def->Required())
            out += " required=\"true\"";
        if (def->Attributes() & faReadonly)
            out += " readonly=\"true\"";
        if (def->Attributes() & faHiddenCol)
            out += " hidden=\"true\"";
        // A nested field writes its child definitions recursively, with attribute names made
        // unique within that list, followed by its own PARAMS. A nested field without child
        // definitions gets an empty FIELDS element.
        if (def->DataType() == ftDataSet) {
            out += ">\r\n";
            const TFieldDefs* child = def->ChildDefsOrNull();
            TFieldDefs empty(nullptr);
            const TFieldDefs& c = child ? *child : empty;
            WriteFieldDefs(out, c, MakeAttrNames(c));
            out += "<PARAMS/>\r\n</FIELD>\r\n";
        } else {
            out += "/>\r\n";
        }
    }
    out += "</FIELDS>\r\n";
}

// Declared ahead because WriteRow and WriteRows call each other for nested rows.
void WriteRows(QString& out, const TFieldDefs& defs, const TClientRowSet* rows,
               const QString& rowTag);

// RowState comes first when not 0, and null values are left out, which is how the reader sees
// null. Attribute names are not escaped because SanitizeAttrName leaves only name characters in
// them.
void WriteRow(QString& out, const TFieldDefs& defs, const TAttrNames& attrs,
              const std::vector<QVariant>& values, int rowState, const QString& rowTag,
              bool withNested) {
    out += "<" + rowTag;
    if (rowState != 0)
        out += QStringLiteral(" RowState=\"%1\"").arg(rowState);
    bool hasNested = false;
    for (int i = 0; i < defs.Count() && i < static_cast<int>(values.size()); ++i) {
        const QVariant& v = values[static_cast<size_t>(i)];
        const TFieldType type = defs.Items(i)->DataType();
        if (type == ftDataSet) {
            const auto nested = v.value<TClientRowSetPtr>();
            // Nested rows are written only when withNested is set, i.e. not for the original-value
            // rows of modified or deleted records, and only when the nested set has rows.
            hasNested = hasNested || (withNested && nested && !nested->Order.empty());
            continue;
        }
        if (!v.isValid())
            continue;
        out += " " + attrs.Names[static_cast<size_t>(i)] + "=\"" + EscapeAttr(ValueText(type, v)) +
               "\"";
    }
    if (!hasNested) {
        out += "/>\r\n";
        return;
    }
    out += ">\r\n";
    for (int i = 0; i < defs.Count() && i < static_cast<int>(values.size()); ++i) {
        const TFieldDef* def = defs.Items(i);
        if (def->DataType() != ftDataSet)
            continue;
        const auto nested = values[static_cast<size_t>(i)].value<TClientRowSetPtr>();
        if (!nested || nested->Order.empty())
            continue;
        const QString& attr = attrs.Names[static_cast<size_t>(i)];
        // Each nested field becomes a child element named after its attribute name, holding rows
        // tagged "ROW" plus that name: for Items, <Items><ROWItems .../></Items>.
        out += "<" + attr + ">\r\n";
        TFieldDefs empty(nullptr);
        WriteRows(out, def->ChildDefsOrNull() ? *def->ChildDefsOrNull() : empty, nested.get(),
                  "ROW" + attr);
        out += "</" + attr + ">\r\n";
    }
    out += "</" + rowTag + ">\r\n";
}

// Change-log status maps to RowState: unmodified 0, inserted 4, deleted 2 with original values and
// no nested rows. A modified record gives a row with RowState 1 and its originals, directly
// followed by a row with RowState 8 and its new values, the pair ReadRows joins back into one
// record.
void WriteRows(QString& out, const TFieldDefs& defs, const TClientRowSet* rows,
               const QString& rowTag) {
    if (!rows)
        return;
    const TAttrNames attrs = MakeAttrNames(defs);
    for (qint64 id : rows->Order) {
        const TClientRowSet::TRow& row = rows->Rows.at(id);
        switch (row.Status) {
        case usUnmodified:
            WriteRow(out, defs, attrs, row.Values, 0, rowTag, true);
            break;
        case usInserted:
            WriteRow(out, defs, attrs, row.Values, 4, rowTag, true);
            break;
        case usDeleted:
            WriteRow(out, defs, attrs, row.Original, 2, rowTag, false);
            break;
        case usModified:
            WriteRow(out, defs, attrs, row.Original, 1, rowTag, false);
            WriteRow(out, defs, attrs, row.Values, 8, rowTag, true);
            break;
        }
    }
}

} // namespace

// Needs an open data set and ends a pending edit before serializing.
QByteArray TClientDataSet::WritePacket() {
    CheckActive();
    CheckBrowseMode();
    return PacketData();
}

QByteArray TClientDataSet::PacketData() const {
    return PacketData(Store());
}

// The definitions always come from this data set, even when rows is a separate copy as in
// ApplyUpdates; PacketData does not check state, which lets InternalClose use it. The result is
// UTF-8 without byte-order mark, with CR LF line ends.
QByteArray TClientDataSet::PacketData(const TClientRowSet* rows) const {
    QString out;
    out += "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">\r\n";
    out += "<METADATA>\r\n";
    WriteFieldDefs(out, FieldDefs(), MakeAttrNames(FieldDefs()));
    out += "<PARAMS/>\r\n</METADATA>\r\n<ROWDATA>\r\n";
    WriteRows(out, FieldDefs(), rows, QStringLiteral("ROW"));
    out += "</ROWDATA>\r\n</DATAPACKET>\r\n";
    return out.toUtf8();
}

namespace {

// Reads a packet element by element from the bytes after MapControlReferences and throws
// EDatabaseError naming the source and line on any problem. Element and attribute names are
// matched without letter case. While reading METADATA it records the attribute names of each
// definition list in FAttrNames, and ReadRows uses them to match row attributes to columns.
class TPacketReader {
public:
    TPacketReader(const QByteArray& data, const QString& source)
        : FXml(MapControlReferences(data)), FSource(source) {}

    // The root must be DATAPACKET, and METADATA must come before any ROWDATA. Unknown elements are
    // skipped, and a packet without ROWDATA yields no rows.
    void Read(TFieldDefs& defs, TClientRowSet& rows) {
        if (!NextStart() || !Is("DATAPACKET"))
            Fail(QStringLiteral("the DATAPACKET element is missing"));
        bool haveMeta = false;
        while (NextStart()) {
            if (Is("METADATA")) {
                ReadMetadata(defs, 0);
                haveMeta = true;
            } else if (Is("ROWDATA")) {
                if (!haveMeta)
                    Fail(QStringLiteral("ROWDATA comes before METADATA"));
                ReadRows(defs, rows, 0);
            } else {
                FXml.skipCurrentElement();
            }
        }
        // readNextStartElement also stops on a parse error, so the error is checked after the
        // loop.
        if (FXml.hasError())
            Fail(FXml.errorString());
        if (!haveMeta)
            Fail(QStringLiteral("the METADATA element is missing"));
    }

private:
    // Bounds the recursion of ReadFields and ReadRows: depths 0 through 16 are read, deeper
    // nesting fails.
    static constexpr int MaxDepth = 16;

    // The line is the parser's current line; [[noreturn]] lets callers continue without a return
    // after the call.
    [[noreturn]] void Fail(const QString& why) {
        throw EDatabaseError(QStringLiteral("File \"%1\" is not a valid data packet: %2 (line %3)")
                                 .arg(FSource, why)
                                 .arg(FXml.lineNumber()));
    }

    // readNextStartElement returns false both at the end of the current element and on an error;
    // only the error case fails.
    bool NextStart() {
        const bool ok = FXml.readNextStartElement();
        if (!ok && FXml.hasError())
            Fail(FXml.errorString());
        return ok;
    }

    bool Is(const char* name) const {
        return FXml.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }

    // An absent attribute and an empty one both give an empty string.
    QString Attr(const char* name) const {
        for (const QXmlStreamAttribute& a : FXml.attributes())
            if (a.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return a.value().toString();
        return QString();
    }

    bool HasAttr(const char* name) const {
        for (const QXmlStreamAttribute& a : FXml.attributes())
            if (a.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Blank or absent gives 0; otherwise the value must be a whole number from 0 to MaxFieldWidth.
    // Used for WIDTH and DECIMALS.
    int IntAttr(const char* name) {
        const QString s = Attr(name).trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const int v = s.toInt(&ok);
        if (!ok || v < 0 || v > TClientDataSet::MaxFieldWidth)
            Fail(QStringLiteral("invalid %1 \"%2\"").arg(QLatin1String(name), s));
        return v;
    }

    // Only FIELDS is read; PARAMS and anything else are skipped.
    void ReadMetadata(TFieldDefs& defs, int depth) {
        while (NextStart()) {
            if (Is("FIELDS"))
                ReadFields(defs, depth);
            else
                FXml.skipCurrentElement();
        }
    }

    void ReadFields(TFieldDefs& defs, int depth) {
        if (depth > MaxDepth)
            Fail(QStringLiteral("nested too deeply"));
        while (NextStart()) {
            if (!Is("FIELD")) {
                FXml.skipCurrentElement();
                continue;
            }
            if (defs.Count() >= TClientDataSet::MaxFieldCount)
                Fail(QStringLiteral("too many fields"));
            // fieldname, when present, holds the real name and attrname the name used in rows;
            // otherwise attrname is both.
            QString name = Attr("fieldname");
            const QString attr = Attr("attrname");
            if (name.isEmpty())
                name = attr;
            if (name.isEmpty())
                Fail(QStringLiteral("a FIELD has no attrname"));
            if (defs.IndexOf(name) >= 0)
                Fail(QStringLiteral("field \"%1\" is defined twice").arg(name));
            const QString fieldType = Attr("fieldtype").trimmed();
            const QString subType = Attr("subtype").trimmed();
            int width = IntAttr("width");
            const int decimals = IntAttr("decimals");
            TFieldType type = ftUnknown;
            // First pass matches fieldtype and SUBTYPE together; a second pass matches fieldtype
            // alone, so bin.hex with an unknown SUBTYPE reads as ftBlob.
            for (const TPacketType& t : PacketTypes)
                if (fieldType.compare(QLatin1String(t.FieldType), Qt::CaseInsensitive) == 0 &&
                    subType.compare(QLatin1String(t.SubType), Qt::CaseInsensitive) == 0) {
                    type = t.Type;
                    break;
                }
            if (type == ftUnknown)
                for (const TPacketType& t : PacketTypes)
                    if (fieldType.compare(QLatin1String(t.FieldType), Qt::CaseInsensitive) == 0) {
                        type = t.Type;
                        break;
                    }
            // An unknown type reads as a string when it has a width and as a memo otherwise.
            if (type == ftUnknown)
                type = width > 0 ? ftString : ftMemo; // unknown types read as text
            int size = 0;
            int precision = 0;
            // A wide string of WIDTH 40 gets Size 20; a BCD field takes its Size from DECIMALS and
            // its precision from WIDTH.
            if (IsWideType(type))
                size = width / 2;
            else if (type == ftBCD || type == ftFMTBcd) {
                size = decimals;
                precision = width;
            } else if (HasWidth(type))
                size = width;
            TFieldDef* def = defs.Add(name, type, size, IsTrue(Attr("required")));
            def->SetPrecision(precision);
            TFieldAttributes attrs = def->Attributes();
            if (IsTrue(Attr("readonly")))
                attrs |= faReadonly;
            if (IsTrue(Attr("hidden")))
                attrs |= faHiddenCol;
            def->SetAttributes(attrs);
            // Pushed in the same order as defs.Add, so the name's index is the column index that
            // ReadRows looks up.
            FAttrNames[&defs].push_back(attr.isEmpty() ? name : attr);
            // A nested field reads the FIELDS inside it into its child definitions, one level
            // deeper; any other FIELD has its content skipped.
            if (type == ftDataSet) {
                while (NextStart()) {
                    if (Is("FIELDS"))
                        ReadFields(def->ChildDefs(), depth + 1);
                    else
                        FXml.skipCurrentElement();
                }
            } else {
                FXml.skipCurrentElement();
            }
        }
    }

    // Only "true" in any case or "1" count; absent or other text is false.
    static bool IsTrue(const QString& s) {
        const QString t = s.trimmed();
        return t.compare("true", Qt::CaseInsensitive) == 0 || t == "1";
    }

    // Every child element is read as a row, whatever its name. An attribute matching no recorded
    // name is ignored, and a missing or non-numeric RowState reads as 0.
    void ReadRows(const TFieldDefs& defs, TClientRowSet& rows, int depth) {
        if (depth > MaxDepth)
            Fail(QStringLiteral("nested too deeply"));
        const std::vector<QString>& attrNames = FAttrNames[&defs];
        bool pendingOriginal = false;
        qint64 originalId = -1;
        while (NextStart()) {
            const int rowState = Attr("RowState").trimmed().toInt();
            std::vector<QVariant> values(static_cast<size_t>(defs.Count()));
            for (const QXmlStreamAttribute& a : FXml.attributes()) {
                if (a.name().compare(QLatin1String("RowState"), Qt::CaseInsensitive) == 0)
                    continue;
                int col = -1;
                for (size_t i = 0; i < attrNames.size(); ++i)
                    if (a.name().compare(attrNames[i], Qt::CaseInsensitive) == 0) {
                        col = static_cast<int>(i);
                        break;
                    }
                if (col < 0)
                    continue; // a value of no declared field
                const TFieldDef* def = defs.Items(col);
                QVariant v;
                if (!ParseValue(def->DataType(), a.value().toString(), v))
                    Fail(QStringLiteral("invalid value \"%1\" for field \"%2\"")
                             .arg(a.value().toString().left(40), def->Name()));
                values[static_cast<size_t>(col)] = v;
            }
            // Each nested column gets a fresh row set before the row's child elements are read, so
            // a row without nested elements still has an empty set.
            for (int i = 0; i < defs.Count(); ++i)
                if (defs.Items(i)->DataType() == ftDataSet)
                    values[static_cast<size_t>(i)] =
                        QVariant::fromValue(std::make_shared<TClientRowSet>());
            // Nested records: child elements named after the nested field.
            while (NextStart()) {
                int col = -1;
                for (size_t i = 0; i < attrNames.size(); ++i)
                    if (defs.Items(static_cast<int>(i))->DataType() == ftDataSet &&
                        FXml.name().compare(attrNames[i], Qt::CaseInsensitive) == 0)
                        col = static_cast<int>(i);
                if (col < 0) {
                    FXml.skipCurrentElement();
                    continue;
                }
                const TFieldDef* def = defs.Items(col);
                if (!def->ChildDefsOrNull()) {
                    FXml.skipCurrentElement();
                    continue;
                }
                ReadRows(*def->ChildDefsOrNull(),
                         *values[static_cast<size_t>(col)].value<TClientRowSetPtr>(), depth + 1);
            }
            TClientRowSet::TRow row;
            // RowState 2 is a deleted record whose values are also its originals. RowState 8
            // directly after a row with exactly 1 turns that earlier row into a modified record,
            // whose originals are its values so far and whose values are the new ones, and no new
            // record is made. An 8 with no 1 just before it reads as unmodified.
            if (rowState & 2) {
                row.Original = values;
                row.Values = std::move(values);
                row.Status = usDeleted;
            } else if ((rowState & 8) && pendingOriginal) {
                TClientRowSet::TRow& org = rows.Rows.at(originalId);
                org.Original = org.Values;
                org.Values = std::move(values);
                org.Status = usModified;
                pendingOriginal = false;
                continue;
            } else {
                row.Values = std::move(values);
                row.Status = (rowState & 4) ? usInserted : usUnmodified;
            }
            const qint64 id = rows.NextId++;
            rows.Rows.emplace(id, std::move(row));
            rows.Order.push_back(id);
            // Any row other than a 1 clears the pending state, so the 8 must follow its 1
            // immediately; a lone 1 stays an unmodified record.
            pendingOriginal = rowState == 1;
            originalId = id;
        }
    }

    QXmlStreamReader FXml;
    QString FSource;
    // Attribute names for each definition list, keyed by the list's address and parallel to its
    // items.
    std::unordered_map<const TFieldDefs*, std::vector<QString>> FAttrNames;
};

} // namespace

// The size check covers SetXMLData and streams as well as files. ReadPacket does not open the data
// set; callers do that afterwards.
void TClientDataSet::ReadPacket(const QByteArray& data, const QString& sourceName) {
    if (data.size() > MaxFileSize)
        DatabaseError(
            QStringLiteral("File \"%1\" is too large to be a data packet").arg(sourceName), this);
    TFieldDefs defs(this);
    auto rows = std::make_shared<TClientRowSet>();
    TPacketReader reader(data, sourceName);
    reader.Read(defs, *rows);
    // Nothing is changed before the whole packet has been read.
    FieldDefs().Assign(defs);
    FStore = std::move(rows);
    FUniqueKeys.clear();
    FHaveData = true;
    FDirty = false;
}

// Closing first may write unsaved data to FileName. Parse errors name the object, or XMLData when
// it has no name. If opening fails, the loaded rows are dropped while the new field definitions
// stay.
void TClientDataSet::SetXMLData(const QByteArray& data) {
    Close();
    ReadPacket(data, objectName().isEmpty() ? QStringLiteral("XMLData") : objectName());
    try {
        Open();
    } catch (...) {
        FStore.reset();
        FHaveData = false;
        throw;
    }
}

// Requires an open data set, like WritePacket.
QByteArray TClientDataSet::XMLData() {
    return WritePacket();
}

// An empty name means FileName. Closing first may save the current data to FileName. FileName
// itself is not changed, so changes to a loaded file are later written to FileName by a close, not
// to the file they came from.
void TClientDataSet::LoadFromFile(const QString& fileName) {
    const QString name = fileName.isEmpty() ? FFileName : fileName;
    Close();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(name, file.errorString()));
    if (file.size() > MaxFileSize)
        DatabaseError(QStringLiteral("File \"%1\" is too large to be a data packet").arg(name),
                      this);
    ReadPacket(file.readAll(), name);
    try {
        Open();
    } catch (const Exception& e) {
        FStore.reset();
        FHaveData = false;
        throw EDatabaseError(QStringLiteral("Cannot open \"%1\": %2").arg(name, e.Message()));
    }
}

// FDirty is cleared only when the file written is FileName, because that is the file a close would
// write.
void TClientDataSet::SaveToFile(const QString& fileName) {
    const QString name = fileName.isEmpty() ? FFileName : fileName;
    if (name.isEmpty())
        DatabaseError(QStringLiteral("File name missing"), this);
    WriteFileAtomic(name, WritePacket());
    if (name == FFileName)
        FDirty = false;
}

// Only the XML format is written; dfBinary is refused before anything is written.
void TClientDataSet::SaveToFile(const QString& fileName, TDataPacketFormat format) {
    if (format == dfBinary)
        DatabaseError(QStringLiteral("Cannot save \"%1\": the binary data-packet format is not "
                                     "supported; use the XML format")
                          .arg(fileName.isEmpty() ? FFileName : fileName),
                      this);
    SaveToFile(fileName);
}

// Rewinds the stream and reads it from its start, then loads and opens as SetXMLData does, closing
// the current data first.
void TClientDataSet::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    if (stream.Size() > MaxFileSize)
        DatabaseError(QStringLiteral("The stream is too large to be a data packet"), this);
    SetXMLData(stream.ReadBytes(-1));
}

// Unlike LoadFromStream, the stream position is not reset before writing.
void TClientDataSet::SaveToStream(TStream& stream) {
    stream.WriteBytes(WritePacket());
}
