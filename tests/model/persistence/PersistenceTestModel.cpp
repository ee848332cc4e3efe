/*
 * Implements the test model shared by the persistence and presentation tests. TTestAll's hooks set
 * Preset and log container changes to ContentLog. TTestConnector logs each Internal call and keeps
 * stored Ids in StoredIds, which its retrieve checks. A one-time registration builds the model
 * classes parent first, and helpers cover streaming, format conversion and building a fully filled
 * TTestAll. RegisterPersistenceTestModel must run before any class is looked up by name;
 * MakeFullObject calls it itself.
 */
#include "PersistenceTestModel.h"

// Runs as the object is created, so every new TTestAll starts with Preset at 7.
void TTestAll::AfterCreate() {
    // Differs from its model default (none): always written.
    Attribute<TInstantInteger>("Preset")->SetValue(7);
}

// Logs "before", the container name, the change type as a number, the object's Id (or "-" when
// there is no object) and the index; for example "before Items 4 - -1" for a clear.
void TTestAll::BeforeContentChange(TInstantContainer* container,
                                   TInstantContentChangeType changeType, TInstantObject* object,
                                   int index) {
    ContentLog << QString("before %1 %2 %3 %4")
                      .arg(container->Name())
                      .arg(int(changeType))
                      .arg(object ? object->Id() : "-")
                      .arg(index);
}

// Same format as BeforeContentChange, starting with "after".
void TTestAll::AfterContentChange(TInstantContainer* container,
                                  TInstantContentChangeType changeType, TInstantObject* object,
                                  int index) {
    ContentLog << QString("after %1 %2 %3 %4")
                      .arg(container->Name())
                      .arg(int(changeType))
                      .arg(object ? object->Id() : "-")
                      .arg(index);
}

void TTestConnector::InternalConnect() {
    IsConnected = true;
}
void TTestConnector::InternalDisconnect() {
    IsConnected = false;
}
void TTestConnector::InternalBuildDatabase() {
    Log << "build";
}
void TTestConnector::InternalStartTransaction() {
    Log << "start";
}
void TTestConnector::InternalCommitTransaction() {
    Log << "commit";
}
void TTestConnector::InternalRollbackTransaction() {
    Log << "rollback";
}
// Logs the store and appends the Id, so storing twice lists the Id twice.
void TTestConnector::InternalStoreObject(TInstantObject& object, TInstantConflictAction) {
    Log << "store " + object.Id();
    StoredIds << object.Id();
}
// removeAll drops every copy of the Id from StoredIds.
void TTestConnector::InternalDisposeObject(TInstantObject& object, TInstantConflictAction) {
    Log << "dispose " + object.Id();
    StoredIds.removeAll(object.Id());
}
// Finds an object only if its Id was stored, then sets Value to the Id's length so tests can tell
// it was read; "ABCD" gives 4.
bool TTestConnector::InternalRetrieveObject(TInstantObject& object, const QString& id) {
    if (!StoredIds.contains(id))
        return false;
    object.Attribute<TInstantInteger>("Value")->SetValue(int(id.size()));
    return true;
}

namespace {

using T = TInstantAttributeType;

// Builds attribute metadata with an optional default text and object class; every other field
// keeps its default.
TInstantAttributeMetadata A(const QString& name, T type, const QString& def = QString(),
                            const QString& objectClass = QString()) {
    TInstantAttributeMetadata m;
    m.Name = name;
    m.AttributeType = type;
    m.DefaultValue = def;
    m.ObjectClassName = objectClass;
    return m;
}

} // namespace

void RegisterPersistenceTestModel() {
    // The static lambda runs once per process, so calling this from every fixture does not
    // register a class twice, which would raise.
    static const bool done = [] {
        TInstantAttributeMetadata description = A("Description", T::atString);
        description.Size = 200;
        description.IsRequired = true;
        description.IsIndexed = true;
        TInstantAttributeMetadata stamp = A("UpdateTimeStamp", T::atDateTime);
        stamp.IsRequired = true;
        // Each class is registered after its parent so that its member map is complete when first
        // read.
        RegisterInstantClass<TInstantObject>("TTestBase", "TInstantObject", {description, stamp});
        // RegisterInstantClass returns const metadata; the const_cast lets the model publish
        // attributes on it.
        auto* part = const_cast<TInstantClassMetadata*>(RegisterInstantClass<TInstantObject>(
            "TTestPart", "TTestBase", {A("Label", T::atString), A("Count", T::atInteger)}));
        part->PublishAttribute("Label");
        part->PublishAttribute("Count");
        auto* item = const_cast<TInstantClassMetadata*>(RegisterInstantClass<TInstantObject>(
            "TTestItem", "TTestBase", {A("Value", T::atInteger), A("Ratio", T::atFloat)}));
        item->PublishAttribute("Value");
        RegisterInstantClass<TInstantObject>("TTestSpecialItem", "TTestItem",
                                             {A("Extra", T::atString)});
        RegisterInstantClass<TInstantObject>("TTestOther", "TTestBase", {A("Label", T::atString)});
        // Scratch is the only attribute here marked not stored.
        TInstantAttributeMetadata hidden = A("Scratch", T::atString);
        hidden.IsStored = false;
        auto* all = const_cast<TInstantClassMetadata*>(
            RegisterInstantClass<TTestAll>("TTestAll", "TTestBase",
                                           {
                                               A("Name", T::atString),
                                               A("Counter", T::atInteger),
                                               A("Weight", T::atFloat),
                                               A("Price", T::atCurrency, "0"),
                                               A("Active", T::atBoolean, "True"),
                                               A("Born", T::atDateTime),
                                               A("Day", T::atDate),
                                               A("Clock", T::atTime),
                                               A("Notes", T::atMemo),
                                               A("Data", T::atBlob),
                                               A("Picture", T::atGraphic),
                                               A("Detail", T::atPart, QString(), "TTestPart"),
                                               A("Items", T::atParts, QString(), "TTestItem"),
                                               A("Link", T::atReference, QString(), "TTestItem"),
                                               A("Links", T::atReferences, QString(), "TTestItem"),
                                               A("Level", T::atInteger, "3"),
                                               A("Kind", T::atString, "STD"),
                                               A("Preset", T::atInteger),
                                               hidden,
                                           }));
        // The publishing order fixes the property order: Name, Counter, Detail, then NameLength
        // below.
        all->PublishAttribute("Name");
        all->PublishAttribute("Counter");
        all->PublishAttribute("Detail");
        // TTestKept adds no attributes to TTestAll's, and TTestHolder holds it both as a part list
        // and as a single part.
        RegisterInstantClass<TTestKept>("TTestKept", "TTestAll", {});
        RegisterInstantClass<TInstantObject>("TTestHolder", "TInstantObject",
                                             {A("Kept", T::atParts, QString(), "TTestKept"),
                                              A("One", T::atPart, QString(), "TTestKept")});
        // NameLength is published with a getter that returns Name's length and with nothing else
        // filled in, and the tests find it read-only.
        all->Publish(TInstantPropertyInfo{"NameLength",
                                          TInstantPropertyKind::pkInteger,
                                          QString(),
                                          [](const TInstantObject& o) {
                                              return Variant(int(
                                                  o.AttributeByName("Name")->AsString().size()));
                                          },
                                          {},
                                          {},
                                          {}});
        return true;
    }();
    (void)done;
}

// Writes the object into memory in the given format and returns the bytes.
QByteArray StreamBytes(const TInstantStreamable& object, TInstantStreamFormat format) {
    TMemoryStream stream;
    WriteObjectToStream(stream, format, object);
    return stream.Bytes();
}

// Reads the bytes back in the given format into object and returns whatever ReadObjectFromStream
// gives.
TInstantStreamable* ReadBytes(const QByteArray& bytes, TInstantStreamFormat format,
                              TInstantStreamable* object) {
    TMemoryStream stream(bytes);
    return ReadObjectFromStream(stream, format, object);
}

QByteArray BinaryToXML(const QByteArray& binary) {
    TMemoryStream input(binary);
    TMemoryStream output;
    ConvertBinaryToText(input, output);
    return output.Bytes();
}

// The text goes to the converter as UTF-16 little-endian, each character written low byte first,
// so "A" (0x41) becomes 0x41 0x00. A character outside the basic plane arrives as two surrogate
// QChars.
QByteArray XMLToBinary(const QByteArray& xml) {
    const QString text = QString::fromUtf8(xml);
    QByteArray utf16;
    for (const QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    TMemoryStream input(utf16);
    TMemoryStream output;
    ConvertTextToBinary(input, output);
    return output.Bytes();
}

// Fills every attribute of a TTestAll, or of the class named, with fixed values. These include the
// part's Label, two items I1 and I2 with Values 1000 and 2000, and references given only by Id.
TInstantRef<TTestAll> MakeFullObject(const QString& className) {
    RegisterPersistenceTestModel();
    auto obj = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>(className, nullptr));
    obj->SetId("ALL-1");
    obj->Attribute<TInstantString>("Description")->SetValue("Tom & \"Jerry\" <one>");
    obj->Attribute<TInstantDateTime>("UpdateTimeStamp")
        ->SetValue(EncodeDateTime(2024, 3, 9, 18, 5, 7, 250));
    obj->Attribute<TInstantString>("Name")->SetValue("Caffè");
    obj->Attribute<TInstantInteger>("Counter")->SetValue(-129);
    obj->Attribute<TInstantFloat>("Weight")->SetValue(75.5);
    obj->Attribute<TInstantCurrency>("Price")->SetValue(125000);
    obj->Attribute<TInstantBoolean>("Active")->SetValue(false);
    obj->Attribute<TInstantDateTime>("Born")->SetValue(EncodeDate(1990, 12, 31));
    obj->Attribute<TInstantDateTime>("Day")->SetValue(EncodeDate(2024, 1, 2));
    obj->Attribute<TInstantDateTime>("Clock")->SetValue(EncodeTime(10, 0, 0, 0));
    obj->Attribute<TInstantString>("Notes")->SetValue("line 1\r\nline 2");
    obj->Attribute<TInstantBlob>("Data")->SetValue(QByteArray("\x00\x01\xAB\xFF", 4));
    obj->Attribute<TInstantBlob>("Picture")->SetValue(QByteArray("PNG"));
    TInstantObject* detail = obj->Attribute<TInstantPart>("Detail")->Value();
    detail->Attribute<TInstantString>("Label")->SetValue("inner");
    auto* items = obj->Attribute<TInstantParts>("Items");
    for (int i = 1; i <= 2; ++i) {
        TInstantObject* item = GetInstantClass("TTestItem")->CreateObject(nullptr);
        item->SetId(QString("I%1").arg(i));
        item->Attribute<TInstantInteger>("Value")->SetValue(i * 1000);
        items->Add(item);
    }
    items->Items(1)->Attribute<TInstantFloat>("Ratio")->SetValue(-0.25);
    // Link points to I2 and Links to I1 and X9 by class and Id alone; no object made here has the
    // Id X9.
    obj->Attribute<TInstantReference>("Link")->SetReference("TTestItem", "I2");
    obj->Attribute<TInstantReferences>("Links")->AddReference("TTestItem", "I1");
    obj->Attribute<TInstantReferences>("Links")->AddReference("TTestItem", "X9");
    // Level is moved off its default of 3.
    obj->Attribute<TInstantInteger>("Level")->SetValue(0);
    obj->Attribute<TInstantString>("Scratch")->SetValue("not stored");
    return obj;
}
