#pragma once

// The player frame: one player of the open game, the program's main scoring
// surface. Every statistic is a box of text named after the player's property
// it shows; the 16 counter boxes record by mouse (CounterInput.h) through the
// event agents. The frame computes nothing: it shows what the model holds and
// the model refreshes it (ICNCourtFrameView). The same class, read-only and
// without buttons, heads the shot-map dialog and fills the inactive-player
// dialog.

#include "model/CNViews.h"
#include "ui/app/FFrameBase.h"
#include "ui/court/FrameStack.h"
#include "ui/court/ShotMap.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TAction;
class TActionList;
class TBitBtn;
class TCounterInput;
class TIconFontImageList;
class TLabel;
class TQVXImage;
class TQVXPanel;
class TStaticText;

// The 28 boxes bound by name to the player's properties: the 16 counters
// first, in the order of the statistic codes' boxes, then the 12 that only show.
const QStringList& PlayerFrameCounterNames();
const QStringList& PlayerFrameDisplayNames();

// What the main window knows of its court boxes when it creates a frame.
struct TCourtBoxMetrics {
    int ClientHeight = 0;      // the main window's client height
    int TopPanelHeight = 0;    // its top panel
    int CaptionHeight = 0;     // the court's caption box
    int CaptionWidth = 0;      // the court's caption box: the frames' width
    int SplitterHeight = 0;    // double-team game only
    int BottomPanelHeight = 0; // double-team game only
    bool DoubleTeam = false;
    double WindowScale = 1.0; // the main window's scale factor
};

// Where a frame of design size frameSize goes in a court box: five frames
// fill its height (rounded half to even), its width is the caption's; the
// frame is scaled by the width when it would not fit, else by the height.
struct TCourtFrameFit {
    int Width = 0;
    int Height = 0;
    double Scale = 1.0; // applied to the frame's design geometry
};
TCourtFrameFit FitFrameToCourt(const TCourtBoxMetrics& court, QSize frameSize);

// The frame's size as designed: the border shape's size + 2.
inline constexpr int PlayerFrameDesignWidth = 816;
inline constexpr int PlayerFrameDesignHeight = 128;

class TfmPlayer : public TfrBase,
                  public ICNCourtFrameView,
                  public ICNShotMapOwner,
                  public ICNStackedFrame {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowButtons READ ShowButtons WRITE SetShowButtons)
public:
    // Create: read-only, buttons shown, the photo loaded at the first refresh.
    explicit TfmPlayer(QWidget* owner = nullptr);
    ~TfmPlayer() override;

    // The frame of a player, owned by ownerForm, placed on parent. court is
    // given by the main window only: the frame is then sized to its court box.
    static TfmPlayer* CreateForPlayer(QWidget* ownerForm, QWidget* parent, TCNPlayer* player,
                                      bool showMap, const TCourtBoxMetrics* court = nullptr);

    TCNPlayer* Player() const { return FPlayer; }

    // ICNCourtFrameView
    void AssignPlayer(TCNPlayer* source, TRefreshModes modes) override;
    void SetFrameVisible(bool visible) override { SetVisible(visible); }
    // Let go by the model: forgets its player and goes quiet at once.
    void Unhook() override;
    // From a player: AssignPlayer without reloading photo or map.
    void Assign(TCNPlayer* source) { AssignPlayer(source, {}); }

    // Records a statistic change of the frame's player: shots placed on the
    // shot map go through the shot agent; the frame is refreshed after.
    void CreaEventoIncProp(const QString& id, int increment);

    void UpdateGUI();
    void UpdateColors();
    void UpdateInputControls();
    void Activate();
    void Deactivate();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool value);
    bool ShowMap() const { return FShowMap; }
    QString LastImageName() const { return FLastImageName; }
    // The box armed by a right press, or null.
    QWidget* STClicked() const;

    // Set by the main window: the mouse moved over the frame (it becomes the
    // active player), and the menu pane should close (Activate).
    std::function<void(TfmPlayer*)> OnMouseOver;
    std::function<void()> OnCloseMenuPane;

    // ICNStackedFrame: court boxes stack frames by jersey number.
    int StackNumber() const override;

    // ICNShotMapOwner: the mini map.
    TShotMapView* ShotMapView() const override { return MappaImage; }
    int ShotSizePercent() const override;
    QSize ShotOwnerSize() const override;

    // Controls, named as designed.
    TStaticText* Box(const QString& name) const;
    TLabel* lbOK = nullptr;
    TLabel* lbKO = nullptr;
    TLabel* lbPerc = nullptr;
    TQVXImage* ImPlayer = nullptr;
    TBitBtn* bbEsce = nullptr;
    TBitBtn* bbMostraMappaDiTiro = nullptr;
    TBitBtn* bbEspulso = nullptr;
    TBitBtn* bbInfortunio = nullptr;
    TQVXPanel* MappaPanel = nullptr;
    TShotMapView* MappaImage = nullptr;
    QWidget* MapFrame = nullptr;
    TActionList* ActionList = nullptr;
    TIconFontImageList* ImageList = nullptr;
    TAction* acEsce = nullptr;
    TAction* acMappaTiro = nullptr;
    TAction* acEspulso = nullptr;
    TAction* acInfortunio = nullptr;

    // How the shot map of a player is shown read-only (the shot-map dialog,
    // installed by the program); returns the previous one.
    using TShowPlayerMap = std::function<void(TCNPlayer* player)>;
    static TShowPlayerMap SetShowPlayerMap(TShowPlayerMap show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BoundsChanged() override;

private:
    TCNPlayer* FPlayer = nullptr; // not owned
    QString FLastImageName = QStringLiteral("xxx");
    bool FReadOnly = true;
    bool FShowButtons = true;
    bool FShowMap = false;
    TCounterInput* FCounters = nullptr; // owned by the frame
    QHash<QString, TStaticText*> FBoxes;
    // What the mini map shows: its shots (event, place, made) and the
    // settings that draw them. A refresh that changes none of it keeps the
    // symbols: most clicks do not touch the map.
    struct TMapShot {
        QString Event;
        int X = 0;
        int Y = 0;
        bool Made = false;
        bool operator==(const TMapShot&) const = default;
    };
    struct TMapSignature {
        bool Colours = false;
        int SymbolSize = 0;
        int SizePercent = 0;
        std::vector<TMapShot> Shots; // none without a map
        bool operator==(const TMapSignature&) const = default;
    };
    TMapSignature FMapDrawn;
    TMapSignature MapSignature(int sizePercent) const;
    // The symbols' size setting while the mini map is drawn: read once for
    // all its shots; none otherwise (read when asked).
    std::optional<int> FDrawingShotSize;

    void BuildControls();
    void BuildActions();
    void ForwardMouseMoves();
    bool UsesMap() const;
    void LoadPhoto();
    void RedrawMiniMap();
    void SetEsceImage();
    void ChangeStatus(TStatusPlayer status);
    void ConfirmAndChangeStatus(const QString& message, int helpContext, TStatusPlayer status);
    void UpdateActions();
};

// The player's photo: the picture file, else the placeholder (an SVG drawn at
// size); a null picture when neither loads.
QPixmap LoadPlayerPhoto(const QString& fileName, const QString& placeholder, QSize size);
