// The hourglass guard: the wait cursor for its scope, back on every way out,
// restored early at most once, and nested guards each undo only their own.

#include "platform/gui/Hourglass.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <optional>
#include <stdexcept>

namespace {

std::optional<Qt::CursorShape> Shown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

} // namespace

TEST(Hourglass, ShownForItsScopeAndRestoredOnEveryWayOut) {
    ASSERT_EQ(Shown(), std::nullopt);
    {
        const THourglass outer;
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        {
            THourglass inner;
            inner.Restore();
            inner.Restore();
            EXPECT_EQ(Shown(), Qt::WaitCursor); // the outer one still holds it
        }
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(Shown(), std::nullopt);

    EXPECT_THROW(
        {
            const THourglass guard;
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_EQ(Shown(), std::nullopt);
}
