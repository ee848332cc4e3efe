#pragma once

// The persistence framework: persistent objects built from per-class metadata
// tables, their attributes (simple values, parts, part lists, references),
// reference counting, change tracking, copying, the class registry with the
// named-property table used for binding by name, and the connector base.

#include "model/persistence/InstantClasses.h"
#include "platform/db/DB.h"
#include "platform/rtl/Variants.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

class TInstantObject;
class TInstantConnector;
class TInstantClassMetadata;
class TInstantContainer;
class TInstantComplex;

enum class TInstantAttributeType {
    atUnknown,
    atInteger,
    atFloat,
    atCurrency,
    atBoolean,
    atString,
    atDateTime,
    atBlob,
    atMemo,
    atGraphic,
    atPart,
    atReference,
    atParts,
    atReferences,
    atDate,
    atTime,
    atEnum,
};

enum class TInstantAttributeCategory { acUnknown, acSimple, acElement, acContainer };
enum class TInstantContentChangeType { ctAdd, ctAddRef, ctRemove, ctReplace, ctClear };
enum class TInstantConflictAction { caFail, caIgnore };

constexpr TInstantAttributeCategory AttributeCategoryOf(TInstantAttributeType type) {
    using T = TInstantAttributeType;
    switch (type) {
    case T::atUnknown:
        return TInstantAttributeCategory::acUnknown;
    case T::atPart:
    case T::atReference:
        return TInstantAttributeCategory::acElement;
    case T::atParts:
    case T::atReferences:
        return TInstantAttributeCategory::acContainer;
    default:
        return TInstantAttributeCategory::acSimple;
    }
}

// A class looked up by name once and then kept: classes are never
// unregistered. A copy starts empty and looks the class up again.
class TInstantKeptClass {
public:
    TInstantKeptClass() = default;
    TInstantKeptClass(const TInstantKeptClass&) noexcept {}
    TInstantKeptClass& operator=(const TInstantKeptClass&) noexcept {
        FClass.store(nullptr, std::memory_order_relaxed);
        return *this;
    }
    const TInstantClassMetadata* Get() const { return FClass.load(std::memory_order_acquire); }
    void Keep(const TInstantClassMetadata* cls) const {
        FClass.store(cls, std::memory_order_release);
    }

private:
    mutable std::atomic<const TInstantClassMetadata*> FClass{nullptr};
};

// Names looked up with their letter case ignored through a kept hash, not by
// comparing with every name. Only ASCII names are hashed: where a name kept or
// asked for is outside ASCII, Find answers NeedsSearch and the caller compares
// names one by one (a few letters outside ASCII match ASCII ones then).
class TInstantNameIndex {
public:
    static constexpr int NotFound = -1;
    static constexpr int NeedsSearch = -2;

    // Keeps the first value given for a name, or with LastWins the last.
    void Add(const QString& name, int value, bool lastWins = false);
    int Find(QStringView name) const;
    // Name as UTF-8 bytes.
    int FindUtf8(QByteArrayView name) const;
    // Every name kept is ASCII: a match of ASCII names is a match.
    bool AllAscii() const { return FAllAscii; }

private:
    struct TEntry {
        QString Name;
        int Value = NotFound;
    };
    std::vector<TEntry> FEntries; // open addressing; a power of two long
    int FCount = 0;
    bool FAllAscii = true;

    template <class Unit> int FindUnits(const Unit* units, qsizetype size) const;
    void Place(TEntry entry);
};

// One row of a class's metadata table, in model order.
struct TInstantAttributeMetadata {
    QString Name;
    TInstantAttributeType AttributeType = TInstantAttributeType::atUnknown;
    int Size = 0;         // characters of a string; 0: unbounded
    QString DefaultValue; // as text; empty: none
    QString EditMask;
    bool IsRequired = false;
    bool IsIndexed = false;
    bool IsStored = true;    // false: never written to a stream
    QString ObjectClassName; // class of a part, part list, reference or reference list
    QString StorageName;
    QByteArray StreamName; // Name as the streams write it; set when its class is made
    // The class of ObjectClassName once found (the row is not changed once used).
    TInstantKeptClass ObjectClass;

    TInstantAttributeCategory Category() const { return AttributeCategoryOf(AttributeType); }
    bool HasDefaultValue() const { return !DefaultValue.isEmpty(); }
};

// A named read/write property of a class, for binding by name and the data sets.
enum class TInstantPropertyKind {
    pkInteger,
    pkFloat,
    pkCurrency,
    pkBoolean,
    pkString,
    pkDateTime,
    pkBlob,
    pkObject
};

struct TInstantPropertyInfo {
    QString Name;
    TInstantPropertyKind Kind = TInstantPropertyKind::pkString;
    QString ObjectClassName; // pkObject: class of the object
    std::function<Variant(const TInstantObject&)> Get;
    std::function<void(TInstantObject&, const Variant&)> Set; // empty: read-only
    std::function<TInstantObject*(const TInstantObject&)> GetObject;
    std::function<void(TInstantObject&, TInstantObject*)> SetObject;

    bool IsReadOnly() const { return Kind == TInstantPropertyKind::pkObject ? !SetObject : !Set; }
};

// ---------------------------------------------------------------------------
// Attributes

class TInstantAttribute : public TInstantStreamable {
public:
    // Metadata may come later (SetMetadata), for attributes a class makes itself.
    TInstantAttribute(TInstantObject* owner, const QString& name);
    ~TInstantAttribute() override;

    const TInstantStreamableClass* StreamableClass() const override;
    const QString& Name() const { return FNamedByMetadata ? FMetadata->Name : FName; }
    TInstantObject* Owner() const { return FOwner; }
    const TInstantAttributeMetadata* Metadata() const { return FMetadata; }
    void SetMetadata(const TInstantAttributeMetadata* metadata);
    virtual TInstantAttributeType AttributeType() const = 0;
    TInstantAttributeCategory Category() const { return AttributeCategoryOf(AttributeType()); }

    virtual QString AsString() const = 0;
    virtual void SetAsString(const QString& value) = 0;
    virtual Variant AsVariant() const;
    virtual void SetAsVariant(const Variant& value);
    virtual bool IsNull() const { return false; }
    virtual bool IsDefault() const = 0;
    bool IsMandatory() const {
        return FMetadata && (FMetadata->IsRequired || FMetadata->IsIndexed);
    }
    virtual bool IsChanged() const { return FIsChanged; }
    void SetIsChanged(bool value);
    virtual void Unchanged() { FIsChanged = false; }
    // Records a change unless the owner has changes disabled.
    void Changed();
    virtual void Assign(const TInstantAttribute& source) = 0;
    // Back to the model default; kinds that set their value directly here
    // call ForgetWrittenXML.
    virtual void Reset() = 0;

    // Whether the streams write this attribute: required or indexed, not at
    // its default, or a simple value that differed from its default when its
    // object was made (so a value set by the user survives a save and load).
    bool IsStreamed() const;
    void RememberCreationState();
    // The value as the content of the attribute's XML element.
    virtual void WriteXMLValue(TInstantXMLWriter& writer) const = 0;

protected:
    // Runs when metadata is set: takes the default value.
    virtual void Initialize() {}
    // What the owner writes changes: it and those holding it forget their kept XML.
    void ForgetWrittenXML();

private:
    TInstantObject* FOwner;
    QString FName;
    const TInstantAttributeMetadata* FMetadata = nullptr;
    // Made without a name: named by its metadata row (no copy of the name).
    bool FNamedByMetadata = false;
    bool FIsChanged = false;
    bool FCreatedOffDefault = false;
};

class TInstantSimple : public TInstantAttribute {
public:
    using TInstantAttribute::TInstantAttribute;
};

class TInstantInteger : public TInstantSimple {
public:
    using TInstantSimple::TInstantSimple;
    TInstantAttributeType AttributeType() const override {
        return TInstantAttributeType::atInteger;
    }
    qint32 Value() const { return FValue; }
    void SetValue(qint32 value);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    Variant AsVariant() const override { return Variant(int(FValue)); }
    void SetAsVariant(const Variant& value) override;
    bool IsDefault() const override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

protected:
    void Initialize() override { Reset(); }

private:
    qint32 FValue = 0;
};

class TInstantFloat : public TInstantSimple {
public:
    using TInstantSimple::TInstantSimple;
    TInstantAttributeType AttributeType() const override { return TInstantAttributeType::atFloat; }
    double Value() const { return FValue; }
    void SetValue(double value);
    QString AsString() const override; // "." always
    void SetAsString(const QString& value) override;
    Variant AsVariant() const override { return Variant(FValue); }
    void SetAsVariant(const Variant& value) override;
    bool IsDefault() const override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

protected:
    void Initialize() override { Reset(); }

private:
    double FValue = 0;
};

class TInstantCurrency : public TInstantSimple {
public:
    using TInstantSimple::TInstantSimple;
    TInstantAttributeType AttributeType() const override {
        return TInstantAttributeType::atCurrency;
    }
    Currency Value() const { return FValue; }
    void SetValue(Currency value);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    Variant AsVariant() const override { return Variant(CurrToDouble(FValue)); }
    void SetAsVariant(const Variant& value) override;
    bool IsDefault() const override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

protected:
    void Initialize() override { Reset(); }

private:
    Currency FValue = 0;
};

class TInstantBoolean : public TInstantSimple {
public:
    using TInstantSimple::TInstantSimple;
    TInstantAttributeType AttributeType() const override {
        return TInstantAttributeType::atBoolean;
    }
    bool Value() const { return FValue; }
    void SetValue(bool value);
    QString AsString() const override; // "True"/"False"
    void SetAsString(const QString& value) override;
    Variant AsVariant() const override { return Variant(FValue); }
    void SetAsVariant(const Variant& value) override;
    bool IsDefault() const override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

protected:
    void Initialize() override { Reset(); }

private:
    bool FValue = false;
};

class TInstantString : public TInstantSimple {
public:
    using TInstantSimple::TInstantSimple;
    TInstantAttributeType AttributeType() const override { return TInstantAttributeType::atString; }
    const QString& Value() const { return FValue; }
    virtual void SetValue(const QString& value);
    QString AsString() const override { return FValue; }
    void SetAsString(const QString& value) override { SetValue(value); }
    Variant AsVariant() const override { return Variant(FValue); }
    void SetAsVariant(const Variant& value) override;
    bool IsDefault() const override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

protected:
    void Initialize() override { Reset(); }
    // Stores without the class's own rules (reading, resets).
    void StoreValue(const QString& value);

private:
    QString FValue;
};

class TInstantMemo : public TInstantString {
public:
    using TInstantString::TInstantString;
    TInstantAttributeType AttributeType() const override { return TInstantAttributeType::atMemo; }
};

class TInstantDateTime : public TInstantSimple {
public:
    using TInstantSimple::TInstantSimple;
    TInstantAttributeType AttributeType() const override {
        return TInstantAttributeType::atDateTime;
    }
    TDateTime Value() const { return FValue; }
    void SetValue(TDateTime value);
    QString AsString() const override; // the user's date-time text
    void SetAsString(const QString& value) override;
    Variant AsVariant() const override { return Variant::FromDateTime(FValue); }
    void SetAsVariant(const Variant& value) override;
    bool IsDefault() const override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;
    // The model default: "yyyymmdd", "hhnnsszzz" or "yyyymmddhhnnsszzz"; 0 without one.
    TDateTime DefaultDateTime() const;

protected:
    void Initialize() override { Reset(); }

private:
    TDateTime FValue = 0;
};

class TInstantDate : public TInstantDateTime {
public:
    using TInstantDateTime::TInstantDateTime;
    TInstantAttributeType AttributeType() const override { return TInstantAttributeType::atDate; }
};

class TInstantTime : public TInstantDateTime {
public:
    using TInstantDateTime::TInstantDateTime;
    TInstantAttributeType AttributeType() const override { return TInstantAttributeType::atTime; }
};

class TInstantBlob : public TInstantSimple {
public:
    using TInstantSimple::TInstantSimple;
    TInstantAttributeType AttributeType() const override { return TInstantAttributeType::atBlob; }
    const QByteArray& Value() const { return FValue; }
    void SetValue(const QByteArray& value);
    QString AsString() const override; // the bytes, one character each
    void SetAsString(const QString& value) override;
    Variant AsVariant() const override { return Variant(AsString()); }
    void SetAsVariant(const Variant& value) override;
    bool IsNull() const override { return FValue.isEmpty(); }
    bool IsDefault() const override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

protected:
    void Initialize() override { Reset(); }

private:
    QByteArray FValue;
};

class TInstantGraphic : public TInstantBlob {
public:
    using TInstantBlob::TInstantBlob;
    TInstantAttributeType AttributeType() const override {
        return TInstantAttributeType::atGraphic;
    }
};

// Parts, references and their lists: the attributes that hold objects.
class TInstantComplex : public TInstantAttribute {
public:
    using TInstantAttribute::TInstantAttribute;
    // The class the held objects must be of (or derive from); nil without metadata.
    const TInstantClassMetadata* RequiredClass() const;
    QString RequiredClassName() const;
    QString AsString() const override { return QString(); }
    void SetAsString(const QString&) override;
    void Reset() override;

protected:
    void CheckObjectClass(const TInstantObject* object) const;
};

// Exactly one owned object, made on first read when none was set.
class TInstantPart : public TInstantComplex {
public:
    using TInstantComplex::TInstantComplex;
    ~TInstantPart() override;
    TInstantAttributeType AttributeType() const override { return TInstantAttributeType::atPart; }

    TInstantObject* Value();
    // Without making one.
    TInstantObject* HeldObject() const { return FObject; }
    bool HasValue() const { return FObject != nullptr; }
    // Takes over the caller's reference; the previous object is released.
    void SetValue(TInstantObject* object);
    bool IsNull() const override { return FObject == nullptr; }
    bool IsDefault() const override;
    bool IsChanged() const override;
    void Unchanged() override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

private:
    TInstantObject* FObject = nullptr;
    void Detach();
};

// Another object, named by class and Id; retrieved through the connector on
// first read when only the names are known.
class TInstantReference : public TInstantComplex {
public:
    using TInstantComplex::TInstantComplex;
    ~TInstantReference() override;
    TInstantAttributeType AttributeType() const override {
        return TInstantAttributeType::atReference;
    }

    TInstantObject* Value();
    // Adds a reference of its own to the object.
    void SetValue(TInstantObject* object);
    void SetReference(const QString& className, const QString& objectId);
    QString ObjectClassName() const;
    QString ObjectId() const;
    bool HasReference() const { return FObject != nullptr || !FObjectId.isEmpty(); }
    bool IsNull() const override { return !HasReference(); }
    bool IsDefault() const override;
    void Assign(const TInstantAttribute& source) override;
    void Reset() override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

private:
    TInstantObject* FObject = nullptr;
    QString FObjectClassName;
    QString FObjectId;
    void ReleaseObject();
};

class TInstantContainer : public TInstantComplex {
public:
    using TInstantComplex::TInstantComplex;

    virtual int Count() const = 0;
    TInstantObject* Items(int index);
    void SetItems(int index, TInstantObject* object);
    int Add(TInstantObject* object);
    void Insert(int index, TInstantObject* object);
    void Delete(int index);
    int Remove(TInstantObject* object);
    void Clear();
    int IndexOf(const TInstantObject* object) const;
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Stable; Compare gives <0, 0, >0.
    void Sort(const std::function<int(TInstantObject*, TInstantObject*)>& compare);
    bool IsNull() const override { return Count() == 0; }
    bool IsDefault() const override { return Count() == 0; }
    void Reset() override { Clear(); }

protected:
    void CheckIndex(int index) const;
    virtual TInstantObject* InternalGetItem(int index) = 0;
    virtual const TInstantObject* InternalPeekItem(int index) const = 0;
    virtual void InternalInsert(int index, TInstantObject* object) = 0;
    virtual void InternalReplace(int index, TInstantObject* object) = 0;
    virtual void InternalDelete(int index) = 0;
    virtual void InternalExchange(int index1, int index2) = 0;
    void NotifyBefore(TInstantContentChangeType type, TInstantObject* object, int index);
    void NotifyAfter(TInstantContentChangeType type, TInstantObject* object, int index);
};

// An ordered list of owned objects. Add and Insert take over the caller's reference.
class TInstantParts : public TInstantContainer {
public:
    using TInstantContainer::TInstantContainer;
    ~TInstantParts() override;
    TInstantAttributeType AttributeType() const override { return TInstantAttributeType::atParts; }
    int Count() const override { return int(FItems.size()); }
    // Replaces the items by those of Source, moved, not copied: Source is left
    // empty. The notifications are those of Source.Clear, Clear and Add.
    void TakeOverItems(TInstantParts& source);
    bool IsChanged() const override;
    void Unchanged() override;
    void Assign(const TInstantAttribute& source) override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

protected:
    TInstantObject* InternalGetItem(int index) override { return FItems[index]; }
    const TInstantObject* InternalPeekItem(int index) const override { return FItems[index]; }
    void InternalInsert(int index, TInstantObject* object) override;
    void InternalReplace(int index, TInstantObject* object) override;
    void InternalDelete(int index) override;
    void InternalExchange(int index1, int index2) override;

private:
    std::vector<TInstantObject*> FItems;
};

// An ordered list of references. Add and Insert add references of their own.
class TInstantReferences : public TInstantContainer {
public:
    using TInstantContainer::TInstantContainer;
    ~TInstantReferences() override;
    TInstantAttributeType AttributeType() const override {
        return TInstantAttributeType::atReferences;
    }
    int Count() const override { return int(FItems.size()); }
    // Adds a reference known only by class and Id.
    int AddReference(const QString& className, const QString& objectId);
    QString RefItemClassName(int index) const;
    QString RefItemId(int index) const;
    void Assign(const TInstantAttribute& source) override;
    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    void WriteXMLValue(TInstantXMLWriter& writer) const override;

protected:
    TInstantObject* InternalGetItem(int index) override;
    const TInstantObject* InternalPeekItem(int index) const override {
        return FItems[index].object;
    }
    void InternalInsert(int index, TInstantObject* object) override;
    void InternalReplace(int index, TInstantObject* object) override;
    void InternalDelete(int index) override;
    void InternalExchange(int index1, int index2) override;

private:
    struct Item {
        TInstantObject* object = nullptr;
        QString className;
        QString objectId;
    };
    std::vector<Item> FItems;
};

// ---------------------------------------------------------------------------
// Persistent objects

class TInstantObject : public TInstantStreamable {
public:
    // Objects are made by their class (TInstantClassMetadata::CreateObject or
    // CreateInstantObject), which builds the attributes and runs the hooks.
    TInstantObject();
    ~TInstantObject() override;

    const TInstantStreamableClass* StreamableClass() const override;
    const TInstantClassMetadata* Metadata() const { return FMetadata; }
    bool InheritsFrom(const QString& className) const;

    const QString& Id() const { return FId; }
    virtual void SetId(const QString& value);
    TInstantConnector* Connector() const { return FConnector; }
    // The object that holds this one in a part or part list (nil for a root).
    TInstantObject* Owner() const { return FOwner; }
    TInstantComplex* OwnerAttribute() const { return FOwnerAttribute; }
    bool IsOwned() const { return FOwner != nullptr; }

    int AttributeCount() const { return int(FAttributes.size()); }
    TInstantAttribute* Attributes(int index) const { return FAttributes.at(index); }
    TInstantAttribute* FindAttribute(const QString& name) const; // case ignored
    // Raises "Attribute '%s' not found for class %s ".
    TInstantAttribute* AttributeByName(const QString& name) const;
    // The attribute of that name as the given kind; raises when it is another kind.
    template <class A> A* Attribute(const QString& name) const {
        TInstantAttribute* attribute = AttributeByName(name);
        // Mostly of exactly that kind: the full cast only for the others.
        A* typed = typeid(*attribute) == typeid(A) ? static_cast<A*>(attribute)
                                                   : dynamic_cast<A*>(attribute);
        if (!typed)
            RaiseAttributeKind(attribute);
        return typed;
    }

    bool IsChanged() const;
    void SetIsChanged(bool value);
    // The object and all it holds count as unchanged.
    void Unchanged();
    void DisableChanges() { ++FChangesDisabledCount; }
    void EnableChanges();
    bool ChangesDisabled() const { return FChangesDisabledCount > 0; }
    // Empty Id and every attribute at its default.
    bool IsDefault() const;

    // A copy with every attribute value (parts copied deeply) and, unless this
    // object is a part, its Id. The caller holds the one reference.
    virtual TInstantObject* Clone(TInstantConnector* connector) const;
    virtual void Assign(const TInstantObject& source);

    bool IsPersistent() const { return FIsPersistent; }
    void Store(TInstantConflictAction conflictAction = TInstantConflictAction::caFail);
    void Dispose(TInstantConflictAction conflictAction = TInstantConflictAction::caFail);
    void Refresh();
    virtual QString GetCaption() const { return FId; }

    void ReadObject(TInstantReader& reader) override;
    void WriteObject(TInstantWriter& writer) const override;
    bool WriteObjectXML(TInstantXMLWriter& writer) const override;
    // Whether the object, once written inside another, keeps its XML to write
    // it again while nothing it writes changes: for classes with many objects
    // that mostly stay as they are from one save to the next.
    virtual bool KeepsWrittenXML() const { return false; }
    // Called on every change of what the object writes: it and the objects
    // holding it forget their kept XML.
    void ForgetWrittenXML();

    // Hooks run by the framework.
    virtual void BeforeCreateAttributes() {}
    virtual void AfterCreateAttributes() {}
    virtual void AfterCreate() {}
    virtual void AfterRetrieve() {}
    virtual void AfterRefresh() {}
    virtual void BeforeStore() {}
    virtual void AfterStore() {}
    virtual void BeforeDispose() {}
    virtual void BeforeContentChange(TInstantContainer* container,
                                     TInstantContentChangeType changeType, TInstantObject* object,
                                     int index);
    virtual void AfterContentChange(TInstantContainer* container,
                                    TInstantContentChangeType changeType, TInstantObject* object,
                                    int index);
    // After an attribute's value has changed (also while changes are disabled).
    virtual void AttributeChanged(TInstantAttribute* attribute);

protected:
    // For BeforeCreateAttributes: an attribute of the class's own kind; the
    // framework attaches the model metadata of the same name to it.
    void AddAttribute(std::unique_ptr<TInstantAttribute> attribute);
    // The same, made in the object's attribute block while it has room.
    template <class A> A* MakeAttribute(const QString& name) {
        static_assert(std::is_base_of_v<TInstantAttribute, A>);
        static_assert(alignof(A) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        ReserveAttributeSlot(); // the push below cannot fail
        A* attribute;
        if (void* room = AttributeRoom(sizeof(A), alignof(A)))
            attribute = new (room) A(this, name);
        else
            attribute = std::make_unique<A>(this, name).release(); // owned by FAttributes
        FAttributes.push_back(attribute);
        return attribute;
    }

private:
    friend class TInstantAttribute;
    friend class TInstantClassMetadata;
    friend class TInstantPart;
    friend class TInstantParts;

    // The attribute list lives in the attribute block while it has room.
    struct TListAllocator {
        using value_type = TInstantAttribute*;
        template <class U> struct rebind {
            static_assert(std::is_same_v<U, TInstantAttribute*>);
            using other = TListAllocator;
        };
        TInstantObject* Owner = nullptr;
        value_type* allocate(std::size_t count);
        void deallocate(value_type* items, std::size_t count) noexcept;
        bool operator==(const TListAllocator&) const = default;
    };

    const TInstantClassMetadata* FMetadata = nullptr;
    TInstantConnector* FConnector = nullptr;
    QString FId;
    TInstantObject* FOwner = nullptr;
    TInstantComplex* FOwnerAttribute = nullptr;
    // One allocation for the attributes an object is made with and their
    // list, sized by its class. Declared before the list, which it outlives.
    std::unique_ptr<std::byte[]> FAttributeBlock;
    std::size_t FBlockSize = 0;
    std::size_t FBlockUsed = 0;
    std::size_t FBlockWanted = 0; // what everything made so far would take
    // Owned: those in FAttributeBlock are destroyed in place, the others deleted.
    std::vector<TInstantAttribute*, TListAllocator> FAttributes{TListAllocator{this}};
    // The first attributes are the class's members in member-map order.
    int FMemberCount = 0;
    int FChangesDisabledCount = 0;
    bool FIsChanged = false;
    // An attribute counted itself changed since the last walk of them all.
    // While none did, Unchanged visits only the attributes holding objects,
    // those the class made itself (kinds of its own) and those added later.
    bool FAttributeChanged = false;
    std::uint8_t FMadeSlotCount = 0; // above FMadeSlots' size: too many kept
    std::array<std::uint16_t, 4> FMadeSlots{};
    // The member FindAttribute looks at first.
    mutable std::atomic<int> FFindHint{0};
    bool FIsPersistent = false;
    // The XML last written (KeepsWrittenXML) and the level it was written at.
    struct TWrittenXML {
        int Level;
        QByteArray Bytes;
    };
    mutable std::unique_ptr<TWrittenXML> FWrittenXML;

    void WriteOwnXML(TInstantXMLWriter& writer) const;
    void ReserveAttributeBlock(std::size_t bytes, std::size_t count);
    void ReserveAttributeSlot();
    // Room for an attribute in the block; nil when it is full.
    void* AttributeRoom(std::size_t size, std::size_t alignment);
    TInstantAttribute* NewAttributeOfKind(const TInstantAttributeMetadata& meta);
    bool InBlock(const void* at) const;
    void CreateAttributes();
    // An attribute read from a stream by its name's bytes; Hint: where the
    // next one is likely to be (the streams keep the attributes' order).
    TInstantAttribute* FindStreamedAttribute(QByteArrayView name, int& hint) const;
    void SetOwnership(TInstantObject* owner, TInstantComplex* attribute);
    [[noreturn]] void RaiseAttributeKind(const TInstantAttribute* attribute) const;
};

// Inline: every change and every attribute made calls them.
inline void TInstantObject::ForgetWrittenXML() {
    for (const TInstantObject* object = this; object; object = object->FOwner)
        object->FWrittenXML.reset();
}

inline void TInstantAttribute::ForgetWrittenXML() {
    if (FOwner)
        FOwner->ForgetWrittenXML();
}

// ---------------------------------------------------------------------------
// Classes

using TInstantObjectFactory = std::function<TInstantObject*()>;

class TInstantClassMetadata : public TInstantStreamableClass {
public:
    // Factory: builds the C++ object only; empty for an abstract class.
    TInstantClassMetadata(const QString& name, const QString& parentName,
                          std::vector<TInstantAttributeMetadata> attributes,
                          TInstantObjectFactory factory);
    ~TInstantClassMetadata() override;

    bool IsPersistent() const override { return true; }
    bool IsAbstract() const { return !FFactory; }
    const TInstantClassMetadata* ParentMetadata() const;

    // The class's own attributes in model order.
    const std::vector<TInstantAttributeMetadata>& AttributeMetadatas() const { return FAttributes; }
    // Own attributes first, then the parent's, and so on up the tree.
    std::vector<const TInstantAttributeMetadata*> MemberMap() const;
    const TInstantAttributeMetadata* FindMember(QStringView name) const; // case ignored
    const TInstantAttributeMetadata* FindMember(const QString& name) const {
        return FindMember(QStringView(name));
    }

    // Published properties, in order of declaration.
    void Publish(TInstantPropertyInfo property);
    // A property reading (and unless read-only writing) the attribute of the same name.
    void PublishAttribute(const QString& name, bool readOnly = false);
    const std::vector<TInstantPropertyInfo>& OwnProperties() const { return FProperties; }
    // The ancestors' first.
    std::vector<const TInstantPropertyInfo*> Properties() const;
    // The most derived one of that name (case ignored).
    const TInstantPropertyInfo* FindProperty(const QString& name) const;

    // A new object with one reference, held by the caller.
    TInstantObject* CreateObject(TInstantConnector* connector) const;
    // The object of that Id through the connector; nil when it has none.
    TInstantObject* Retrieve(const QString& id, TInstantConnector* connector) const;

    TInstantStreamable* CreateInstance(TObject* arg) const override;
    void ConvertToBinary(TInstantTextToBinaryConverter& converter) const override;
    void ConvertToText(TInstantBinaryToTextConverter& converter) const override;

private:
    friend class TInstantObject;
    using TMemberMap = std::vector<const TInstantAttributeMetadata*>;
    // The member map with its names' index and the bytes its attributes take.
    struct TMembers {
        TMemberMap Map;
        TInstantNameIndex Names;
        std::vector<int> Holders; // members of kinds that hold objects
        std::size_t Bytes = 0;
    };
    std::vector<TInstantAttributeMetadata> FAttributes;
    TInstantNameIndex FOwnNames;
    std::vector<TInstantPropertyInfo> FProperties;
    TInstantNameIndex FPropertyNames; // the last published of a name
    TInstantObjectFactory FFactory;
    // Kept once every ancestor is registered (classes are never unregistered):
    // every new object reads it.
    mutable std::atomic<const TMembers*> FMembers{nullptr};
    mutable std::mutex FMembersLock;
    mutable std::unique_ptr<const TMembers> FMembersKept;
    // The attribute block its objects took so far (0: none made yet).
    mutable std::atomic<std::size_t> FAttributeBytes{0};
    TMemberMap BuildMemberMap(bool& complete) const;
    // Nil while an ancestor is still to be registered.
    const TMembers* KeptMembers() const {
        const TMembers* kept = FMembers.load(std::memory_order_acquire);
        return kept ? kept : KeepMembers();
    }
    const TMembers* KeepMembers() const;
};

// The root class "TInstantObject" is there from the start.
const TInstantClassMetadata* RegisterInstantClass(std::unique_ptr<TInstantClassMetadata> cls);
template <class T>
const TInstantClassMetadata*
RegisterInstantClass(const QString& name, const QString& parentName,
                     std::vector<TInstantAttributeMetadata> attributes) {
    return RegisterInstantClass(std::make_unique<TInstantClassMetadata>(
        name, parentName, std::move(attributes), [] { return new T; }));
}
const TInstantClassMetadata* FindInstantClass(const QString& name);
// Raises EClassNotFound "Class %s not found".
const TInstantClassMetadata* GetInstantClass(const QString& name);

// A new object of a class already found; ClassName: as the caller named it.
template <class T>
T* CreateInstantObject(const TInstantClassMetadata& cls, const QString& className,
                       TInstantConnector* connector) {
    TInstantRef<TInstantObject> object =
        TInstantRef<TInstantObject>::Adopt(cls.CreateObject(connector));
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        throw EInstantError(InstantFmt("Class %s is not a %s", {className, typeid(T).name()}));
    object.release();
    return typed;
}

template <class T> T* CreateInstantObject(const QString& className, TInstantConnector* connector) {
    return CreateInstantObject<T>(*GetInstantClass(className), className, connector);
}

// Binding by name: a missing property is skipped (HasProperty false, Get gives Empty).
bool HasInstantProperty(const TInstantObject& object, const QString& name);
Variant GetInstantPropValue(const TInstantObject& object, const QString& name);
// Raises EPropertyError for a read-only property.
void SetInstantPropValue(TInstantObject& object, const QString& name, const Variant& value);
TInstantObject* GetInstantObjectProp(const TInstantObject& object, const QString& name);

// ---------------------------------------------------------------------------
// Queries

// A parameter of a query command, named in its text as ":Name".
struct TInstantQueryParam {
    QString Name;
    TFieldType DataType = ftUnknown;
    Variant Value;
};
using TInstantQueryParams = std::vector<TInstantQueryParam>;

// A query command: "SELECT * FROM [ANY] Class [WHERE condition] [ORDER BY clause]",
// keywords in any letter case. ANY takes the objects of the class's descendants too.
struct TInstantQueryCommand {
    QString ClassName;
    bool AnyClass = false;
    QString WhereCondition;
    QString OrderByClause;

    // Raises EInstantError "Invalid query command: %s" for any other text.
    static TInstantQueryCommand Parse(const QString& text);
};

// The parameter names of a command text in order of appearance, each once;
// quoted texts are skipped.
QStringList InstantQueryParamNames(const QString& text);

// ---------------------------------------------------------------------------
// Connector

// Where objects are stored. Concrete connectors implement the Internal operations.
class TInstantConnector : public TObject {
public:
    TInstantConnector();
    ~TInstantConnector() override;

    void Connect();
    void Disconnect();
    bool Connected() const;
    void BuildDatabase();

    void StartTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return FTransactionLevel > 0; }
    bool UseUnicode() const { return FUseUnicode; }
    void SetUseUnicode(bool value) { FUseUnicode = value; }

    // Used by the objects.
    void StoreObject(TInstantObject& object, TInstantConflictAction conflictAction);
    void DisposeObject(TInstantObject& object, TInstantConflictAction conflictAction);
    // Fills Object from the store; false when there is no object of that Id.
    bool RetrieveObject(TInstantObject& object, const QString& id);
    // The stored objects a command selects, one reference each held by the result.
    std::vector<TInstantRef<TInstantObject>> SelectObjects(const TInstantQueryCommand& command,
                                                           const TInstantQueryParams& params);

protected:
    virtual void InternalConnect() = 0;
    virtual void InternalDisconnect() = 0;
    virtual bool InternalGetConnected() const = 0;
    virtual void InternalBuildDatabase() = 0;
    virtual void InternalStartTransaction() = 0;
    virtual void InternalCommitTransaction() = 0;
    virtual void InternalRollbackTransaction() = 0;
    virtual void InternalStoreObject(TInstantObject& object,
                                     TInstantConflictAction conflictAction) = 0;
    virtual void InternalDisposeObject(TInstantObject& object,
                                       TInstantConflictAction conflictAction) = 0;
    virtual bool InternalRetrieveObject(TInstantObject& object, const QString& id) = 0;
    // A connector that keeps no objects (the base) selects none.
    virtual void InternalSelectObjects(const TInstantQueryCommand& command,
                                       const TInstantQueryParams& params,
                                       std::vector<TInstantRef<TInstantObject>>& objects);

private:
    int FTransactionLevel = 0;
    bool FUseUnicode = true;
};
