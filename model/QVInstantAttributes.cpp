/*
 * Extends the persistence framework's string, memo, date-time, reference and reference-list
 * attributes with presentation flags, validation and multi-language handling. String and memo
 * share one template, which links a main attribute to one translation attribute per language in
 * FTrxAttributes. Those translations take their visibility, read-only state and values from the
 * main attribute through the ShowTrx, Auto and Assign operations. Each class turns on Required in
 * Initialize when its metadata demands it. CheckValid then writes errors, each tagged with the
 * owner object, into a shared TStringList. CheckQVAttributeValid routes a plain attribute to the
 * matching CheckValid.
 */
#include "model/QVInstantAttributes.h"

#include "model/QVInstantMessages.h"
#include "model/QVInstantPersistence.h"
#include "platform/rtl/Guards.h"

namespace {

// Function-local static, built on first use; it stays empty until SetQVTranslateHook is called,
// and an empty hook makes AutoTrxAttributes do nothing.
TQVTranslateHook& TranslateHook() {
    static TQVTranslateHook hook;
    return hook;
}

void AddRequiredError(const TInstantAttribute& attribute, TStringList& errorList,
                      const QString& attributeDescription) {
    // Uses the caller's description when given, else the attribute name; the owner object travels
    // with the message as the list entry's object.
    const QString caption =
        attributeDescription.isEmpty() ? attribute.Name() : attributeDescription;
    errorList.AddObject(Format(ERR_FIELD_REQUIRED(), {caption}), attribute.Owner());
}

bool MetadataRequired(const TInstantAttribute& attribute) {
    // An attribute without metadata is never required by metadata.
    return attribute.Metadata() && attribute.Metadata()->IsRequired;
}

} // namespace

void SetQVTranslateHook(TQVTranslateHook hook) {
    TranslateHook() = std::move(hook);
}

const TQVTranslateHook& GetQVTranslateHook() {
    return TranslateHook();
}

// ---------------------------------------------------------------------------
// String and memo

template <class Base, bool IsMemoKind> void TQVInstantText<Base, IsMemoKind>::Initialize() {
    Base::Initialize();
    // Only turns Required on; a Required already set by hand is never cleared here.
    if (MetadataRequired(*this))
        FLook.Required = true;
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::SetValue(const QString& value) {
    // Case is forced before the size cut, so with Size 5 and upper case, "abcdefg" is stored as
    // "ABCDE"; a Size of 0 or less means no cut.
    QString text = value;
    if (FCharCase == ccUpperCase)
        text = AnsiUpperCase(text);
    else if (FCharCase == ccLowerCase)
        text = AnsiLowerCase(text);
    if (!IsMemoKind && this->Metadata() && this->Metadata()->Size > 0 &&
        text.length() > this->Metadata()->Size)
        text.truncate(this->Metadata()->Size);
    Base::SetValue(text);
}

template <class Base, bool IsMemoKind> bool TQVInstantText<Base, IsMemoKind>::Visible() const {
    if (!FLook.Visible)
        return false;
    // A translation stays hidden until SetShowTrx turns FShowTrx on; a main attribute depends on
    // its Visible flag alone.
    return !(FIsTranslation && !FShowTrx);
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::SetVisible(bool value) {
    // Writes the flag of each linked translation directly, so their own FShowTrx is left as it is;
    // null slots and the main's own slot are skipped.
    FLook.Visible = value;
    if (FIsMultiLanguage) {
        for (Self* trx : FTrxAttributes)
            if (trx && trx != this)
                trx->FLook.Visible = value;
    }
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::SetReadOnly(bool value) {
    FLook.ReadOnly = value;
    if (FIsMultiLanguage) {
        for (Self* trx : FTrxAttributes)
            if (trx && trx != this)
                trx->FLook.ReadOnly = value;
    }
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::SetShowTrx(bool value) {
    // Only a linked translation can show; anything else is forced back to hidden.
    if (!FIsTranslation || !FOwnerMultiLangAttr) {
        FShowTrx = false;
        return;
    }
    // When the first three characters of the name are not an active data language code, the call
    // changes nothing, not even FShowTrx.
    if (!IsActiveDataLanguageCode(this->Name().left(3)))
        return;
    FShowTrx = value;
    // A shown translation is visible only while its main attribute is visible.
    FLook.Visible = FShowTrx && FOwnerMultiLangAttr->Visible();
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::SetMultiLangTrxAttribute(TAppLanguage language,
                                                                Self* translation) {
    // The main attribute may sit in its own slot; it is then not marked as a translation. Passing
    // null empties the slot but leaves the earlier translation's back link in place.
    FTrxAttributes[std::size_t(language)] = translation;
    if (translation && translation != this) {
        translation->FOwnerMultiLangAttr = this;
        translation->FIsTranslation = true;
    }
}

template <class Base, bool IsMemoKind> bool TQVInstantText<Base, IsMemoKind>::IsEmpty() const {
    if (!FIsMultiLanguage)
        return this->Value().isEmpty();
    // A multi-language attribute counts as filled when any active language's slot holds text; the
    // main's own value counts only through its own slot.
    for (int l = 0; l < AppLanguageCount; ++l) {
        const Self* trx = FTrxAttributes[std::size_t(l)];
        if (trx && IsActiveDataLanguage(TAppLanguage(l)) && !trx->Value().isEmpty())
            return false;
    }
    return true;
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::CheckValid(TStringList& errorList,
                                                  const QString& attributeDescription) const {
    if (FLook.Required && IsEmpty())
        AddRequiredError(*this, errorList, attributeDescription);
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::AssignCopiedProperties(const Self& source) {
    // Translation links and the owner pointer are never copied; the multi-language flags are
    // copied for memos only.
    FLook = source.FLook;
    FCharCase = source.FCharCase;
    if (IsMemoKind) {
        FIsMultiLanguage = source.FIsMultiLanguage;
        FIsTranslation = source.FIsTranslation;
        FShowTrx = source.FShowTrx;
    }
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::Assign(const TInstantAttribute& source) {
    Base::Assign(source);
    // Only an attribute of the same instantiation passes the cast, so a string source copies no
    // flags into a memo.
    if (const Self* other = dynamic_cast<const Self*>(&source))
        AssignCopiedProperties(*other);
}

template <class Base, bool IsMemoKind>
bool TQVInstantText<Base, IsMemoKind>::ShowTrxAttributes(bool show) {
    bool found = false;
    for (int l = 0; l < AppLanguageCount; ++l) {
        Self* trx = FTrxAttributes[std::size_t(l)];
        // The original language and inactive languages are skipped; the result tells whether any
        // translation was touched.
        if (!trx || trx == this || TAppLanguage(l) == GetOriginalLanguage() ||
            !IsActiveDataLanguage(TAppLanguage(l)))
            continue;
        trx->SetShowTrx(show);
        found = true;
    }
    return found;
}

template <class Base, bool IsMemoKind>
bool TQVInstantText<Base, IsMemoKind>::AutoTrxAttributes(bool forceTranslation) {
    const TQVTranslateHook& hook = TranslateHook();
    if (!hook)
        return false;
    bool result = false;
    const TAppLanguage current = GetTranslateLanguage();
    for (int l = 0; l < AppLanguageCount; ++l) {
        Self* trx = FTrxAttributes[std::size_t(l)];
        if (!trx || trx == this || TAppLanguage(l) == current ||
            !IsActiveDataLanguage(TAppLanguage(l)))
            continue;
        // Translates only from a non-empty main text, and overwrites a filled translation only
        // when forceTranslation is set; an empty hook result leaves the target as it was.
        if (this->Value().isEmpty() || (!trx->Value().isEmpty() && !forceTranslation))
            continue;
        const QString translated = hook(this->Value(), current, TAppLanguage(l));
        if (!translated.isEmpty()) {
            trx->SetValue(translated);
            result = true;
        }
    }
    return result;
}

template <class Base, bool IsMemoKind>
QString TQVInstantText<Base, IsMemoKind>::Joined(const QString& present,
                                                 const QString& added) const {
    // For a memo, "a" joined with "b" gives "a\r\nb", while an empty present gives just "b"; a
    // string always gives "ab".
    if (IsMemoKind && !present.isEmpty())
        return present + QStringLiteral("\r\n") + added;
    return present + added;
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::AssignMultiLanguage(const Self& source,
                                                           const QString& prefix, bool append,
                                                           const QString& suffix,
                                                           const TAssignHandler& handler) {
    // Keeps AssigningMultiLanguage true for the whole call and puts back its earlier value on
    // every exit.
    const TValueRestorer assigning(FAssigningMultiLanguage, true);
    const QString added = prefix + source.Value() + suffix;
    SetValue(append ? Joined(this->Value(), added) : added);
    // The main value is always set; translations are copied only when both sides are
    // multi-language, and a handler replaces the prefix/suffix copy.
    if (FIsMultiLanguage && source.FIsMultiLanguage) {
        for (int l = 0; l < AppLanguageCount; ++l) {
            Self* target = FTrxAttributes[std::size_t(l)];
            const Self* from = source.FTrxAttributes[std::size_t(l)];
            if (!target || !from || target == this || !IsActiveDataLanguage(TAppLanguage(l)))
                continue;
            if (handler) {
                handler(target, from);
            } else {
                const QString text = prefix + from->Value() + suffix;
                target->SetValue(append ? Joined(target->Value(), text) : text);
            }
        }
    }
}

template <class Base, bool IsMemoKind>
void TQVInstantText<Base, IsMemoKind>::AssignMultiLanguageValue(
    const QString& value, bool append, const TAssignValueHandler& handler) {
    const TValueRestorer assigning(FAssigningMultiLanguage, true);
    for (int l = 0; l < AppLanguageCount; ++l) {
        Self* target = FTrxAttributes[std::size_t(l)];
        if (!target || !IsActiveDataLanguage(TAppLanguage(l)))
            continue;
        // The main attribute's own slot, when linked, is treated like any other target here.
        if (handler)
            handler(target, value);
        else
            target->SetValue(append ? Joined(target->Value(), value) : value);
        // When the original language is held by a separate attribute, the main text receives the
        // same value as that attribute.
        if (TAppLanguage(l) == GetOriginalLanguage() && target != this)
            SetValue(append ? Joined(this->Value(), value) : value);
    }
    // Guarantees the main attribute ends up with the value when no slot gave it any text.
    if (this->Value().isEmpty())
        SetValue(value);
}

// The template members are defined only in this file, so these two instantiations are the only
// ones that link.
template class TQVInstantText<TInstantString, false>;
template class TQVInstantText<TInstantMemo, true>;

void TQVInstantString::Assign(const TInstantAttribute& source) {
    TQVInstantText::Assign(source);
    if (const auto* other = dynamic_cast<const TQVInstantString*>(&source))
        FDefaultValue = other->FDefaultValue;
}

// ---------------------------------------------------------------------------
// Date-time

void TQVInstantDateTime::Initialize() {
    TInstantDateTime::Initialize();
    if (MetadataRequired(*this))
        FLook.Required = true;
}

bool TQVInstantDateTime::IsEmpty() const {
    // Any non-zero value is filled.
    if (Value() != 0)
        return false;
    if (FLook.Required && Metadata()) {
        const QString& mask = Metadata()->EditMask;
        // With either of these two edit masks on a required attribute, a 0 value is reported as
        // filled.
        if (mask == QLatin1String("!99:99:99;1; ") || mask == QLatin1String("!99:99;1; "))
            return false;
    }
    return true;
}

void TQVInstantDateTime::CheckValid(TStringList& errorList,
                                    const QString& attributeDescription) const {
    if (FLook.Required && IsEmpty())
        AddRequiredError(*this, errorList, attributeDescription);
    // A limit of 0 is no limit: a minimum alone must not reject every later date.
    const bool belowMin = FMinValue != 0 && Value() < FMinValue;
    const bool aboveMax = FMaxValue != 0 && Value() > FMaxValue;
    // Both limits share one message that prints both of them. With MinValue 10, MaxValue 0 and
    // value 5, only belowMin is true. An empty value of 0 is below any non-zero minimum, so it
    // also gets this error.
    if (belowMin || aboveMax) {
        const QString caption = attributeDescription.isEmpty() ? Name() : attributeDescription;
        errorList.AddObject(
            Format(ERR_DATE_MIN_MAX(), {caption, DateToStr(FMinValue), DateToStr(FMaxValue)}),
            Owner());
    }
}

void TQVInstantDateTime::Assign(const TInstantAttribute& source) {
    TInstantDateTime::Assign(source);
    if (const auto* other = dynamic_cast<const TQVInstantDateTime*>(&source)) {
        FLook = other->FLook;
        FMinValue = other->FMinValue;
        FMaxValue = other->FMaxValue;
        // The limits and the default travel with the look, but only between date-time attributes
        // of this class.
        FDefaultValue = other->FDefaultValue;
    }
}

// ---------------------------------------------------------------------------
// Reference and reference list

TQVInstantReference::~TQVInstantReference() = default;

void TQVInstantReference::Initialize() {
    TInstantReference::Initialize();
    if (MetadataRequired(*this))
        FLook.Required = true;
}

void TQVInstantReference::SetOldReferencedObject(TInstantObject* value) {
    // Same pointer returns early, so the counted reference is not taken again.
    if (value == FOldReferencedObject.get())
        return;
    FOldReferencedObject = TInstantRef<TInstantObject>::Share(value);
}

void TQVInstantReference::CheckValid(TStringList& errorList,
                                     const QString& attributeDescription) const {
    if (FLook.Required && IsEmpty())
        AddRequiredError(*this, errorList, attributeDescription);
}

void TQVInstantReference::Assign(const TInstantAttribute& source) {
    TInstantReference::Assign(source);
    if (const auto* other = dynamic_cast<const TQVInstantReference*>(&source))
        FLook = other->FLook;
}

void TQVInstantReferences::Initialize() {
    TInstantReferences::Initialize();
    if (MetadataRequired(*this))
        FLook.Required = true;
}

void TQVInstantReferences::CheckValid(TStringList& errorList,
                                      const QString& attributeDescription) const {
    if (FLook.Required && IsEmpty())
        AddRequiredError(*this, errorList, attributeDescription);
}

void TQVInstantReferences::Assign(const TInstantAttribute& source) {
    TInstantReferences::Assign(source);
    if (const auto* other = dynamic_cast<const TQVInstantReferences*>(&source))
        FLook = other->FLook;
    // A list that the owner holds as a master container is emptied after the copy, whatever the
    // source held.
    if (OwnsDetails() && Count() > 0)
        Clear();
}

bool TQVInstantReferences::OwnsDetails() const {
    // Owners that are not TQVInstantObject never own details.
    const auto* owner = dynamic_cast<const TQVInstantObject*>(Owner());
    if (!owner)
        return false;
    const int count = owner->GetMasterContainerCount();
    for (int i = 0; i < count; ++i) {
        TQVInstantReferences* references = nullptr;
        QString masterAttribName;
        owner->GetMasterContainer(i, references, masterAttribName);
        if (references == this)
            return true;
    }
    return false;
}

int TQVInstantReferences::CountDetailsInMemory(const TInstantObject* master,
                                               const QString& masterAttribName) {
    int result = 0;
    for (int i = 0; i < Count(); ++i) {
        // Only items already in memory are examined; null peeks are skipped without loading them.
        const TInstantObject* item = InternalPeekItem(i);
        if (!item)
            continue;
        const auto* reference =
            dynamic_cast<const TInstantReference*>(item->FindAttribute(masterAttribName));
        // Items lacking the named attribute, or whose attribute is not a reference, are not
        // counted; the casts drop const because HasReference and Value are called on a non-const
        // reference.
        if (reference && const_cast<TInstantReference*>(reference)->HasReference() &&
            const_cast<TInstantReference*>(reference)->Value() == master)
            ++result;
    }
    return result;
}

void TQVInstantReferences::ReleaseDetailsInMemory(TInstantObject* master,
                                                  const QString& masterAttribName) {
    // The counted hold keeps master alive while a cleared reference may have held its last count.
    const TInstantRef<TInstantObject> hold = TInstantRef<TInstantObject>::Share(master);
    for (int i = 0; i < Count(); ++i) {
        TInstantObject* item = const_cast<TInstantObject*>(InternalPeekItem(i));
        if (!item)
            continue;
        auto* reference = dynamic_cast<TInstantReference*>(item->FindAttribute(masterAttribName));
        if (reference && reference->HasReference() && reference->Value() == master)
            reference->SetValue(nullptr);
    }
}

void TQVInstantReferences::StoreReferences(TInstantConflictAction conflictAction) {
    // Each item is stored in list order with the same conflict action; Items may load an item that
    // is not yet in memory.
    for (int i = 0; i < Count(); ++i)
        Items(i)->Store(conflictAction);
}

void CheckQVAttributeValid(const TInstantAttribute& attribute, TStringList& errorList,
                           const QString& attributeDescription) {
    // CheckValid is not reachable through TInstantAttribute, so the class is found by cast, and
    // the first match wins.
    if (const auto* s = dynamic_cast<const TQVInstantString*>(&attribute))
        s->CheckValid(errorList, attributeDescription);
    else if (const auto* m = dynamic_cast<const TQVInstantMemo*>(&attribute))
        m->CheckValid(errorList, attributeDescription);
    else if (const auto* d = dynamic_cast<const TQVInstantDateTime*>(&attribute))
        d->CheckValid(errorList, attributeDescription);
    else if (const auto* r = dynamic_cast<const TQVInstantReference*>(&attribute))
        r->CheckValid(errorList, attributeDescription);
    else if (const auto* rs = dynamic_cast<const TQVInstantReferences*>(&attribute))
        rs->CheckValid(errorList, attributeDescription);
}
