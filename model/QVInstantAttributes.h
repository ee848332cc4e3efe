#pragma once

// Attribute classes of the in-house persistence layer: the framework's string,
// memo, date-time, reference and reference-list attributes with presentation
// properties (required, position, sizes, visibility, read-only), validation
// into an error list and the multi-language operations.

#include "foundation/QVClasses.h"
#include "foundation/QVMultiLanguage.h"
#include "model/persistence/InstantPersistence.h"
#include "platform/rtl/Classes.h"

#include <array>
#include <functional>

// TQVCharCase (forced letter case) comes from the foundation library.

class TQVInstantString;
class TQVInstantMemo;

// Translates a text between two languages; the program sets none.
using TQVTranslateHook =
    std::function<QString(const QString& text, TAppLanguage from, TAppLanguage to)>;
void SetQVTranslateHook(TQVTranslateHook hook);
const TQVTranslateHook& GetQVTranslateHook();

// The presentation properties every in-house attribute publishes.
struct TQVAttributeLook {
    bool Required = false;
    int Position = 0;
    int DisplaySize = 0;
    bool Visible = true;
    bool ReadOnly = false;
};

// String and memo: one implementation, the memo joining appended text with a
// line break and keeping texts of any length.
template <class Base, bool IsMemoKind> class TQVInstantText : public Base {
public:
    using Self = TQVInstantText<Base, IsMemoKind>;
    // Called for each translation pair instead of the plain copy.
    using TAssignHandler = std::function<void(Self* target, const Self* source)>;
    using TAssignValueHandler = std::function<void(Self* target, const QString& value)>;

    TQVInstantText(TInstantObject* owner, const QString& name) : Base(owner, name) {}

    // Character case, then (string only) the model size.
    void SetValue(const QString& value) override;

    bool Required() const { return FLook.Required; }
    void SetRequired(bool value) { FLook.Required = value; }
    int Position() const { return FLook.Position; }
    void SetPosition(int value) { FLook.Position = value; }
    int DisplaySize() const { return FLook.DisplaySize; }
    void SetDisplaySize(int value) { FLook.DisplaySize = value; }
    // Off when switched off, or for a translation whose ShowTrx is off.
    bool Visible() const;
    void SetVisible(bool value);
    bool ReadOnly() const { return FLook.ReadOnly; }
    void SetReadOnly(bool value);
    TQVCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TQVCharCase value) { FCharCase = value; }
    bool IsMultiLanguage() const { return FIsMultiLanguage; }
    void SetIsMultiLanguage(bool value) { FIsMultiLanguage = value; }
    bool IsTranslation() const { return FIsTranslation; }
    void SetIsTranslation(bool value) { FIsTranslation = value; }
    bool ShowTrx() const { return FShowTrx; }
    void SetShowTrx(bool value);

    Self* OwnerMultiLangAttr() const { return FOwnerMultiLangAttr; }
    Self* MultiLangTrxAttributes(TAppLanguage language) const {
        return FTrxAttributes[std::size_t(language)];
    }
    // Links a translation attribute (of the same object) to this main one.
    void SetMultiLangTrxAttribute(TAppLanguage language, Self* translation);
    bool AssigningMultiLanguage() const { return FAssigningMultiLanguage; }

    bool IsEmpty() const;
    // Adds ERR_FIELD_REQUIRED (with the description, or the name) when required and empty.
    virtual void CheckValid(TStringList& errorList, const QString& attributeDescription) const;
    void Assign(const TInstantAttribute& source) override;

    bool ShowTrxAttributes(bool show);
    bool AutoTrxAttributes(bool forceTranslation);
    void AssignMultiLanguage(const Self& source, const QString& prefix, bool append,
                             const QString& suffix, const TAssignHandler& handler = {});
    void AssignMultiLanguageValue(const QString& value, bool append,
                                  const TAssignValueHandler& handler = {});

protected:
    void Initialize() override;

private:
    TQVAttributeLook FLook;
    TQVCharCase FCharCase = ccNormal;
    bool FIsMultiLanguage = false;
    bool FIsTranslation = false;
    bool FShowTrx = false;
    bool FAssigningMultiLanguage = false;
    Self* FOwnerMultiLangAttr = nullptr;
    std::array<Self*, AppLanguageCount> FTrxAttributes{};

    QString Joined(const QString& present, const QString& added) const;
    void AssignCopiedProperties(const Self& source);
};

class TQVInstantString : public TQVInstantText<TInstantString, false> {
public:
    using TQVInstantText::TQVInstantText;
    const QString& DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString& value) { FDefaultValue = value; }
    void Assign(const TInstantAttribute& source) override;

private:
    QString FDefaultValue;
};

class TQVInstantMemo : public TQVInstantText<TInstantMemo, true> {
public:
    using TQVInstantText::TQVInstantText;
};

class TQVInstantDateTime : public TInstantDateTime {
public:
    using TInstantDateTime::TInstantDateTime;

    bool Required() const { return FLook.Required; }
    void SetRequired(bool value) { FLook.Required = value; }
    int Position() const { return FLook.Position; }
    void SetPosition(int value) { FLook.Position = value; }
    int DisplaySize() const { return FLook.DisplaySize; }
    void SetDisplaySize(int value) { FLook.DisplaySize = value; }
    bool Visible() const { return FLook.Visible; }
    void SetVisible(bool value) { FLook.Visible = value; }
    bool ReadOnly() const { return FLook.ReadOnly; }
    void SetReadOnly(bool value) { FLook.ReadOnly = value; }
    TDateTime MinValue() const { return FMinValue; }
    void SetMinValue(TDateTime value) { FMinValue = value; }
    TDateTime MaxValue() const { return FMaxValue; }
    void SetMaxValue(TDateTime value) { FMaxValue = value; }
    TDateTime DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(TDateTime value) { FDefaultValue = value; }

    // 0 is empty, except for a required time of day (midnight is a value).
    bool IsEmpty() const;
    // Required and empty; and outside MinValue..MaxValue (each limit when not 0).
    virtual void CheckValid(TStringList& errorList, const QString& attributeDescription) const;
    void Assign(const TInstantAttribute& source) override;

protected:
    void Initialize() override;

private:
    TQVAttributeLook FLook;
    TDateTime FMinValue = 0;
    TDateTime FMaxValue = 0;
    TDateTime FDefaultValue = 0;
};

class TQVInstantReference : public TInstantReference {
public:
    using TInstantReference::TInstantReference;
    ~TQVInstantReference() override;

    bool Required() const { return FLook.Required; }
    void SetRequired(bool value) { FLook.Required = value; }
    int Position() const { return FLook.Position; }
    void SetPosition(int value) { FLook.Position = value; }
    int DisplaySize() const { return FLook.DisplaySize; }
    void SetDisplaySize(int value) { FLook.DisplaySize = value; }
    bool Visible() const { return FLook.Visible; }
    void SetVisible(bool value) { FLook.Visible = value; }
    bool ReadOnly() const { return FLook.ReadOnly; }
    void SetReadOnly(bool value) { FLook.ReadOnly = value; }
    // Keeps a counted reference to the object.
    TInstantObject* OldReferencedObject() const { return FOldReferencedObject.get(); }
    void SetOldReferencedObject(TInstantObject* value);

    bool IsEmpty() const { return !HasReference(); }
    virtual void CheckValid(TStringList& errorList, const QString& attributeDescription) const;
    void Assign(const TInstantAttribute& source) override;

protected:
    void Initialize() override;

private:
    TQVAttributeLook FLook;
    TInstantRef<TInstantObject> FOldReferencedObject;
};

class TQVInstantReferences : public TInstantReferences {
public:
    using TInstantReferences::TInstantReferences;

    bool Required() const { return FLook.Required; }
    void SetRequired(bool value) { FLook.Required = value; }
    int Position() const { return FLook.Position; }
    void SetPosition(int value) { FLook.Position = value; }
    bool Visible() const { return FLook.Visible; }
    void SetVisible(bool value) { FLook.Visible = value; }
    bool ReadOnly() const { return FLook.ReadOnly; }
    void SetReadOnly(bool value) { FLook.ReadOnly = value; }

    bool IsEmpty() const { return Count() == 0; }
    virtual void CheckValid(TStringList& errorList, const QString& attributeDescription) const;
    void Assign(const TInstantAttribute& source) override;

    // The owner lists this list among its master containers.
    bool OwnsDetails() const;
    // Loaded items whose reference attribute of that name holds Master.
    int CountDetailsInMemory(const TInstantObject* master, const QString& masterAttribName);
    // Points those references at nothing, holding Master meanwhile.
    void ReleaseDetailsInMemory(TInstantObject* master, const QString& masterAttribName);
    void StoreReferences(TInstantConflictAction conflictAction);

protected:
    void Initialize() override;

private:
    TQVAttributeLook FLook;
};

// Adds ERR_FIELD_REQUIRED for the attribute when it is of an in-house class,
// required and empty (and the date-time limits); other attributes add nothing.
void CheckQVAttributeValid(const TInstantAttribute& attribute, TStringList& errorList,
                           const QString& attributeDescription);
