#pragma once

// The split view: a pane at the left or right edge that opens to OpenedWidth
// and closes to CompactWidth (compact) or to nothing (collapse), sliding when
// UseAnimation is on. Docked, it takes its room from its neighbours; overlaid,
// it keeps the room of its closed width and opens over them.

#include "platform/ui/Controls.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>

enum TSplitViewDisplayMode { svmDocked, svmOverlay };
enum TSplitViewCloseStyle { svcCollapse, svcCompact };
enum TSplitViewPlacement { svpLeft, svpRight };

class TSplitView : public TControlMixin<QWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(bool Opened READ Opened WRITE SetOpened)
    Q_PROPERTY(int OpenedWidth READ OpenedWidth WRITE SetOpenedWidth)
    Q_PROPERTY(int CompactWidth READ CompactWidth WRITE SetCompactWidth)
    Q_PROPERTY(int DisplayMode READ DisplayMode WRITE SetDisplayMode)
    Q_PROPERTY(int CloseStyle READ CloseStyle WRITE SetCloseStyle)
    Q_PROPERTY(int Placement READ Placement WRITE SetPlacement)
    Q_PROPERTY(bool UseAnimation READ UseAnimation WRITE SetUseAnimation)
    Q_PROPERTY(int AnimationDelay READ AnimationDelay WRITE SetAnimationDelay)
    Q_PROPERTY(int AnimationStep READ AnimationStep WRITE SetAnimationStep)
    // The width the pane shows now (what the animation moves).
    Q_PROPERTY(int PaneWidth READ PaneWidth WRITE SetPaneWidth)

public:
    explicit TSplitView(QWidget* parent = nullptr);

    bool Opened() const { return FOpened; }
    void SetOpened(bool value) { value ? Open() : Close(); }
    // OnOpening, then the pane slides open; OnOpened once it is open.
    void Open();
    // OnClosing, then the pane slides closed; OnClosed once it is closed.
    void Close();

    int OpenedWidth() const { return FOpenedWidth; }
    void SetOpenedWidth(int value);
    int CompactWidth() const { return FCompactWidth; }
    void SetCompactWidth(int value);
    int DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(int value);
    int CloseStyle() const { return FCloseStyle; }
    void SetCloseStyle(int value);
    int Placement() const { return FPlacement; }
    void SetPlacement(int value);
    bool UseAnimation() const { return FUseAnimation; }
    void SetUseAnimation(bool value) { FUseAnimation = value; }
    // Milliseconds per step and pixels per step of the slide.
    int AnimationDelay() const { return FAnimationDelay; }
    void SetAnimationDelay(int value) { FAnimationDelay = std::max(1, value); }
    int AnimationStep() const { return FAnimationStep; }
    void SetAnimationStep(int value) { FAnimationStep = std::max(1, value); }

    int PaneWidth() const { return FPaneWidth; }
    void SetPaneWidth(int value);
    bool IsAnimating() const;

    std::function<void(TSplitView* sender)> OnOpening;
    std::function<void(TSplitView* sender)> OnOpened;
    std::function<void(TSplitView* sender)> OnClosing;
    std::function<void(TSplitView* sender)> OnClosed;

    void SetBounds(int left, int top, int width, int height) override;
    QRect AlignedBounds() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ParentChanged() override;

private:
    bool FOpened = true;
    int FOpenedWidth = 200;
    int FCompactWidth = 50;
    int FDisplayMode = svmDocked;
    int FCloseStyle = svcCollapse;
    int FPlacement = svpLeft;
    bool FUseAnimation = true;
    int FAnimationDelay = 15;
    int FAnimationStep = 20;
    int FPaneWidth = 200;
    QPropertyAnimation* FAnimation;
    int ClosedWidth() const { return FCloseStyle == svcCompact ? FCompactWidth : 0; }
    int TargetWidth() const { return FOpened ? FOpenedWidth : ClosedWidth(); }
    void MoveTo(int width, bool animate);
    // An open overlaid pane stays above the controls placed beside it later.
    void KeepOnTop();
    void WatchParent();
    void Finished();
};
