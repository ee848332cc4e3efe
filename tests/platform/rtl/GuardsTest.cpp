#include "platform/rtl/Guards.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include "support/QtMessages.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records what the guards call, in order.
struct TCallLog {
    QStringList calls;
    bool failEnd = false;

    void BeginUpdate() { calls << "BeginUpdate"; }
    void EndUpdate() {
        calls << "EndUpdate";
        if (failEnd)
            throw Exception("end failed");
    }
    void DisableControls() { calls << "DisableControls"; }
    void EnableControls() {
        calls << "EnableControls";
        if (failEnd)
            throw Exception("enable failed");
    }
};

} // namespace

TEST(GuardsTest, PairedCallsEndOnNormalExitAndOnError) {
    TCallLog log;
    {
        TUpdateGuard update(log);
        TDisableControlsGuard controls(log);
        log.calls << "work";
    }
    EXPECT_EQ(log.calls, (QStringList{"BeginUpdate", "DisableControls", "work", "EnableControls",
                                      "EndUpdate"}));

    log.calls.clear();
    EXPECT_THROW(
        {
            TUpdateGuard update(log);
            TDisableControlsGuard controls(log);
            throw Exception("work failed");
        },
        Exception);
    EXPECT_EQ(log.calls,
              (QStringList{"BeginUpdate", "DisableControls", "EnableControls", "EndUpdate"}));
}

// A string list notifies once at the end of an update, also when the update failed,
// and is out of its update afterwards: a later change notifies again.
TEST(GuardsTest, UpdateGuardOnStringList) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TStringList*) { ++changes; };
    try {
        TUpdateGuard update(list);
        list.Add("a");
        list.Add("b");
        throw std::runtime_error("failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(changes, 1);
    list.Add("c");
    EXPECT_EQ(changes, 2);
}

TEST(GuardsTest, ClosingCallErrorReachesCallerOnNormalExit) {
    TCallLog log;
    log.failEnd = true;
    TQtMessages warnings;
    QString error;
    try {
        TUpdateGuard update(log);
    } catch (const Exception& e) {
        error = e.Message();
    }
    EXPECT_EQ(error, "end failed");
    EXPECT_EQ(log.calls, (QStringList{"BeginUpdate", "EndUpdate"}));
    EXPECT_TRUE(TQtMessages::Texts().isEmpty());
}

// While an earlier error leaves the scope, that error reaches the caller and the
// closing call's error goes to the log; every guard still runs.
TEST(GuardsTest, EarlierErrorWinsAndClosingCallErrorIsLogged) {
    TCallLog log;
    log.failEnd = true;
    TQtMessages warnings;
    try {
        TUpdateGuard update(log);
        TDisableControlsGuard controls(log);
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "work failed");
    }
    EXPECT_EQ(log.calls,
              (QStringList{"BeginUpdate", "DisableControls", "EnableControls", "EndUpdate"}));
    ASSERT_EQ(TQtMessages::Texts().size(), 2);
    EXPECT_TRUE(TQtMessages::Texts()[0].contains("enable failed"));
    EXPECT_TRUE(TQtMessages::Texts()[1].contains("end failed"));
}

// A guard run by a destructor during unwinding, whose own scope ends normally:
// its closing call's error reaches that destructor's code, not the log.
TEST(GuardsTest, GuardInsideDestructorDuringUnwinding) {
    struct TCleaner {
        TCallLog& log;
        ~TCleaner() {
            try {
                TUpdateGuard update(log);
            } catch (const Exception&) {
                log.calls << "caught by cleaner";
            }
        }
    };
    TCallLog log;
    log.failEnd = true;
    TQtMessages warnings;
    EXPECT_THROW(
        {
            TCleaner cleaner{log};
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(log.calls, (QStringList{"BeginUpdate", "EndUpdate", "caught by cleaner"}));
    EXPECT_TRUE(TQtMessages::Texts().isEmpty());
}

TEST(GuardsTest, ScopeExitRunsUnlessDismissed) {
    QStringList calls;
    {
        TScopeExit undo([&] { calls << "undo"; });
    }
    EXPECT_THROW(
        {
            TScopeExit undo([&] { calls << "undo after error"; });
            throw Exception("failed");
        },
        Exception);
    {
        TScopeExit undo([&] { calls << "dismissed"; });
        undo.Dismiss();
    }
    EXPECT_EQ(calls, (QStringList{"undo", "undo after error"}));
}

TEST(GuardsTest, ValueRestorer) {
    bool updating = false;
    QString text = "before";
    qint64 position = 7;
    {
        TValueRestorer flag(updating, true);
        TValueRestorer saved(text);
        TValueRestorer pos(position, 0); // the new value converts to the variable's type
        EXPECT_TRUE(updating);
        EXPECT_EQ(position, 0);
        text = "during";
        EXPECT_EQ(saved.Saved(), "before");
    }
    EXPECT_FALSE(updating);
    EXPECT_EQ(text, "before");
    EXPECT_EQ(position, 7);

    EXPECT_THROW(
        {
            TValueRestorer flag(updating, true);
            throw Exception("failed");
        },
        Exception);
    EXPECT_FALSE(updating);

    // Nested: the inner scope gives back the outer scope's value, not a fixed one.
    {
        TValueRestorer outer(updating, true);
        { TValueRestorer inner(updating, true); }
        EXPECT_TRUE(updating);
    }
    EXPECT_FALSE(updating);

    // Dismissed: the value set in the scope stays (a change that succeeded).
    {
        TValueRestorer flag(updating, true);
        flag.Dismiss();
    }
    EXPECT_TRUE(updating);
}
