// The library's data sets over the in-house test model: which fields appear,
// validation before a post, the Id field, cancel, change counting, auto-apply,
// captions, dictionary properties and reference look-ups.

#include "ExposerTestModel.h"

#include "foundation/QVDictionary.h"
#include "foundation/QVFields.h"
#include "foundation/QVMultiLanguage.h"
#include "model/QVInstantAttributes.h"
#include "model/QVInstantPresentation.h"

#include <gtest/gtest.h>

namespace {

// Each test starts in English with the test model registered. TearDown restores English and clears
// the field-security hook, so that tests which switch to Italian or install a hook do not affect
// later ones.
class QVExposers : public ::testing::Test {
protected:
    void SetUp() override {
        SetTranslateLanguage(mlEnglish);
        RegisterExposerTestModel();
    }
    void TearDown() override {
        SetTranslateLanguage(mlEnglish);
        SetQVFieldSecurityHook({});
    }
    // The helper turns dictionary attributes off and sets the subject without opening, so tests
    // can adjust options before Open.
    static void Expose(TQVInstantExposer& exposer, TInstantObject* subject) {
        exposer.SetGetDictionaryAttributes(false);
        exposer.SetSubject(subject);
    }
    // Test connector. Its Store, Log and IsConnected members are read and set by the tests below.
    TExpoConnector connector;
};

TEST_F(QVExposers, FieldInclusionFollowsTheOptions) {
    struct Case {
        bool allDetail;
        int stopLevel;
        unsigned fieldOptions;
        const char* field;
        bool included;
    };
    // Example: "Customer.Address.City" needs all detail fields, stop level 2 and foThorough
    // together; dropping any one of them excludes it. Stop level 0 removes even "Customer.Id".
    const Case cases[] = {
        {false, 1, 0, "Note", true},
        {false, 1, 0, "Customer.Id", true},
        {false, 1, 0, "Customer.Description", true},
        {false, 1, 0, "Customer.Name", false},
        {true, 1, 0, "Customer.Name", true},
        {false, 0, 0, "Customer.Id", false},
        {true, 0, 0, "Customer.Name", false},
        {false, 1, foObjects, "Self", false},
        {true, 1, foThorough, "Customer.Address.City", false},
        {true, 2, foThorough, "Customer.Address.City", true},
        {false, 2, foThorough, "Customer.Address.City", false},
        {false, 2, foThorough, "Customer.Address.Id", false}, // only the part's own Id
        {true, 2, foThorough, "Customer.Address.Id", true},
        {true, 2, 0, "Customer.Address.City", false}, // not expanded without thorough
    };
    auto order = MakeOrder("A1", &connector);
    // A fresh exposer per case, so that the options of one case never carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        SCOPED_TRACE(c.stopLevel);
        TQVInstantExposer exposer;
        Expose(exposer, order.get());
        exposer.SetFieldOptions(c.fieldOptions);
        exposer.IncludeFieldOptions()->SetAllDetailFields(c.allDetail);
        exposer.IncludeFieldOptions()->SetReferenceStopLevel(c.stopLevel);
        exposer.Open();
        EXPECT_EQ(exposer.FindField(c.field) != nullptr, c.included);
        // ThoroughLevels reports the reference stop level that was set.
        EXPECT_EQ(exposer.ThoroughLevels(), c.stopLevel);
    }
}

TEST_F(QVExposers, ChangingTheOptionsRebuildsAnOpenDataSet) {
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.Open();
    ASSERT_EQ(exposer.FindField("Customer.Name"), nullptr);
    // Changing an include option on an active exposer rebuilds its fields and leaves it active.
    exposer.IncludeFieldOptions()->SetAllDetailFields(true);
    ASSERT_TRUE(exposer.Active());
    ASSERT_NE(exposer.FindField("Customer.Name"), nullptr);
    EXPECT_EQ(exposer.FieldByName("Customer.Name")->AsString(), "Ann");
    // Fields of parts are hidden unless they are the part's Id or Description.
    EXPECT_FALSE(exposer.FieldByName("Customer.Name")->Visible());
    EXPECT_TRUE(exposer.FieldByName("Customer.Id")->Visible());

    TQVInstantExposer other;
    // Assign copies the settings, but the copy keeps its own object name and stays parented to its
    // exposer.
    other.IncludeFieldOptions()->Assign(*exposer.IncludeFieldOptions());
    EXPECT_TRUE(other.IncludeFieldOptions()->AllDetailFields());
    EXPECT_EQ(other.IncludeFieldOptions()->objectName(), "IncludeFieldOptions");
    EXPECT_EQ(other.IncludeFieldOptions()->parent(), &other);
}

TEST_F(QVExposers, FieldsAreOfTheLibraryClasses) {
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    int created = 0;
    // The handler runs once the fields exist, which is why FieldCount is already above zero inside
    // it.
    exposer.AfterCreateFields() = [&](TDataSet* ds) {
        EXPECT_EQ(ds, &exposer);
        EXPECT_GT(ds->FieldCount(), 0);
        ++created;
    };
    int secured = 0;
    // The hook is called once per field on Open, so the count equals FieldCount.
    SetQVFieldSecurityHook([&](const TInstantClassMetadata*, TField*) { ++secured; });
    exposer.Open();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(secured, exposer.FieldCount());
    // With security attributes switched off, a further SetFieldSecurityAttributes call leaves the
    // hook count unchanged.
    exposer.SetApplyFieldSecurityAttributes(false);
    exposer.SetFieldSecurityAttributes();
    EXPECT_EQ(secured, exposer.FieldCount());
    EXPECT_NE(qobject_cast<TQVStringField*>(exposer.FieldByName("Note")), nullptr);
    EXPECT_NE(qobject_cast<TQVIntegerField*>(exposer.FieldByName("Qty")), nullptr);
    EXPECT_NE(qobject_cast<TQVDateTimeField*>(exposer.FieldByName("UpdateTimeStamp")), nullptr);
    EXPECT_EQ(exposer.FieldByName("Note")->Size(), 40);
    EXPECT_EQ(exposer.FieldByName("Id")->Size(), 32);
    // A new exposer defaults to both auto-apply and sync edit.
    EXPECT_EQ(exposer.Options(), TInstantExposerOptions(eoAutoApply | eoSyncEdit));
    EXPECT_EQ(exposer.QVClassName(), "TExpoOrder");
}

TEST_F(QVExposers, PostIsRefusedWithEveryValidationMessage) {
    auto order = MakeOrder("A1", &connector);
    // The check runs with sync edit on and with no options at all. In both cases every required
    // field is reported.
    for (const unsigned options : {unsigned(eoSyncEdit), 0u}) {
        SCOPED_TRACE(options);
        TQVInstantExposer exposer;
        Expose(exposer, order.get());
        exposer.SetOptions(options);
        exposer.Open();
        exposer.Edit();
        exposer.FieldByName("Id")->Clear();
        exposer.FieldByName("Description")->Clear();
        exposer.FieldByName("Note")->Clear();
        try {
            exposer.Post();
            FAIL() << "posted";
        } catch (const EInstantError& e) {
            // All three messages are joined by CRLF in field order, with no trailing line break.
            EXPECT_EQ(e.Message(), "Field \"Id\" is required!\r\n"
                                   "Field \"Description\" is required!\r\n"
                                   "Field \"Note\" is required!");
        }
        // A refused post leaves the record in edit mode, and Cancel still restores the object's Id
        // and note.
        EXPECT_EQ(exposer.State(), dsEdit);
        exposer.Cancel();
        EXPECT_EQ(order->Id(), "A1");
        EXPECT_EQ(order->Attribute<TInstantString>("Note")->Value(), "note");
    }
}

TEST_F(QVExposers, PostWithoutSyncEditChecksTheTypedValues) {
    // The order is made with an empty note. A post that checked the object rather than the typed
    // value would refuse it as required.
    auto order = MakeOrder("A1", &connector, QString());
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.SetOptions(0);
    exposer.Open();
    exposer.Edit();
    exposer.FieldByName("Note")->SetAsStringValue("typed");
    exposer.Post(); // the object's note is still empty until now
    EXPECT_EQ(order->Attribute<TInstantString>("Note")->Value(), "typed");
}

TEST_F(QVExposers, InsertedRecordIsValidated) {
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.SetMode(TInstantAccessMode::amObject);
    exposer.Open();
    // Deleting the only record leaves the exposer open with no records.
    exposer.Delete();
    ASSERT_EQ(exposer.RecordCount(), 0);
    // The class name came from the subject. With the subject deleted, the exposer has no class to
    // insert.
    EXPECT_THROW(exposer.Insert(), EDatabaseError); // the class went with the subject
    exposer.Close();
    exposer.SetObjectClassName("TExpoOrder");
    exposer.Open();
    exposer.Insert();
    exposer.FieldByName("Id")->SetAsStringValue("n1");
    // The post is refused because Description and Note are still empty.
    EXPECT_THROW(exposer.Post(), EInstantError);
    exposer.FieldByName("Description")->SetAsStringValue("New");
    exposer.FieldByName("Note")->SetAsStringValue("x");
    exposer.Post();
    ASSERT_NE(exposer.Subject(), nullptr);
    // The Id typed as "n1" is stored as "N1".
    EXPECT_EQ(exposer.Subject()->Id(), "N1");
}

TEST_F(QVExposers, IdFieldIsEditableWhileTheObjectIsNew) {
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.Open();
    // The editable state of Id is set by ExposerFieldsUpdate. It is called again after Store so
    // that the stored order's Id turns read-only.
    exposer.ExposerFieldsUpdate();
    EXPECT_TRUE(IsFieldEditable(exposer.FieldByName("Id")));
    order->Store();
    exposer.ExposerFieldsUpdate();
    EXPECT_FALSE(IsFieldEditable(exposer.FieldByName("Id")));
}

TEST_F(QVExposers, AttributesShapeTheirFields) {
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.SetFieldOptions(foThorough);
    // Stop level 2 with foThorough and all detail fields brings in "Customer.Address.City", as in
    // the inclusion table.
    exposer.IncludeFieldOptions()->SetReferenceStopLevel(2);
    exposer.IncludeFieldOptions()->SetAllDetailFields(true);
    exposer.Open();
    int layoutChanges = 0;
    TDataSource source;
    source.SetDataSet(&exposer);
    source.OnDataChange = [&](TDataSource*, TField*) {};
    // The link counts LayoutChanged calls on the source, one per fields update.
    struct Link : TDataLink {
        int* count;
        explicit Link(int* c) : count(c) {}
        void LayoutChanged() override { ++*count; }
    } link(&layoutChanges);
    link.SetDataSource(&source);
    // The hook records the names of the fields it is called for during the update.
    std::vector<QString> hooked;
    SetQVFieldSecurityHook(
        [&](const TInstantClassMetadata*, TField* f) { hooked.push_back(f->FieldName()); });
    // The display size and char case are set on the attribute after Open. The ExposerFieldsUpdate
    // below carries them into the field.
    auto* note = order->Attribute<TQVInstantString>("Note");
    note->SetDisplaySize(17);
    note->SetCharCase(ccUpperCase);

    exposer.ExposerFieldsUpdate();

    EXPECT_FALSE(exposer.FieldByName("UpdateTimeStamp")->Visible());
    EXPECT_TRUE(exposer.FieldByName("Description")->Required());
    EXPECT_TRUE(exposer.FieldByName("Note")->Required());
    EXPECT_EQ(exposer.FieldByName("Note")->DisplayWidth(), 17);
    EXPECT_EQ(GetFieldCharCase(exposer.FieldByName("Note")), ccUpperCase);
    // The field two parts down is read-only, while the customer's own Name stays editable.
    EXPECT_FALSE(IsFieldEditable(exposer.FieldByName("Customer.Address.City")));
    EXPECT_TRUE(IsFieldEditable(exposer.FieldByName("Customer.Name")));
    EXPECT_EQ(layoutChanges, 1);
    // During this update the hook is called for UpdateTimeStamp alone.
    EXPECT_EQ(hooked, std::vector<QString>{"UpdateTimeStamp"});

    // Making the attribute read-only takes effect on the next update, which also raises a second
    // layout change.
    note->SetReadOnly(true);
    exposer.ExposerFieldsUpdate();
    EXPECT_FALSE(IsFieldEditable(exposer.FieldByName("Note")));
    EXPECT_EQ(layoutChanges, 2);
}

TEST_F(QVExposers, RefreshListRunsTheUpdateAfterAScroll) {
    // The connector's store is emptied so that the selection sees only the orders stored here.
    connector.Store.clear();
    auto a = MakeOrder("A1", &connector);
    auto b = MakeOrder("B1", &connector);
    b->Store();
    TQVInstantSelector selector;
    selector.SetGetDictionaryAttributes(false);
    selector.SetConnector(&connector);
    selector.SetObjectClassName("TExpoOrder");
    selector.SetCommand("SELECT * FROM TExpoOrder");
    selector.Open();
    // Stored after the selector opened, so the selection still holds B1 alone.
    a->Store(); // not in the selection
    ASSERT_EQ(selector.RecordCount(), 1);
    EXPECT_TRUE(selector.FieldByName("UpdateTimeStamp")->Visible());
    // Before the refresh list is set, no update has run and UpdateTimeStamp is visible. Afterwards
    // a scroll runs the update, which hides it and makes the stored order's Id read-only.
    selector.SetRefreshLayoutFields("Id");
    selector.First();
    EXPECT_FALSE(selector.FieldByName("UpdateTimeStamp")->Visible());
    EXPECT_FALSE(IsFieldEditable(selector.FieldByName("Id")));
}

TEST_F(QVExposers, CancelRestoresTheObject) {
    auto order = MakeOrder("A1", &connector);
    order->Attribute<TInstantInteger>("Qty")->SetValue(3);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.Open();
    exposer.Edit();
    exposer.FieldByName("Qty")->SetAsIntegerValue(9);
    exposer.FieldByName("Note")->SetAsStringValue("changed");
    EXPECT_EQ(order->Attribute<TInstantInteger>("Qty")->Value(), 9); // synchronised
    exposer.Cancel();
    // Cancel restores both the integer and the string attribute, and the field reads the restored
    // 3.
    EXPECT_EQ(order->Attribute<TInstantInteger>("Qty")->Value(), 3);
    EXPECT_EQ(order->Attribute<TInstantString>("Note")->Value(), "note");
    EXPECT_EQ(exposer.FieldByName("Qty")->AsInteger(), 3);
}

TEST_F(QVExposers, ChangeCountAndApplyingChanges) {
    auto order = MakeOrder("A1", &connector);
    // Unchanged clears the order's change flag, so the count starts at 0.
    order->Unchanged();
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    // Sync edit without auto-apply, so the post leaves the change pending.
    exposer.SetOptions(eoSyncEdit);
    exposer.Open();
    EXPECT_EQ(exposer.ChangeCount(), 0);
    exposer.Edit();
    exposer.FieldByName("Qty")->SetAsIntegerValue(4);
    exposer.Post();
    EXPECT_EQ(exposer.ChangeCount(), 1);
    EXPECT_TRUE(exposer.UpdatesPending());
    connector.IsConnected = false; // keeps nothing: the change stays pending
    exposer.ApplyAllChanges();
    EXPECT_TRUE(connector.Log.isEmpty());
    EXPECT_EQ(exposer.ChangeCount(), 1);
    connector.IsConnected = true;
    exposer.ApplyAllChanges();
    // Once the connector is connected, applying stores the order once and clears the pending
    // change.
    EXPECT_EQ(connector.Log, QStringList{"store A1"});
    EXPECT_EQ(exposer.ChangeCount(), 0);
    EXPECT_FALSE(exposer.UpdatesPending());

    // With auto-apply on, a changed order is not counted as a pending update.
    exposer.SetOptions(eoSyncEdit | eoAutoApply);
    order->SetIsChanged(true);
    EXPECT_EQ(exposer.ChangeCount(), 0);
    EXPECT_FALSE(exposer.UpdatesPending());
}

TEST_F(QVExposers, AutoApplyStoresOnlyThroughAConnectedConnector) {
    // Default options include auto-apply, so each post tries to store the order. The store happens
    // only when the connector is connected.
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected);
        connector.IsConnected = connected;
        connector.Log.clear();
        auto order = MakeOrder("A1", &connector);
        TQVInstantExposer exposer;
        Expose(exposer, order.get());
        exposer.Open();
        exposer.Edit();
        exposer.FieldByName("Qty")->SetAsIntegerValue(4);
        exposer.Post();
        EXPECT_EQ(connector.Log, connected ? QStringList{"store A1"} : QStringList());
        // Edits that were not stored stay visible as changes to be saved.
        EXPECT_EQ(order->IsChanged(), !connected);
    }
}

TEST_F(QVExposers, CaptionsComeFromTheClasses) {
    // Italian captions come from the classes. Example: "Customer.Id" gets no translated caption
    // and keeps its field name as its label.
    SetTranslateLanguage(mlItalian);
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.Open();
    exposer.UpdateFieldsDescriptions();
    const std::pair<const char*, const char*> cases[] = {
        {"Id", "Codice"},
        {"Description", "Descrizione"},
        {"Customer.Description", "Descrizione"},
        {"Customer.Id", "Customer.Id"},
        {"Note", "Note"},
    };
    for (const auto& [field, label] : cases)
        EXPECT_EQ(exposer.FieldByName(field)->DisplayLabel(), label) << field;
}

TEST_F(QVExposers, DictionaryAttributesNeedADefaultDictionary) {
    // No earlier test may leave a default dictionary assigned; the dictionary test below unsets
    // its own after Open.
    ASSERT_EQ(TQVDictionary::GetDefaultDictionary(), nullptr);
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    exposer.SetSubject(order.get());
    // Dictionary attributes are on by default, so Open needs a default dictionary. It throws
    // EComponentError and leaves the exposer inactive.
    ASSERT_TRUE(exposer.GetDictionaryAttributes());
    try {
        exposer.Open();
        FAIL() << "opened without a dictionary";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "Default Data Dictionary not assigned");
    }
    EXPECT_FALSE(exposer.Active());
}

// A dictionary that knows two attributes of the orders.
class TOrderResolver : public TQVDictionaryResolver {
public:
    TOrderResolver() { InitializeResolver(); }
    ~TOrderResolver() override { FinalizeResolver(); }
    // Counts connections, so the test can check that Open connects once.
    bool Connect(const QString&, bool) override {
        ++Connects;
        return true;
    }
    bool Disconnect() override { return true; }
    void InitializeResolver() override {}
    void FinalizeResolver() override {}
    // Records every attribute asked for, and answers with properties for "Note" and
    // "Customer.Description". Any other name returns false, meaning no properties.
    bool GetAttributeProperties(TAttributeAndFieldProperties& properties, const QString& className,
                                const QString& attributeName, int, int, int, int) override {
        Asked << className + "." + attributeName;
        if (attributeName == "Note") {
            properties.ExtFieldType = xftComboBox;
            properties.DisplayLabel = "Order note";
            return true;
        }
        if (attributeName == "Customer.Description") {
            properties.ExtFieldType = xftFileName;
            return true;
        }
        return false;
    }
    bool GetStandardLayout(const QString&, const QString&, TStringList&) override { return false; }
    void SaveStandardLayout(const QString&, const QString&, const TStringList&, QObject*) override {
    }
    int GetHelpContext(const QString&, const QString&) override { return 0; }
    // Accepts the class name as it stands, and only for TExpoOrder.
    bool AdjustClassName(QString& className) override { return className == "TExpoOrder"; }
    void CheckPath() override {}
    QObject* GetConnectionObject() override { return this; }
    void ComputeDictClasses() override {}
    void GetDictClasses(TStringList&) override {}
    int Connects = 0;
    QStringList Asked;
};

TEST_F(QVExposers, DictionaryPropertiesValueListsAndFilters) {
    TOrderResolver resolver;
    TQVDictionary dictionary;
    dictionary.SetDictionaryResolver(&resolver);
    // The dictionary is the default only around Open. It is unset right after, so later tests
    // again find no default dictionary.
    dictionary.SetIsDefault(true);
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    exposer.SetSubject(order.get());
    exposer.Open();
    dictionary.SetIsDefault(false);
    EXPECT_EQ(resolver.Connects, 1);
    EXPECT_TRUE(resolver.Asked.contains("TExpoOrder.Note"));
    TField* note = exposer.FieldByName("Note");
    EXPECT_EQ(note->DisplayLabel(), "Order note");
    EXPECT_EQ(GetFieldAllowedValues(note)->ToQStringList(), QStringList({"A", "B"}));
    EXPECT_EQ(GetFieldAllowedValueDescriptions(note)->ToQStringList(),
              QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(GetFieldDialogFilter(exposer.FieldByName("Customer.Description")),
              "All files|*.*|Pictures|*.png");
    // The class's captions are applied after the dictionary's.
    EXPECT_EQ(exposer.FieldByName("Description")->DisplayLabel(), "Description");
    // Once per set of fields: another look-up asks the dictionary nothing more.
    resolver.Asked.clear();
    // Dictionary properties are loaded once per set of fields, so loading again asks the resolver
    // nothing.
    exposer.LoadDictionaryAttributes();
    EXPECT_TRUE(resolver.Asked.isEmpty());
}

TEST_F(QVExposers, SubjectChangeIsAnnounced) {
    auto a = MakeOrder("A1", &connector);
    auto b = MakeOrder("B1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, a.get());
    std::vector<QString> seen;
    // The handler runs before the switch: the sender still holds the old subject, and the new one
    // arrives as an argument.
    exposer.OnChangingSubject = [&](TInstantExposer* sender, TInstantObject* subject) {
        EXPECT_EQ(sender->Subject(), a.get()); // still the old one
        seen.push_back(subject ? subject->Id() : QString());
    };
    exposer.Open();
    exposer.SetSubject(b.get());
    // Setting the same subject again is not announced, so one call is recorded.
    exposer.SetSubject(b.get());
    EXPECT_EQ(seen, std::vector<QString>{"B1"});
    EXPECT_EQ(exposer.FieldByName("Id")->AsString(), "B1");
    // Line breaks, whether CRLF or LF alone, are replaced by " - ".
    exposer.SetContentDescription("one\r\ntwo\nthree");
    EXPECT_EQ(exposer.ContentDescription(), "one - two - three");
}

TEST_F(QVExposers, ReferenceFieldPicksTheObjectById) {
    // The store is emptied so that the lookup finds just the order stored here.
    connector.Store.clear();
    auto previous = MakeOrder("P1", &connector);
    previous->Store();
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.Open();
    TField* ref = exposer.FieldByName("Previous.Id");
    EXPECT_EQ(ref->KeyFields(), "TExExpoOrder"); // the class's prefix and the referenced name
    // The referenced class is set on the field before each lookup.
    SetFieldReferenceClassName(ref, "TExpoOrder");
    exposer.Edit();
    // The typed "p1" is matched to P1 and written as the reference's object Id in upper case.
    ref->SetAsStringValue("p1");
    auto* reference = order->Attribute<TInstantReference>("Previous");
    EXPECT_EQ(reference->ObjectId(), "P1");
    EXPECT_EQ(ref->AsString(), "P1");
    EXPECT_EQ(previous->Id(), "P1");

    SetFieldReferenceClassName(ref, "TExpoOrder");
    try {
        // An unknown Id throws a lookup exception naming the upper-cased Id in quotes, and the
        // reference keeps P1.
        ref->SetAsStringValue("zz");
        FAIL() << "unknown Id accepted";
    } catch (const EQVLookupException& e) {
        EXPECT_TRUE(e.Message().contains("\"ZZ\"")) << e.Message().toStdString();
    }
    // The post still succeeds after the failed lookup.
    exposer.Post();
    // The typed Id is never written into the referenced object.
    EXPECT_EQ(previous->Id(), "P1");
    EXPECT_EQ(reference->ObjectId(), "P1");
}

TEST_F(QVExposers, BlobStreamReadsTheAttribute) {
    auto order = MakeOrder("A1", &connector);
    TQVInstantExposer exposer;
    Expose(exposer, order.get());
    exposer.Open();
    // A read stream is bound to the Note attribute, has no translation attribute and yields the
    // note's bytes. A write stream is refused with EDatabaseError.
    auto stream = exposer.CreateBlobStream(exposer.FieldByName("Note"), bmRead);
    auto* qvStream = dynamic_cast<TQVInstantBlobStream*>(stream.get());
    ASSERT_NE(qvStream, nullptr);
    EXPECT_EQ(qvStream->Attribute(), order->AttributeByName("Note"));
    EXPECT_EQ(qvStream->TranslationAttribute(), nullptr);
    EXPECT_EQ(qvStream->Bytes(), "note");
    EXPECT_THROW(exposer.CreateBlobStream(exposer.FieldByName("Note"), bmWrite), EDatabaseError);
}

} // namespace
