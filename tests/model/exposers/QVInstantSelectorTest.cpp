// The selector: its command texts and ordering, parameters from the class and
// from a master data set, one-way reading, storing in one transaction, and the
// program's connector that selects nothing.

#include "ExposerTestModel.h"

#include "foundation/QVMultiLanguage.h"
#include "model/CNFakeConnector.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh connector and selector; SetUp points the selector at that connector and
// at class TExpoOrder, with dictionary attributes off and English as the language of translated
// texts.
class QVSelectors : public ::testing::Test {
protected:
    void SetUp() override {
        SetTranslateLanguage(mlEnglish);
        RegisterExposerTestModel();
        selector.SetGetDictionaryAttributes(false);
        selector.SetConnector(&connector);
        selector.SetObjectClassName("TExpoOrder");
    }
    // Stores each id through the test connector, then clears its Log so later log checks see only
    // the calls the test itself makes.
    void StoreOrders(const QStringList& ids) {
        for (const QString& id : ids)
            MakeOrder(id, &connector)->Store();
        connector.Log.clear();
    }
    // Walks the selector from First to Eof and collects the Id field of each record in order, so
    // the cursor is left at Eof.
    QStringList Ids() {
        QStringList ids;
        for (selector.First(); !selector.Eof(); selector.Next())
            ids << selector.FieldByName("Id")->AsString();
        return ids;
    }
    TExpoConnector connector;
    TQVInstantSelector selector;
};

// Keys-first mode gives "FROM ANY" and the burst modes a plain "FROM". Each clause sits on its own
// line, starting with a space and ending with a newline, and an empty clause is left out.
TEST_F(QVSelectors, CommandTexts) {
    struct Case {
        const char* where;
        const char* orderBy;
        TInstantLoadMode mode;
        const char* command;
    };
    const Case cases[] = {
        {"", "", TInstantLoadMode::lmKeysFirst, "SELECT * FROM ANY TExpoOrder\n"},
        {"", "Qty", TInstantLoadMode::lmKeysFirst, "SELECT * FROM ANY TExpoOrder\n ORDER BY Qty\n"},
        {"Qty > 1", "", TInstantLoadMode::lmFullBurst,
         "SELECT * FROM TExpoOrder\n WHERE Qty > 1\n"},
        {"Note = :Note", "Qty DESC", TInstantLoadMode::lmPartialBurst,
         "SELECT * FROM TExpoOrder\n WHERE Note = :Note\n ORDER BY Qty DESC\n"},
    };
    // The cases run one after another on the same selector, so the parameters checked after the
    // loop come from the last case's condition, which names only Note.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        selector.SetRequestedLoadMode(c.mode);
        selector.SetAutoCommand(c.where, c.orderBy, QString());
        EXPECT_EQ(selector.Command(), c.command);
        EXPECT_EQ(selector.WhereCondition(), c.where);
        EXPECT_EQ(selector.OrderByClause(), c.orderBy);
    }
    ASSERT_EQ(selector.Params().size(), 1u);
    EXPECT_EQ(selector.Params()[0].Name, "Note");

    // The third argument sets the content description, where a line break becomes " - "; passing
    // an empty text keeps the description already set.
    selector.SetAutoCommand("", "", "Orders\nof today");
    EXPECT_EQ(selector.ContentDescription(), "Orders - of today");
    selector.SetAutoCommand("", "", "");
    EXPECT_EQ(selector.ContentDescription(), "Orders - of today");

    // Each clause alone rebuilds the command too.
    selector.SetRequestedLoadMode(TInstantLoadMode::lmKeysFirst);
    // The load mode was just set to keys-first, so "ANY" comes back. The order-by clause is still
    // empty from the last SetAutoCommand, so only the WHERE line appears.
    selector.SetWhereCondition("Qty = 2");
    EXPECT_EQ(selector.Command(), "SELECT * FROM ANY TExpoOrder\n WHERE Qty = 2\n");
    // Setting the order-by clause keeps the WHERE clause that is already set.
    selector.SetOrderByClause("Note");
    EXPECT_EQ(selector.Command(), "SELECT * FROM ANY TExpoOrder\n WHERE Qty = 2\n ORDER BY Note\n");
}

// Keywords are read without regard to case, as "select * from any" shows, and the text splits into
// class, condition and ordering. A command without ANY has AnyClass false.
TEST_F(QVSelectors, CommandsAreParsed) {
    const TInstantQueryCommand c =
        TInstantQueryCommand::Parse("select * from any TExpoOrder\n WHERE Qty > :Min\n"
                                    " ORDER BY Qty DESC\n");
    EXPECT_TRUE(c.AnyClass);
    EXPECT_EQ(c.ClassName, "TExpoOrder");
    EXPECT_EQ(c.WhereCondition, "Qty > :Min");
    EXPECT_EQ(c.OrderByClause, "Qty DESC");
    EXPECT_FALSE(TInstantQueryCommand::Parse("SELECT * FROM TExpoOrder").AnyClass);
    // The refused texts are an empty command, a column list instead of "*", another verb, a
    // missing class name and trailing text after the class; each one throws EInstantError.
    for (const char* bad : {"", "SELECT Id FROM TExpoOrder", "DELETE FROM TExpoOrder",
                            "SELECT * FROM", "SELECT * FROM TExpoOrder; DROP"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TInstantQueryCommand::Parse(bad), EInstantError);
    }
    // The names after a colon are collected once each: the quoted ':Quoted' is skipped, and ":one"
    // repeats "One" under another case, so only the first spelling stays. Underscores and digits
    // belong to a name.
    EXPECT_EQ(InstantQueryParamNames("A = :One AND B = ':Quoted' AND C = :one OR D = :Two_2"),
              QStringList({"One", "Two_2"}));
    // A broken command is refused when opening.
    selector.SetCommand("SELECT nothing");
    EXPECT_THROW(selector.Open(), EInstantError);
    EXPECT_FALSE(selector.Active());
}

// A property name is returned only when the clause is a single known property, with or without
// DESC. An unknown name gives an empty name but keeps the descending flag, and a list of two
// columns gives neither.
TEST_F(QVSelectors, OrderingClause) {
    struct Case {
        const char* orderBy;
        const char* propName;
        bool descending;
    };
    const Case cases[] = {
        {"Qty", "Qty", false},    {"Qty DESC", "Qty", true}, {"Unknown DESC", "", true},
        {"Unknown", "", false},   {"", "", false},           {"Note DESC", "Note", true},
        {"Qty, Note", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderBy);
        selector.SetOrderByClause(c.orderBy);
        EXPECT_EQ(selector.GetOrderPropName(), c.propName);
        EXPECT_EQ(selector.GetIsOrderDescending(), c.descending);
    }
}

TEST_F(QVSelectors, OpensOnTheSelectedObjects) {
    // The three orders are stored before opening; the connector records the class of the last
    // command it ran.
    StoreOrders({"A1", "B2", "C3"});
    selector.SetAutoCommand("", "Qty", QString());
    selector.Open();
    EXPECT_EQ(connector.LastCommandClass, "TExpoOrder");
    EXPECT_EQ(Ids(), QStringList({"A1", "B2", "C3"}));
    // Part fields appear as for an exposer.
    EXPECT_NE(selector.FindField("Customer.Id"), nullptr);
    EXPECT_EQ(selector.FindField("Customer.Name"), nullptr);
    // Changing the command of an open selector reopens it.
    selector.SetWhereCondition("Qty = 0");
    EXPECT_TRUE(selector.Active());
    EXPECT_EQ(selector.RecordCount(), 3);
}

TEST_F(QVSelectors, ProgramConnectorSelectsNothing) {
    // This is a separate selector over the program's connector: it finds no records, yet its
    // fields are still built from the class TCNPlayer.
    TQVInstantSelector players;
    players.SetGetDictionaryAttributes(false);
    players.SetConnector(GetCNFakeConnector());
    players.SetObjectClassName("TCNPlayer");
    players.SetAutoCommand("", "Number", QString());
    players.Open();
    EXPECT_EQ(players.RecordCount(), 0);
    EXPECT_NE(players.FindField("PlayerSurname"), nullptr);
}

// In one-way mode each step drops the objects already passed. After one Next, three stored objects
// become 2, and at C3 only 1 is left.
TEST_F(QVSelectors, UniDirectionalReadingDropsWhatWasPassed) {
    StoreOrders({"A1", "B2", "C3"});
    selector.SetCommand("SELECT * FROM TExpoOrder");
    selector.SetUniDirectional(true);
    selector.Open();
    EXPECT_EQ(selector.FieldByName("Id")->AsString(), "A1");
    selector.Next();
    EXPECT_EQ(selector.FieldByName("Id")->AsString(), "B2");
    EXPECT_EQ(selector.ObjectCount(), 2);
    // Moving back throws EDatabaseError with this message, not EInstantError.
    try {
        selector.Prior();
        FAIL() << "moved back";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("Operation not allowed on an unidirectional selector"));
    }
    selector.Next();
    // A Next at the last record sets Eof but leaves C3 current, so the count stays at 1.
    selector.Next(); // at the end: nothing more is dropped
    EXPECT_EQ(selector.FieldByName("Id")->AsString(), "C3");
    EXPECT_EQ(selector.ObjectCount(), 1);
    EXPECT_TRUE(selector.Eof());
    // Turning one-way mode off closes the selector.
    selector.SetUniDirectional(false);
    EXPECT_FALSE(selector.Active());
}

// All objects are stored between one start and one commit, in the order the selector holds them.
TEST_F(QVSelectors, StoreAllObjectsInOneTransaction) {
    StoreOrders({"A1", "B2"});
    selector.SetCommand("SELECT * FROM TExpoOrder");
    selector.Open();
    selector.StoreAllObjects();
    EXPECT_EQ(connector.Log, QStringList({"start", "store A1", "store B2", "commit"}));

    connector.Log.clear();
    TQVInstantSelector failing;
    failing.SetGetDictionaryAttributes(false);
    TExpoConnector other;
    auto bad = MakeOrder("FAIL", &other);
    // The FAIL object is put into the map directly, not through Store. When its store is refused,
    // StoreAllObjects throws; the log shows A1 stored, then a rollback in place of the commit, and
    // no store entry for FAIL.
    other.Store["FAIL"] = TInstantRef<TInstantObject>::Share(bad.get()); // its store is refused
    MakeOrder("A1", &other)->Store();
    other.Log.clear();
    failing.SetConnector(&other);
    failing.SetCommand("SELECT * FROM TExpoOrder");
    failing.Open();
    EXPECT_THROW(failing.StoreAllObjects(), EInstantError);
    EXPECT_EQ(other.Log, QStringList({"start", "store A1", "rollback"}));
}

TEST_F(QVSelectors, ParametersFromTheMasterAndTheClass) {
    StoreOrders({"A1"});
    // The master: an exposer over an order whose Note names the parameter value.
    auto master = MakeOrder("M1", &connector, "wanted");
    TQVInstantExposer masterSet;
    masterSet.SetGetDictionaryAttributes(false);
    masterSet.SetSubject(master.get());
    TDataSource source;
    source.SetDataSet(&masterSet);
    masterSet.Open();

    selector.SetAutoCommand("Note = :Note AND Qty > :Today", "", QString());
    ASSERT_EQ(selector.Params().size(), 2u);
    // The class fills its macros and hides every parameter.
    EXPECT_EQ(selector.HiddenParams(), ";Note;Today");
    EXPECT_EQ(selector.Params()[1].DataType, ftDateTime);
    int asked = 0;
    // The callback counts how often parameter values are asked for: once when the selector opens,
    // and again on each change of the master.
    selector.OnGetParamValues = [&](TDataSet*) { ++asked; };
    selector.SetDataSource(&source);
    selector.Open();
    EXPECT_EQ(asked, 1);
    masterSet.First(); // a change of the master fills the parameters and reopens
    EXPECT_TRUE(selector.Active());
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(connector.LastParams.size(), 2u);
    // The first parameter, Note, takes its value from the master record's Note field.
    EXPECT_EQ(connector.LastParams[0].Value.AsString(), "wanted");
    // Closing the master closes the selector too.
    masterSet.Close();
    EXPECT_FALSE(selector.Active());
}

} // namespace
