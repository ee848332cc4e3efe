#pragma once

// The common controls with their designed names: page controls and tab
// sheets, tab controls, tree and list views, status bars, rich edits, toggle
// switches and category buttons.

#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

class QTabBar;
class TPageControl;

// A page of a page control; its Caption is the tab's text.
class TTabSheet : public TControlMixin<QWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
public:
    explicit TTabSheet(QWidget* parent = nullptr);
    ~TTabSheet() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // The page control showing the sheet; setting it moves the sheet there as its last page.
    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* value);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    // -1 without a page control.
    int PageIndex() const;
    void SetPageIndex(int value);

private:
    friend class TPageControl;
    QString FCaption;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
};

class TPageControl : public TControlMixin<QTabWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(int ActivePageIndex READ ActivePageIndex WRITE SetActivePageIndex)
public:
    explicit TPageControl(QWidget* parent = nullptr);
    ~TPageControl() override;

    int PageCount() const { return FPages.size(); }
    TTabSheet* Pages(int index) const;
    int IndexOfPage(const TTabSheet* page) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    // -1 when no page is active.
    int ActivePageIndex() const;
    void SetActivePageIndex(int value);

    // After the active page changed.
    std::function<void(TPageControl*)> OnChange;

private:
    friend class TTabSheet;
    // Every sheet in page order, tabs shown or not.
    QList<TTabSheet*> FPages;
    void InsertPage(TTabSheet* page, int index);
    void RemovePage(TTabSheet* page);
    void UpdateTab(TTabSheet* page);
    // The tab position of a page among the shown tabs; -1 when hidden.
    int TabOf(const TTabSheet* page) const;
};

// A row of tabs over a client area where controls sit.
class TTabControl : public TControlMixin<QWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QStringList Tabs READ Tabs WRITE SetTabs)
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)
public:
    explicit TTabControl(QWidget* parent = nullptr);

    QStringList Tabs() const;
    void SetTabs(const QStringList& value);
    void AddTab(const QString& text);
    void DeleteTab(int index);
    int TabIndex() const;
    void SetTabIndex(int value);
    QTabBar* TabBar() const { return FTabBar; }

    // Below the tabs.
    QRect AlignClientRect() const override;

    std::function<void(TTabControl*)> OnChange;

protected:
    void BoundsChanged() override;

private:
    QTabBar* FTabBar;
};

class TTreeView : public TControlMixin<QTreeWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
public:
    explicit TTreeView(QWidget* parent = nullptr);

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// A list of items in columns (the report view).
class TListView : public TControlMixin<QTreeWidget> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(bool ShowColumnHeaders READ ShowColumnHeaders WRITE SetShowColumnHeaders)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TListView(QWidget* parent = nullptr);

    bool ShowColumnHeaders() const { return !isHeaderHidden(); }
    void SetShowColumnHeaders(bool value) { setHeaderHidden(!value); }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value);
    int ItemIndex() const;
    void SetItemIndex(int value);
    // Adds a row: the caption and the texts of the further columns.
    QTreeWidgetItem* AddItem(const QString& caption, const QStringList& subItems = {});

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

private:
    bool FRowSelect = false;
};

class TStatusBar : public TControlMixin<QStatusBar> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE SetSimpleText)
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    QString SimpleText() const { return FSimpleText; }
    void SetSimpleText(const QString& value);

private:
    QString FSimpleText;
};

class TRichEdit : public TControlMixin<QTextEdit> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TRichEdit(QWidget* parent = nullptr);

    QString Text() const { return toPlainText(); }
    void SetText(const QString& value) { setPlainText(value); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }

protected:
    TColor DefaultColor() const override { return clWindow; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
};

enum TToggleSwitchState { tssOff, tssOn };

// The two texts a toggle switch shows beside itself, one per state.
class TToggleSwitchStateCaptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CaptionOn READ CaptionOn WRITE SetCaptionOn)
    Q_PROPERTY(QString CaptionOff READ CaptionOff WRITE SetCaptionOff)
public:
    explicit TToggleSwitchStateCaptions(QObject* owner);

    QString CaptionOn() const { return FCaptionOn; }
    void SetCaptionOn(const QString& value);
    QString CaptionOff() const { return FCaptionOff; }
    void SetCaptionOff(const QString& value);

signals:
    void Changed();

private:
    QString FCaptionOn = QStringLiteral("On");
    QString FCaptionOff = QStringLiteral("Off");
};

// A switch: a track with a knob at its left (off) or right (on), in the
// highlight colour when on. Beside it stands its own caption, whatever the
// state; a switch without one shows the caption of its state instead.
class TToggleSwitch : public TControlMixin<QCheckBox> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    CN_CAPTION_PROPERTY
    Q_PROPERTY(int State READ State WRITE SetState)
    Q_PROPERTY(QObject* StateCaptions READ StateCaptionsObject)
public:
    explicit TToggleSwitch(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int State() const { return isChecked() ? tssOn : tssOff; }
    void SetState(int value) { setChecked(value == tssOn); }
    bool IsOn() const { return isChecked(); }
    TToggleSwitchStateCaptions* StateCaptions() const { return FStateCaptions; }
    QObject* StateCaptionsObject() const { return FStateCaptions; }
    // Where the track is drawn.
    QRect TrackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The whole control toggles, the caption as much as the track.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString FCaption;
    TToggleSwitchStateCaptions* FStateCaptions;
    void ShowCaption();
};

// Buttons grouped under category headings: platform/ui/CategoryButtons.h.
#include "platform/ui/CategoryButtons.h"

// A progress bar from Min to Max at Position, advanced by Step.
class TProgressBar : public TControlMixin<QProgressBar> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Step READ Step WRITE SetStep)
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    // Kept within Min..Max.
    int Position() const { return FPosition; }
    void SetPosition(int value);
    int Step() const { return FStep; }
    void SetStep(int value) { FStep = value; }
    void StepIt() { SetPosition(FPosition + FStep); }
    void StepBy(int delta) { SetPosition(FPosition + delta); }

protected:
    // Shows the range and position on the Qt bar; a derived bar may show
    // something else (a running marquee).
    virtual void ApplyRange();

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FStep = 10;
};
