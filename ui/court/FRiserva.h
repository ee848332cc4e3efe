#pragma once

// The bench row: one line per player of a side, shown in the side's bench box
// while the player is not on court, with his jersey number, fouls, points and
// description, and one status button: "Play!" for a player on the bench, or a
// button that opens the inactive-player dialog for a player out by fouls,
// expelled or injured. The inactive-player dialog borrows the player's court
// frame while it is shown, so the user sees his statistics and can bring him
// back to the bench.

#include "model/CNViews.h"
#include "platform/ui/Layout.h"
#include "ui/app/FBase.h"
#include "ui/app/FFrameBase.h"
#include "ui/court/FrameStack.h"

#include <functional>

class TAction;
class TActionList;
class TBitBtn;
class TIconFontImageList;
class TQVXFormResize;
class TQVXLabel;
class TStaticText;

class TfmRiserva : public TfrBase,
                   public ICNBenchRowView,
                   public ICNStackedFrame,
                   public TScalable {
    Q_OBJECT
public:
    explicit TfmRiserva(QWidget* owner = nullptr);
    ~TfmRiserva() override;

    static TfmRiserva* CreateForPlayer(QWidget* ownerForm, TCNPlayer* player, QWidget* parent);

    TCNPlayer* Player() const { return FPlayer; }

    // ICNBenchRowView
    void Assign(TCNPlayer* player) override;
    void SetFrameVisible(bool visible) override { SetVisible(visible); }
    // Let go by the model: forgets its player and goes quiet at once.
    void Unhook() override;
    int StackNumber() const override;

    void UpdateGUI();
    void UpdateColors();
    void Activate();
    void Deactivate();

    // The action the status button is bound to, by the player's status.
    TAction* StatusAction(int status) const;

    // Set by the main window: the mouse moved over the row (it becomes the
    // active bench row), and the menu pane should close (Activate).
    std::function<void(TfmRiserva*)> OnMouseOver;
    std::function<void()> OnCloseMenuPane;

    TBitBtn* btcmd = nullptr;
    TStaticText* stMaglia = nullptr;
    TStaticText* stFouls = nullptr;
    TQVXLabel* stPlayer = nullptr;
    TStaticText* stPts = nullptr;
    QWidget* MapFrame = nullptr;
    TQVXFormResize* FormResize = nullptr;
    TActionList* ActionList = nullptr;
    TIconFontImageList* ImageList = nullptr;
    TAction* acEntra = nullptr;
    TAction* acInCampo = nullptr;
    TAction* acFuoriFouls = nullptr;
    TAction* acEspulso = nullptr;
    TAction* acInfortunio = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BoundsChanged() override;
    // The points box keeps its distance from the right edge as the row
    // widens, the name its distance from the points box; scaled with the row.
    void ChangeScale(int M, int D) override;

private:
    TCNPlayer* FPlayer = nullptr; // not owned
    int FPtsRightMargin = 5;
    int FPlayerPtsGap = 5;
    QString FShownDescription; // " " + the description, before it is cut to the box
    void BindStatusButton();
    void ShowDescription();
};

// The inactive-player dialog: the player's court frame, read-only but with
// its substitution button, in a modal window.
class TfmPlayerInactive : public TfmBase {
    Q_OBJECT
public:
    explicit TfmPlayerInactive(QWidget* owner = nullptr);
    ~TfmPlayerInactive() override;

    // The hosted frame was refreshed: a status change made here ends the dialog.
    void CloseFromFrame();

protected:
    // Esc leaves the dialog as its close box does: the dialog has no button.
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows the player's court frame in the inactive-player dialog, modal; the
// frame goes back to its parent, hidden, however the dialog ends.
void ShowPlayerInactive(TCNPlayer* player);
