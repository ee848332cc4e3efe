/*
 * Tests the data set layer: the browse, edit and insert state machine, navigation and bookmarks,
 * event order, error texts, filters, indexes, Locate and Lookup, the change log, field lists,
 * master/detail and nested data sets, data links, blob streams, edit mask conversion, and a
 * TDataSet subclass backed by a plain vector. Most tests build the people table with MakePeople,
 * fill it with AddPerson and read it back with Names. ErrorOf turns a thrown Exception into its
 * message text, so tests can compare messages exactly.
 */
#include "platform/db/DBClient.h"
#include "platform/rtl/Guards.h"
#include "support/DateFormatGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A people table: Id (integer), Name (string 20, required), Status (string 1).
std::unique_ptr<TClientDataSet> MakePeople(QObject* owner = nullptr) {
    // The object name "cdsPeople" is the prefix the data set's own error messages carry, as the
    // error test shows.
    auto ds = std::make_unique<TClientDataSet>(owner);
    ds->setObjectName("cdsPeople");
    // The fourth argument marks a field required; Post then refuses a record whose Name is null.
    ds->FieldDefs().Add("Id", ftInteger, 0, true);
    ds->FieldDefs().Add("Name", ftString, 20, true);
    ds->FieldDefs().Add("Status", ftString, 1);
    ds->CreateDataSet();
    return ds;
}

// Appends and posts a whole record; an empty status leaves Status null instead of storing an empty
// string.
void AddPerson(TDataSet& ds, int id, const QString& name, const QString& status = QString()) {
    ds.Append();
    ds.FieldByName("Id")->SetAsIntegerValue(id);
    ds.FieldByName("Name")->SetAsStringValue(name);
    if (!status.isEmpty())
        ds.FieldByName("Status")->SetAsStringValue(status);
    ds.Post();
}

// Walks from First to Eof, so the cursor ends past the last record; under a filter only accepted
// records are listed.
QStringList Names(TDataSet& ds) {
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName("Name")->AsString();
        ds.Next();
    }
    return out;
}

// Only Exception and its subclasses are caught; any other exception escapes and fails the test.
template <typename F> std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "(no error)";
}

} // namespace

TEST(DataSet, EditPostAndCancelKeepOrRestoreValues) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    AddPerson(*ds, 2, "Bob");
    ds->First();
    // Cancel restores the value held before Edit, and the data set returns to browsing.
    ds->Edit();
    ds->FieldByName("Name")->SetAsStringValue("Anna");
    EXPECT_TRUE(ds->Modified());
    ds->Cancel();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Ann");

    ds->Edit();
    ds->FieldByName("Name")->SetAsStringValue("Anna");
    ds->Post();
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Anna");
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(Names(*ds), (QStringList{"Anna", "Bob"}));
}

TEST(DataSet, InsertThenCancelLeavesNoRecord) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    ds->Insert();
    ds->FieldByName("Id")->SetAsIntegerValue(9);
    // An unposted inserted record has RecNo -1, yet DisplayRecordCount counts it: 1 stored plus 1
    // pending gives 2, while RecordCount stays 1.
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_EQ(ds->DisplayRecordCount(), 2);
    ds->Cancel();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 1);
    // Delete while inserting cancels the insertion.
    ds->Append();
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(DataSet, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    AddPerson(*ds, 2, "Bob");
    ds->First();
    ds->Next();
    // The cursor is on Bob at RecNo 2, so Insert puts Cid before him; after Post, Cid is RecNo 2
    // and Bob is RecNo 3.
    ds->Insert();
    ds->FieldByName("Id")->SetAsIntegerValue(3);
    ds->FieldByName("Name")->SetAsStringValue("Cid");
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(Names(*ds), (QStringList{"Ann", "Cid", "Bob"}));
}

TEST(DataSet, EventsFireInTheOriginalOrder) {
    auto ds = MakePeople();
    TDataSource src;
    src.SetDataSet(ds.get());
    std::vector<std::string> log;
    // Builds a handler that logs a fixed tag; it keeps a reference to log, which lives as long as
    // the data set in this test.
    auto note = [&log](const char* what) {
        return [&log, what](TDataSet*) { log.push_back(what); };
    };
    ds->BeforeInsert = note("BeforeInsert");
    ds->AfterInsert = note("AfterInsert");
    ds->OnNewRecord = [&log](TDataSet* d) {
        log.push_back("OnNewRecord");
        d->FieldByName("Status")->SetAsStringValue("!");
    };
    ds->BeforeScroll = note("BeforeScroll");
    ds->AfterScroll = note("AfterScroll");
    ds->BeforePost = note("BeforePost");
    ds->AfterPost = note("AfterPost");
    ds->BeforeEdit = note("BeforeEdit");
    ds->AfterEdit = note("AfterEdit");
    ds->BeforeCancel = note("BeforeCancel");
    ds->AfterCancel = note("AfterCancel");
    ds->BeforeDelete = note("BeforeDelete");
    ds->AfterDelete = note("AfterDelete");
    src.OnStateChange = [&log](TDataSource* s) {
        log.push_back("StateChange:" + std::to_string(s->State()));
    };
    ds->FieldByName("Name")->OnValidate = [&log](TField*) { log.push_back("Validate"); };
    ds->FieldByName("Name")->OnChange = [&log](TField*) { log.push_back("Change"); };

    ds->Append();
    EXPECT_EQ(ds->FieldByName("Status")->AsString(), "!");
    EXPECT_FALSE(ds->Modified()); // values set by OnNewRecord do not count
    ds->FieldByName("Id")->SetAsIntegerValue(1);
    ds->FieldByName("Name")->SetAsStringValue("Ann");
    ds->Post();
    ds->Edit();
    ds->Cancel();
    ds->Delete();
    // StateChange:3 follows Append, :2 follows Edit, and :1 follows each return to browsing.
    // Validate runs before Change, and BeforePost runs before the state change. Deleting the only
    // record scrolls between BeforeDelete and AfterDelete.
    const std::vector<std::string> expected = {
        "BeforeInsert",  "BeforeScroll", "StateChange:3", "OnNewRecord",  "AfterInsert",
        "AfterScroll",   "Validate",     "Change",        "BeforePost",   "StateChange:1",
        "AfterPost",     "BeforeEdit",   "StateChange:2", "AfterEdit",    "BeforeCancel",
        "StateChange:1", "AfterCancel",  "BeforeDelete",  "BeforeScroll", "AfterDelete",
        "AfterScroll"};
    EXPECT_EQ(log, expected);
}

TEST(DataSet, ErrorsUseTheOriginalTexts) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    // Errors raised by the data set carry the "cdsPeople: " prefix, while field errors (required
    // value, bad conversion) carry none.
    EXPECT_EQ(ErrorOf([&] { ds->FieldByName("Nope"); }), "cdsPeople: Field 'Nope' not found");
    EXPECT_EQ(ErrorOf([&] { ds->FieldByName("Name")->SetAsStringValue("x"); }),
              "cdsPeople: Dataset not in edit or insert mode");
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "cdsPeople: Dataset not in edit or insert mode");
    ds->Append();
    ds->FieldByName("Id")->SetAsIntegerValue(2);
    // A failed Post leaves the record in insert state so it can be corrected or cancelled.
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Field 'Name' must have a value");
    EXPECT_EQ(ds->State(), dsInsert);
    ds->Cancel();
    EXPECT_EQ(ErrorOf([&] { ds->FieldByName("Id")->SetAsStringValue("5"); }),
              "cdsPeople: Dataset not in edit or insert mode");
    ds->Edit();
    EXPECT_EQ(ErrorOf([&] { ds->FieldByName("Id")->SetAsStringValue("abc"); }),
              "'abc' is not a valid integer value for field 'Id'");
    ds->Cancel();
    ds->Close();
    // Even RecordCount throws once the data set is closed.
    EXPECT_EQ(ErrorOf([&] { ds->RecordCount(); }),
              "cdsPeople: Cannot perform this operation on a closed dataset");
}

TEST(DataSet, NavigationBofEofRecNoAndBookmarks) {
    auto ds = MakePeople();
    // An open but empty data set is both at Bof and at Eof.
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->IsEmpty());
    for (int i = 1; i <= 4; ++i)
        AddPerson(*ds, i, QString("P%1").arg(i));
    ds->First();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    // MoveBy returns the steps actually taken: from RecNo 1, two steps reach 3; from 3, a request
    // of 5 only reaches 4 and sets Eof; after that, a move returns 0.
    EXPECT_EQ(ds->MoveBy(2), 2);
    EXPECT_EQ(ds->RecNo(), 3);
    const TBookmark mark = ds->GetBookmark();
    EXPECT_EQ(ds->MoveBy(5), 1);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->MoveBy(1), 0);
    // Stepping back from Eof clears it.
    ds->Prior();
    EXPECT_FALSE(ds->Eof());
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "P3");
    ds->SetRecNo(1);
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 1);
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    ds->Delete(); // deleting the last record moves to the one before
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "P3");
    // The bookmark to P3 survives the deletion of another record; once P3 itself is deleted it
    // becomes invalid, and GotoBookmark throws.
    EXPECT_TRUE(ds->BookmarkValid(mark));
    ds->GotoBookmark(mark);
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(mark));
    EXPECT_THROW(ds->GotoBookmark(mark), EDatabaseError);
}

TEST(DataSet, CalculatedFieldsFollowTheRecord) {
    TClientDataSet ds;
    ds.FieldDefs().Add("A", ftInteger);
    ds.FieldDefs().Add("B", ftInteger);
    // Persistent fields are attached before CreateDataSet; Sum is calculated, so OnCalcFields
    // fills it and it cannot be modified.
    auto* a = new TIntegerField(&ds);
    a->SetFieldName("A");
    a->SetDataSet(&ds);
    auto* b = new TIntegerField(&ds);
    b->SetFieldName("B");
    b->SetDataSet(&ds);
    auto* sum = new TIntegerField(&ds);
    sum->SetFieldName("Sum");
    sum->SetFieldKind(fkCalculated);
    sum->SetDataSet(&ds);
    int calls = 0;
    ds.OnCalcFields = [&](TDataSet* d) {
        ++calls;
        d->FieldByName("Sum")->SetAsIntegerValue(d->FieldByName("A")->AsInteger() +
                                                 d->FieldByName("B")->AsInteger());
    };
    ds.CreateDataSet();
    ds.AppendRecord({Variant(1), Variant(2)});
    ds.AppendRecord({Variant(10), Variant(20)});
    ds.First();
    // The first record gives 1 + 2 = 3, and the second gives 10 + 20 = 30.
    EXPECT_EQ(sum->AsInteger(), 3);
    ds.Next();
    EXPECT_EQ(sum->AsInteger(), 30);
    ds.Edit();
    a->SetAsIntegerValue(100); // AutoCalcFields recalculates on each change
    EXPECT_EQ(sum->AsInteger(), 120);
    ds.Cancel();
    // Cancel brings A back to 10, so Sum is recalculated to 30.
    EXPECT_EQ(sum->AsInteger(), 30);
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(sum->CanModify());
}

TEST(DataSet, FiltersOfTheProgramsForms) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann", "!");
    AddPerson(*ds, 2, "bob", "?");
    AddPerson(*ds, 3, "Cid", "*");
    AddPerson(*ds, 4, "Dan", "!");
    AddPerson(*ds, 5, "Eve", "0");
    AddPerson(*ds, 7, "O'Hara", "0");
    // A filter text and the names it must accept, in record order.
    struct Case {
        QString filter;
        QStringList names;
    };
    // The cases include 'C*' and 'O''*', which are expected to match names by their prefix; a
    // missing space before "and"; a bracketed field name; IS NULL, which matches nothing because
    // every Status is set; and an empty filter, which accepts everything.
    const std::vector<Case> cases = {
        {"Status='!' or Status='?'", {"Ann", "bob", "Dan"}},
        {"Status = '!'", {"Ann", "Dan"}},
        {"(Name >= 'B') and (Name <= 'Dzzz')", {"bob", "Cid", "Dan"}},
        {"Id = 3", {"Cid"}},
        {"Id >= 2 and not (Status = '0')", {"bob", "Cid", "Dan"}},
        {"Name = 'C*'", {"Cid"}},
        {"Name <> 'Ann' and Id < 3", {"bob"}},
        {"Status = '*'and ((Id = 1) or (Id = 3))", {"Cid"}},
        {"[Name] = 'Eve'", {"Eve"}},
        {"Status = '!'and ((Id = 1) or (Id = 4))", {"Ann", "Dan"}},
        {"Status IS NULL", {}},
        // A quote inside a text is doubled; the other quote needs none.
        {"Name = 'O''Hara'", {"O'Hara"}},
        {"Name = 'O''*'", {"O'Hara"}},
        {"Name = \"O'Hara\"", {"O'Hara"}},
        {"", {"Ann", "bob", "Cid", "Dan", "Eve", "O'Hara"}},
    };
    // With Filtered set once, each new filter text is applied straight away, so RecordCount
    // follows the filtered view.
    ds->SetFiltered(true);
    for (const Case& c : cases) {
        ds->SetFilter(c.filter);
        EXPECT_EQ(Names(*ds), c.names) << c.filter.toStdString();
        EXPECT_EQ(ds->RecordCount(), c.names.size()) << c.filter.toStdString();
    }
    ds->SetFilter("Name = 'BOB'");
    EXPECT_TRUE(Names(*ds).isEmpty());
    // Without foCaseInsensitive, 'BOB' matches nothing; with it, it matches "bob". The options are
    // reset so the later checks use the default.
    ds->SetFilterOptions(foCaseInsensitive);
    EXPECT_EQ(Names(*ds), QStringList{"bob"});
    ds->SetFilterOptions(0);

    ds->SetFilter("");
    // With empty filter text, OnFilterRecord alone decides: the even Ids are 2 (bob) and 4 (Dan).
    ds->OnFilterRecord = [](TDataSet* d, bool& accept) {
        accept = d->FieldByName("Id")->AsInteger() % 2 == 0;
    };
    ds->Refresh();
    EXPECT_EQ(Names(*ds), (QStringList{"bob", "Dan"}));
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 6);

    ds->SetFilter("Nope = 1"); // checked when filtering starts
    EXPECT_THROW(ds->SetFiltered(true), EDatabaseError);
    // A filter that fails to parse leaves Filtered false; an unterminated quote fails the same
    // way.
    EXPECT_FALSE(ds->Filtered());
    ds->SetFilter("Name = 'x");
    EXPECT_THROW(ds->SetFiltered(true), EDatabaseError);
    ds->OnFilterRecord = nullptr;
    ds->SetFilter("Id = 1");
    ds->SetFiltered(true);
    // While filtering is on, a bad filter is refused at once, and the previous text and its result
    // stay in force.
    EXPECT_THROW(ds->SetFilter("Id = = 1"), EDatabaseError);
    EXPECT_EQ(ds->Filter(), "Id = 1");
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(DataSet, PostedRecordOutsideTheFilterLeavesTheView) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann", "!");
    AddPerson(*ds, 2, "Bob", "!");
    ds->SetFilter("Status = '!'");
    ds->SetFiltered(true);
    ds->First();
    // Posting a Status outside the filter removes Ann from the view, and the cursor lands on Bob.
    ds->Edit();
    ds->FieldByName("Status")->SetAsStringValue("*");
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Bob");
}

TEST(DataSet, IndexFieldNamesSortAndKeepTheCurrentRecord) {
    auto ds = MakePeople();
    AddPerson(*ds, 3, "cid");
    AddPerson(*ds, 1, "Bob");
    AddPerson(*ds, 2, "ann");
    // The cursor is on Bob (Id 1) before sorting and stays on him after it; the expected Name
    // order "ann", "Bob", "cid" ignores case.
    ds->Locate("Id", Variant(1));
    ds->SetIndexFieldNames("Name");
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 1);
    EXPECT_EQ(Names(*ds), (QStringList{"ann", "Bob", "cid"}));
    // IndexFieldNames is also reachable as a Qt property, both for reading and writing.
    EXPECT_EQ(ds->property("IndexFieldNames").toString(), "Name");
    ds->setProperty("IndexFieldNames", "Id");
    EXPECT_EQ(Names(*ds), (QStringList{"Bob", "ann", "cid"}));
    ds->AddIndex("ByNameDesc", "Name", ixDescending);
    ds->SetIndexName("ByNameDesc");
    EXPECT_EQ(Names(*ds), (QStringList{"cid", "Bob", "ann"}));
    // Selecting a named index clears IndexFieldNames; an unknown index name or field name throws.
    EXPECT_TRUE(ds->IndexFieldNames().isEmpty());
    EXPECT_THROW(ds->SetIndexName("Missing"), EDatabaseError);
    EXPECT_THROW(ds->SetIndexFieldNames("Missing"), EDatabaseError);
    // A new record takes its place in the order once posted.
    ds->SetIndexFieldNames("Name");
    // In Name order, Bea sorts between ann and Bob, so after Post she is RecNo 2.
    AddPerson(*ds, 4, "Bea");
    EXPECT_EQ(ds->RecNo(), 2);
}

TEST(DataSet, UniqueIndexesRefuseDuplicates) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    // The new unique index refuses a second "Ann" at Post, but it compares exactly, so "ANN" is
    // accepted.
    ds->AddIndex("PK", "Name", ixPrimary | ixUnique);
    ds->Append();
    ds->FieldByName("Id")->SetAsIntegerValue(2);
    ds->FieldByName("Name")->SetAsStringValue("Ann");
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Key violation.");
    ds->FieldByName("Name")->SetAsStringValue("ANN"); // exact index: case counts
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);

    ds->AddIndex("IdIdx", "Id", ixUnique);
    ds->Edit();
    // Re-posting a record does not clash with its own key under the new unique Id index.
    ds->Post(); // the record itself is no duplicate
    // A case-insensitive unique index cannot be added while "Ann" and "ANN" both exist, so adding
    // an index checks the existing records. Deleting the last record (ANN) lets the index be
    // added, and after that "aNN" is refused.
    EXPECT_EQ(ErrorOf([&] { ds->AddIndex("CI", "Name", ixUnique | ixCaseInsensitive); }),
              "Key violation.");
    ds->DeleteIndex("PK");
    ds->Last();
    ds->Delete();
    ds->AddIndex("CI", "Name", ixUnique | ixCaseInsensitive);
    ds->Append();
    ds->FieldByName("Id")->SetAsIntegerValue(3);
    ds->FieldByName("Name")->SetAsStringValue("aNN");
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Key violation.");
    ds->Cancel();
}

TEST(DataSet, LocateAndLookup) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Anna", "!");
    AddPerson(*ds, 2, "bob", "?");
    AddPerson(*ds, 3, "Bobby", "*");
    // By default Locate matches whole values with case. loCaseInsensitive finds bob (Id 2).
    // loPartialKey with "Bo" skips "bob" on case and finds Bobby (Id 3).
    EXPECT_FALSE(ds->Locate("Name", Variant("BOB")));
    EXPECT_TRUE(ds->Locate("Name", Variant("BOB"), loCaseInsensitive));
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 2);
    EXPECT_TRUE(ds->Locate("Name", Variant("Bo"), loPartialKey));
    EXPECT_EQ(ds->FieldByName("Id")->AsInteger(), 3);
    // Several fields are named with semicolons and given one value each.
    EXPECT_TRUE(ds->Locate("Id;Status", std::vector<Variant>{Variant(1), Variant("!")}));
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Anna");
    // The text "2" is converted for the integer field; "two" does not throw but simply finds
    // nothing.
    EXPECT_TRUE(ds->Locate("Id", Variant("2"))); // a text key for a number field
    EXPECT_FALSE(ds->Locate("Id", Variant("two")));
    EXPECT_EQ(ds->Lookup("Id", {Variant(3)}, "Name").AsString(), "Bobby");
    // Lookup returns a null value when no record has the key.
    EXPECT_TRUE(ds->Lookup("Id", {Variant(9)}, "Name").IsNull());
}

TEST(DataSet, ChangeLogMergeAndCancel) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    AddPerson(*ds, 2, "Bob");
    // Merging makes the current records the baseline. The edit, the delete and the insert then
    // count as 3 changes, and CancelUpdates rolls back to the baseline.
    ds->MergeChangeLog();
    EXPECT_EQ(ds->ChangeCount(), 0);
    ds->First();
    ds->Edit();
    ds->FieldByName("Name")->SetAsStringValue("Anna");
    ds->Post();
    ds->Last();
    ds->Delete();
    AddPerson(*ds, 3, "Cid");
    EXPECT_EQ(ds->ChangeCount(), 3);
    ds->CancelUpdates();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(Names(*ds), (QStringList{"Ann", "Bob"}));

    // With logging off, changes are not counted and CancelUpdates would have nothing to undo.
    ds->SetLogChanges(false);
    AddPerson(*ds, 4, "Dan");
    ds->First();
    ds->Delete();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(Names(*ds), (QStringList{"Bob", "Dan"}));
}

TEST(DataSet, FieldListOrderCanChangeAndFieldsCanBeRemoved) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann", "!");
    TField* status = ds->FieldByName("Status");
    // Moving Status to index 0 shifts the others up by one, so Name becomes index 2. Removing a
    // field leaves the other fields' values intact.
    status->SetIndex(0);
    EXPECT_EQ(ds->FieldNames(), (QStringList{"Status", "Id", "Name"}));
    EXPECT_EQ(ds->FieldByName("Name")->Index(), 2);
    ds->Fields().Remove(status);
    EXPECT_EQ(ds->FieldNames(), (QStringList{"Id", "Name"}));
    EXPECT_EQ(ds->FindField("Status"), nullptr);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Ann");
}

TEST(DataSet, PersistentFieldsKeepTheirOrderAndProperties) {
    TClientDataSet ds;
    ds.FieldDefs().Add("A", ftString, 10);
    ds.FieldDefs().Add("B", ftInteger);
    // Persistent fields set the order B, A, whatever the FieldDefs order is, while FieldNo follows
    // the definitions: B is definition 2.
    auto* b = new TIntegerField(&ds);
    b->SetFieldName("B");
    b->SetDisplayLabel("Bee");
    b->SetDataSet(&ds);
    auto* a = new TStringField(&ds);
    a->SetFieldName("A");
    a->SetSize(10);
    a->SetDataSet(&ds);
    ds.CreateDataSet();
    EXPECT_FALSE(ds.DefaultFields());
    EXPECT_EQ(ds.FieldNames(), (QStringList{"B", "A"}));
    EXPECT_EQ(b->FieldNo(), 2);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 2) << "persistent fields survive closing";
    // Properties by name, as the library reads them.
    EXPECT_EQ(b->property("DisplayLabel").toString(), "Bee");
    EXPECT_EQ(b->objectName(), "B");
    // setProperty succeeds for declared properties; DisplayFormat is declared on the integer
    // field's meta-object but not on the string field's.
    EXPECT_TRUE(b->setProperty("DisplayWidth", 7));
    EXPECT_EQ(b->DisplayWidth(), 7);
    EXPECT_EQ(b->metaObject()->indexOfProperty("DisplayFormat") >= 0, true);
    EXPECT_EQ(a->metaObject()->indexOfProperty("DisplayFormat"), -1);
    EXPECT_EQ(a->property("Size").toInt(), 10);
}

TEST(DataSet, DefaultFieldsComeAndGoWithOpening) {
    auto ds = MakePeople();
    EXPECT_TRUE(ds->DefaultFields());
    // QPointer shows that default fields are destroyed when the data set closes.
    QPointer<TField> name = ds->FieldByName("Name");
    EXPECT_EQ(name->Size(), 20);
    EXPECT_TRUE(name->Required());
    ds->Close();
    EXPECT_TRUE(name.isNull());
    EXPECT_EQ(ds->FieldCount(), 0);
}

TEST(DataSet, MasterDetailFollowsTheMaster) {
    TClientDataSet teams;
    teams.FieldDefs().Add("Id", ftString, 5);
    teams.CreateDataSet();
    teams.AppendRecord({Variant("T1")});
    teams.AppendRecord({Variant("T2")});
    TDataSource teamSource;
    teamSource.SetDataSet(&teams);

    TClientDataSet players;
    players.FieldDefs().Add("Team", ftString, 5);
    players.FieldDefs().Add("Name", ftString, 20);
    players.CreateDataSet();
    players.AppendRecord({Variant("T1"), Variant("Ann")});
    players.AppendRecord({Variant("T2"), Variant("Bob")});
    players.AppendRecord({Variant("T1"), Variant("Cid")});
    // The detail is indexed on Team and linked to the master's Id, so it shows only the players of
    // the current team.
    players.SetIndexFieldNames("Team");
    players.SetMasterFields("Id");
    players.SetMasterSource(&teamSource);

    teams.First();
    EXPECT_EQ(Names(players), (QStringList{"Ann", "Cid"}));
    teams.Next();
    EXPECT_EQ(Names(players), QStringList{"Bob"});
    players.Append();
    // A record appended in the detail gets the master's current key, here T2.
    EXPECT_EQ(players.FieldByName("Team")->AsString(), "T2");
    players.FieldByName("Name")->SetAsStringValue("Dan");
    players.Post();
    EXPECT_EQ(Names(players), (QStringList{"Bob", "Dan"}));
    teams.First();
    // Dan belongs to T2, so T1 still has its two players.
    EXPECT_EQ(players.RecordCount(), 2);
}

TEST(DataSet, NestedDataSetFollowsItsMasterRecord) {
    TClientDataSet games;
    games.FieldDefs().Add("Name", ftString, 10);
    // The nested data set bound to this field shows only the records of the master's current
    // record.
    TFieldDef* events = games.FieldDefs().Add("Events", ftDataSet);
    events->ChildDefs().Add("Code", ftString, 4);
    games.CreateDataSet();
    auto* eventsField = qobject_cast<TDataSetField*>(games.FieldByName("Events"));
    ASSERT_NE(eventsField, nullptr);
    TClientDataSet nested;
    nested.SetDataSetField(eventsField);

    games.AppendRecord({Variant("G1")});
    nested.Open();
    nested.AppendRecord({Variant("A")});
    nested.AppendRecord({Variant("B")});
    games.AppendRecord({Variant("G2")});
    // Appending G2 moves the master to it, so the nested view is empty until C is added.
    EXPECT_EQ(nested.RecordCount(), 0);
    nested.AppendRecord({Variant("C")});
    games.First();
    EXPECT_EQ(nested.RecordCount(), 2);
    EXPECT_EQ(nested.FieldByName("Code")->AsString(), "A");
    games.Next();
    EXPECT_EQ(nested.FieldByName("Code")->AsString(), "C");
    games.Close();
    // Closing the master closes the nested data set too.
    EXPECT_FALSE(nested.Active());
}

TEST(DataSet, DataSourceAndFieldLinksInOrder) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    TDataSource src;
    std::vector<std::string> log;
    src.OnStateChange = [&](TDataSource* s) {
        log.push_back("state " + std::to_string(s->State()));
    };
    src.OnDataChange = [&](TDataSource*, TField* f) {
        log.push_back(f ? "data " + f->FieldName().toStdString() : "data");
    };
    src.OnUpdateData = [&](TDataSource*) { log.push_back("update"); };
    src.SetDataSet(ds.get());
    // Attaching the data set reports its state and then one data change without a field.
    EXPECT_EQ(log, (std::vector<std::string>{"state 1", "data"}));
    log.clear();

    TFieldDataLink link;
    link.SetFieldName("Name");
    QString shown;
    QString typed;
    link.OnDataChange = [&](TFieldDataLink* l) {
        shown = l->Field() ? l->Field()->Text() : QString();
    };
    link.OnUpdateData = [&](TFieldDataLink* l) { l->Field()->SetEditText(typed); };
    link.SetDataSource(&src);
    EXPECT_EQ(shown, "Ann");
    EXPECT_FALSE(link.Editing());
    // Edit through the link succeeds only because the source's AutoEdit is on.
    EXPECT_TRUE(link.Edit()); // AutoEdit
    EXPECT_TRUE(link.Editing());
    typed = "Anna";
    link.Modify();
    // Modify marks the link, so Post first calls OnUpdateData, which writes the typed text; the
    // log then shows the field change, the update, the return to browsing and a final data change.
    ds->Post(); // the link writes its text first
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Anna");
    EXPECT_EQ(shown, "Anna");
    EXPECT_EQ(log, (std::vector<std::string>{"state 2", "data", "data Name", "update", "state 1",
                                             "data"}));

    src.SetAutoEdit(false);
    // With AutoEdit off, Edit returns false and the data set stays browsing.
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(ds->State(), dsBrowse);
    link.SetReadOnly(true);
    EXPECT_FALSE(link.CanModify());
    ds->Close();
    EXPECT_FALSE(link.Active());
    // Closing deactivates the link and drops its field.
    EXPECT_EQ(link.Field(), nullptr);
}

TEST(DataSet, DisableControlsHoldsEventsBack) {
    auto ds = MakePeople();
    TDataSource src;
    src.SetDataSet(ds.get());
    int changes = 0;
    src.OnDataChange = [&](TDataSource*, TField*) { ++changes; };
    // While controls are disabled no OnDataChange arrives; enabling them sends a single one.
    ds->DisableControls();
    for (int i = 0; i < 5; ++i)
        AddPerson(*ds, i, "P");
    EXPECT_EQ(changes, 0);
    ds->EnableControls();
    EXPECT_EQ(changes, 1);
}

TEST(DataSet, FieldTextsAndHandlers) {
    // The platform's own classes, not the library's the program installs.
    const TDefaultFieldFactory installed = SetDefaultFieldFactory(nullptr);
    // The previous factory is restored on scope exit, even when a check throws.
    TScopeExit restore([installed] { SetDefaultFieldFactory(installed); });
    TClientDataSet ds;
    ds.FieldDefs().Add("Flag", ftBoolean);
    ds.FieldDefs().Add("Notes", ftMemo);
    ds.FieldDefs().Add("Count", ftSmallint);
    ds.FieldDefs().Add("Code", ftString, 3);
    ds.CreateDataSet();
    ds.Append();
    TField* flag = ds.FieldByName("Flag");
    // "t" is read as true and shown as "True"; unknown text throws.
    flag->SetAsStringValue("t");
    EXPECT_EQ(flag->AsString(), "True");
    EXPECT_THROW(flag->SetAsStringValue("maybe"), EDatabaseError);
    TField* notes = ds.FieldByName("Notes");
    // A memo shows "(Memo)" when empty and "(MEMO)" when it holds text; Text gives the raw
    // content.
    EXPECT_EQ(notes->DisplayText(), "(Memo)");
    notes->SetAsStringValue("a\r\nb");
    EXPECT_EQ(notes->DisplayText(), "(MEMO)");
    EXPECT_EQ(notes->Text(), "a\r\nb");
    EXPECT_TRUE(notes->IsBlob());
    TField* count = ds.FieldByName("Count");
    // 40000 is outside the smallint range, and the message quotes the limits.
    EXPECT_EQ(ErrorOf([&] { count->SetAsIntegerValue(40000); }),
              "40000 is not a valid value for field 'Count'. The allowed range is -32768 to 32767");
    EXPECT_EQ(count->Alignment(), taRightJustify);
    TField* code = ds.FieldByName("Code");
    code->SetAsStringValue("ABCDE");
    EXPECT_EQ(code->AsString(), "ABC"); // cut at Size
    // The display flag separates DisplayText (true) from Text (false).
    code->OnGetText = [](TField* f, QString& text, bool display) {
        text = (display ? "<" : "[") + f->AsString() + (display ? ">" : "]");
    };
    EXPECT_EQ(code->DisplayText(), "<ABC>");
    EXPECT_EQ(code->Text(), "[ABC]");
    // OnSetText handles SetEditText, so "xy" is stored as "XY".
    code->OnSetText = [](TField* f, const QString& text) { f->SetAsStringValue(text.toUpper()); };
    code->SetEditText("xy");
    EXPECT_EQ(code->AsString(), "XY");
    code->OnValidate = [](TField* f) {
        if (f->AsString() == "BAD")
            throw EDatabaseError("no");
    };
    // A throwing OnValidate rejects the value and keeps the old one.
    EXPECT_THROW(code->SetAsStringValue("BAD"), EDatabaseError);
    EXPECT_EQ(code->AsString(), "XY"); // the old value stays
    code->Clear();
    EXPECT_TRUE(code->IsNull());
    EXPECT_TRUE(code->Value().IsNull());
}

TEST(DataSet, BlobStreamsReadAndWrite) {
    TClientDataSet ds;
    ds.FieldDefs().Add("Data", ftBlob);
    ds.CreateDataSet();
    ds.Append();
    TField* data = ds.FieldByName("Data");
    {
        // The braces end the writing stream before Post is called.
        auto stream = ds.CreateBlobStream(data, bmWrite);
        stream->WriteBytes(QByteArray("\x01\x02\x03", 3));
    }
    ds.Post();
    EXPECT_EQ(data->AsBytes(), QByteArray("\x01\x02\x03", 3));
    auto reader = ds.CreateBlobStream(data, bmRead);
    EXPECT_EQ(reader->ReadBytes(-1).size(), 3);
    // A write stream cannot be opened once the record is posted and browsing.
    EXPECT_THROW(ds.CreateBlobStream(data, bmWrite), EDatabaseError);
}

TEST(EditMask, ConvertsToQtSyntax) {
    // Pins the format settings so the expected masks do not depend on the environment.
    const TFormatSettingsGuard invariant(TFormatSettings::Invariant());
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},
        {"!99/99/9999;1; ", "00/00/0000; "},
        {"!99:99;1; ", "00:00; "},
        {"000;0;_", "999;_"},
        {">aaaaaa;1; ", ">nnnnnn; "},
        {"LLl-CCc", "AAa-XXx"},
        {"<>A\\9", "!N\\9"},
    };
    // In the cases, mask digit 9 becomes Qt 0 and mask 0 becomes Qt 9, and the trailing blank
    // character is kept after ";". So "000;0;_" becomes "999;_".
    for (const auto& [mask, qt] : cases)
        EXPECT_EQ(EditMaskToQtInputMask(mask), qt) << mask.toStdString();
    // The middle field decides: ";1" saves literals and ";0" does not.
    EXPECT_TRUE(MaskSavesLiterals("!99:99;1; "));
    EXPECT_FALSE(MaskSavesLiterals("000;0;_"));
}

TEST(DataSet, LookupFieldsReadAnotherDataSet) {
    TClientDataSet teams;
    teams.FieldDefs().Add("Id", ftString, 5);
    teams.FieldDefs().Add("Name", ftString, 20);
    teams.CreateDataSet();
    teams.AppendRecord({Variant("T1"), Variant("Lions")});
    teams.AppendRecord({Variant("T2"), Variant("Bears")});

    TClientDataSet players;
    players.FieldDefs().Add("Team", ftString, 5);
    auto* team = new TStringField(&players);
    team->SetFieldName("Team");
    team->SetSize(5);
    team->SetDataSet(&players);
    auto* teamName = new TStringField(&players);
    teamName->SetFieldName("TeamName");
    // TeamName matches players.Team against teams.Id and returns that team's Name; T9 has no
    // match, so the field is null.
    teamName->SetFieldKind(fkLookup);
    teamName->SetLookupDataSet(&teams);
    teamName->SetKeyFields("Team");
    teamName->SetLookupKeyFields("Id");
    teamName->SetLookupResultField("Name");
    teamName->SetDataSet(&players);
    players.CreateDataSet();
    players.AppendRecord({Variant("T2")});
    players.AppendRecord({Variant("T9")});
    players.First();
    EXPECT_EQ(teamName->AsString(), "Bears");
    players.Next();
    EXPECT_TRUE(teamName->IsNull());
    EXPECT_TRUE(teamName->Lookup());
}

TEST(DataSet, DisabledDataSourceTellsItsLinksNothing) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    TDataSource src;
    src.SetDataSet(ds.get());
    TFieldDataLink link;
    link.SetFieldName("Name");
    int shown = 0;
    link.OnDataChange = [&](TFieldDataLink*) { ++shown; };
    link.SetDataSource(&src);
    EXPECT_TRUE(link.Active());
    // Disabling the source deactivates its links and reports dsInactive; the Edit and Cancel below
    // must reach no link. Re-enabling binds the field again.
    src.SetEnabled(false);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(src.State(), dsInactive);
    const int before = shown;
    ds->Edit();
    ds->Cancel();
    EXPECT_EQ(shown, before);
    src.SetEnabled(true);
    EXPECT_EQ(link.Field(), ds->FieldByName("Name"));
}

TEST(DataSet, ViewsReadOtherRecordsWithoutMovingTheCursor) {
    auto ds = MakePeople();
    AddPerson(*ds, 1, "Ann");
    AddPerson(*ds, 2, "Bob");
    AddPerson(*ds, 3, "Cid");
    ds->SetRecNo(2);
    TDataSource src;
    src.SetDataSet(ds.get());
    TDataLink link;
    link.SetDataSource(&src);
    // The link sees all three records with the cursor (Bob) at index 1. SetActiveRecord switches
    // field reads to another record without moving the cursor, and -1 returns to the cursor's
    // record.
    EXPECT_EQ(link.RecordCount(), 3);
    EXPECT_EQ(link.ActiveRecord(), 1);
    link.SetActiveRecord(2);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Cid");
    EXPECT_EQ(link.ActiveRecord(), 2);
    link.SetActiveRecord(-1);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Bob");
    ds->Insert(); // shown before the current record
    EXPECT_EQ(link.RecordCount(), 4);
    // The inserted blank record takes index 1, so Bob moves to index 2.
    EXPECT_EQ(link.ActiveRecord(), 1);
    link.SetActiveRecord(2);
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Bob");
    link.SetActiveRecord(-1);
    EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
    ds->Cancel();
}

namespace {
// Records kept by someone else: a data set over a list of name/score pairs.
class TPairDataSet : public TDataSet {
public:
    // A stored record; its id is its position in Items.
    struct Pair {
        QString Name;
        qint64 Score;
    };
    std::vector<Pair> Items;
    // Counts the calls to InternalPost.
    int Posts = 0;

protected:
    // Nothing to open: the records are already in Items.
    void InternalOpen() override {}
    void InternalInitFieldDefs() override {
        FieldDefs().Clear();
        FieldDefs().Add("Name", ftString, 10);
        FieldDefs().Add("Score", ftInteger);
    }
    // Ids are 0 to n-1, so erasing an item shifts the ids of the items after it.
    std::vector<qint64> InternalRecordIds() const override {
        std::vector<qint64> ids;
        for (size_t i = 0; i < Items.size(); ++i)
            ids.push_back(static_cast<qint64>(i));
        return ids;
    }
    QVariant InternalGetValue(qint64 id, const TField* field) const override {
        const Pair& p = Items[static_cast<size_t>(id)];
        // FieldNo 1 is Name, following the definition order above; any other field reads Score.
        return field->FieldNo() == 1 ? QVariant(p.Name) : QVariant(p.Score);
    }
    qint64 InternalPost(qint64 id, const TRecordBuffer& buffer, qint64 before) override {
        ++Posts;
        (void)before;
        // A negative id means a new record, which is added at the end; before is ignored.
        if (id < 0) {
            Items.push_back({});
            id = static_cast<qint64>(Items.size()) - 1;
        }
        Pair& p = Items[static_cast<size_t>(id)];
        // The buffer is indexed by each field's slot, not by its FieldNo.
        p.Name = buffer[static_cast<size_t>(FieldSlot(FieldByName("Name")))].toString();
        p.Score = buffer[static_cast<size_t>(FieldSlot(FieldByName("Score")))].toLongLong();
        return id;
    }
    void InternalDelete(qint64 id) override { Items.erase(Items.begin() + id); }
    std::vector<TSortKey> InternalSortKeys() const override {
        // A single key on Score; the test below expects it to sort scores in descending order.
        return {{FieldByName("Score"), true, false}};
    }
};
} // namespace

TEST(DataSet, AnotherStorageCanSupplyTheRecords) {
    TPairDataSet ds;
    ds.Items = {{"Ann", 5}, {"Bob", 9}, {"Cid", 7}};
    ds.Open();
    EXPECT_EQ(Names(ds), (QStringList{"Bob", "Cid", "Ann"})); // by score, descending
    // Ann is Items[0]; after her score becomes 10 she sorts first, so RecNo is 1.
    ASSERT_TRUE(ds.Locate("Name", Variant("Ann")));
    ds.Edit();
    ds.FieldByName("Score")->SetAsIntegerValue(10);
    ds.Post();
    EXPECT_EQ(ds.Posts, 1);
    EXPECT_EQ(ds.Items[0].Score, 10);
    EXPECT_EQ(ds.RecNo(), 1);
    // Ann now has 10 and Bob has 9, so only Cid (7) passes.
    ds.SetFilter("Score < 9");
    ds.SetFiltered(true);
    EXPECT_EQ(Names(ds), QStringList{"Cid"});
}
