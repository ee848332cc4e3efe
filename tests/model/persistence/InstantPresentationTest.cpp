// Data sets over persistent objects: fields from the property table, records
// from an object or a container, edits going into the objects, cancel, insert
// and delete, and the blob stream over an attribute.

#include "PersistenceTestModel.h"

#include "model/persistence/InstantPresentation.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Tests TInstantExposer and TInstantSelector, data sets that show persistent objects as records,
// using the shared test model that the fixture registers. An exposer takes a subject object and
// builds its fields from the class's property table when it opens. It shows the subject as one
// record, or, in content mode, shows each object of a named container as a record. Edits go into
// the objects through the fields, and Post or Cancel ends them. With foRecurseNesting, containers
// and unexpanded parts become nested data sets that follow the master's current record. The last
// tests store through a connector on Post and use a blob stream over an attribute.
class InstantExposers : public ::testing::Test {
protected:
    void SetUp() override { RegisterPersistenceTestModel(); }
};

TEST_F(InstantExposers, FieldsFollowThePropertyTable) {
    auto obj = MakeFullObject();
    TInstantExposer exposer;
    exposer.SetSubject(obj.get());
    exposer.Open();
    // The published part Detail expands into one dotted field per published attribute of
    // TTestPart; containers give no field here.
    EXPECT_EQ(exposer.FieldNames(),
              QStringList({"Name", "Counter", "Detail.Label", "Detail.Count", "NameLength"}));
    EXPECT_EQ(exposer.RecordCount(), 1);
    EXPECT_EQ(exposer.FieldByName("Name")->AsString(), QString::fromUtf8("Caffè"));
    EXPECT_EQ(exposer.FieldByName("Counter")->AsInteger(), -129);
    EXPECT_EQ(exposer.FieldByName("Detail.Label")->AsString(), "inner");
    // NameLength counts the characters of "Caffè", which gives 5.
    EXPECT_EQ(exposer.FieldByName("NameLength")->AsInteger(), 5);
    // A property with no setter gives a read-only field.
    EXPECT_TRUE(exposer.FieldByName("NameLength")->ReadOnly());
    EXPECT_EQ(exposer.CurrentObject(), obj.get());
    exposer.Close();

    // An include rule and the "Self" field.
    TInstantExposer filtered;
    // foObjects adds the Self field for the record's object, placed first.
    filtered.SetFieldOptions(foObjects);
    // The handler is asked about each field name, and this one drops every dotted part field.
    filtered.OnIncludeField = [](QObject*, const QString& name, bool& include) {
        include = !name.contains(u'.');
    };
    filtered.SetSubject(obj.get());
    filtered.Open();
    EXPECT_EQ(filtered.FieldNames(), QStringList({"Self", "Name", "Counter", "NameLength"}));
}

TEST_F(InstantExposers, EditsGoIntoTheObjectAndCancelRestoresIt) {
    auto obj = MakeFullObject();
    TInstantExposer exposer;
    // With eoSyncEdit a field change reaches the object at once, before any Post.
    exposer.SetOptions(eoSyncEdit);
    exposer.SetSubject(obj.get());
    exposer.Open();
    exposer.Edit();
    exposer.FieldByName("Name")->SetAsStringValue("Nuovo");
    EXPECT_EQ(obj->AttributeByName("Name")->AsString(), "Nuovo"); // synchronised
    // Cancel restores the values the object had at Edit and leaves the Id untouched.
    exposer.Cancel();
    EXPECT_EQ(obj->AttributeByName("Name")->AsString(), QString::fromUtf8("Caffè"));
    EXPECT_EQ(obj->Id(), "ALL-1");
    exposer.Edit();
    exposer.FieldByName("Counter")->SetAsIntegerValue(12);
    // A dotted field writes into the attribute of the part's held object.
    exposer.FieldByName("Detail.Label")->SetAsStringValue("changed");
    exposer.Post();
    EXPECT_EQ(obj->Attribute<TInstantInteger>("Counter")->Value(), 12);
    EXPECT_EQ(obj->Attribute<TInstantPart>("Detail")->Value()->AttributeByName("Label")->AsString(),
              "changed");
}

TEST_F(InstantExposers, ContainerRecords) {
    auto obj = MakeFullObject();
    auto* items = obj->Attribute<TInstantParts>("Items");
    TInstantExposer exposer;
    // In content mode with a container name, each object of Items is a record, and the fields come
    // from TTestItem's published attributes.
    exposer.SetMode(TInstantAccessMode::amContent);
    exposer.SetContainerName("Items");
    exposer.SetSubject(obj.get());
    exposer.Open();
    EXPECT_EQ(exposer.ObjectClassName(), "TTestItem");
    EXPECT_EQ(exposer.FieldNames(), QStringList({"Value"}));
    ASSERT_EQ(exposer.RecordCount(), 2);
    exposer.Last();
    EXPECT_EQ(exposer.FieldByName("Value")->AsInteger(), 2000);
    EXPECT_EQ(exposer.CurrentObject(), items->Items(1));
    // Append makes a new TTestItem; Post adds it to the container, owned by the subject.
    exposer.Append();
    exposer.FieldByName("Value")->SetAsIntegerValue(3000);
    exposer.Post();
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Items(2)->Attribute<TInstantInteger>("Value")->Value(), 3000);
    EXPECT_EQ(items->Items(2)->Owner(), obj.get());
    exposer.First();
    // Deleting the first record removes I1 from the container, and the record count follows.
    exposer.Delete();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(0)->Id(), "I2");
    EXPECT_EQ(exposer.RecordCount(), 2);
    // An insert that is cancelled leaves the container as it was.
    exposer.Append();
    exposer.FieldByName("Value")->SetAsIntegerValue(1);
    // Cancelling an insert drops the new object without adding it to the container.
    exposer.Cancel();
    EXPECT_EQ(items->Count(), 2);
}

// Answers every query with the objects it is given.
class TListConnector : public TTestConnector {
public:
    // The objects that every query returns, in this order.
    std::vector<TInstantRef<TInstantObject>> Objects;

protected:
    // Copies the list into the result, whatever the command or parameters.
    void InternalSelectObjects(const TInstantQueryCommand&, const TInstantQueryParams&,
                               std::vector<TInstantRef<TInstantObject>>& objects) override {
        objects = Objects;
    }
};

// Builds a TTestAll with the given Id and one TTestItem per value, added to Items in the given
// order; the container takes each item's reference.
TInstantRef<TTestAll> ObjectWithItems(const QString& id, std::initializer_list<int> values) {
    auto obj = TInstantRef<TTestAll>::Adopt(CreateInstantObject<TTestAll>("TTestAll", nullptr));
    obj->SetId(id);
    for (int value : values) {
        auto* item = GetInstantClass("TTestItem")->CreateObject(nullptr);
        item->Attribute<TInstantInteger>("Value")->SetValue(value);
        obj->Attribute<TInstantParts>("Items")->Add(item);
    }
    return obj;
}

// Walks the data set from First to Eof and collects each Value field, leaving the data set at Eof.
QList<int> NestedValues(TDataSet& nested) {
    QList<int> values;
    for (nested.First(); !nested.Eof(); nested.Next())
        values << nested.FieldByName("Value")->AsInteger();
    return values;
}

TEST_F(InstantExposers, ContainersAreNestedDataSetsWithRecurseNesting) {
    auto obj = MakeFullObject();
    auto* items = obj->Attribute<TInstantParts>("Items");
    TInstantExposer plain;
    plain.SetSubject(obj.get());
    plain.Open();
    // Without foRecurseNesting, a container gets no field at all.
    EXPECT_EQ(plain.FindField("Items"), nullptr); // not without the option

    TInstantExposer exposer;
    exposer.SetFieldOptions(foObjects | foRecurseNesting);
    exposer.SetSubject(obj.get());
    exposer.Open();
    // Containers publish no property: they follow the properties, in model order.
    EXPECT_EQ(exposer.FieldNames(), QStringList({"Self", "Name", "Counter", "Detail.Label",
                                                 "Detail.Count", "NameLength", "Items", "Links"}));
    // A container field is a TDataSetField of type ftDataSet; its nested exposer is its child and
    // shows the container in content mode.
    auto* field = qobject_cast<TDataSetField*>(exposer.FieldByName("Items"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->DataType(), ftDataSet);
    auto* nested = qobject_cast<TInstantExposer*>(field->NestedDataSet());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->parent(), field);
    EXPECT_EQ(nested->DataSetField(), field);
    EXPECT_EQ(nested->Mode(), TInstantAccessMode::amContent);
    EXPECT_EQ(nested->ContainerName(), "Items");
    EXPECT_EQ(nested->ObjectClassName(), "TTestItem");
    // The nested exposer gets foObjects but not foRecurseNesting, so a container inside an item
    // would not nest again.
    EXPECT_EQ(nested->FieldOptions(), TInstantFieldOptions(foObjects)); // nesting ends here
    // NestedDataSets lists the nested exposers in field order: Items, then Links.
    EXPECT_EQ(
        exposer.NestedDataSets(),
        std::vector<TInstantExposer*>(
            {nested, [&] {
                 return qobject_cast<TInstantExposer*>(
                     qobject_cast<TDataSetField*>(exposer.FieldByName("Links"))->NestedDataSet());
             }()}));
    ASSERT_TRUE(nested->Active());
    EXPECT_EQ(NestedValues(*nested),
              QList<int>({items->Items(0)->Attribute<TInstantInteger>("Value")->Value(),
                          items->Items(1)->Attribute<TInstantInteger>("Value")->Value()}));
    EXPECT_EQ(nested->FindField("Items"), nullptr);

    // Records appended to the nested data set go into the container.
    nested->Append();
    nested->FieldByName("Value")->SetAsIntegerValue(7);
    // Posting in the nested data set adds the item to the master object's container, owned by that
    // object.
    nested->Post();
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Items(2)->Owner(), obj.get());

    // The nested data set closes with its master and goes with its default field.
    QPointer<TInstantExposer> guard(nested);
    // Closing the master destroys the nested exposer, which the QPointer shows by going null; the
    // container keeps its items.
    exposer.Close();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(items->Count(), 3);
}

TEST_F(InstantExposers, PartNotExpandedIsANestedDataSet) {
    auto obj = MakeFullObject();
    TInstantExposer exposer;
    exposer.SetFieldOptions(foRecurseNesting);
    // With zero nesting levels, parts are not expanded into dotted fields, so Detail becomes a
    // nested data set in object mode with one record for the part.
    exposer.SetNestingLevels(0);
    exposer.SetSubject(obj.get());
    exposer.Open();
    auto* field = qobject_cast<TDataSetField*>(exposer.FieldByName("Detail"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(exposer.FindField("Detail.Label"), nullptr);
    auto* nested = qobject_cast<TInstantExposer*>(field->NestedDataSet());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Mode(), TInstantAccessMode::amObject);
    ASSERT_EQ(nested->RecordCount(), 1);
    EXPECT_EQ(nested->FieldByName("Label")->AsString(), "inner");
    EXPECT_EQ(nested->CurrentObject(), obj->Attribute<TInstantPart>("Detail")->Value());
}

TEST_F(InstantExposers, NestedDataSetFollowsTheMastersRecord) {
    auto first = ObjectWithItems("A", {1, 2});
    auto second = ObjectWithItems("B", {30});
    auto empty = ObjectWithItems("C", {});
    // Every query returns A, B and C; the shared refs keep the test's own references valid.
    TListConnector connector;
    connector.Objects = {TInstantRef<TInstantObject>::Share(first.get()),
                         TInstantRef<TInstantObject>::Share(second.get()),
                         TInstantRef<TInstantObject>::Share(empty.get())};
    TInstantSelector selector;
    selector.SetConnector(&connector);
    selector.SetCommand("SELECT * FROM TTestAll");
    // An include handler is handed to the nested data sets instead of the options.
    QStringList asked;
    // The selector passes this handler on to its nested data sets, which report themselves as
    // sender; the check drops Links and every dotted field.
    selector.OnIncludeField = [&asked](QObject* sender, const QString& name, bool& include) {
        asked << QString("%1:%2").arg(sender->objectName(), name);
        include = !name.contains(u'.') && name != "Links";
    };
    selector.setObjectName("sel");
    selector.SetFieldOptions(foRecurseNesting);
    selector.Open();
    EXPECT_EQ(selector.FindField("Links"), nullptr);
    auto* nested = qobject_cast<TInstantExposer*>(
        qobject_cast<TDataSetField*>(selector.FieldByName("Items"))->NestedDataSet());
    ASSERT_NE(nested, nullptr);
    // A nested data set is named from the master's object name followed by the container name.
    EXPECT_EQ(nested->objectName(), "selItems");
    EXPECT_TRUE(asked.contains("selItems:Value"));
    EXPECT_EQ(NestedValues(*nested), QList<int>({1, 2}));
    // Moving the master to B reloads the nested data set with B's single item.
    selector.Next();
    EXPECT_EQ(NestedValues(*nested), QList<int>({30}));
    // Moving the master posts an edit left open in the nested data set first.
    nested->First();
    nested->Edit();
    nested->FieldByName("Value")->SetAsIntegerValue(31);
    // Moving on to C first posts the open edit into B's item; C has no items, so the nested data
    // set is left empty and browsing.
    selector.Next();
    EXPECT_EQ(nested->State(), dsBrowse);
    EXPECT_EQ(nested->RecordCount(), 0);
    EXPECT_EQ(second->Attribute<TInstantParts>("Items")
                  ->Items(0)
                  ->Attribute<TInstantInteger>("Value")
                  ->Value(),
              31);
    // Back at A, the nested data set shows A's items again.
    selector.First();
    EXPECT_EQ(NestedValues(*nested), QList<int>({1, 2}));
}

TEST_F(InstantExposers, StoresThroughTheConnectorWhenAutoApplying) {
    TTestConnector connector;
    auto obj =
        TInstantRef<TInstantObject>::Adopt(GetInstantClass("TTestAll")->CreateObject(&connector));
    obj->SetId("ROOT");
    TInstantExposer exposer;
    exposer.SetSubject(obj.get());
    exposer.Open();
    exposer.Edit();
    exposer.FieldByName("Counter")->SetAsIntegerValue(5);
    // The subject has a connector, so Post stores it: the connector records ROOT and the object
    // ends up unchanged.
    exposer.Post();
    EXPECT_EQ(connector.StoredIds, QStringList({"ROOT"}));
    EXPECT_FALSE(obj->IsChanged());
}

TEST_F(InstantExposers, BlobStreamOverAnAttribute) {
    auto obj = MakeFullObject();
    auto* data = obj->Attribute<TInstantBlob>("Data");
    {
        // A read stream exposes the attribute's current bytes.
        TInstantBlobStream read(data, bmRead);
        EXPECT_EQ(read.Bytes(), QByteArray("\x00\x01\xAB\xFF", 4));
    }
    {
        // A write stream replaces the content, and the attribute holds the new bytes once the
        // stream's scope has ended.
        TInstantBlobStream write(data, bmWrite);
        write.Write("xyz", 3);
    }
    EXPECT_EQ(data->Value(), QByteArray("xyz"));
    auto* notes = obj->AttributeByName("Notes");
    {
        // Notes is a memo but uses the same stream type; seeking to the end before writing
        // appends.
        TInstantBlobStream memo(notes, bmReadWrite);
        memo.Seek(0, TSeekOrigin::soEnd);
        // The three bytes are a space followed by the two UTF-8 bytes of è.
        memo.Write(" è", 3);
        memo.Flush();
    }
    EXPECT_EQ(notes->AsString(), QString::fromUtf8("line 1\r\nline 2 è"));
}

} // namespace
