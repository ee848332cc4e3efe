#pragma once

// The main window, where a game is scored live: the open game laid out on two
// court boxes (one player frame per player on court), two bench boxes (one
// bench row per player) and the scoreboard; the frame under the mouse takes
// the scoring keys; a one-second timer runs the game clock; two more close the
// side panes once the mouse is back on the court.
//
// The window shows the open game, which its document (TCNGameDocument) owns
// with its file: the designed routines of the game files are short calls
// into it, and the window follows what it announces. It creates the frames
// of the game with itself as owner and registers them on the model objects,
// which free them from then on; nothing finds a frame by name (names come
// from team labels and need not be unique), only through the model's
// references.

#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Process.h"
#include "ui/app/CNGameDocument.h"
#include "ui/app/FBase.h"
#include "ui/main/CNMainCommands.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QFontComboBox;
class QKeyEvent;
class QSlider;
class TAction;
class TButtonItem;
class TPageControl;
class TQVCategoryButtons;
class TRadioGroup;
class TTabSheet;
class TToggleSwitch;
class TActionList;
class TCNTimedThread;
class TIconFontImageList;
class TImage;
class TImageList;
class TMenuItem;
class TQVXPopupMenu;
class TfmInput;
class TLabel;
class TPanel;
class TFrameStackBox;
class TSpeedButton;
class TSplitView;
class TSplitter;
class TTimer;
class TfmPlayer;
class TfmRiserva;
class TfmTabellone;
struct TCourtBoxMetrics;

class TfmMain : public TfmBase {
    Q_OBJECT
public:
    // Loads the scoreboard's font (and the icon font when the icon lists miss
    // it) from the images folder: a missing file raises FONT_NOT_FOUND.
    explicit TfmMain(QWidget* owner = nullptr);
    ~TfmMain() override;

    // Components, named as designed.
    TPanel* panlTop;
    TLabel* lblTitle;
    TPanel* tbMenu;
    TSpeedButton* btMenu;
    TPanel* tbSettings;
    TSpeedButton* btAppereanceNew;
    TSpeedButton* btTuttoSchermo;
    TSpeedButton* btSettings;
    TSplitView* SVMenu;
    TSplitView* svSettings;
    TPanel* paClient;
    TPanel* paLeft;
    TLabel* stGiocInCampoLeft;
    TFrameStackBox* paCampoLeft;
    TImage* imBackgroundLeft;
    TSplitter* SplitterVert;
    TPanel* paRight;
    TLabel* stGiocInCampoRight;
    TFrameStackBox* paCampoRight;
    TImage* imBackgroundRight;
    TSplitter* Splitter;
    TPanel* paBottom;
    TPanel* paBenchLeft;
    TLabel* stBenchLeft;
    TFrameStackBox* sbBenchLeft;
    TPanel* paTabellone;
    TPanel* paBenchRight;
    TLabel* stBenchRight;
    TFrameStackBox* sbBenchRight;
    TTimer* Timer;
    TTimer* MenuTimer;
    TTimer* SettingsTimer;

    // The open game and its file.
    TCNGameDocument* Document() const { return FDocument.get(); }
    // The open game (none when no game is open).
    TCNGame* PartitaCorrente() const { return Partita(); }
    // Takes the game as the open one, with its file (TCNConfig's NomeFile);
    // the old one and its frames go. Shown by MostraPartita.
    void SetPartita(TInstantRef<TCNGame> game, const QString& fileName);
    // Forgets the open game: frees it with its frames, forgets the sides and
    // the active frames, empties the captions and puts the empty court back.
    void ClearPartita();
    // The open game's file name, kept in the program settings.
    QString NomeFile() const;
    void SetNomeFile(const QString& value);

    TCNTeam* SquadraLeft() const { return FSquadraLeft; }
    TCNTeam* SquadraRight() const { return FSquadraRight; }

    // Loads a game file as the program's first argument names it (".cngame",
    // any case), shows it with the own team at the left; a file that does not
    // load leaves the court empty and says why.
    void OpenCommandLineGame(const QStringList& arguments);

    // Shows the open game with leftTeam at the left.
    void MostraPartita(TCNTeam* leftTeam, TCNTeam* rightTeam);
    // Creates the frames of one team: court frames in courtBox, bench rows in
    // benchBox (the boxes stack them by jersey number).
    void CreatePlayerFrames(TCNTeam* team, TFrameStackBox* courtBox, TFrameStackBox* benchBox);

    void ArrangeLayout();
    void ArrangeCourtPanels();
    void ResetScrollRanges();
    void ResetBackgrounds();
    // The picture of fileName (default: the image's name + ".bmp") from the
    // team's Background beside the game file, else from the desktop images
    // folder; cleared when neither exists.
    void LoadBackground(TImage* image, TCNTeam* team, const QString& fileName = QString());
    void UpdateDoubleTeamCaptions();
    void UpdateSingleTeamCaptions();
    // A court or bench caption: format ("%s: on court") with the team's name,
    // shown whole when it fits the caption's width, else with the name cut
    // at its end; fitted again whenever the caption's width or font changes.
    void SetSideCaption(TLabel* caption, const QString& format, const QString& name = QString());
    // The bench rows of a bench box take the width of its viewport: a
    // vertical scroll bar covers none of them.
    void FitBenchRows(TFrameStackBox* benchBox);
    void RefreshTabellone();
    void UpdateFramesGUI();

    // The open game's scoreboard size; 350 x 220 without one.
    int TabelloneWidth() const;
    int TabelloneHeight() const;

    // The frame that takes the scoring keys, the active bench row and the
    // active scoreboard: at most one of the three is set.
    TfmPlayer* ActivePlayer() const;
    void SetActivePlayer(TfmPlayer* value);
    TfmRiserva* ActiveRiserva() const;
    void SetActiveRiserva(TfmRiserva* value);
    TfmTabellone* ActiveTabellone() const;
    void SetActiveTabellone(TfmTabellone* value);
    void ClearActiveFrames();

    // Enables both pane timers (a frame became active: the mouse is back on the court).
    void TryToCloseMenu();

    // Makes a font file of the images folder available to the program.
    static void LoadFontResource(const QString& fileName);

    // One tick of the game clock: a second down while the open game's clock
    // runs. A tick that fails switches the clock off and reports once.
    void TimerTimer();
    void MenuTimerTimer();
    void SettingsTimerTimer();

    // Decides one key press as the key preview does; true when it was
    // consumed (the focused control does not get it).
    bool PreviewKey(QKeyEvent* event);

    // -----------------------------------------------------------------------
    // Game files and auto-save, as the document does them.

    TActionList* ActionList = nullptr;
    TAction* acNuovaPartita = nullptr;
    TAction* acApriPartita = nullptr;
    TAction* acSalva = nullptr;
    TAction* acSalvaCome = nullptr;
    TAction* acChiudi = nullptr;
    TAction* acEditPartita = nullptr;
    TAction* acReset = nullptr;
    TAction* actnInversioneCampo = nullptr;
    TAction* acCronologia = nullptr;
    TAction* acAnalisi = nullptr;
    TAction* acUscita = nullptr;
    TQVXPopupMenu* pmRecent = nullptr;

    // The exports of the Report menu (ui/main/CNExports does them);
    // acOpenOffice and acPdf have no menu entry.
    TAction* acPublish = nullptr;
    TAction* acFlexCel = nullptr;
    TAction* acPDFDebenu = nullptr;
    TAction* acOpenOffice = nullptr;
    TAction* acPdf = nullptr;
    // Whether the PDF engine answered its check when the window was first shown.
    bool PdfEngineUsable() const { return FPdfEngineUsable; }

    // A new game: its type, its file, then the game editor; nothing stays
    // open when any step is cancelled or fails.
    void NuovaPartita();
    // Closes the open game, then loads and shows the file and remembers it
    // in the recent games.
    void ApriPartita(const QString& fileName);
    // Closes the open game and edits a team file.
    void ApriSquadra(const QString& fileName);
    // Loads a game file as the open game, offering its auto-save copy first.
    // A file that loads in neither form leaves no game and raises, naming it.
    void CaricaPartita(const QString& fileName);
    // Saves a game; a save to the open game's own file marks it unchanged and
    // deletes that file's auto-save copy, now older than the file.
    void SavePartita(TCNGame* partita, const QString& fileName);
    // Asks to save a changed game; false only when the user cancels.
    bool QuerySavePartita();
    // Closes the open game after QuerySavePartita; a cancel aborts silently.
    void ChiudiPartita();
    // The game editor on a copy of the game; on OK the game takes the copy's values.
    bool EditPartita(TCNGame* partita, const QString& fileName);
    // The game editor on a team file (it saves the team itself).
    bool EditSquadra(const QString& fileName);
    // The events history of the open game, modal, the auto-save paused meanwhile.
    void MostraCronologia();
    // The charts of a team of the open game, chosen by SelectTeam.
    void MostraAnalisi();
    // In a double-team game the team the user chooses (nil: none); else the own team.
    TCNTeam* SelectTeam();
    void UpdateRecentFiles();

    // The folder the file dialogs start in.
    QString WorkingFolder();
    // The folder the sample files are extracted into at the first start.
    static QString SamplesFolder();
    static QString AutoSaveFileName(const QString& fileName);

    // The auto-save protocol: one tick writes the changed game (or the game
    // being edited) to the copy; the thread runs while the setting is on.
    void SaveThreadTimer();
    void StartSaveThread();
    void StopSaveThread();
    TCNTimedThread* SaveThread() const;
    using TAutoSavePause = TCNGameDocument::TAutoSavePause;
    // Holds the auto-save ticks for its lifetime (while a dialog works on the
    // game); does nothing without a thread.
    [[nodiscard]] TAutoSavePause PauseAutoSave() { return FDocument->PauseAutoSave(); }

    // The game editor while it is open, else none.
    TfmInput* InputForm() const { return fmInput; }

    // What the window does the first time its actions are updated: the
    // theme choice when none was ever made, the sample files, the game named
    // on the command line. Each step's error is reported and the next runs.
    void FirstActionUpdate();
    bool FirstTime() const { return FFirstTime; }
    // The theme selector, run at the first start when no theme was chosen.
    std::function<void()> ThemeAction;

    // The stored style on every window, icon lists and frames; a stored name
    // that is not one of ours gives way to the default, which is stored.
    void ApplyStyle();
    // The theme selector ("Windows" left out, 4 columns, 3 rows); OK stores
    // and applies the style chosen. Cancel changes nothing, except when no
    // style was ever stored: then the current one is, so that the question
    // comes once.
    void ChooseTheme();

    // Closing the window: the game is saved or let go first; a cancel (or a
    // save that fails) keeps window, game and auto-save.
    bool CloseQuery() override;

    // A move to a monitor of another density: the screen fonts again, and
    // the open game laid out again from its new frame sizes.
    void ScaleForPPI(int newPPI) override;

    // -----------------------------------------------------------------------
    // The command surface: the menu pane, the tool bar, the settings pane.

    TQVCategoryButtons* catMenuItems = nullptr;
    // The "Recent games..." entry (no action: it opens the recent games).
    TButtonItem* RecentGamesItem = nullptr;
    TAction* acMenu = nullptr;
    TAction* acAppereanceNew = nullptr;
    TAction* acTuttoSchermo = nullptr;
    TAction* acSettings = nullptr;
    TAction* actnRiepilogoMappe = nullptr;
    TAction* acHelp = nullptr;
    TAction* acInfo = nullptr;

    TActionList* ActionListSettings = nullptr;
    TAction* acFont = nullptr;
    TAction* acLanguage = nullptr;
    TAction* acColors = nullptr;
    TAction* acShootingMap = nullptr;
    TAction* acBack = nullptr;
    TAction* acResetColors = nullptr;
    TAction* acApplyFont = nullptr;
    TAction* acApplyCountry = nullptr;
    TAction* acApplyColor = nullptr;
    TAction* acApplyShootingMap = nullptr;

    TQVCategoryButtons* catMenuSettings = nullptr;
    TPanel* pnlSettings = nullptr;
    TPageControl* pcSettings = nullptr;
    TTabSheet* tsFont = nullptr;
    TTabSheet* tsCountry = nullptr;
    TTabSheet* tsColors = nullptr;
    TTabSheet* tsShootingMap = nullptr;
    QSlider* tbFontSize = nullptr;
    TLabel* lblFontSize = nullptr;
    QFontComboBox* cbFont = nullptr;
    TQVCategoryButtons* cbCountry = nullptr;
    TToggleSwitch* tswColors = nullptr;
    TToggleSwitch* tswScreen = nullptr;
    TRadioGroup* rgSimbolSize = nullptr;
    // The swatches, in the order of ColorSwatches.
    std::array<TPanel*, ColorSwatches.size()> Swatches{};

    // Every action of both lists, with when it is enabled.
    struct TActionRule {
        TAction* Action;
        TEnableRule Rule;
    };
    const std::vector<TActionRule>& ActionRules() const { return FActionRules; }
    // The window's state as the enabling reads it.
    TMainWindowState CommandState() const;
    // Enables every action of both lists for the window's state.
    void UpdateActions();

    void ApplyScreenFonts();
    void UpdateTitleFonts();
    // With a page: shows it in the settings pane (opened when open is set);
    // without: the settings list again.
    void ShowSettingsPage(TTabSheet* page, bool open = true);
    void LoadColorSettings();
    bool FontChanged() const;
    bool CountryChanged() const;
    bool ColorsChanged() const;
    bool ShootingMapSettingsChanged() const;
    // The colours the swatches show now.
    TSwatchColors SwatchColors() const;
    void SetFullScreen(bool on);
    bool FullScreen() const { return FFullScreen; }
    void ShowAbout();
    void UpdateMainCaption();
    void CloseMainMenu();
    void CloseSettings();
    // The shot map of a team: in a double-team game that maps the opponents
    // the user chooses the team, else the own team's.
    void MostraMappaSquadra();
    // The country chosen on the language page (an index of its list).
    int CountryId() const { return FCountryId; }
    void SetCountryId(int value);

    // Applies the language page: asks, closes the window and, only once it
    // really closed, stores the country and starts the program again.
    void ApplyCountry();
    // How the program starts itself again (tests record it); false when it
    // could not be started.
    using TRestartLauncher = std::function<bool(const TProcessStart&)>;
    static TRestartLauncher SetRestartLauncher(TRestartLauncher launcher);

    // Whether help pages are installed (the Help entry needs them).
    static std::function<bool()>& HelpInstalledSource();

protected:
    void Loaded() override;
    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TCNGameDocument> FDocument;
    TCNGame* Partita() const { return FDocument ? FDocument->Partita() : nullptr; }
    TCNTeam* FSquadraLeft = nullptr;
    TCNTeam* FSquadraRight = nullptr;
    QPointer<QWidget> FActivePlayer;
    QPointer<QWidget> FActiveRiserva;
    QPointer<QWidget> FActiveTabellone;
    QSize FTabelloneSize;
    struct TSideCaption {
        QString Format;
        QString Name;
    };
    std::map<const QObject*, TSideCaption> FSideCaptions;
    void FitSideCaption(TLabel* caption);

    void BuildComponents();
    // The court's background, a bench box, or a court box beside its frames.
    bool IsBackground(QObject* watched, QPoint position) const;
    // What a player frame needs to size itself to its court box.
    TCourtBoxMetrics CourtMetrics(TFrameStackBox* courtBox) const;
    TLabel* CaptionOf(TFrameStackBox* box) const;
    void FreeGameFrames();
    // Whether the key event reaches this window first (not a dialog over it,
    // nor the same press passed on to a parent).
    bool IsFirstKeyReceiver(QObject* watched) const;
    void PaneEntered();
    // Switches the clock off after a tick that failed, even when the switch
    // cannot be recorded.
    void StopClockAfterFailure();

    // Game files and auto-save.
    TfmInput* fmInput = nullptr;
    bool FFirstTime = true;

    void BuildFileActions();
    // The window follows its document: the court shows the game opened and
    // is emptied when the game goes.
    void FollowDocument();
    void GameClosed();
    void StopClock();
    void ApriPartitaExecute();
    void SalvaComeExecute();
    void ShowRecentGames();

    // Exports.
    bool FPdfEngineUsable = false;
    bool FPdfEngineChecked = false;
    void BuildReportActions();
    // The template choice, then the export with the hourglass and the progress
    // window; a cancel writes nothing, an export the user stopped says
    // nothing, an error reaches the application's handler.
    void RunExport(TTemplateType kind, int helpContext,
                   const std::function<void(TCNGame*, const QString&, int)>& exportGame);

    // The command surface.
    bool FFullScreen = false;
    int FCountryId = -1;
    bool FCountriesBuilt = false;
    std::vector<TActionRule> FActionRules;
    TIconFontImageList* FMenuIcons = nullptr;
    TIconFontImageList* FIcons = nullptr;
    TImageList* FMenuImages = nullptr;
    void BuildMenuPane();
    void BuildSettingsPane();
    void FitSettingsHeader();
    void BuildFontPage();
    void BuildCountryPage();
    void BuildColorsPage();
    void BuildShootingMapPage();
    void ShowFontPage();
    void ShowCountryPage();
    void ShowShootingMapPage();
    void ApplyFont();
    void ApplyColors();
    // The frames of the court in the stored colours.
    void RepaintColors();
    void ApplyShootingMap();
    void ResetColors();
    void ChooseSwatchColor(int index);
    void SetSwatchColor(int index, TColor color);
    TShotMapSettings ShownShotMapSettings() const;
    TSwatchColors FSwatchColors{};
    void AddRule(TAction* action, TEnableRule rule);
    void UpdateAction(TAction* action);
    // The menu-pane entry a button shows; none for anything else.
    TButtonItem* MenuEntry(QObject* watched) const;
};
