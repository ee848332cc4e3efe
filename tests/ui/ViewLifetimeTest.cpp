// A view the model lets go is deleted by the event loop, never inside the
// handler that made the model let it go.

#include "model/CNViews.h"
#include "model/MScoring.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// A court frame whose click runs a handler and then, as real handlers do,
// goes on using the frame.
class TClickFrame : public QPushButton, public ICNCourtFrameView {
public:
    std::function<void()> OnClickThenRefresh;
    int Refreshes = 0;

    TClickFrame() {
        connect(this, &QPushButton::clicked, this, [this] {
            OnClickThenRefresh();
            ++Refreshes; // the frame itself, after the model let it go
            setText(QStringLiteral("refreshed"));
        });
    }
    void AssignPlayer(TCNPlayer*, TRefreshModes) override {}
    void SetFrameVisible(bool visible) override { setVisible(visible); }
};

TEST(ViewLifetime, AFrameFreedFromItsOwnClickHandlerIsDeletedAfterIt) {
    TestApp();
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    TInstantRef<TCNPlayer> player = CreateCNObject<TCNPlayer>();
    game->Team()->AddPlayer(player.get());
    TCNPlayer* owned = player.release();

    QWidget form;
    auto* frame = new TClickFrame; // owned by the form, as the main window owns its frames
    frame->setParent(&form);
    owned->SetFrameInCampo(frame);
    owned->SetFrameInBench(nullptr);
    QPointer<TClickFrame> watch(frame);
    // Freeing the game frees the player, which lets its court frame go.
    frame->OnClickThenRefresh = [&] { game.reset(); };

    frame->click();
    ASSERT_TRUE(watch) << "still there while its handler runs";
    EXPECT_EQ(watch->Refreshes, 1);
    EXPECT_EQ(watch->text(), QStringLiteral("refreshed"));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch) << "deleted by the event loop";
    EXPECT_TRUE(form.findChildren<TClickFrame*>().isEmpty()) << "and gone from its owner";
}

TEST(ViewLifetime, AScoreboardGoesWithItsGameAndMayGoFirst) {
    TestApp();
    QWidget form;
    class TBoard : public QWidget, public ICNScoreboardView {
    public:
        using QWidget::QWidget;
        void Assign(TCNGame*) override {}
    };
    auto first = std::make_unique<TBoard>();
    QPointer<TBoard> second = new TBoard(&form);
    {
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->SetFrameTabellone(first.get());
        first.reset(); // the view went first: the model sees it gone
        EXPECT_EQ(game->FrameTabellone(), nullptr);
        game->SetFrameTabellone(second);
    }
    ASSERT_TRUE(second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
}

} // namespace
