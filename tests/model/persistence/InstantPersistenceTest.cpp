// The persistence framework: creation from the metadata tables, parts made on
// first read, reference counting, change tracking, copying, containers, the
// property table and the connector base.

#include "PersistenceTestModel.h"

#include "model/persistence/InstantPersistence.h"

#include <gtest/gtest.h>

namespace {

// Tests the persistence framework against the shared test model, which the fixture registers
// before each test. NewObject builds an object from class metadata and adopts it into a
// TInstantRef, so the test holds the one reference the new object starts with. Raised runs a body
// and returns the thrown Exception as its class name and message, or an empty string when nothing
// was thrown, so failures are compared as text. The tests cover member order and lookup, model
// defaults, parts made on first read, reference counts, change flags, cloning, container
// operations and their hooks, the property table, and the connector's transaction, store and
// retrieve paths.
template <class F> QString Raised(F&& body) {
    try {
        body();
    } catch (const Exception& e) {
        return QString(e.ClassName()) + ": " + e.Message();
    }
    return QString();
}

// Adopt takes over the reference CreateObject hands back, so the count starts at one, held by the
// test; without a connector the object cannot store or retrieve.
TInstantRef<TInstantObject> NewObject(const QString& cls, TInstantConnector* c = nullptr) {
    return TInstantRef<TInstantObject>::Adopt(GetInstantClass(cls)->CreateObject(c));
}

class InstantFramework : public ::testing::Test {
protected:
    // Registration runs its body only once per process because of a static guard, so calling it
    // before every test is harmless.
    void SetUp() override { RegisterPersistenceTestModel(); }
};

TEST_F(InstantFramework, AttributesFollowTheMemberMap) {
    auto obj = NewObject("TTestItem");
    QStringList names;
    for (int i = 0; i < obj->AttributeCount(); ++i)
        names << obj->Attributes(i)->Name();
    // The class's own Value and Ratio come before TTestBase's Description and UpdateTimeStamp: a
    // member map lists a class's attributes ahead of its ancestors'.
    EXPECT_EQ(names, QStringList({"Value", "Ratio", "Description", "UpdateTimeStamp"}));
    // FindAttribute ignores case, so "value" finds Value at index 0; an unknown name gives null
    // rather than raising.
    EXPECT_EQ(obj->FindAttribute("value"), obj->Attributes(0));
    EXPECT_EQ(obj->FindAttribute("Nope"), nullptr);
    // AttributeByName raises for an unknown name; the expected message ends with a space.
    EXPECT_EQ(Raised([&] { obj->AttributeByName("Nope"); }),
              "EInstantError: Attribute 'Nope' not found for class TTestItem ");
    // Value is an integer attribute, so asking for it as TInstantString must raise; only the fact
    // of an error is checked.
    EXPECT_FALSE(Raised([&] { obj->Attribute<TInstantString>("Value"); }).isEmpty());
    // InheritsFrom follows the ancestor chain by name up to the root, so the sibling TTestPart
    // does not match.
    EXPECT_TRUE(obj->InheritsFrom("TTestBase"));
    EXPECT_TRUE(obj->InheritsFrom("TInstantObject"));
    EXPECT_FALSE(obj->InheritsFrom("TTestPart"));
    EXPECT_EQ(Raised([] { GetInstantClass("TMissing"); }),
              "EClassNotFound: Class TMissing not found");
    // Registering compares class names without case, so ttestitem clashes with the registered
    // TTestItem.
    EXPECT_EQ(Raised([] { RegisterInstantClass<TInstantObject>("ttestitem", "TTestBase", {}); }),
              "EInstantError: Class ttestitem already registered");
}

// The member map is kept per class, but only once the class's ancestors are
// all there: a class registered before its parent gets the parent's
// attributes when the parent comes.
TEST_F(InstantFramework, AClassRegisteredBeforeItsParentGetsItsAttributesLater) {
    const auto attribute = [](const char* name) {
        TInstantAttributeMetadata a;
        a.Name = name;
        a.AttributeType = TInstantAttributeType::atInteger;
        return a;
    };
    const auto names = [](const QString& cls) {
        QStringList list;
        for (const TInstantAttributeMetadata* a : GetInstantClass(cls)->MemberMap())
            list << a->Name;
        return list;
    };
    // The static initialiser registers the child only once per process, so running the test again
    // does not hit the duplicate-class error.
    static const bool childRegistered = [&] {
        RegisterInstantClass<TInstantObject>("TLateChild", "TLateParent", {attribute("Own")});
        return true;
    }();
    ASSERT_TRUE(childRegistered);
    // The parent is registered only on the first run; on later runs it already exists and only the
    // final checks apply.
    if (!FindInstantClass("TLateParent")) {
        // Until the parent exists, the child's map holds nothing but its own attribute.
        EXPECT_EQ(names("TLateChild"), QStringList{"Own"});
        // The parent's "own" matches the child's "Own" without case, so the child's map below
        // keeps a single entry under the child's spelling, followed by the parent's Inherited.
        RegisterInstantClass<TInstantObject>("TLateParent", "TInstantObject",
                                             {attribute("Inherited"), attribute("own")});
    }
    // Twice: built, then kept.
    for (int read = 0; read < 2; ++read)
        EXPECT_EQ(names("TLateChild"), (QStringList{"Own", "Inherited"}));
    // The parent's own map is separate and lists both of its attributes, in declaration order.
    EXPECT_EQ(names("TLateParent"), (QStringList{"Inherited", "own"}));
}

TEST_F(InstantFramework, DefaultsComeFromTheModel) {
    auto obj = NewObject("TTestAll");
    // Active, Level and Kind take their model defaults "True", "3" and "STD", converted to each
    // attribute's type.
    EXPECT_TRUE(obj->Attribute<TInstantBoolean>("Active")->Value());
    EXPECT_EQ(obj->Attribute<TInstantInteger>("Level")->Value(), 3);
    EXPECT_EQ(obj->AttributeByName("Kind")->AsString(), "STD");
    // Preset has no model default; the 7 comes from TTestAll::AfterCreate.
    EXPECT_EQ(obj->Attribute<TInstantInteger>("Preset")->Value(), 7); // AfterCreate
    EXPECT_TRUE(obj->AttributeByName("Kind")->IsDefault());
    obj->AttributeByName("Kind")->SetAsString("std");
    // IsDefault compares the text exactly, so "std" no longer matches "STD".
    EXPECT_FALSE(obj->AttributeByName("Kind")->IsDefault()); // case counts
    // Description is mandatory because TTestBase's metadata marks it required; Kind is not marked.
    EXPECT_TRUE(obj->AttributeByName("Description")->IsMandatory());
    EXPECT_FALSE(obj->AttributeByName("Kind")->IsMandatory());
}

TEST_F(InstantFramework, PartIsMadeOnFirstReadAndOwned) {
    auto obj = NewObject("TTestAll");
    auto* part = obj->Attribute<TInstantPart>("Detail");
    // Before the first read the part holds no object and reads as null.
    EXPECT_FALSE(part->HasValue());
    EXPECT_TRUE(part->IsNull());
    // Reading Value makes an object of the class named in the metadata, links it to its owner and
    // attribute, and returns that same object on later reads.
    TInstantObject* held = part->Value();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->ClassName(), "TTestPart");
    EXPECT_EQ(held->Owner(), obj.get());
    EXPECT_EQ(held->OwnerAttribute(), part);
    EXPECT_EQ(part->Value(), held);
    // Replacing releases the old one; a held object of another class is refused.
    auto other = NewObject("TTestOther");
    // The held class must match the attribute's ObjectClassName, so TTestOther is refused.
    EXPECT_EQ(Raised([&] { part->SetValue(other.get()); }),
              "EInstantError: Unexpected class TTestOther. Expected class TTestPart");
    auto replacement = NewObject("TTestPart");
    // keep shares a reference so the old part survives being replaced; afterwards only keep's
    // reference is left and the part has no owner.
    auto keep = TInstantRef<TInstantObject>::Share(held);
    part->SetValue(replacement.release());
    EXPECT_EQ(keep->RefCount(), 1);
    EXPECT_EQ(keep->Owner(), nullptr);
    // An object owned elsewhere cannot be put into a second part.
    auto second = NewObject("TTestAll");
    // part->Value() is now the replacement, already owned by obj, so putting it into a second
    // holder raises.
    EXPECT_FALSE(Raised([&] {
                     second->Attribute<TInstantPart>("Detail")->SetValue(part->Value());
                 }).isEmpty());
}

TEST_F(InstantFramework, ReferenceCountingKeepsSharedObjectsAlive) {
    auto item = NewObject("TTestItem");
    item->SetId("R1");
    {
        auto obj = NewObject("TTestAll");
        obj->Attribute<TInstantReference>("Link")->SetValue(item.get());
        obj->Attribute<TInstantReferences>("Links")->Add(item.get());
        // One reference is the test's, one is Link's and one belongs to the Links list.
        EXPECT_EQ(item->RefCount(), 3);
        // The reference reports the Id and class name of the object it holds.
        EXPECT_EQ(obj->Attribute<TInstantReference>("Link")->ObjectId(), "R1");
        EXPECT_EQ(obj->Attribute<TInstantReference>("Link")->ObjectClassName(), "TTestItem");
    }
    // Destroying obj gives back both of its references.
    EXPECT_EQ(item->RefCount(), 1);
    auto obj = NewObject("TTestAll");
    auto* links = obj->Attribute<TInstantReferences>("Links");
    links->Add(item.get());
    // Remove gives back the reference that Add took, and the list is left empty.
    links->Remove(item.get());
    EXPECT_EQ(item->RefCount(), 1);
    EXPECT_EQ(links->Count(), 0);
}

TEST_F(InstantFramework, ChangeTracking) {
    auto obj = NewObject("TTestAll");
    // Clearing every flag first means the next check sees only the changes that follow.
    obj->Unchanged();
    EXPECT_FALSE(obj->IsChanged());
    obj->Attribute<TInstantInteger>("Counter")->SetValue(1);
    EXPECT_TRUE(obj->IsChanged());
    EXPECT_TRUE(obj->AttributeByName("Counter")->IsChanged());
    obj->Unchanged();
    EXPECT_FALSE(obj->IsChanged());
    // A change inside a part or a part list counts for the holder.
    obj->Attribute<TInstantPart>("Detail")->Value()->AttributeByName("Label")->SetAsString("x");
    EXPECT_TRUE(obj->IsChanged());
    obj->Unchanged();
    // Unchanged on the holder also clears the flags of its part.
    EXPECT_FALSE(obj->Attribute<TInstantPart>("Detail")->Value()->IsChanged());
    auto item = NewObject("TTestItem");
    // release passes the test's reference to the container, which now keeps the item alive.
    obj->Attribute<TInstantParts>("Items")->Add(item.release());
    obj->Unchanged();
    obj->Attribute<TInstantParts>("Items")->Items(0)->AttributeByName("Value")->SetAsString("5");
    EXPECT_TRUE(obj->IsChanged());
    obj->Unchanged();
    // Nothing is recorded while changes are disabled.
    obj->DisableChanges();
    obj->Attribute<TInstantInteger>("Counter")->SetValue(2);
    obj->SetId("Z");
    obj->EnableChanges();
    EXPECT_FALSE(obj->IsChanged());
    // SetIsChanged sets the flag directly, either way.
    obj->SetIsChanged(true);
    EXPECT_TRUE(obj->IsChanged());
    obj->SetIsChanged(false);
    EXPECT_FALSE(obj->IsChanged());
}

TEST_F(InstantFramework, CloneCopiesDeeply) {
    auto source = MakeFullObject();
    // Clone with no connector makes a separate object that keeps the root's Id ALL-1.
    auto copy = TInstantRef<TInstantObject>::Adopt(source->Clone(nullptr));
    EXPECT_EQ(copy->Id(), "ALL-1");
    // Objects held in parts are copied without their Ids.
    QByteArray expected = StreamBytes(*source, TInstantStreamFormat::sfXML);
    // The copy's XML must equal the source's with only the two item Id elements removed: objects
    // held in parts lose their Ids but keep every other value, in order.
    expected.replace("      <Id>I1</Id>\r\n      <Value>", "      <Value>");
    expected.replace("      <Id>I2</Id>\r\n      <Value>", "      <Value>");
    EXPECT_EQ(StreamBytes(*copy, TInstantStreamFormat::sfXML), expected);
    TInstantObject* srcDetail = source->Attribute<TInstantPart>("Detail")->Value();
    TInstantObject* copyDetail = copy->Attribute<TInstantPart>("Detail")->Value();
    EXPECT_NE(srcDetail, copyDetail);
    // The copied part is a new object, owned by the copy.
    EXPECT_EQ(copyDetail->Owner(), copy.get());
    auto* items = copy->Attribute<TInstantParts>("Items");
    EXPECT_NE(items->Items(0), source->Attribute<TInstantParts>("Items")->Items(0));
    // A part's copy does not take the part's Id.
    srcDetail->SetId("P");
    auto partCopy = TInstantRef<TInstantObject>::Adopt(srcDetail->Clone(nullptr));
    // Cloned on its own, a part still drops its Id while its attribute values come along.
    EXPECT_EQ(partCopy->Id(), "");
    EXPECT_EQ(partCopy->AttributeByName("Label")->AsString(), "inner");
    // Assign copies values, not the Id.
    auto target = NewObject("TTestAll");
    // Assign copies the attribute values but leaves the target's Id empty.
    target->Assign(*source);
    EXPECT_EQ(target->Id(), "");
    EXPECT_EQ(target->AttributeByName("Name")->AsString(), QString::fromUtf8("Caffè"));
}

TEST_F(InstantFramework, ContainerOperationsAndHooks) {
    auto obj = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    auto* items = obj->Attribute<TInstantParts>("Items");
    // Items go in as 3, 1, 2, each using its value as its Id, so the order can be read from the
    // joined Ids.
    for (int v : {3, 1, 2}) {
        TInstantObject* item = GetInstantClass("TTestItem")->CreateObject(nullptr);
        item->SetId(QString::number(v));
        item->Attribute<TInstantInteger>("Value")->SetValue(v);
        items->Add(item);
    }
    // The comparator returns the difference of the values (negative, zero or positive), and Sort
    // puts them in ascending order.
    items->Sort([](TInstantObject* a, TInstantObject* b) {
        return a->Attribute<TInstantInteger>("Value")->Value() -
               b->Attribute<TInstantInteger>("Value")->Value();
    });
    EXPECT_EQ(items->Items(0)->Id() + items->Items(1)->Id() + items->Items(2)->Id(), "123");
    // Move(0, 2) takes the item at index 0 and puts it at index 2, so "123" becomes "231".
    items->Move(0, 2);
    EXPECT_EQ(items->Items(0)->Id() + items->Items(1)->Id() + items->Items(2)->Id(), "231");
    items->Exchange(0, 1);
    EXPECT_EQ(items->IndexOf(items->Items(0)), 0);
    obj->ContentLog.clear();
    // After the Exchange the list reads 3 2 1, so Delete(1) removes Id 2. Each hook logs change
    // type 2, that Id and index 1.
    items->Delete(1);
    EXPECT_EQ(obj->ContentLog, QStringList({"before Items 2 2 1", "after Items 2 2 1"}));
    // Items checks its index and raises instead of reading past the end.
    EXPECT_EQ(Raised([&] { items->Items(5); }), "EInstantError: List index out of bounds (5)");
    auto wrong = NewObject("TTestPart");
    EXPECT_EQ(Raised([&] { items->Add(wrong.get()); }),
              "EInstantError: Unexpected class TTestPart. Expected class TTestItem");
    obj->ContentLog.clear();
    // Clear fires each hook once for the whole list, with change type 4, no object ("-") and index
    // -1, rather than once per item.
    items->Clear();
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(obj->ContentLog, QStringList({"before Items 4 - -1", "after Items 4 - -1"}));
}

TEST_F(InstantFramework, PropertyTableBindsByName) {
    auto obj = NewObject("TTestAll");
    // HasInstantProperty sees only published properties.
    EXPECT_TRUE(HasInstantProperty(*obj, "Name"));
    EXPECT_FALSE(HasInstantProperty(*obj, "Missing"));
    SetInstantPropValue(*obj, "Name", Variant("Lino"));
    EXPECT_EQ(GetInstantPropValue(*obj, "Name").AsString(), "Lino");
    // NameLength is computed from Name by the getter published in the model, so "Lino" gives 4.
    EXPECT_EQ(GetInstantPropValue(*obj, "NameLength").AsInteger(), 4);
    // An unknown name reads as an empty Variant, and writing to it is ignored.
    EXPECT_TRUE(GetInstantPropValue(*obj, "Missing").IsEmpty());
    SetInstantPropValue(*obj, "Missing", Variant(1)); // skipped
    // NameLength was published without a setter, so writing it raises.
    EXPECT_EQ(Raised([&] { SetInstantPropValue(*obj, "NameLength", Variant(1)); }),
              "EPropertyError: Property NameLength is read-only");
    // Counter is a published attribute, so the Variant goes into the integer attribute.
    SetInstantPropValue(*obj, "Counter", Variant(42));
    EXPECT_EQ(obj->Attribute<TInstantInteger>("Counter")->Value(), 42);
    // An object property returns the part's held object.
    TInstantObject* detail = GetInstantObjectProp(*obj, "Detail");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->ClassName(), "TTestPart");
    const TInstantClassMetadata* cls = obj->Metadata();
    QStringList names;
    for (const TInstantPropertyInfo* p : cls->Properties())
        names << p->Name;
    // Properties come in publishing order: the three attributes, then NameLength.
    EXPECT_EQ(names, QStringList({"Name", "Counter", "Detail", "NameLength"}));
    // FindProperty ignores case; a part is published as an object property that carries its class
    // name.
    EXPECT_EQ(cls->FindProperty("detail")->Kind, TInstantPropertyKind::pkObject);
    EXPECT_EQ(cls->FindProperty("detail")->ObjectClassName, "TTestPart");
}

TEST_F(InstantFramework, ConnectorBase) {
    TTestConnector connector;
    connector.Connect();
    EXPECT_TRUE(connector.Connected());
    // Transactions nest: only the outermost start and commit reach the connector's Internal
    // methods, as the log shows.
    connector.StartTransaction();
    connector.StartTransaction();
    connector.CommitTransaction();
    EXPECT_TRUE(connector.InTransaction());
    connector.CommitTransaction();
    EXPECT_FALSE(connector.InTransaction());
    // Committing with no transaction open raises.
    EXPECT_EQ(Raised([&] { connector.CommitTransaction(); }),
              "EInstantError: No transaction is active");
    connector.StartTransaction();
    connector.RollbackTransaction();
    EXPECT_EQ(connector.Log, QStringList({"start", "commit", "start", "rollback"}));

    auto item = NewObject("TTestItem", &connector);
    item->SetId("ABCD");
    EXPECT_FALSE(item->IsPersistent());
    // Store records the Id through InternalStoreObject; afterwards the object is persistent and
    // unchanged.
    item->Store();
    EXPECT_TRUE(item->IsPersistent());
    EXPECT_FALSE(item->IsChanged());
    auto found = TInstantRef<TInstantObject>::Adopt(
        GetInstantClass("TTestItem")->Retrieve("ABCD", &connector));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id(), "ABCD");
    // The test connector's retrieve sets Value to the length of the Id, so "ABCD" gives 4.
    EXPECT_EQ(found->Attribute<TInstantInteger>("Value")->Value(), 4);
    EXPECT_TRUE(found->IsPersistent());
    // For an Id the connector does not hold, Retrieve returns null.
    EXPECT_EQ(GetInstantClass("TTestItem")->Retrieve("NONE", &connector), nullptr);
    // A reference known by Id is retrieved on first read.
    auto holder = NewObject("TTestAll", &connector);
    auto* link = holder->Attribute<TInstantReference>("Link");
    // SetReference stores only the class and Id; the first Value read retrieves the object through
    // the holder's connector.
    link->SetReference("TTestItem", "ABCD");
    ASSERT_NE(link->Value(), nullptr);
    EXPECT_EQ(link->Value()->Attribute<TInstantInteger>("Value")->Value(), 4);
    // Dispose removes the Id through InternalDisposeObject and clears the persistent flag.
    item->Dispose();
    EXPECT_FALSE(item->IsPersistent());
    EXPECT_TRUE(connector.StoredIds.isEmpty());
}

} // namespace
