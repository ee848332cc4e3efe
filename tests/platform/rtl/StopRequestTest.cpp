/*
 * Checks that OperationStopped asks only the query of the innermost live TStopRequestScope. Once
 * that query answers yes, the stop holds until the scope ends. With no scope, the answer is no,
 * and the query is asked at most once per short interval, not at every call.
 */
#include "platform/rtl/StopRequest.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

TEST(StopRequestTest, NobodyAsksWithoutAScope) {
    EXPECT_FALSE(OperationStopped());
}

TEST(StopRequestTest, AYesStaysAndEndsWithItsScope) {
    int asked = 0;
    bool answer = false;
    {
        TStopRequestScope scope([&] {
            ++asked;
            return answer;
        });
        EXPECT_FALSE(OperationStopped());
        answer = true;
        // The 30 ms sleep outlasts the 20 ms interval, so the next call asks the query again.
        QThread::msleep(30);
        EXPECT_TRUE(OperationStopped());
        answer = false;
        EXPECT_TRUE(OperationStopped()); // a stop is not taken back
        EXPECT_TRUE(scope.Stopped());
        // The query was asked twice, at the first check and after the sleep; the later checks
        // reuse the kept stop.
        EXPECT_EQ(asked, 2);
    }
    EXPECT_FALSE(OperationStopped());
}

TEST(StopRequestTest, AnInnerScopeAnswersForItsLengthOnly) {
    TStopRequestScope outer([] { return false; });
    {
        TStopRequestScope inner([] { return true; });
        EXPECT_TRUE(OperationStopped());
    }
    EXPECT_FALSE(OperationStopped());
}

TEST(StopRequestTest, TheQueryIsNotAskedAtEveryStep) {
    int asked = 0;
    TStopRequestScope scope([&] {
        ++asked;
        return false;
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 10000; ++i)
        OperationStopped();
    // Once at the first step, then at most once per 20 ms.
    EXPECT_LE(asked, 1 + clock.elapsed() / 20 + 1);
}
