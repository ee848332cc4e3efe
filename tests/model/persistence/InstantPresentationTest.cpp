// Data sets over persistent objects: fields from the property table, records
// from an object or a container, edits going into the objects, cancel, insert
// and delete, and the blob stream over an attribute.

#include "PersistenceTestModel.h"

#include "model/persistence/InstantPresentation.h"

#include <gtest/gtest.h>

namespace {

class InstantExposers : public ::testing::Test {
protected:
    void SetUp() override { RegisterPersistenceTestModel(); }
};

TEST_F(InstantExposers, FieldsFollowThePropertyTable) {
    auto obj = MakeFullObject();
    TInstantExposer exposer;
    exposer.SetSubject(obj.get());
    exposer.Open();
    EXPECT_EQ(exposer.FieldNames(),
              QStringList({"Name", "Counter", "Detail.Label", "Detail.Count", "NameLength"}));
    EXPECT_EQ(exposer.RecordCount(), 1);
    EXPECT_EQ(exposer.FieldByName("Name")->AsString(), QString::fromUtf8("Caffè"));
    EXPECT_EQ(exposer.FieldByName("Counter")->AsInteger(), -129);
    EXPECT_EQ(exposer.FieldByName("Detail.Label")->AsString(), "inner");
    EXPECT_EQ(exposer.FieldByName("NameLength")->AsInteger(), 5);
    EXPECT_TRUE(exposer.FieldByName("NameLength")->ReadOnly());
    EXPECT_EQ(exposer.CurrentObject(), obj.get());
    exposer.Close();

    // An include rule and the "Self" field.
    TInstantExposer filtered;
    filtered.SetFieldOptions(foObjects);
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
    exposer.SetOptions(eoSyncEdit);
    exposer.SetSubject(obj.get());
    exposer.Open();
    exposer.Edit();
    exposer.FieldByName("Name")->SetAsStringValue("Nuovo");
    EXPECT_EQ(obj->AttributeByName("Name")->AsString(), "Nuovo"); // synchronised
    exposer.Cancel();
    EXPECT_EQ(obj->AttributeByName("Name")->AsString(), QString::fromUtf8("Caffè"));
    EXPECT_EQ(obj->Id(), "ALL-1");
    exposer.Edit();
    exposer.FieldByName("Counter")->SetAsIntegerValue(12);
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
    exposer.Append();
    exposer.FieldByName("Value")->SetAsIntegerValue(3000);
    exposer.Post();
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Items(2)->Attribute<TInstantInteger>("Value")->Value(), 3000);
    EXPECT_EQ(items->Items(2)->Owner(), obj.get());
    exposer.First();
    exposer.Delete();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(0)->Id(), "I2");
    EXPECT_EQ(exposer.RecordCount(), 2);
    // An insert that is cancelled leaves the container as it was.
    exposer.Append();
    exposer.FieldByName("Value")->SetAsIntegerValue(1);
    exposer.Cancel();
    EXPECT_EQ(items->Count(), 2);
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
    exposer.Post();
    EXPECT_EQ(connector.StoredIds, QStringList({"ROOT"}));
    EXPECT_FALSE(obj->IsChanged());
}

TEST_F(InstantExposers, BlobStreamOverAnAttribute) {
    auto obj = MakeFullObject();
    auto* data = obj->Attribute<TInstantBlob>("Data");
    {
        TInstantBlobStream read(data, bmRead);
        EXPECT_EQ(read.Bytes(), QByteArray("\x00\x01\xAB\xFF", 4));
    }
    {
        TInstantBlobStream write(data, bmWrite);
        write.Write("xyz", 3);
    }
    EXPECT_EQ(data->Value(), QByteArray("xyz"));
    auto* notes = obj->AttributeByName("Notes");
    {
        TInstantBlobStream memo(notes, bmReadWrite);
        memo.Seek(0, TSeekOrigin::soEnd);
        memo.Write(" è", 3);
        memo.Flush();
    }
    EXPECT_EQ(notes->AsString(), QString::fromUtf8("line 1\r\nline 2 è"));
}

} // namespace
