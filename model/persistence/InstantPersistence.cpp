/*
 * Holds the persistence core of an object model: typed attributes (simple values, an owned part, a
 * reference, and lists of parts or references) that live inside TInstantObject, the class metadata
 * that lays out and creates those objects, and a connector base that passes store, retrieve,
 * dispose and select on to its Internal hooks. TInstantClassMetadata::CreateObject builds an
 * object, sizes one byte block for its attributes from what earlier objects of the class used, and
 * has CreateAttributes place one attribute per member in member order. Attributes report changes
 * to their owning object, which keeps a changed flag and calls its hooks. Objects are read and
 * written through a binary reader and writer and an XML writer, and the metadata converts between
 * the binary and text forms without creating objects. Names are looked up through
 * TInstantNameIndex, a hash table of ASCII names with letter case folded, which gives way to a
 * plain case-ignoring search once a non-ASCII name is added.
 */
#include "model/persistence/InstantPersistence.h"

#include "platform/rtl/Guards.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace {

// The streamable class record that every attribute reports as its class. It exists so that
// StreamableClass has a registered-style record to return, but no attribute is made through it:
// CreateInstance always throws with the class name.
class TInstantAttributeClass : public TInstantStreamableClass {
public:
    TInstantAttributeClass() : TInstantStreamableClass("TInstantAttribute", QString()) {}
    TInstantStreamable* CreateInstance(TObject*) const override {
        throw EInstantStreamError(InstantFmt("Class %s not streamable: ", {ClassName()}));
    }
};

// A function-local static, so the one record is built on first use and then shared by every
// attribute for the life of the program.
const TInstantAttributeClass& AttributeClass() {
    static const TInstantAttributeClass cls;
    return cls;
}

void EnsureRootClass();

// Block room of an attribute: a slot starts 8-byte aligned, as the kinds need.
constexpr std::size_t SlotSize(std::size_t size) {
    // Rounds up to the next multiple of 8 by adding 7 and clearing the low three bits: 1 gives 8,
    // 8 stays 8, 13 gives 16. This only works because 8 is a power of two.
    return (size + 7) & ~std::size_t(7);
}

// The bytes one attribute of a kind takes in an object's attribute block. KeepMembers adds these
// up over the members to get the first block size a class's objects are given. atUnknown adds
// nothing.
std::size_t SlotSizeOfKind(TInstantAttributeType type) {
    using T = TInstantAttributeType;
    switch (type) {
    case T::atInteger:
    case T::atEnum:
        return SlotSize(sizeof(TInstantInteger));
    case T::atFloat:
        return SlotSize(sizeof(TInstantFloat));
    case T::atCurrency:
        return SlotSize(sizeof(TInstantCurrency));
    case T::atBoolean:
        return SlotSize(sizeof(TInstantBoolean));
    case T::atString:
        return SlotSize(sizeof(TInstantString));
    case T::atMemo:
        return SlotSize(sizeof(TInstantMemo));
    case T::atDateTime:
        return SlotSize(sizeof(TInstantDateTime));
    case T::atDate:
        return SlotSize(sizeof(TInstantDate));
    case T::atTime:
        return SlotSize(sizeof(TInstantTime));
    case T::atBlob:
        return SlotSize(sizeof(TInstantBlob));
    case T::atGraphic:
        return SlotSize(sizeof(TInstantGraphic));
    case T::atPart:
        return SlotSize(sizeof(TInstantPart));
    case T::atReference:
        return SlotSize(sizeof(TInstantReference));
    case T::atParts:
        return SlotSize(sizeof(TInstantParts));
    case T::atReferences:
        return SlotSize(sizeof(TInstantReferences));
    case T::atUnknown:
        break;
    }
    return 0;
}

// Letter case ignored for ASCII: what a case-ignoring comparison of two ASCII
// names does.
constexpr quint32 FoldAscii(quint32 c) {
    // Only 'A' to 'Z' are changed. The unsigned subtraction makes anything below 'A' wrap to a
    // large number, so one compare checks both ends. For example 'Q' (0x51) becomes 0x71 'q',
    // while '_' and units above ASCII are left as they are.
    return c - 'A' < 26u ? c | 0x20u : c;
}

// The hash of a name with its letter case ignored, from its length and three
// of its letters: the comparison that follows reads them all.
template <class Unit> quint32 FoldedNameHash(const Unit* units, qsizetype size) {
    // Starting from the length spreads names that share letters but differ in size. "Id", "ID" and
    // "id" all read 'I' or 'i' and 'd' after folding, so they hash alike, which is what lets one
    // table slot serve every letter case of a name.
    quint32 h = quint32(size) * 0x9E3779B1u;
    // An empty name has no letters to read: its hash stays 0, from the size alone.
    if (size > 0)
        h ^= FoldAscii(quint32(units[0])) | FoldAscii(quint32(units[size / 2])) << 8 |
             FoldAscii(quint32(units[size - 1])) << 16;
    // The last multiply and shift mix the three letters into the low bits, which are the only bits
    // the table mask keeps.
    h *= 0x85EBCA6Bu;
    return h ^ (h >> 15);
}

// ORs every unit together: the result stays below 0x80 only if each unit does. An empty name
// counts as ASCII.
template <class Unit> bool IsAsciiName(const Unit* units, qsizetype size) {
    quint32 seen = 0;
    for (qsizetype i = 0; i < size; ++i)
        seen |= quint32(units[i]);
    return seen < 0x80;
}

// Kept: an ASCII name. Never true for Units outside ASCII.
template <class Unit> bool SameAsciiName(const QString& kept, const Unit* units, qsizetype size) {
    // The lengths are compared first, because names of unequal length cannot match and the folding
    // loop below reads kept at indexes 0 to size-1.
    if (kept.size() != size)
        return false;
    // Names are mostly asked for as they are spelled: a compare of whole words first.
    if constexpr (sizeof(Unit) == 1) {
        // One-byte units are taken as Latin-1 for the exact compare, so a name spelled exactly as
        // stored returns at once without folding each unit.
        if (QLatin1StringView(reinterpret_cast<const char*>(units), size) == QStringView(kept))
            return true;
    } else {
        if (QStringView(units, size) == QStringView(kept))
            return true;
    }
    // constData: utf16() would copy a string whose data is not its own.
    const char16_t* k = reinterpret_cast<const char16_t*>(kept.constData());
    // FoldAscii leaves units above ASCII unchanged, so any such unit in units differs from every
    // unit of an ASCII kept name, and the loop returns false.
    for (qsizetype i = 0; i < size; ++i)
        if (FoldAscii(k[i]) != FoldAscii(quint32(units[i])))
            return false;
    return true;
}

// The full Unicode case-ignoring compare, used where the ASCII index cannot answer. Comparing
// lengths first rejects most names cheaply.
bool SameName(const QString& a, QStringView b) {
    return a.size() == b.size() && QStringView(a).compare(b, Qt::CaseInsensitive) == 0;
}

// Maps an attribute kind to the kind of a published property. Memo, string and any kind not listed
// fall through to pkString.
TInstantPropertyKind PropertyKindOf(TInstantAttributeType type) {
    using T = TInstantAttributeType;
    switch (type) {
    case T::atInteger:
    case T::atEnum:
        return TInstantPropertyKind::pkInteger;
    case T::atFloat:
        return TInstantPropertyKind::pkFloat;
    case T::atCurrency:
        return TInstantPropertyKind::pkCurrency;
    case T::atBoolean:
        return TInstantPropertyKind::pkBoolean;
    case T::atDateTime:
    case T::atDate:
    case T::atTime:
        return TInstantPropertyKind::pkDateTime;
    case T::atBlob:
    case T::atGraphic:
        return TInstantPropertyKind::pkBlob;
    case T::atPart:
    case T::atReference:
        return TInstantPropertyKind::pkObject;
    default:
        return TInstantPropertyKind::pkString;
    }
}

// The one throw used for stream values of the wrong type. [[noreturn]] lets the callers go on
// after it with no return path.
[[noreturn]] void InvalidPropertyValue() {
    throw EReadError("Invalid property value");
}

// A short text read from a stream, sharing the copy of the same text read
// last: Ids and codes come back thousands of times in a game, and each shared
// copy is an allocation less to keep and to free.
// The slot of a short text among those read last, by its length and a few units.
QString& RecentTextSlot(qsizetype size, char16_t first, char16_t middle, char16_t last) {
    // thread_local gives each thread its own 256 slots, so no lock is needed. A slot keeps only
    // the last text that hashed to it, and a text that collides simply replaces it.
    thread_local std::array<QString, 256> recent;
    quint32 h = quint32(size) * 0x9E3779B1u;
    h ^= quint32(first) | quint32(middle) << 8 | quint32(last) << 16;
    h *= 0x85EBCA6Bu;
    // The low 8 bits of the mixed hash pick one of the 256 slots.
    return recent[(h ^ (h >> 15)) & 255];
}

// Texts that are empty or longer than this bypass the recent-text slots.
constexpr qsizetype SharedTextSize = 32;

// On a hit it returns the slot's copy, so the value the caller stores shares the slot's data and
// the text just read can be freed. On a miss it puts the text in the slot and returns the text
// itself. The reference is meant to be used at once, as the callers pass it straight to SetValue.
const QString& SharedReadText(const QString& text) {
    const qsizetype size = text.size();
    if (size == 0 || size > SharedTextSize)
        return text;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    QString& slot = RecentTextSlot(size, units[0], units[size / 2], units[size - 1]);
    // QString == compares the contents. Equal contents are enough to share the copy already kept.
    if (slot == text)
        return slot;
    slot = text;
    return text;
}

// The same for a text read as Latin-1 bytes, without a copy of a text shared.
QString SharedReadLatin1(QByteArrayView bytes) {
    // On a hit no QString is built from the bytes at all: the slot is returned by value and shares
    // its data. On a miss the slot is rebuilt from the bytes and then returned.
    const qsizetype size = bytes.size();
    if (size == 0 || size > SharedTextSize)
        return QString::fromLatin1(bytes);
    // The bytes are read as unsigned so that values 0x80 to 0xFF hash as the same numbers their
    // Latin-1 characters have. A text therefore lands in the same slot whether it comes as bytes
    // here or as a QString in SharedReadText.
    const auto* units = reinterpret_cast<const unsigned char*>(bytes.data());
    QString& slot = RecentTextSlot(size, units[0], units[size / 2], units[size - 1]);
    if (slot.size() != size || QStringView(slot) != QLatin1StringView(bytes))
        slot = QString::fromLatin1(bytes);
    return slot;
}

} // namespace

// ---------------------------------------------------------------------------
// TInstantNameIndex

void TInstantNameIndex::Add(const QString& name, int value, bool lastWins) {
    // Once a non-ASCII name has been added, the index stays off for good. Add then does nothing,
    // and FindUnits answers NeedsSearch so that callers fall back to a case-ignoring search.
    if (!FAllAscii)
        return;
    const char16_t* units = reinterpret_cast<const char16_t*>(name.constData());
    const quint32 hash = FoldedNameHash(units, name.size());
    // The first non-ASCII name empties the table and turns the index off, because the folding hash
    // and compare only hold for ASCII.
    if (!IsAsciiName(units, name.size())) {
        // Found by comparing from now on.
        FAllAscii = false;
        FEntries.clear();
        FCount = 0;
        return;
    }
    // The table size is kept a power of two (16, then doubled), so & mask wraps each probe around
    // the table. When the table is empty the mask is never used.
    const std::size_t mask = FEntries.size() - 1;
    // This is linear probing: the walk goes from the hash slot until it reaches an empty slot
    // (Value == NotFound). A name already present in any letter case gets its value replaced only
    // when lastWins is set, so by default the first value added for a name is kept.
    if (!FEntries.empty())
        for (std::size_t i = hash & mask; FEntries[i].Value != NotFound; i = (i + 1) & mask)
            if (SameAsciiName(FEntries[i].Name, units, name.size())) {
                if (lastWins)
                    FEntries[i].Value = value;
                return;
            }
    // The table grows before it would pass half full. The first Add (FCount 0, 1*2 > 0) makes 16
    // slots. The 9th name (9*2 = 18 > 16) doubles the table to 32 and places the old entries
    // again. Keeping the table at most half full means a probe always reaches an empty slot.
    if (std::size_t(FCount + 1) * 2 > FEntries.size()) {
        std::vector<TEntry> old = std::move(FEntries);
        FEntries.assign(std::max<std::size_t>(16, old.size() * 2), TEntry{});
        for (TEntry& e : old)
            if (e.Value != NotFound)
                Place(std::move(e));
    }
    Place(TEntry{name, value});
    ++FCount;
}

// Puts an entry in the first empty slot from its hash. The caller must know that the name is
// absent and that a slot is free, which Add's duplicate check and growth step make sure of.
void TInstantNameIndex::Place(TEntry entry) {
    const quint32 hash = FoldedNameHash(reinterpret_cast<const char16_t*>(entry.Name.constData()),
                                        entry.Name.size());
    const std::size_t mask = FEntries.size() - 1;
    std::size_t i = hash & mask;
    while (FEntries[i].Value != NotFound)
        i = (i + 1) & mask;
    FEntries[i] = std::move(entry);
}

// Returns the stored value, NotFound when the index can say for certain that the name is absent,
// or NeedsSearch when only a case-ignoring search can tell.
template <class Unit> int TInstantNameIndex::FindUnits(const Unit* units, qsizetype size) const {
    if (!FAllAscii)
        return NeedsSearch;
    // A match is an ASCII name: the query is ASCII then; a miss asks.
    if (!FEntries.empty()) {
        const std::size_t mask = FEntries.size() - 1;
        for (std::size_t i = FoldedNameHash(units, size) & mask; FEntries[i].Value != NotFound;
             i = (i + 1) & mask)
            if (SameAsciiName(FEntries[i].Name, units, size))
                return FEntries[i].Value;
    }
    // Every stored name is ASCII and is compared with case folded, so a miss for an ASCII query is
    // final. A query with other units might still equal a stored name under Unicode case rules,
    // which only the caller's own search applies.
    return IsAsciiName(units, size) ? NotFound : NeedsSearch;
}

int TInstantNameIndex::Find(QStringView name) const {
    // A QStringView passes its UTF-16 units as they are, with no copy.
    return FindUnits(name.utf16(), name.size());
}

int TInstantNameIndex::FindUtf8(QByteArrayView name) const {
    // UTF-8 bytes are passed as unsigned units. An ASCII name's bytes equal its UTF-16 units, so
    // the hash and compare give the same answer as for the decoded name. Any byte of 0x80 or above
    // makes a miss come back as NeedsSearch.
    return FindUnits(reinterpret_cast<const unsigned char*>(name.data()), name.size());
}

// ---------------------------------------------------------------------------
// TInstantAttribute

TInstantAttribute::TInstantAttribute(TInstantObject* owner, const QString& name)
    : FOwner(owner), FName(name) {}

TInstantAttribute::~TInstantAttribute() = default;

const TInstantStreamableClass* TInstantAttribute::StreamableClass() const {
    // Every attribute reports the one shared record, whatever its kind.
    return &AttributeClass();
}

void TInstantAttribute::SetMetadata(const TInstantAttributeMetadata* metadata) {
    // Any XML this attribute had written and kept is dropped first, because WriteOwnXML writes the
    // name taken from the metadata row.
    ForgetWrittenXML();
    if (FNamedByMetadata && metadata != FMetadata) {
        // Keeps the name it was given by the row before.
        FName = FMetadata->Name;
        FNamedByMetadata = false;
    }
    FMetadata = metadata;
    // An unnamed attribute given a row is marked as named by it. That flag is what the branch
    // above checks when the attribute is later moved to another row.
    if (metadata && FName.isEmpty())
        FNamedByMetadata = true;
    // Initialize runs only after FMetadata points to the new row.
    Initialize();
}

Variant TInstantAttribute::AsVariant() const {
    // The base Variant forms go through text. Each kind below overrides them with its own
    // conversion.
    return Variant(AsString());
}

void TInstantAttribute::SetAsVariant(const Variant& value) {
    SetAsString(value.AsString());
}

void TInstantAttribute::SetIsChanged(bool value) {
    // Only true goes through Changed, which sends the owner's notifications. false clears the flag
    // through Unchanged.
    if (value)
        Changed();
    else
        Unchanged();
}

void TInstantAttribute::Changed() {
    // Also while changes are disabled: what is written changes all the same.
    ForgetWrittenXML();
    // An attribute with no owner sets its own flag. With an owner, the attribute's flag and the
    // owner's FAttributeChanged are set only while the owner has changes enabled. Unchanged reads
    // FAttributeChanged to decide whether it must visit every attribute. The AttributeChanged hook
    // runs in both cases.
    if (!FOwner)
        FIsChanged = true;
    else if (!FOwner->ChangesDisabled())
        FIsChanged = FOwner->FAttributeChanged = true;
    if (FOwner)
        FOwner->AttributeChanged(this);
}

bool TInstantAttribute::IsStreamed() const {
    // A member whose row is not stored is never written. Otherwise an attribute is written if it
    // is mandatory, off its default, or was created off its default. That last case matters: a new
    // object starts with the created value, so leaving out an attribute that was later set back to
    // its default would read back as the created value and not the default.
    if (FMetadata && !FMetadata->IsStored)
        return false;
    return IsMandatory() || !IsDefault() || FCreatedOffDefault;
}

void TInstantAttribute::RememberCreationState() {
    // Called by CreateObject after AfterCreate. Only simple attributes can be marked as created
    // off their default.
    ForgetWrittenXML();
    FCreatedOffDefault = Category() == TInstantAttributeCategory::acSimple && !IsDefault();
}

// ---------------------------------------------------------------------------
// Simple attributes

void TInstantInteger::SetValue(qint32 value) {
    // A value equal to the one held changes nothing, so setting the same value does not mark the
    // attribute changed.
    if (value != FValue) {
        FValue = value;
        Changed();
    }
}

QString TInstantInteger::AsString() const {
    return QString::number(FValue);
}

void TInstantInteger::SetAsString(const QString& value) {
    SetValue(InstantStrToInt(value));
}

void TInstantInteger::SetAsVariant(const Variant& value) {
    // An empty or null Variant is taken as 0.
    SetValue(value.IsEmptyOrNull() ? 0 : value.AsInteger());
}

bool TInstantInteger::IsDefault() const {
    if (Metadata() && Metadata()->HasDefaultValue()) {
        // The default's text against the value's, without making a string.
        char digits[16];
        // 16 chars hold any qint32, which needs at most 11 with its sign. The value's text is
        // compared with the default's text, so a default spelled "7" matches 7 but "+7" does not.
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, FValue);
        return QLatin1StringView(digits, end - digits) == Metadata()->DefaultValue;
    }
    return FValue == 0;
}

void TInstantInteger::Assign(const TInstantAttribute& source) {
    if (auto* s = dynamic_cast<const TInstantInteger*>(&source))
        SetValue(s->FValue);
    else
        SetAsString(source.AsString());
}

void TInstantInteger::Reset() {
    // Reset sets the value without calling Changed, so a reset does not count as a change. Any
    // kept XML is dropped all the same, because the written value changes.
    ForgetWrittenXML();
    FValue = 0;
    if (Metadata() && Metadata()->HasDefaultValue()) {
        try {
            FValue = InstantStrToInt(Metadata()->DefaultValue);
        } catch (const EConvertError&) {
            // A default that is not a number leaves 0.
        }
    }
}

void TInstantInteger::ReadObject(TInstantReader& reader) {
    SetValue(reader.ReadInteger());
}

void TInstantInteger::WriteObject(TInstantWriter& writer) const {
    writer.WriteInteger(FValue);
}

void TInstantInteger::WriteXMLValue(TInstantXMLWriter& writer) const {
    writer.Producer().WriteIntegerData(FValue);
}

void TInstantFloat::SetValue(double value) {
    // The sign is compared too. -0.0 == 0.0 is true, so without signbit, setting -0.0 over 0.0
    // would leave 0.0 stored. A NaN never equals itself, so setting NaN always counts as a change.
    if (value != FValue || std::signbit(value) != std::signbit(FValue)) {
        FValue = value;
        Changed();
    }
}

QString TInstantFloat::AsString() const {
    return InstantFloatToStr(FValue);
}

void TInstantFloat::SetAsString(const QString& value) {
    SetValue(InstantStrToFloat(value));
}

void TInstantFloat::SetAsVariant(const Variant& value) {
    SetValue(value.IsEmptyOrNull() ? 0.0 : value.AsFloat());
}

bool TInstantFloat::IsDefault() const {
    // The value is compared as AsString prints it against the default's text. A default must
    // therefore be spelled as InstantFloatToStr would write it.
    if (Metadata() && Metadata()->HasDefaultValue())
        return AsString() == Metadata()->DefaultValue;
    return FValue == 0;
}

void TInstantFloat::Assign(const TInstantAttribute& source) {
    if (auto* s = dynamic_cast<const TInstantFloat*>(&source))
        SetValue(s->FValue);
    else
        SetAsString(source.AsString());
}

void TInstantFloat::Reset() {
    ForgetWrittenXML();
    FValue = 0;
    if (Metadata() && Metadata()->HasDefaultValue()) {
        try {
            FValue = InstantStrToFloat(Metadata()->DefaultValue);
        } catch (const EConvertError&) {
        }
    }
}

void TInstantFloat::ReadObject(TInstantReader& reader) {
    SetValue(reader.ReadFloat());
}

void TInstantFloat::WriteObject(TInstantWriter& writer) const {
    writer.WriteFloat(FValue);
}

void TInstantFloat::WriteXMLValue(TInstantXMLWriter& writer) const {
    // Through the stored 10-byte form, as the binary form would give it back.
    writer.Producer().WriteData(InstantFloatToStr(ExtendedToDouble(DoubleToExtended(FValue))));
}

void TInstantCurrency::SetValue(Currency value) {
    if (value != FValue) {
        FValue = value;
        Changed();
    }
}

QString TInstantCurrency::AsString() const {
    return InstantCurrToStr(FValue);
}

void TInstantCurrency::SetAsString(const QString& value) {
    SetValue(InstantStrToCurr(value));
}

void TInstantCurrency::SetAsVariant(const Variant& value) {
    // A Variant reaches the currency through float text, parsed the same way as SetAsString.
    SetValue(value.IsEmptyOrNull() ? 0 : InstantStrToCurr(InstantFloatToStr(value.AsFloat())));
}

bool TInstantCurrency::IsDefault() const {
    // With no metadata, the text the value is compared with is empty.
    return AsString() == (Metadata() ? Metadata()->DefaultValue : QString());
}

void TInstantCurrency::Assign(const TInstantAttribute& source) {
    if (auto* s = dynamic_cast<const TInstantCurrency*>(&source))
        SetValue(s->FValue);
    else
        SetAsString(source.AsString());
}

void TInstantCurrency::Reset() {
    ForgetWrittenXML();
    FValue = 0;
    if (Metadata() && Metadata()->HasDefaultValue()) {
        try {
            FValue = InstantStrToCurr(Metadata()->DefaultValue);
        } catch (const EConvertError&) {
        }
    }
}

void TInstantCurrency::ReadObject(TInstantReader& reader) {
    SetValue(reader.ReadCurrency());
}

void TInstantCurrency::WriteObject(TInstantWriter& writer) const {
    writer.WriteCurrency(FValue);
}

void TInstantCurrency::WriteXMLValue(TInstantXMLWriter& writer) const {
    writer.Producer().WriteEscapedData(InstantCurrToStr(FValue));
}

void TInstantBoolean::SetValue(bool value) {
    if (value != FValue) {
        FValue = value;
        Changed();
    }
}

QString TInstantBoolean::AsString() const {
    // SetAsString accepts "TRUE" in any case without trimming, or "1" after trimming. So " 1 "
    // gives true, while " true" and "yes" give false.
    return FValue ? "True" : "False";
}

void TInstantBoolean::SetAsString(const QString& value) {
    SetValue(value.compare("TRUE", Qt::CaseInsensitive) == 0 || value.trimmed() == "1");
}

void TInstantBoolean::SetAsVariant(const Variant& value) {
    SetValue(!value.IsEmptyOrNull() && value.AsBoolean());
}

bool TInstantBoolean::IsDefault() const {
    // The default is true only when the row's default spells TRUE in some letter case. Any other
    // text, or no metadata, gives false.
    const bool def =
        Metadata() && Metadata()->DefaultValue.compare("TRUE", Qt::CaseInsensitive) == 0;
    return FValue == def;
}

void TInstantBoolean::Assign(const TInstantAttribute& source) {
    if (auto* s = dynamic_cast<const TInstantBoolean*>(&source))
        SetValue(s->FValue);
    else
        SetAsString(source.AsString());
}

void TInstantBoolean::Reset() {
    ForgetWrittenXML();
    FValue = Metadata() && Metadata()->DefaultValue.compare("TRUE", Qt::CaseInsensitive) == 0;
}

void TInstantBoolean::ReadObject(TInstantReader& reader) {
    SetValue(reader.ReadBoolean());
}

void TInstantBoolean::WriteObject(TInstantWriter& writer) const {
    writer.WriteBoolean(FValue);
}

void TInstantBoolean::WriteXMLValue(TInstantXMLWriter& writer) const {
    // The XML form is upper case, which both SetAsString and ConvertToBinary accept in any case.
    writer.Producer().WriteDataUtf8(FValue ? "TRUE" : "FALSE");
}

void TInstantString::SetValue(const QString& value) {
    // SetValue goes through StoreValue, the one place where the change test and Changed are made
    // for strings.
    StoreValue(value);
}

void TInstantString::StoreValue(const QString& value) {
    if (value != FValue) {
        FValue = value;
        Changed();
    }
}

void TInstantString::SetAsVariant(const Variant& value) {
    SetValue(value.IsEmptyOrNull() ? QString() : value.AsString());
}

bool TInstantString::IsDefault() const {
    return FValue == (Metadata() ? Metadata()->DefaultValue : QString());
}

void TInstantString::Assign(const TInstantAttribute& source) {
    SetValue(source.AsString());
}

void TInstantString::Reset() {
    ForgetWrittenXML();
    FValue = Metadata() ? Metadata()->DefaultValue : QString();
}

void TInstantString::ReadObject(TInstantReader& reader) {
    // Short texts, the most read, are looked for among those read last first.
    if (reader.NextValue() == vaString) {
        // NextValue only looks at the type marker, so ReadValue is needed to consume it before the
        // string bytes are read.
        reader.ReadValue();
        SetValue(SharedReadLatin1(reader.ReadStrBytes()));
        return;
    }
    // Any other string encoding is read as a QString and then shared through the same recent-text
    // slots.
    const QString text = reader.ReadString();
    SetValue(SharedReadText(text));
}

void TInstantString::WriteObject(TInstantWriter& writer) const {
    writer.WriteString(FValue);
}

void TInstantString::WriteXMLValue(TInstantXMLWriter& writer) const {
    writer.Producer().WriteEscapedText(FValue);
}

void TInstantDateTime::SetValue(TDateTime value) {
    if (value != FValue) {
        FValue = value;
        Changed();
    }
}

QString TInstantDateTime::AsString() const {
    return DateTimeToStr(FValue);
}

void TInstantDateTime::SetAsString(const QString& value) {
    SetValue(value.trimmed().isEmpty() ? 0.0 : StrToDateTime(value));
}

void TInstantDateTime::SetAsVariant(const Variant& value) {
    SetValue(value.IsEmptyOrNull() ? 0.0 : value.AsDateTime());
}

TDateTime TInstantDateTime::DefaultDateTime() const {
    if (!Metadata() || !Metadata()->HasDefaultValue())
        return 0;
    try {
        return InstantStrToDateTime(Metadata()->DefaultValue);
    } catch (const Exception&) {
        return 0;
    }
}

bool TInstantDateTime::IsDefault() const {
    return FValue == DefaultDateTime();
}

void TInstantDateTime::Assign(const TInstantAttribute& source) {
    if (auto* s = dynamic_cast<const TInstantDateTime*>(&source))
        SetValue(s->FValue);
    else
        SetAsString(source.AsString());
}

void TInstantDateTime::Reset() {
    ForgetWrittenXML();
    FValue = DefaultDateTime();
}

void TInstantDateTime::ReadObject(TInstantReader& reader) {
    SetValue(reader.ReadDate());
}

void TInstantDateTime::WriteObject(TInstantWriter& writer) const {
    writer.WriteDate(FValue);
}

void TInstantDateTime::WriteXMLValue(TInstantXMLWriter& writer) const {
    writer.Producer().WriteDateTimeData(FValue);
}

void TInstantBlob::SetValue(const QByteArray& value) {
    if (value != FValue) {
        FValue = value;
        Changed();
    }
}

QString TInstantBlob::AsString() const {
    // The text form is Latin-1, one char per byte, so bytes survive a round trip through AsString
    // and SetAsString. Chars above 0xFF set by text do not survive toLatin1.
    return QString::fromLatin1(FValue);
}

void TInstantBlob::SetAsString(const QString& value) {
    SetValue(value.toLatin1());
}

void TInstantBlob::SetAsVariant(const Variant& value) {
    SetAsString(value.IsEmptyOrNull() ? QString() : value.AsString());
}

bool TInstantBlob::IsDefault() const {
    return FValue == (Metadata() ? Metadata()->DefaultValue.toLatin1() : QByteArray());
}

void TInstantBlob::Assign(const TInstantAttribute& source) {
    if (auto* s = dynamic_cast<const TInstantBlob*>(&source))
        SetValue(s->FValue);
    else
        SetAsString(source.AsString());
}

void TInstantBlob::Reset() {
    ForgetWrittenXML();
    FValue = Metadata() ? Metadata()->DefaultValue.toLatin1() : QByteArray();
}

void TInstantBlob::ReadObject(TInstantReader& reader) {
    // A value that is not binary is skipped first, so the reader stands after it when the error is
    // thrown.
    if (reader.NextValue() != vaBinary) {
        reader.SkipValue();
        InvalidPropertyValue();
    }
    SetValue(reader.ReadBinary());
}

void TInstantBlob::WriteObject(TInstantWriter& writer) const {
    writer.WriteBinary(FValue);
}

void TInstantBlob::WriteXMLValue(TInstantXMLWriter& writer) const {
    // Two upper-case hex digits per byte. ConvertToBinary reads this back with InstantHexToBinary.
    writer.Producer().WriteDataUtf8(FValue.toHex().toUpper());
}

// ---------------------------------------------------------------------------
// Complex attributes

const TInstantClassMetadata* TInstantComplex::RequiredClass() const {
    // The class is looked up by name and, once found, kept in the row's ObjectClass. A class not
    // yet registered is looked up again on the next call, because only a found class is kept.
    const TInstantAttributeMetadata* meta = Metadata();
    if (!meta)
        return nullptr;
    if (const TInstantClassMetadata* kept = meta->ObjectClass.Get())
        return kept;
    const TInstantClassMetadata* cls = FindInstantClass(meta->ObjectClassName);
    if (cls)
        meta->ObjectClass.Keep(cls);
    return cls;
}

QString TInstantComplex::RequiredClassName() const {
    return Metadata() ? Metadata()->ObjectClassName : QString();
}

void TInstantComplex::SetAsString(const QString&) {
    throw EInstantError(InstantFmt("Attribute %s cannot be set as text", {Name()}));
}

void TInstantComplex::Reset() {}

void TInstantComplex::CheckObjectClass(const TInstantObject* object) const {
    const TInstantClassMetadata* required = RequiredClass();
    // A null object, or a row whose class cannot be found, passes the check. Otherwise the
    // object's class must be the required class or inherit from it.
    if (object && required && !object->StreamableClass()->InheritsFrom(required))
        throw EInstantError(InstantFmt("Unexpected class %s. Expected class %s",
                                       {object->ClassName(), required->ClassName()}));
}

TInstantPart::~TInstantPart() {
    Detach();
}

void TInstantPart::Detach() {
    // FObject is cleared before the old object is disowned and released, so anything reached
    // during Release already sees the part as empty.
    if (FObject) {
        TInstantObject* old = FObject;
        FObject = nullptr;
        old->SetOwnership(nullptr, nullptr);
        old->Release();
    }
}

TInstantObject* TInstantPart::Value() {
    // The part's object is made on first use from the required class, through the owner's
    // connector when there is one. Once Value has run, a part always has an object. It throws when
    // the class is not registered.
    if (!FObject) {
        const TInstantClassMetadata* cls = RequiredClass();
        if (!cls)
            throw EInstantError(InstantFmt("Class %s not found", {RequiredClassName()}));
        FObject = cls->CreateObject(Owner() ? Owner()->Connector() : nullptr);
        FObject->SetOwnership(Owner(), this);
    }
    return FObject;
}

void TInstantPart::SetValue(TInstantObject* object) {
    if (object == FObject)
        return;
    if (object) {
        CheckObjectClass(object);
        // A part owns its object, so an object already owned by another part or list is refused
        // before the current one is detached.
        if (object->IsOwned())
            throw EInstantError(InstantFmt("Object %s('%s') already belongs to another object",
                                           {object->ClassName(), object->Id()}));
    }
    Detach();
    FObject = object;
    if (object)
        object->SetOwnership(Owner(), this);
    Changed();
}

bool TInstantPart::IsDefault() const {
    // The part is at its default when it has no object, or when its object's class is exactly the
    // required one (not a subclass) and the object is itself at its default.
    return !FObject || (FObject->Metadata() == RequiredClass() && FObject->IsDefault());
}

bool TInstantPart::IsChanged() const {
    return TInstantComplex::IsChanged() || (FObject && FObject->IsChanged());
}

void TInstantPart::Unchanged() {
    TInstantComplex::Unchanged();
    if (FObject)
        FObject->Unchanged();
}

void TInstantPart::Assign(const TInstantAttribute& source) {
    auto* s = dynamic_cast<const TInstantPart*>(&source);
    if (!s)
        throw EInstantError(InstantFmt("Cannot assign %s to %s", {source.Name(), Name()}));
    if (!s->FObject) {
        SetValue(nullptr);
        return;
    }
    // Clone hands back a new reference, which the guard adopts, so a throwing SetValue releases
    // the clone. SetValue keeps the object without adding a reference of its own, so after success
    // the guard gives its reference up to the part.
    TInstantRef<TInstantObject> copy = TInstantRef<TInstantObject>::Adopt(
        s->FObject->Clone(Owner() ? Owner()->Connector() : nullptr));
    SetValue(copy.get());
    copy.release();
}

void TInstantPart::Reset() {
    ForgetWrittenXML();
    Detach();
}

void TInstantPart::ReadObject(TInstantReader& reader) {
    // This consumes the empty ident that WriteObject writes before the object.
    reader.ReadIdent();
    TInstantConnector* connector = Owner() ? Owner()->Connector() : nullptr;
    TInstantRef<TInstantObject> object = TInstantRef<TInstantObject>::Adopt(
        static_cast<TInstantObject*>(reader.ReadObject(nullptr, connector, RequiredClass())));
    SetValue(object.get());
    object.release();
}

void TInstantPart::WriteObject(TInstantWriter& writer) const {
    writer.WriteIdent(QString());
    // WriteObject calls the non-const Value, so writing a part that has no object creates one of
    // the required class and writes it.
    writer.WriteObject(*const_cast<TInstantPart*>(this)->Value());
}

void TInstantPart::WriteXMLValue(TInstantXMLWriter& writer) const {
    const_cast<TInstantPart*>(this)->Value()->WriteObjectXML(writer);
}

TInstantReference::~TInstantReference() {
    ReleaseObject();
}

void TInstantReference::ReleaseObject() {
    if (FObject) {
        TInstantObject* old = FObject;
        FObject = nullptr;
        old->Release();
    }
}

TInstantObject* TInstantReference::Value() {
    // A reference kept only as class and Id is loaded through the owner's connector on first use.
    // With no owner, no connector or an unknown class it stays null, and the next call tries
    // again.
    if (!FObject && !FObjectId.isEmpty()) {
        const TInstantClassMetadata* cls = FindInstantClass(FObjectClassName);
        TInstantConnector* connector = Owner() ? Owner()->Connector() : nullptr;
        if (cls && connector)
            FObject = cls->Retrieve(FObjectId, connector);
    }
    return FObject;
}

void TInstantReference::SetValue(TInstantObject* object) {
    // Setting the same loaded object does nothing. Setting null returns early only when no Id is
    // kept, so after SetReference("TFoo", "7"), SetValue(nullptr) still clears the class and Id.
    if (object == FObject && (object || FObjectId.isEmpty()))
        return;
    CheckObjectClass(object);
    // The reference holds one count on its loaded object. It is taken here and given back by
    // ReleaseObject.
    if (object)
        object->AddRef();
    ReleaseObject();
    FObject = object;
    FObjectClassName = object ? object->ClassName() : QString();
    FObjectId = object ? object->Id() : QString();
    Changed();
}

void TInstantReference::SetReference(const QString& className, const QString& objectId) {
    // Only the class name and Id are kept, with no class check. The object is loaded by Value when
    // it is first asked for.
    ReleaseObject();
    FObjectClassName = className;
    FObjectId = objectId;
    Changed();
}

QString TInstantReference::ObjectClassName() const {
    // A loaded object's own class and Id win over the kept text.
    return FObject ? FObject->ClassName() : FObjectClassName;
}

QString TInstantReference::ObjectId() const {
    return FObject ? FObject->Id() : FObjectId;
}

bool TInstantReference::IsDefault() const {
    // A reference is at its default when it is empty, or when it names exactly the required class
    // and an Id equal to the row's default text.
    if (!HasReference())
        return true;
    return Metadata() && Metadata()->HasDefaultValue() &&
           ObjectClassName() == RequiredClassName() && ObjectId() == Metadata()->DefaultValue;
}

void TInstantReference::Assign(const TInstantAttribute& source) {
    auto* s = dynamic_cast<const TInstantReference*>(&source);
    if (!s)
        throw EInstantError(InstantFmt("Cannot assign %s to %s", {source.Name(), Name()}));
    if (s->FObject)
        SetValue(s->FObject);
    else
        SetReference(s->FObjectClassName, s->FObjectId);
}

void TInstantReference::Reset() {
    ForgetWrittenXML();
    ReleaseObject();
    FObjectClassName.clear();
    FObjectId.clear();
}

void TInstantReference::ReadObject(TInstantReader& reader) {
    // The stream holds an empty ident, the class name, the Id and two list ends. If any read
    // fails, the reference is reset and the error is thrown on, so a half-read value is not kept.
    try {
        reader.ReadIdent();
        const QString className = reader.ReadStr();
        const QString id = reader.ReadStr();
        reader.ReadListEnd();
        reader.ReadListEnd();
        SetReference(className, id);
    } catch (...) {
        Reset();
        throw;
    }
}

void TInstantReference::WriteObject(TInstantWriter& writer) const {
    writer.WriteIdent(QString());
    writer.WriteStr(ObjectClassName());
    writer.WriteStr(ObjectId());
    writer.WriteListEnd();
    writer.WriteListEnd();
}

namespace {

// A reference as its text form gives it: the element of its class with only the Id.
void WriteReferenceXML(TInstantXMLWriter& writer, const QString& className, const QString& id) {
    // The class is found by its name as the binary form keeps it (cut at 255 bytes).
    char buffer[256];
    // The UTF-8 name goes into buffer, or into spill when it is too long for it. A view lying in
    // buffer means the name was not cut, so ClassName itself is looked up. Otherwise the class is
    // looked up by the text of the bytes returned.
    QByteArray spill;
    const QByteArrayView name = InstantShortTextUtf8(className, buffer, spill);
    const TInstantStreamableClass* cls = name.data() == buffer
                                             ? GetInstantStreamableClass(className)
                                             : GetInstantStreamableClass(QString::fromUtf8(name));
    // ReferenceWritten is counted so that WriteObjectXML can see that an object's XML held a
    // reference, and then not keep it.
    writer.ReferenceWritten();
    writer.BeginObject(*cls, id);
    writer.EndObject();
}

} // namespace

void TInstantReference::WriteXMLValue(TInstantXMLWriter& writer) const {
    WriteReferenceXML(writer, ObjectClassName(), ObjectId());
}

// ---------------------------------------------------------------------------
// Containers

void TInstantContainer::CheckIndex(int index) const {
    // Valid indexes run from 0 to Count()-1, so any index fails on an empty list.
    if (index < 0 || index >= Count())
        throw EInstantError(InstantFmt("List index out of bounds (%d)", {QString::number(index)}));
}

void TInstantContainer::NotifyBefore(TInstantContentChangeType type, TInstantObject* object,
                                     int index) {
    if (Owner())
        Owner()->BeforeContentChange(this, type, object, index);
}

void TInstantContainer::NotifyAfter(TInstantContentChangeType type, TInstantObject* object,
                                    int index) {
    if (Owner())
        Owner()->AfterContentChange(this, type, object, index);
}

TInstantObject* TInstantContainer::Items(int index) {
    CheckIndex(index);
    return InternalGetItem(index);
}

void TInstantContainer::SetItems(int index, TInstantObject* object) {
    CheckIndex(index);
    if (!object)
        throw EInstantError(InstantFmt("Cannot put nil into %s", {Name()}));
    // Putting the object already at that index does nothing: no hooks run and nothing is marked
    // changed.
    if (InternalPeekItem(index) == object)
        return;
    CheckObjectClass(object);
    // Only a parts list refuses objects already owned. A references list may share an object with
    // others.
    if (AttributeType() == TInstantAttributeType::atParts && object->IsOwned())
        throw EInstantError(InstantFmt("Object %s('%s') already belongs to another object",
                                       {object->ClassName(), object->Id()}));
    NotifyBefore(TInstantContentChangeType::ctReplace, object, index);
    InternalReplace(index, object);
    Changed();
    NotifyAfter(TInstantContentChangeType::ctReplace, object, index);
}

int TInstantContainer::Add(TInstantObject* object) {
    // Add is Insert at index Count(), and it returns that index.
    const int index = Count();
    Insert(index, object);
    return index;
}

void TInstantContainer::Insert(int index, TInstantObject* object) {
    // Unlike CheckIndex, Insert accepts index == Count(), which appends.
    if (index < 0 || index > Count())
        throw EInstantError(InstantFmt("List index out of bounds (%d)", {QString::number(index)}));
    if (!object)
        throw EInstantError(InstantFmt("Cannot put nil into %s", {Name()}));
    CheckObjectClass(object);
    if (AttributeType() == TInstantAttributeType::atParts && object->IsOwned())
        throw EInstantError(InstantFmt("Object %s('%s') already belongs to another object",
                                       {object->ClassName(), object->Id()}));
    NotifyBefore(TInstantContentChangeType::ctAdd, object, index);
    InternalInsert(index, object);
    Changed();
    NotifyAfter(TInstantContentChangeType::ctAdd, object, index);
}

void TInstantContainer::Delete(int index) {
    CheckIndex(index);
    // Keeps the object alive until the hooks have seen it.
    TInstantRef<TInstantObject> keep =
        TInstantRef<TInstantObject>::Share(const_cast<TInstantObject*>(InternalPeekItem(index)));
    NotifyBefore(TInstantContentChangeType::ctRemove, keep.get(), index);
    // The before hook sees the item still in the list, and the after hook sees it gone. keep holds
    // its own reference across both.
    InternalDelete(index);
    Changed();
    NotifyAfter(TInstantContentChangeType::ctRemove, keep.get(), index);
}

int TInstantContainer::Remove(TInstantObject* object) {
    const int index = IndexOf(object);
    if (index >= 0)
        Delete(index);
    return index;
}

void TInstantContainer::Clear() {
    if (Count() == 0)
        return;
    NotifyBefore(TInstantContentChangeType::ctClear, nullptr, -1);
    // Items are deleted from the end, so each removal takes the last vector element without
    // shifting the rest. The hooks run once for the whole clear with a null object and index -1,
    // not once per item.
    while (Count() > 0)
        InternalDelete(Count() - 1);
    Changed();
    NotifyAfter(TInstantContentChangeType::ctClear, nullptr, -1);
}

int TInstantContainer::IndexOf(const TInstantObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (InternalPeekItem(i) == object)
            return i;
    return -1;
}

void TInstantContainer::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    // Exchanging an index with itself does nothing and marks nothing changed.
    if (index1 == index2)
        return;
    InternalExchange(index1, index2);
    Changed();
}

void TInstantContainer::Move(int curIndex, int newIndex) {
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    // Moves by adjacent exchanges, so the items between shift by one. Move(1, 4) on [a,b,c,d,e]
    // swaps (1,2), (2,3) and (3,4), giving [a,c,d,e,b].
    for (int i = curIndex; i < newIndex; ++i)
        InternalExchange(i, i + 1);
    for (int i = curIndex; i > newIndex; --i)
        InternalExchange(i, i - 1);
    if (curIndex != newIndex)
        Changed();
}

void TInstantContainer::Sort(const std::function<int(TInstantObject*, TInstantObject*)>& compare) {
    const int n = Count();
    // InternalGetItem is used, not the peek, so a references list loads each object before compare
    // sees it.
    std::vector<TInstantObject*> items(n);
    for (int i = 0; i < n; ++i)
        items[i] = InternalGetItem(i);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps items that compare equal in their current order. compare returns below 0
    // when its first argument goes first.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(items[a], items[b]) < 0; });
    // Apply the permutation by exchanges: slot i takes the item first at order[i].
    std::vector<int> at(n), slot(n); // at[item] = current slot; slot[s] = item there
    std::iota(at.begin(), at.end(), 0);
    std::iota(slot.begin(), slot.end(), 0);
    bool moved = false;
    // Trace with order [2,0,1] on [x,y,z]. At i=0 item 2 is swapped in from slot 2, giving
    // [z,y,x]. At i=1 item 0, now in slot 2, is swapped in, giving [z,x,y]. At i=2 item 1 is
    // already there. That is at most n-1 exchanges.
    for (int i = 0; i < n; ++i) {
        const int want = order[i];
        const int from = at[want];
        if (from != i) {
            InternalExchange(i, from);
            const int displaced = slot[i];
            slot[from] = displaced;
            at[displaced] = from;
            slot[i] = want;
            at[want] = i;
            moved = true;
        }
    }
    // Changed is called only when some item actually moved.
    if (moved)
        Changed();
}

TInstantParts::~TInstantParts() {
    // Every part left is disowned and released by deleting from the end.
    while (!FItems.empty())
        InternalDelete(int(FItems.size()) - 1);
}

void TInstantParts::InternalInsert(int index, TInstantObject* object) {
    FItems.insert(FItems.begin() + index, object);
    // The object goes into the list first and is then told its owner. Its reference passes to the
    // list with no AddRef.
    object->SetOwnership(Owner(), this);
}

void TInstantParts::InternalReplace(int index, TInstantObject* object) {
    TInstantObject* old = FItems[index];
    FItems[index] = object;
    // The new object is owned before the old one is disowned and released.
    object->SetOwnership(Owner(), this);
    old->SetOwnership(nullptr, nullptr);
    old->Release();
}

void TInstantParts::InternalDelete(int index) {
    TInstantObject* old = FItems[index];
    FItems.erase(FItems.begin() + index);
    old->SetOwnership(nullptr, nullptr);
    old->Release();
}

void TInstantParts::InternalExchange(int index1, int index2) {
    std::swap(FItems[index1], FItems[index2]);
}

// Moves every part from source into this list. Source is emptied under its clear hooks, with its
// items disowned but their references kept locally. This list is then cleared, and the items are
// added one by one.
void TInstantParts::TakeOverItems(TInstantParts& source) {
    // Taking over from itself is refused, because swapping out its own items would leave the list
    // empty.
    if (&source == this)
        return;
    std::vector<TInstantObject*> items;
    if (source.Count() > 0) {
        source.NotifyBefore(TInstantContentChangeType::ctClear, nullptr, -1);
        items.swap(source.FItems);
        // The items are disowned first, so Add's check against owned objects lets them in.
        for (TInstantObject* item : items)
            item->SetOwnership(nullptr, nullptr);
    }
    // The references taken from Source: what is not added is released.
    std::size_t added = 0;
    // Add takes over the reference of each item it accepts. If an Add throws (for example on a
    // class check), the guard releases every item not yet added.
    const TScopeExit release([&items, &added] {
        for (std::size_t k = added; k < items.size(); ++k)
            items[k]->Release();
    });
    // Source gets its change mark and after hook only when it had items, which matches the before
    // hook above.
    if (!items.empty()) {
        source.Changed();
        source.NotifyAfter(TInstantContentChangeType::ctClear, nullptr, -1);
    }
    Clear();
    FItems.reserve(items.size());
    for (; added < items.size(); ++added)
        Add(items[added]);
}

bool TInstantParts::IsChanged() const {
    if (TInstantContainer::IsChanged())
        return true;
    // A parts list counts as changed when its own flag is set or when any part is changed.
    return std::any_of(FItems.begin(), FItems.end(),
                       [](const TInstantObject* o) { return o->IsChanged(); });
}

void TInstantParts::Unchanged() {
    TInstantContainer::Unchanged();
    for (TInstantObject* o : FItems)
        o->Unchanged();
}

void TInstantParts::Assign(const TInstantAttribute& source) {
    auto* s = dynamic_cast<const TInstantParts*>(&source);
    if (!s)
        throw EInstantError(InstantFmt("Cannot assign %s to %s", {source.Name(), Name()}));
    Clear();
    TInstantConnector* connector = Owner() ? Owner()->Connector() : nullptr;
    for (const TInstantObject* item : s->FItems) {
        TInstantRef<TInstantObject> copy =
            TInstantRef<TInstantObject>::Adopt(item->Clone(connector));
        Add(copy.get());
        copy.release();
    }
}

void TInstantParts::ReadObject(TInstantReader& reader) {
    // The stream must start with a collection marker. Each object is read against RequiredClass,
    // and Add takes over its reference.
    if (reader.ReadValue() != vaCollection)
        InvalidPropertyValue();
    Clear();
    TInstantConnector* connector = Owner() ? Owner()->Connector() : nullptr;
    while (!reader.EndOfList()) {
        TInstantRef<TInstantObject> object = TInstantRef<TInstantObject>::Adopt(
            static_cast<TInstantObject*>(reader.ReadObject(nullptr, connector, RequiredClass())));
        Add(object.get());
        object.release();
    }
    reader.ReadListEnd();
}

void TInstantParts::WriteObject(TInstantWriter& writer) const {
    writer.WriteValue(vaCollection);
    for (const TInstantObject* item : FItems)
        writer.WriteObject(*item);
    writer.WriteListEnd();
}

void TInstantParts::WriteXMLValue(TInstantXMLWriter& writer) const {
    for (const TInstantObject* item : FItems)
        item->WriteObjectXML(writer);
}

TInstantReferences::~TInstantReferences() {
    while (!FItems.empty())
        InternalDelete(int(FItems.size()) - 1);
}

TInstantObject* TInstantReferences::InternalGetItem(int index) {
    Item& item = FItems[index];
    // An item kept as class and Id is loaded on first access. It stays null with no owner, no
    // connector or an unknown class, and the kept texts remain.
    if (!item.object && !item.objectId.isEmpty()) {
        const TInstantClassMetadata* cls = FindInstantClass(item.className);
        TInstantConnector* connector = Owner() ? Owner()->Connector() : nullptr;
        if (cls && connector)
            item.object = cls->Retrieve(item.objectId, connector);
    }
    return item.object;
}

void TInstantReferences::InternalInsert(int index, TInstantObject* object) {
    // Each item holds one count on its object, along with the object's class and Id, which are
    // kept for writing once the item is unloaded again.
    object->AddRef();
    FItems.insert(FItems.begin() + index, Item{object, object->ClassName(), object->Id()});
}

void TInstantReferences::InternalReplace(int index, TInstantObject* object) {
    object->AddRef();
    TInstantObject* old = FItems[index].object;
    FItems[index] = Item{object, object->ClassName(), object->Id()};
    if (old)
        old->Release();
}

void TInstantReferences::InternalDelete(int index) {
    TInstantObject* old = FItems[index].object;
    FItems.erase(FItems.begin() + index);
    if (old)
        old->Release();
}

void TInstantReferences::InternalExchange(int index1, int index2) {
    std::swap(FItems[index1], FItems[index2]);
}

int TInstantReferences::AddReference(const QString& className, const QString& objectId) {
    // Adds an item that is not loaded, with no class check. The hooks see ctAddRef with a null
    // object.
    const int index = Count();
    NotifyBefore(TInstantContentChangeType::ctAddRef, nullptr, index);
    FItems.push_back(Item{nullptr, className, objectId});
    Changed();
    NotifyAfter(TInstantContentChangeType::ctAddRef, nullptr, index);
    return index;
}

QString TInstantReferences::RefItemClassName(int index) const {
    CheckIndex(index);
    const Item& item = FItems[index];
    // A loaded object's own class and Id win over the kept texts.
    return item.object ? item.object->ClassName() : item.className;
}

QString TInstantReferences::RefItemId(int index) const {
    CheckIndex(index);
    const Item& item = FItems[index];
    return item.object ? item.object->Id() : item.objectId;
}

void TInstantReferences::Assign(const TInstantAttribute& source) {
    auto* s = dynamic_cast<const TInstantReferences*>(&source);
    if (!s)
        throw EInstantError(InstantFmt("Cannot assign %s to %s", {source.Name(), Name()}));
    Clear();
    // Loaded items are added by object, sharing it with a class check. Unloaded ones are added by
    // class and Id only.
    for (const Item& item : s->FItems) {
        if (item.object)
            Add(item.object);
        else
            AddReference(item.className, item.objectId);
    }
}

void TInstantReferences::ReadObject(TInstantReader& reader) {
    if (reader.ReadValue() != vaCollection)
        InvalidPropertyValue();
    Clear();
    while (!reader.EndOfList()) {
        // Each item is a class name, an Id and two list ends, the same layout a single reference
        // writes after its ident.
        const QString className = reader.ReadStr();
        const QString id = reader.ReadStr();
        reader.ReadListEnd();
        reader.ReadListEnd();
        AddReference(className, id);
    }
    reader.ReadListEnd();
}

void TInstantReferences::WriteObject(TInstantWriter& writer) const {
    writer.WriteValue(vaCollection);
    // Items are written in the layout ReadObject reads back. Unloaded items are written from their
    // kept texts.
    for (int i = 0; i < Count(); ++i) {
        writer.WriteStr(RefItemClassName(i));
        writer.WriteStr(RefItemId(i));
        writer.WriteListEnd();
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
}

void TInstantReferences::WriteXMLValue(TInstantXMLWriter& writer) const {
    for (int i = 0; i < Count(); ++i)
        WriteReferenceXML(writer, RefItemClassName(i), RefItemId(i));
}

// ---------------------------------------------------------------------------
// TInstantObject

TInstantObject::TInstantObject() = default;

TInstantObject::~TInstantObject() {
    // Attributes built inside the object's block have only their destructor run, because their
    // memory belongs to the block. The others were made on the heap and are deleted through a
    // unique_ptr that goes out of scope at once.
    for (TInstantAttribute* attribute : FAttributes) {
        if (InBlock(attribute))
            attribute->~TInstantAttribute();
        else
            std::unique_ptr<TInstantAttribute> owned(attribute);
    }
}

bool TInstantObject::InBlock(const void* at) const {
    const auto* byte = static_cast<const std::byte*>(at);
    const std::byte* block = FAttributeBlock.get();
    // std::less and std::less_equal give a total order even for pointers into unrelated memory,
    // where a plain < would not be specified.
    return block && std::less_equal<>()(block, byte) && std::less<>()(byte, block + FBlockSize);
}

// FAttributes' allocator takes room from the object's block when the block has any left, and the
// heap otherwise. deallocate frees only heap memory, because block memory goes with the block.
TInstantObject::TListAllocator::value_type*
TInstantObject::TListAllocator::allocate(std::size_t count) {
    if (void* room = Owner->AttributeRoom(count * sizeof(value_type), alignof(value_type)))
        return static_cast<value_type*>(room);
    return std::allocator<value_type>().allocate(count);
}

void TInstantObject::TListAllocator::deallocate(value_type* items, std::size_t count) noexcept {
    if (!Owner->InBlock(items))
        std::allocator<value_type>().deallocate(items, count);
}

void TInstantObject::ReserveAttributeBlock(std::size_t bytes, std::size_t count) {
    if (bytes > 0) {
        // The block is left uninitialized, because attributes are constructed into it. The reserve
        // below goes through TListAllocator, so the pointer list itself takes the first bytes of
        // the block.
        FAttributeBlock = std::make_unique_for_overwrite<std::byte[]>(bytes);
        FBlockSize = bytes;
    }
    FAttributes.reserve(count);
}

void TInstantObject::ReserveAttributeSlot() {
    // When full, capacity doubles, with at least 8 slots.
    if (FAttributes.size() == FAttributes.capacity())
        FAttributes.reserve(std::max<std::size_t>(8, FAttributes.capacity() * 2));
}

void* TInstantObject::AttributeRoom(std::size_t size, std::size_t alignment) {
    // The block starts at the allocator's alignment, which is at least Alignment.
    const std::size_t pad = (0 - FBlockUsed) & (alignment - 1);
    const std::size_t need = pad + SlotSize(size);
    // FBlockWanted counts every request, even one that does not fit, so CreateObject learns how
    // large a block the class's objects really need.
    FBlockWanted += need;
    if (need > FBlockSize - FBlockUsed)
        return nullptr;
    void* room = FAttributeBlock.get() + FBlockUsed + pad;
    FBlockUsed += need;
    return room;
}

const TInstantStreamableClass* TInstantObject::StreamableClass() const {
    // An object with no metadata reports the root class registered as TInstantObject.
    return FMetadata ? static_cast<const TInstantStreamableClass*>(FMetadata)
                     : GetInstantClass("TInstantObject");
}

bool TInstantObject::InheritsFrom(const QString& className) const {
    return StreamableClass()->InheritsFrom(className);
}

void TInstantObject::SetId(const QString& value) {
    if (value == FId)
        return;
    // SetId calls no hooks. It drops kept XML, because the Id is written, and it sets the object's
    // flag only while changes are enabled.
    ForgetWrittenXML();
    FId = value;
    if (!ChangesDisabled())
        FIsChanged = true;
}

TInstantAttribute* TInstantObject::FindAttribute(const QString& name) const {
    std::size_t from = 0;
    if (FMemberCount > 0) {
        // Classes ask for their members in model order as a rule: the one after
        // the last found first. Members' names differ whatever their letter
        // case: one spelled alike is the one the index would give.
        const int next = FFindHint.load(std::memory_order_relaxed);
        if (next < FMemberCount) {
            TInstantAttribute* attribute = FAttributes[std::size_t(next)];
            // The hint is taken only on an exact spelling. A name in another letter case goes on
            // to the index.
            if (attribute->Name() == name) {
                FFindHint.store(next + 1, std::memory_order_relaxed);
                return attribute;
            }
        }
        // NotFound from the index means no member has the name, so the search skips the members.
        // NeedsSearch (a non-ASCII name) searches from the first attribute.
        const int member = FMetadata->KeptMembers()->Names.Find(name);
        if (member >= 0) {
            // The hint is an atomic with relaxed order. Concurrent lookups may overwrite each
            // other's hint, which is harmless because it is only a guess checked before use.
            FFindHint.store(member + 1, std::memory_order_relaxed);
            return FAttributes[std::size_t(member)];
        }
        // Not a member: only an attribute the class made itself can have the name.
        if (member == TInstantNameIndex::NotFound)
            from = std::size_t(FMemberCount);
    }
    // Attributes from `from` on are searched with the full case-ignoring compare.
    for (std::size_t i = from; i < FAttributes.size(); ++i)
        if (SameName(FAttributes[i]->Name(), name))
            return FAttributes[i];
    return nullptr;
}

TInstantAttribute* TInstantObject::FindStreamedAttribute(QByteArrayView name, int& hint) const {
    if (FMemberCount > 0) {
        const TInstantClassMetadata::TMembers& kept = *FMetadata->KeptMembers();
        const TInstantNameIndex& names = kept.Names;
        const auto* units = reinterpret_cast<const unsigned char*>(name.data());
        // The streams write an object's attributes in order, leaving out those
        // at their defaults: the one read is at the hint or soon after. A
        // member is the first attribute of its name: none before it has it.
        // The members' names as streamed are compared first, byte for byte:
        // they are at hand where the attributes lie apart on the heap, and are
        // spelled alike as a rule. Members' names differ whatever their letter
        // case: the one spelled alike is the only one of that name. An
        // attribute in a member's place has its name in another letter case
        // at most, of the same length.
        if (names.AllAscii()) {
            // At most 8 members from the hint are tried: with hint 3, members 3 to 10. The first
            // pass compares the stored stream name byte for byte. The second compares case-folded
            // with the attribute's own name.
            const int end = std::min(FMemberCount, hint + 8);
            const auto sameLength = [&](int i) {
                const TInstantAttributeMetadata& member = *kept.Map[std::size_t(i)];
                // (A name too long for a stream is streamed cut short.)
                return member.Name.size() == name.size() && member.StreamName.size() == name.size();
            };
            for (int i = hint; i < end; ++i)
                if (sameLength(i) && std::memcmp(kept.Map[std::size_t(i)]->StreamName.constData(),
                                                 units, std::size_t(name.size())) == 0) {
                    hint = i + 1;
                    return FAttributes[std::size_t(i)];
                }
            // The folding pass runs only for an ASCII name, because SameAsciiName cannot match
            // anything else.
            if (IsAsciiName(units, name.size()))
                for (int i = hint; i < end; ++i)
                    if (sameLength(i) &&
                        SameAsciiName(FAttributes[std::size_t(i)]->Name(), units, name.size())) {
                        hint = i + 1;
                        return FAttributes[std::size_t(i)];
                    }
        }
        // Outside the window the member index is asked. Any answer but a member falls back to
        // FindAttribute with the name decoded from UTF-8.
        const int member = names.FindUtf8(name);
        if (member >= 0) {
            hint = member + 1;
            return FAttributes[std::size_t(member)];
        }
    }
    return FindAttribute(QString::fromUtf8(name));
}

TInstantAttribute* TInstantObject::AttributeByName(const QString& name) const {
    TInstantAttribute* attribute = FindAttribute(name);
    if (!attribute)
        throw EInstantError(
            InstantFmt("Attribute '%s' not found for class %s ", {name, ClassName()}));
    return attribute;
}

void TInstantObject::RaiseAttributeKind(const TInstantAttribute* attribute) const {
    throw EInstantError(InstantFmt("Attribute '%s' of class %s is not of the kind asked for",
                                   {attribute->Name(), ClassName()}));
}

bool TInstantObject::IsChanged() const {
    if (FIsChanged)
        return true;
    return std::any_of(FAttributes.begin(), FAttributes.end(),
                       [](const auto& a) { return a->IsChanged(); });
}

void TInstantObject::SetIsChanged(bool value) {
    if (value)
        FIsChanged = true;
    else
        Unchanged();
}

void TInstantObject::Unchanged() {
    FIsChanged = false;
    // Every attribute is visited when one reported a change since the last call, when the object
    // has no kept members, or when the record of made attributes overflowed (FMadeSlotCount past
    // its array).
    if (FAttributeChanged || FMemberCount == 0 || FMadeSlotCount > FMadeSlots.size()) {
        FAttributeChanged = false;
        for (const auto& a : FAttributes)
            a->Unchanged();
        return;
    }
    // No attribute of the framework's kinds counts as changed: only what they hold may.
    for (int member : FMetadata->KeptMembers()->Holders)
        FAttributes[std::size_t(member)]->Unchanged();
    for (std::size_t k = 0; k < FMadeSlotCount; ++k)
        FAttributes[FMadeSlots[k]]->Unchanged();
    for (std::size_t i = std::size_t(FMemberCount); i < FAttributes.size(); ++i)
        FAttributes[i]->Unchanged();
}

void TInstantObject::EnableChanges() {
    // The count stops at 0, so an extra EnableChanges does not wrap it.
    if (FChangesDisabledCount > 0)
        --FChangesDisabledCount;
}

bool TInstantObject::IsDefault() const {
    // An object is at its default only with an empty Id and every attribute at its default.
    return FId.isEmpty() && std::all_of(FAttributes.begin(), FAttributes.end(),
                                        [](const auto& a) { return a->IsDefault(); });
}

TInstantObject* TInstantObject::Clone(TInstantConnector* connector) const {
    // The guard releases the copy if Assign throws. The Id is copied only for an object that is
    // not owned, so the clones of parts get no Id.
    TInstantRef<TInstantObject> copy =
        TInstantRef<TInstantObject>::Adopt(Metadata()->CreateObject(connector));
    copy->Assign(*this);
    if (!IsOwned())
        copy->SetId(FId);
    return copy.release();
}

void TInstantObject::Assign(const TInstantObject& source) {
    if (&source == this)
        return;
    // Attributes are matched by name: each takes the source's attribute of the same name, and
    // those with no match keep their values.
    for (TInstantAttribute* a : FAttributes)
        if (const TInstantAttribute* s = source.FindAttribute(a->Name()))
            a->Assign(*s);
}

void TInstantObject::Store(TInstantConflictAction conflictAction) {
    // Without a connector it throws before any hook runs. An exception from the connector skips
    // setting the persistent flag, AfterStore and Unchanged.
    if (!FConnector)
        throw EInstantError(InstantFmt("No connector for %s('%s')", {ClassName(), FId}));
    BeforeStore();
    FConnector->StoreObject(*this, conflictAction);
    FIsPersistent = true;
    AfterStore();
    Unchanged();
}

void TInstantObject::Dispose(TInstantConflictAction conflictAction) {
    if (!FConnector)
        throw EInstantError(InstantFmt("No connector for %s('%s')", {ClassName(), FId}));
    BeforeDispose();
    FConnector->DisposeObject(*this, conflictAction);
    FIsPersistent = false;
}

void TInstantObject::Refresh() {
    if (!FConnector)
        throw EInstantError(InstantFmt("No connector for %s('%s')", {ClassName(), FId}));
    // Unchanged and AfterRefresh run only when the connector found the object.
    if (FConnector->RetrieveObject(*this, FId)) {
        Unchanged();
        AfterRefresh();
    }
}

void TInstantObject::ReadObject(TInstantReader& reader) {
    // Changes are disabled so that values read do not mark the object changed (Changed still runs
    // the hooks). The guard enables them again even when an attribute read throws.
    DisableChanges();
    const TScopeExit enable([this] { EnableChanges(); });
    SetId(reader.ReadStr());
    // The hint starts at the first member, and FindStreamedAttribute moves it past each attribute
    // found.
    int hint = 0;
    while (!reader.EndOfList()) {
        // The name's bytes stay valid until the next read.
        if (TInstantAttribute* attribute = FindStreamedAttribute(reader.ReadStrBytes(), hint))
            attribute->ReadObject(reader);
        else
            reader.SkipValue();
    }
    reader.ReadListEnd();
}

void TInstantObject::WriteObject(TInstantWriter& writer) const {
    // The object is written as its Id, then name and value pairs for the attributes that are
    // streamed, then a list end: the layout ReadObject reads.
    writer.WriteStr(FId);
    const std::size_t count = FAttributes.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Attributes lie apart on the heap: fetch a few ahead of their turn.
        if (i + 4 < count)
            __builtin_prefetch(FAttributes[i + 4]);
        const auto& a = FAttributes[i];
        if (a->IsStreamed()) {
            writer.WriteStr(a->Name());
            a->WriteObject(writer);
        }
    }
    writer.WriteListEnd();
}

bool TInstantObject::WriteObjectXML(TInstantXMLWriter& writer) const {
    const int level = writer.Producer().Level();
    // A root is written whole: it opens the document.
    if (!KeepsWrittenXML() || level == 0) {
        WriteOwnXML(writer);
        return true;
    }
    // Kept bytes are reused only at the nesting level where they were written. At another level
    // they are dropped and the object is written again.
    if (FWrittenXML && FWrittenXML->Level == level) {
        writer.Producer().WriteKept(FWrittenXML->Bytes);
        return true;
    }
    FWrittenXML.reset();
    const qint64 start = writer.Producer().StartOfKept();
    const int references = writer.References();
    WriteOwnXML(writer);
    // New bytes are kept only when the producer could mark a start (start >= 0) and no reference
    // was written while this object was written.
    if (start >= 0 && writer.References() == references)
        FWrittenXML =
            std::make_unique<TWrittenXML>(TWrittenXML{level, writer.Producer().KeptSince(start)});
    // Every path returns true.
    return true;
}

void TInstantObject::WriteOwnXML(TInstantXMLWriter& writer) const {
    // The element is opened with the class and Id. Then each streamed attribute becomes a
    // property, and simple kinds are marked as leaves.
    writer.BeginObject(*StreamableClass(), FId);
    const std::size_t count = FAttributes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 4 < count)
            __builtin_prefetch(FAttributes[i + 4]);
        const TInstantAttribute& a = *FAttributes[i];
        if (!a.IsStreamed())
            continue;
        char buffer[256];
        QByteArray spill;
        const TInstantAttributeMetadata* meta = a.Metadata();
        // Attributes share their name with their metadata row as a rule.
        const bool named =
            meta && !meta->StreamName.isEmpty() &&
            (a.Name().constData() == meta->Name.constData() || a.Name() == meta->Name);
        const QByteArrayView name = named ? QByteArrayView(meta->StreamName)
                                          : InstantShortTextUtf8(a.Name(), buffer, spill);
        const bool leaf = a.Category() == TInstantAttributeCategory::acSimple;
        writer.BeginProperty(name, leaf);
        a.WriteXMLValue(writer);
        writer.EndProperty(name, leaf);
    }
    writer.EndObject();
}

void TInstantObject::BeforeContentChange(TInstantContainer*, TInstantContentChangeType,
                                         TInstantObject*, int) {}

void TInstantObject::AfterContentChange(TInstantContainer*, TInstantContentChangeType,
                                        TInstantObject*, int) {}

void TInstantObject::AttributeChanged(TInstantAttribute*) {}

void TInstantObject::AddAttribute(std::unique_ptr<TInstantAttribute> attribute) {
    // Room is reserved first, so push_back does not allocate and cannot throw, and the pointer
    // released from the unique_ptr is never lost.
    ReserveAttributeSlot();
    FAttributes.push_back(attribute.release()); // owned by FAttributes
}

TInstantAttribute* TInstantObject::NewAttributeOfKind(const TInstantAttributeMetadata& meta) {
    // Unnamed: SetMetadata names it after its row.
    const auto make = [this]<class A>(std::type_identity<A>) -> TInstantAttribute* {
        // The attribute is constructed in the block when AttributeRoom finds space, and on the
        // heap otherwise. The destructor tells the two apart with InBlock.
        if (void* room = AttributeRoom(sizeof(A), alignof(A)))
            return new (room) A(this, QString());
        return std::make_unique<A>(this, QString()).release();
    };
    using T = TInstantAttributeType;
    switch (meta.AttributeType) {
    case T::atInteger:
    case T::atEnum:
        return make(std::type_identity<TInstantInteger>());
    case T::atFloat:
        return make(std::type_identity<TInstantFloat>());
    case T::atCurrency:
        return make(std::type_identity<TInstantCurrency>());
    case T::atBoolean:
        return make(std::type_identity<TInstantBoolean>());
    case T::atString:
        return make(std::type_identity<TInstantString>());
    case T::atMemo:
        return make(std::type_identity<TInstantMemo>());
    case T::atDateTime:
        return make(std::type_identity<TInstantDateTime>());
    case T::atDate:
        return make(std::type_identity<TInstantDate>());
    case T::atTime:
        return make(std::type_identity<TInstantTime>());
    case T::atBlob:
        return make(std::type_identity<TInstantBlob>());
    case T::atGraphic:
        return make(std::type_identity<TInstantGraphic>());
    case T::atPart:
        return make(std::type_identity<TInstantPart>());
    case T::atReference:
        return make(std::type_identity<TInstantReference>());
    case T::atParts:
        return make(std::type_identity<TInstantParts>());
    case T::atReferences:
        return make(std::type_identity<TInstantReferences>());
    case T::atUnknown:
        break;
    }
    // atUnknown, or any kind not listed, has no attribute class and throws.
    throw EInstantError(InstantFmt("Attribute %s has no kind", {meta.Name}));
}

void TInstantObject::CreateAttributes() {
    const TInstantClassMetadata::TMembers* kept = FMetadata->KeptMembers();
    // Members kept by the class are used as they are. When the class chain is not yet complete, a
    // map is built for this object alone.
    bool complete = false;
    const TInstantClassMetadata::TMemberMap built =
        kept ? TInstantClassMetadata::TMemberMap() : FMetadata->BuildMemberMap(complete);
    const TInstantClassMetadata::TMemberMap& members = kept ? kept->Map : built;

    // The attributes the class made itself take the place of the members of
    // their names, in member order; the rest follow.
    QVarLengthArray<TInstantAttribute*, 8> made(FAttributes.begin(), FAttributes.end());
    FAttributes.clear(); // keeps room for those made at least
    // Made attributes already placed in a member slot are set to null in made. The guard appends
    // only those left over, after the members, or every one of them if laying out throws.
    const TScopeExit keep([this, &made] {
        // Owned by the object again, whatever happens while laying out.
        for (TInstantAttribute* a : made)
            if (a)
                FAttributes.push_back(a);
    });
    std::size_t leftOver = 0;
    // The member each made attribute stands for (-1: none).
    QVarLengthArray<int, 8> madeMember;
    madeMember.resize(qsizetype(made.size()));
    for (qsizetype j = 0; j < made.size(); ++j) {
        const QString& name = made[j]->Name();
        // The class's index is asked first. NeedsSearch, or no kept members, falls back to a
        // case-ignoring search over the map.
        int member = kept ? kept->Names.Find(name) : TInstantNameIndex::NeedsSearch;
        if (member == TInstantNameIndex::NeedsSearch) {
            member = -1;
            for (std::size_t i = 0; i < members.size() && member < 0; ++i)
                if (name.compare(members[i]->Name, Qt::CaseInsensitive) == 0)
                    member = int(i);
        }
        // Two of one name: the first stands for the member, the other follows.
        for (qsizetype k = 0; k < j && member >= 0; ++k)
            if (madeMember[k] == member)
                member = -1;
        madeMember[j] = member;
        if (member < 0)
            ++leftOver;
    }
    FAttributes.reserve(members.size() + leftOver);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const TInstantAttributeMetadata* meta = members[i];
        TInstantAttribute* attribute = nullptr;
        for (qsizetype j = 0; j < made.size() && !attribute; ++j)
            if (madeMember[j] == int(i)) {
                attribute = made[j];
                made[j] = nullptr;
                // The slots of made attributes are recorded for Unchanged. Once there are more
                // than FMadeSlots holds, or one sits beyond UINT16_MAX, the count is set past the
                // array size, which makes Unchanged visit every attribute.
                if (FMadeSlotCount < FMadeSlots.size() && i <= UINT16_MAX)
                    FMadeSlots[FMadeSlotCount++] = std::uint16_t(i);
                else
                    FMadeSlotCount = std::uint8_t(FMadeSlots.size() + 1);
            }
        if (!attribute)
            attribute = NewAttributeOfKind(*meta);
        // The attribute is owned by the object before SetMetadata runs, so it is destroyed with
        // the object even if SetMetadata throws.
        FAttributes.push_back(attribute);
        attribute->SetMetadata(meta);
    }
    // With a map built only for this object, FMemberCount stays 0. That turns off the
    // member-indexed lookups in FindAttribute, FindStreamedAttribute and Unchanged.
    FMemberCount = kept ? int(members.size()) : 0;
}

void TInstantObject::SetOwnership(TInstantObject* owner, TInstantComplex* attribute) {
    FOwner = owner;
    FOwnerAttribute = attribute;
}

// ---------------------------------------------------------------------------
// Classes

TInstantClassMetadata::TInstantClassMetadata(const QString& name, const QString& parentName,
                                             std::vector<TInstantAttributeMetadata> attributes,
                                             TInstantObjectFactory factory)
    : TInstantStreamableClass(name, parentName), FAttributes(std::move(attributes)),
      FFactory(std::move(factory)) {
    // Each row's stream name is made once here. The own-name index keeps the first row of a name,
    // as Add does not replace by default.
    for (std::size_t i = 0; i < FAttributes.size(); ++i) {
        FAttributes[i].StreamName = InstantShortTextBytes(FAttributes[i].Name);
        FOwnNames.Add(FAttributes[i].Name, int(i));
    }
}

TInstantClassMetadata::~TInstantClassMetadata() = default;

const TInstantClassMetadata* TInstantClassMetadata::ParentMetadata() const {
    return dynamic_cast<const TInstantClassMetadata*>(Parent());
}

std::vector<const TInstantAttributeMetadata*> TInstantClassMetadata::MemberMap() const {
    // Returns a copy of the kept map, or builds one when the class has kept none.
    if (const TMembers* kept = KeptMembers())
        return kept->Map;
    bool complete = false;
    return BuildMemberMap(complete);
}

const TInstantClassMetadata::TMembers* TInstantClassMetadata::KeepMembers() const {
    bool complete = false;
    TMemberMap map = BuildMemberMap(complete);
    // Only a map from a complete chain is kept. It is built outside the lock, and only the first
    // caller's map is installed: a map built by a later caller is dropped.
    if (!complete)
        return nullptr;
    const std::lock_guard<std::mutex> lock(FMembersLock);
    if (!FMembersKept) {
        auto members = std::make_unique<TMembers>();
        for (std::size_t i = 0; i < map.size(); ++i) {
            members->Names.Add(map[i]->Name, int(i));
            // Bytes adds up the slot size of each member's kind, giving the first block size.
            // Holders lists the part and parts members that Unchanged visits.
            members->Bytes += SlotSizeOfKind(map[i]->AttributeType);
            if (map[i]->AttributeType == TInstantAttributeType::atPart ||
                map[i]->AttributeType == TInstantAttributeType::atParts)
                members->Holders.push_back(int(i));
        }
        members->Map = std::move(map);
        FMembersKept = std::move(members);
        // The record is published with a release store, so a reader that loads FMembers with
        // acquire sees it filled in.
        FMembers.store(FMembersKept.get(), std::memory_order_release);
    }
    return FMembersKept.get();
}

TInstantClassMetadata::TMemberMap TInstantClassMetadata::BuildMemberMap(bool& complete) const {
    TMemberMap map;
    complete = false;
    int guard = 0;
    // The walk starts at this class, so its own attributes come first and then each parent's. A
    // parent attribute whose name a subclass already has, in any letter case, is hidden. The walk
    // stops after 1000 classes.
    for (const TInstantClassMetadata* c = this; c && guard < 1000;
         c = c->ParentMetadata(), ++guard) {
        for (const TInstantAttributeMetadata& a : c->FAttributes) {
            const bool hidden = std::any_of(map.begin(), map.end(), [&](const auto* m) {
                return m->Name.compare(a.Name, Qt::CaseInsensitive) == 0;
            });
            if (!hidden)
                map.push_back(&a);
        }
        // The root reached: no ancestor is still to be registered.
        if (c->ParentName().isEmpty())
            complete = true;
    }
    return map;
}

const TInstantAttributeMetadata* TInstantClassMetadata::FindMember(QStringView name) const {
    int guard = 0;
    for (const TInstantClassMetadata* c = this; c && guard < 1000;
         c = c->ParentMetadata(), ++guard) {
        // NeedsSearch falls back to a case-ignoring search over that class's rows. NotFound goes
        // on to the parent.
        const int own = c->FOwnNames.Find(name);
        if (own >= 0)
            return &c->FAttributes[std::size_t(own)];
        if (own == TInstantNameIndex::NeedsSearch)
            for (const TInstantAttributeMetadata& a : c->FAttributes)
                if (SameName(a.Name, name))
                    return &a;
    }
    return nullptr;
}

void TInstantClassMetadata::Publish(TInstantPropertyInfo property) {
    FProperties.push_back(std::move(property));
    // Property names are indexed with lastWins, so a later property of the same name is the one
    // found. FindProperty's fallback searches from the back for the same rule.
    FPropertyNames.Add(FProperties.back().Name, int(FProperties.size()) - 1, true);
}

void TInstantClassMetadata::PublishAttribute(const QString& name, bool readOnly) {
    const TInstantAttributeMetadata* meta = FindMember(name);
    if (!meta)
        throw EInstantError(
            InstantFmt("Attribute '%s' not found for class %s ", {name, ClassName()}));
    TInstantPropertyInfo p;
    p.Name = meta->Name;
    p.Kind = PropertyKindOf(meta->AttributeType);
    p.ObjectClassName = meta->ObjectClassName;
    // The closures keep the attribute's name and look the attribute up again on each call. Parts
    // and references expose their objects, other kinds go through Variant, and lists throw.
    const QString attr = meta->Name;
    switch (meta->AttributeType) {
    case TInstantAttributeType::atPart:
        p.GetObject = [attr](const TInstantObject& o) {
            return o.Attribute<TInstantPart>(attr)->Value();
        };
        if (!readOnly)
            p.SetObject = [attr](TInstantObject& o, TInstantObject* v) {
                o.Attribute<TInstantPart>(attr)->SetValue(v);
            };
        break;
    case TInstantAttributeType::atReference:
        p.GetObject = [attr](const TInstantObject& o) {
            return o.Attribute<TInstantReference>(attr)->Value();
        };
        if (!readOnly)
            p.SetObject = [attr](TInstantObject& o, TInstantObject* v) {
                o.Attribute<TInstantReference>(attr)->SetValue(v);
            };
        break;
    case TInstantAttributeType::atParts:
    case TInstantAttributeType::atReferences:
        throw EInstantError(InstantFmt("Attribute %s is a list and has no property", {attr}));
    default:
        p.Get = [attr](const TInstantObject& o) { return o.AttributeByName(attr)->AsVariant(); };
        if (!readOnly)
            p.Set = [attr](TInstantObject& o, const Variant& v) {
                o.AttributeByName(attr)->SetAsVariant(v);
            };
    }
    Publish(std::move(p));
}

std::vector<const TInstantPropertyInfo*> TInstantClassMetadata::Properties() const {
    std::vector<const TInstantClassMetadata*> chain;
    // The chain is collected subclass first and then walked in reverse, so the root's properties
    // come first. It is capped at 1000 classes.
    for (const TInstantClassMetadata* c = this; c && chain.size() < 1000; c = c->ParentMetadata())
        chain.push_back(c);
    std::vector<const TInstantPropertyInfo*> result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const TInstantPropertyInfo& p : (*it)->FProperties)
            result.push_back(&p);
    return result;
}

const TInstantPropertyInfo* TInstantClassMetadata::FindProperty(const QString& name) const {
    int guard = 0;
    // Subclass first, so a subclass property hides a parent property of the same name.
    for (const TInstantClassMetadata* c = this; c && guard < 1000;
         c = c->ParentMetadata(), ++guard) {
        const int own = c->FPropertyNames.Find(name);
        if (own >= 0)
            return &c->FProperties[std::size_t(own)];
        if (own == TInstantNameIndex::NeedsSearch)
            for (auto it = c->FProperties.rbegin(); it != c->FProperties.rend(); ++it)
                if (it->Name.compare(name, Qt::CaseInsensitive) == 0)
                    return &*it;
    }
    return nullptr;
}

TInstantObject* TInstantClassMetadata::CreateObject(TInstantConnector* connector) const {
    if (IsAbstract())
        throw EInstantError(InstantFmt("Class %s is abstract", {ClassName()}));
    // The factory's object is adopted, so an exception during creation releases it.
    TInstantRef<TInstantObject> object = TInstantRef<TInstantObject>::Adopt(FFactory());
    object->FMetadata = this;
    object->FConnector = connector;
    // One block for the attributes, as large as the class's objects took so
    // far; before the first, as the members would take.
    if (const TMembers* members = KeptMembers()) {
        // The block is as large as the most any object of the class has wanted so far. Before the
        // first object, it is the members' slot total plus the pointer list.
        const std::size_t learned = FAttributeBytes.load(std::memory_order_relaxed);
        const std::size_t count = members->Map.size();
        object->ReserveAttributeBlock(
            learned > 0 ? learned : members->Bytes + SlotSize(count * sizeof(TInstantAttribute*)),
            count);
    }
    object->BeforeCreateAttributes();
    object->CreateAttributes();
    if (object->FMemberCount > 0) {
        const std::size_t wanted = object->FBlockWanted;
        std::size_t learned = FAttributeBytes.load(std::memory_order_relaxed);
        // This raises the learned size, never lowers it. On failure, compare_exchange_weak loads
        // the current value into learned, so the loop ends once wanted is stored or another thread
        // stored as much or more. With a first object wanting 600 bytes, later objects get 600.
        while (wanted > learned &&
               !FAttributeBytes.compare_exchange_weak(learned, wanted, std::memory_order_relaxed)) {
        }
    }
    object->AfterCreateAttributes();
    object->AfterCreate();
    // The creation state is taken after every creation hook, so values set in AfterCreate count as
    // created.
    for (TInstantAttribute* a : object->FAttributes)
        a->RememberCreationState();
    return object.release();
}

TInstantObject* TInstantClassMetadata::Retrieve(const QString& id,
                                                TInstantConnector* connector) const {
    // Returns null with no connector, for an abstract class, or when the connector does not find
    // the Id. In that last case the guard releases the new object.
    if (!connector || IsAbstract())
        return nullptr;
    TInstantRef<TInstantObject> object =
        TInstantRef<TInstantObject>::Adopt(CreateObject(connector));
    if (!connector->RetrieveObject(*object, id))
        return nullptr;
    object->FIsPersistent = true;
    object->Unchanged();
    object->AfterRetrieve();
    return object.release();
}

TInstantStreamable* TInstantClassMetadata::CreateInstance(TObject* arg) const {
    // The stream's argument is used as the connector, and it is null when it is not one.
    return CreateObject(dynamic_cast<TInstantConnector*>(arg));
}

void TInstantClassMetadata::ConvertToText(TInstantBinaryToTextConverter& converter) const {
    TInstantReader& reader = converter.Reader();
    TInstantXMLProducer& producer = converter.Producer();
    // The binary body is read as an Id, name and value pairs, and a list end. An empty Id writes
    // no Id element.
    const QByteArrayView id = reader.ReadStrBytes();
    if (!id.isEmpty()) {
        producer.WriteStartTagUtf8("Id");
        producer.WriteEscapedDataUtf8(id);
        producer.WriteEndTag();
    }
    while (!reader.EndOfList()) {
        producer.WriteStartTagUtf8(reader.ReadStrBytes());
        converter.ConvertValue();
        producer.WriteEndTag();
    }
    reader.ReadListEnd();
}

namespace {

bool SameTextView(QStringView a, QStringView b) {
    // Lengths are compared first as a quick reject before the case-ignoring compare.
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool AllAscii(QByteArrayView bytes) {
    quint8 any = 0;
    for (const char c : bytes)
        any |= quint8(c);
    return any < 0x80;
}

char AsciiLower(char16_t c) {
    return char(c >= u'A' && c <= u'Z' ? c + 32 : c);
}

enum class TNameMatch { nmDiffers, nmSame, nmExact, nmAsText };

// An ASCII name read from a file against a model's name of the same length:
// nmAsText when only SameTextView can tell (the model's name is not ASCII).
TNameMatch MatchAsciiName(const char* bytes, const QChar* name, qsizetype length) {
    // For example, "id" against "Id": 'i' and 'I' differ but fold alike, so the result is nmSame,
    // while an exact spelling gives nmExact.
    bool exact = true;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t n = name[i].unicode();
        const char16_t b = quint8(bytes[i]);
        if (n == b)
            continue;
        if (n >= 0x80)
            return TNameMatch::nmAsText;
        if (AsciiLower(n) != AsciiLower(b))
            return TNameMatch::nmDiffers;
        exact = false;
    }
    return exact ? TNameMatch::nmExact : TNameMatch::nmSame;
}

// SameTextView of a name read from a file and a model's name: for ASCII
// byte by byte, as the fold of ASCII letters is the only one ASCII meets.
bool SameName(TInstantXMLProcessor& processor, QByteArrayView bytes, QStringView name) {
    // For ASCII bytes of a different length the answer is false at once. Bytes that are not ASCII,
    // or a model name with units above ASCII, are compared as decoded text.
    if (AllAscii(bytes)) {
        if (bytes.size() != name.size())
            return false;
        const TNameMatch match = MatchAsciiName(bytes.data(), name.data(), bytes.size());
        if (match != TNameMatch::nmAsText)
            return match != TNameMatch::nmDiffers;
    }
    return SameTextView(processor.TextView(bytes), name);
}

// SameTextView of two names read from a file.
bool SameNames(TInstantXMLProcessor& processor, QByteArrayView a, QByteArrayView b) {
    // Two names of ASCII bytes are folded byte by byte with no decoding.
    if (!AllAscii(a) || !AllAscii(b))
        return SameTextView(processor.Text(a), processor.Text(b));
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(quint8(a[i])) != AsciiLower(quint8(b[i])))
            return false;
    return true;
}

// The end tag of an element named Name ("/name", case ignored).
bool IsEndTagOf(TInstantXMLProcessor& processor, QByteArrayView tag, QStringView name) {
    // Only a tag starting with '/' can end an element. A non-ASCII tag is compared as decoded
    // text, slash included.
    if (!tag.startsWith('/'))
        return false;
    if (AllAscii(tag))
        return SameName(processor, tag.sliced(1), name);
    return SameTextView(processor.Text(tag), u'/' + name.toString());
}

// FindMember for an element name read from a file; Exact: the name is the
// member's own spelling, all ASCII.
const TInstantAttributeMetadata* FindMemberView(TInstantXMLProcessor& processor,
                                                const TInstantClassMetadata* cls,
                                                QByteArrayView name, bool& exact) {
    // The walk goes from the class up through its parents, like FindMember, but compares each row
    // directly. exact is set only for an ASCII name that is the row's own spelling.
    exact = false;
    const bool ascii = AllAscii(name);
    const QStringView text = ascii ? QStringView() : processor.TextView(name);
    int guard = 0;
    for (const TInstantClassMetadata* c = cls; c && guard < 1000; c = c->ParentMetadata(), ++guard)
        for (const TInstantAttributeMetadata& a : c->AttributeMetadatas()) {
            if (!ascii) {
                if (SameTextView(text, a.Name))
                    return &a;
                continue;
            }
            if (a.Name.size() != name.size())
                continue;
            switch (MatchAsciiName(name.data(), a.Name.constData(), name.size())) {
            case TNameMatch::nmDiffers:
                break;
            case TNameMatch::nmExact:
                exact = true;
                return &a;
            case TNameMatch::nmSame:
                return &a;
            case TNameMatch::nmAsText:
                if (SameTextView(processor.TextView(name), a.Name))
                    return &a;
                break;
            }
        }
    return nullptr;
}

} // namespace

void TInstantClassMetadata::ConvertToBinary(TInstantTextToBinaryConverter& converter) const {
    using T = TInstantAttributeType;
    TInstantXMLProcessor& processor = converter.Processor();
    TInstantWriter& writer = converter.Writer();
    // Data as the processor's bytes, and as text for the value parsers (in
    // the processor's storage: each is used before the processor reads on).
    auto readData = [&] {
        return processor.Token() == TInstantXMLToken::xtData ? processor.ReadDataBytes()
                                                             : QByteArrayView();
    };
    // The data bytes are decoded to text only where a parser needs text.
    auto readText = [&] { return processor.DataTextView(readData()); };

    // An Id element is read as start tag, data and end tag. An Id that is ASCII and at most 255
    // bytes is written as its bytes. With no Id element an empty Id is written, so the binary body
    // always starts with one.
    if (processor.PeekTagNameBytes() == QByteArrayView("Id")) {
        processor.ReadTagNameBytes();
        const QByteArrayView id = readData(); // stays valid while tags are read
        processor.ReadTagNameBytes();
        if (AllAscii(id) && id.size() <= 255)
            writer.WriteShortAscii(id.data(), int(id.size()));
        else
            writer.WriteStr(processor.DataText(id));
    } else {
        writer.WriteShortAscii("", 0);
    }

    // Elements are read until the end tag of this class's element.
    while (!IsEndTagOf(processor, processor.PeekTagNameBytes(), ClassName())) {
        const QByteArrayView tag = processor.ReadTagNameBytes();
        bool exact = false;
        const TInstantAttributeMetadata* meta = FindMemberView(processor, this, tag, exact);
        if (!meta) {
            // An unknown element is skipped with its content.
            processor.SkipBytes(tag); // an attribute of a newer model
            continue;
        }
        // The tag's own bytes are written when they are the member's exact ASCII spelling.
        // Otherwise the member's name from the model is written.
        if (exact && tag.size() <= 255)
            writer.WriteShortAscii(tag.data(), int(tag.size()));
        else
            writer.WriteStr(meta->Name);
        switch (meta->AttributeType) {
        case T::atInteger:
        case T::atEnum:
            writer.WriteInteger(InstantStrToInt(readText()));
            break;
        case T::atFloat:
            writer.WriteFloat(InstantStrToFloat(readText()));
            break;
        case T::atCurrency:
            writer.WriteCurrency(InstantStrToCurr(readText()));
            break;
        case T::atBoolean:
            writer.WriteBoolean(
                readText().compare(QLatin1StringView("TRUE"), Qt::CaseInsensitive) == 0);
            break;
        case T::atString:
        case T::atMemo: {
            const QByteArrayView data = readData();
            if (processor.IsPlainUtf8())
                writer.WriteStringUtf8(data);
            else
                writer.WriteString(processor.DataTextView(data));
            break;
        }
        case T::atBlob:
        case T::atGraphic:
            writer.WriteBinary(InstantHexToBinary(readText()));
            break;
        case T::atDateTime:
        case T::atDate:
        case T::atTime:
            writer.WriteDate(InstantStrToDateTime(readText()));
            break;
        case T::atPart:
        case T::atReference:
            // Parts and references write the empty ident that their ReadObject consumes, and then
            // the nested element is converted.
            writer.WriteIdent(QString());
            converter.Convert();
            break;
        case T::atParts:
        case T::atReferences: {
            // The list's end tag is "/" plus the tag, compared case-ignoring, and each element
            // before it is converted as an item.
            QVarLengthArray<char, 64> close;
            close.append('/');
            close.append(tag.data(), tag.size());
            writer.WriteValue(vaCollection);
            while (!SameNames(processor, processor.PeekTagNameBytes(), close))
                converter.Convert();
            writer.WriteListEnd();
            break;
        }
        case T::atUnknown:
            throw EInstantConversionError(InstantFmt("Attribute %s has no kind", {meta->Name}));
        }
        // This consumes the attribute's end tag.
        processor.ReadTagNameBytes();
    }
    writer.WriteListEnd();
}

namespace {

struct TRootClass {
    // Registers the root class TInstantObject with no parent, no attributes and no factory. Its
    // empty parent name is what lets BuildMemberMap call a chain complete.
    TRootClass() {
        RegisterInstantStreamableClass(std::make_unique<TInstantClassMetadata>(
            "TInstantObject", QString(), std::vector<TInstantAttributeMetadata>{},
            TInstantObjectFactory{}));
    }
};

void EnsureRootClass() {
    // The function-local static makes registration happen once, on the first register or find.
    static TRootClass root;
}

} // namespace

const TInstantClassMetadata* RegisterInstantClass(std::unique_ptr<TInstantClassMetadata> cls) {
    // The root is registered before any class, so the root is in place when a class's parent chain
    // is walked.
    EnsureRootClass();
    return static_cast<const TInstantClassMetadata*>(
        RegisterInstantStreamableClass(std::move(cls)));
}

const TInstantClassMetadata* FindInstantClass(const QString& name) {
    EnsureRootClass();
    // dynamic_cast gives null for a registered streamable class that is not class metadata.
    return dynamic_cast<const TInstantClassMetadata*>(FindInstantStreamableClass(name));
}

const TInstantClassMetadata* GetInstantClass(const QString& name) {
    // Unlike FindInstantClass, a missing class throws.
    const TInstantClassMetadata* cls = FindInstantClass(name);
    if (!cls)
        throw EClassNotFound(InstantFmt("Class %s not found", {name}));
    return cls;
}

bool HasInstantProperty(const TInstantObject& object, const QString& name) {
    // An object with no metadata has no properties.
    return object.Metadata() && object.Metadata()->FindProperty(name);
}

Variant GetInstantPropValue(const TInstantObject& object, const QString& name) {
    const TInstantPropertyInfo* p =
        object.Metadata() ? object.Metadata()->FindProperty(name) : nullptr;
    // An unknown name, or a property with no getter, gives an empty Variant.
    if (!p || !p->Get)
        return Variant();
    return p->Get(object);
}

void SetInstantPropValue(TInstantObject& object, const QString& name, const Variant& value) {
    const TInstantPropertyInfo* p =
        object.Metadata() ? object.Metadata()->FindProperty(name) : nullptr;
    // An unknown name is ignored, but a known property with no setter throws.
    if (!p)
        return;
    if (!p->Set)
        throw EPropertyError(InstantFmt("Property %s is read-only", {p->Name}));
    p->Set(object, value);
}

TInstantObject* GetInstantObjectProp(const TInstantObject& object, const QString& name) {
    const TInstantPropertyInfo* p =
        object.Metadata() ? object.Metadata()->FindProperty(name) : nullptr;
    // Null for an unknown name or for a property that holds no object.
    return p && p->GetObject ? p->GetObject(object) : nullptr;
}

// ---------------------------------------------------------------------------
// TInstantConnector

TInstantConnector::TInstantConnector() = default;

TInstantConnector::~TInstantConnector() = default;

void TInstantConnector::Connect() {
    // The hooks run only on a change of state: connecting twice calls InternalConnect once.
    if (!Connected())
        InternalConnect();
}

void TInstantConnector::Disconnect() {
    if (Connected())
        InternalDisconnect();
}

bool TInstantConnector::Connected() const {
    return InternalGetConnected();
}

void TInstantConnector::BuildDatabase() {
    InternalBuildDatabase();
}

void TInstantConnector::StartTransaction() {
    // Transactions nest by count, and only the outermost start and commit reach the hooks. Start,
    // Start, Commit, Commit calls InternalStartTransaction once and InternalCommitTransaction at
    // the second Commit.
    if (FTransactionLevel == 0)
        InternalStartTransaction();
    ++FTransactionLevel;
}

void TInstantConnector::CommitTransaction() {
    if (FTransactionLevel == 0)
        throw EInstantError("No transaction is active");
    if (--FTransactionLevel == 0)
        InternalCommitTransaction();
}

void TInstantConnector::RollbackTransaction() {
    if (FTransactionLevel == 0)
        throw EInstantError("No transaction is active");
    // A rollback at any depth sets the count to 0 and rolls back the whole transaction.
    FTransactionLevel = 0;
    InternalRollbackTransaction();
}

void TInstantConnector::StoreObject(TInstantObject& object, TInstantConflictAction conflictAction) {
    InternalStoreObject(object, conflictAction);
}

void TInstantConnector::DisposeObject(TInstantObject& object,
                                      TInstantConflictAction conflictAction) {
    InternalDisposeObject(object, conflictAction);
}

bool TInstantConnector::RetrieveObject(TInstantObject& object, const QString& id) {
    const bool found = InternalRetrieveObject(object, id);
    // The Id is set only when the object was found.
    if (found)
        object.SetId(id);
    return found;
}

// ---------------------------------------------------------------------------
// Queries

TInstantQueryCommand TInstantQueryCommand::Parse(const QString& text) {
    // The regex matches "SELECT * FROM [ANY] Class [WHERE cond] [ORDER BY clause]" with case
    // ignored, and the dot matches newlines so a condition can span lines. "select * from any TFoo
    // where Bar = 1 order by Baz" gives AnyClass true, TFoo, "Bar = 1" and "Baz". The lazy WHERE
    // capture stops where the ORDER BY group can match.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+(?:(ANY)\s+)?([A-Za-z_][A-Za-z0-9_]*))"
                       R"((?:\s+WHERE\s+(.*?))?(?:\s+ORDER\s+BY\s+(.*?))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        throw EInstantError(InstantFmt("Invalid query command: %s", {text.trimmed()}));
    TInstantQueryCommand command;
    // Group 1 has length only when ANY was present.
    command.AnyClass = m.capturedLength(1) > 0;
    command.ClassName = m.captured(2);
    command.WhereCondition = m.captured(3).trimmed();
    command.OrderByClause = m.captured(4).trimmed();
    return command;
}

QStringList InstantQueryParamNames(const QString& text) {
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Text inside single or double quotes is skipped until the same quote char closes it.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // A name is a run of letters, digits or '_' after ':'. Names starting with a digit, or
        // empty ones, are skipped, so "10:30" outside quotes gives nothing.
        if (c != u':')
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == u'_'))
            ++end;
        const QString name = text.mid(i + 1, end - i - 1);
        // Names are kept once each, case ignored, in order of first use. "A = :p or B = ':q' or C
        // = :P" gives only "p".
        if (!name.isEmpty() && !name.at(0).isDigit() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
        // The loop goes on after the name. "::x" gives an empty name at the first ':' and then
        // "x".
        i = end - 1;
    }
    return names;
}

std::vector<TInstantRef<TInstantObject>>
TInstantConnector::SelectObjects(const TInstantQueryCommand& command,
                                 const TInstantQueryParams& params) {
    // Objects are collected through the hook into the vector, which is returned.
    std::vector<TInstantRef<TInstantObject>> objects;
    InternalSelectObjects(command, params, objects);
    return objects;
}

// The base hook adds nothing, so a connector that does not override it returns an empty result.
void TInstantConnector::InternalSelectObjects(const TInstantQueryCommand&,
                                              const TInstantQueryParams&,
                                              std::vector<TInstantRef<TInstantObject>>&) {}
