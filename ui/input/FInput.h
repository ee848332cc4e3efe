#pragma once

// The game editor ("Edit Game"): the modal editor of a game's set-up (the
// game, both teams and rosters, the evaluation rules) and of a team file
// alone. Each page is a data-entry panel or a grid over an exposer bound to
// the model; the model validates and holds the data. The editor works on the
// object it is given and never owns it.

#include "model/CNTypes.h"
#include "ui/app/FBase.h"
#include "ui/input/CNInputRules.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"

#include <QPointer>

class QLabel;
class QMenu;
class QToolBar;
class QTreeWidgetItem;
class TAction;
class TActionList;
class TButton;
class TCNGame;
class TCNTeam;
class TDataSet;
class TDataSource;
class TField;
class TIconFontImageList;
class TPageControl;
class TQVInstantExposer;
class TQVXColorBox;
class TQVXDBMultiEdit;
class TQVXDbGrid;
class TQVXGroupBox;
class TQVXListView;
class TQVXTitle;
class TTabSheet;
class TfmMaglia;

// A team or rules file refused by the editor (another folder than the game's).
COURTNOTE_EXCEPTION(EFilerError, EStreamError)

class TfmInput : public TfmBase {
    Q_OBJECT
public:
    // CreateContext: the pages offered (GamePageSet or TeamFilePageSet).
    explicit TfmInput(TActiveContext context);
    ~TfmInput() override;

    TCNGame* Partita() const { return FPartita; }
    // Marks the game unchanged and binds the exposers to it; null unbinds them.
    void SetPartita(TCNGame* value);
    // The folder of the game or team file, with its final separator.
    const QString& PartitaPath() const { return FPartitaPath; }
    void SetPartitaPath(const QString& value);
    const QString& TeamFile() const { return FTeamFile; }
    void SetTeamFile(const QString& value);
    bool ModifyTeam() const { return FModifyTeam; }

    const TActiveContext& ActiveContext() const { return FActiveContext; }
    TContext CurrentContext() const { return FCurrentContext; }
    // Selects the side-list item of the context and shows its page.
    void SelectContext(TContext context);
    TQVInstantExposer* CurrentExposer() const;
    // The current exposer is in edit or insert state.
    bool Editing() const;
    // A started game: the game specifics and the player Id become read-only.
    void CheckControls();
    // The enabling rules, as every action update runs them.
    void UpdateActions();
    // The roster title's text.
    QString RosterTitle() const;

    // ---- components
    TQVXListView* IconView = nullptr;
    TPageControl* pcInput = nullptr;
    TTabSheet* tsPartita = nullptr;
    TTabSheet* tsSquadra = nullptr;
    TTabSheet* tsPlayers = nullptr;
    TTabSheet* tsOpponents = nullptr;
    TTabSheet* tsScoring = nullptr;
    TQVInstantExposer* exPartita = nullptr;
    TQVInstantExposer* exQuarters = nullptr;
    TQVInstantExposer* exSquadra = nullptr;
    TQVInstantExposer* exOpponents = nullptr;
    TQVInstantExposer* exPlayers = nullptr;
    TQVInstantExposer* exScoring = nullptr;
    TDataSource* dsPartita = nullptr;
    TDataSource* dsQuarters = nullptr;
    TDataSource* dsSquadra = nullptr;
    TDataSource* dsOpponents = nullptr;
    TDataSource* dsPlayers = nullptr;
    TDataSource* dsScoring = nullptr;
    TQVXDBMultiEdit* mePartita = nullptr;
    TQVXDBMultiEdit* meQuarters = nullptr;
    TQVXDBMultiEdit* meSquadra = nullptr;
    TQVXDBMultiEdit* meOpponents = nullptr;
    TQVXDBMultiEdit* mePlayer = nullptr;
    TQVXDBMultiEdit* meScore = nullptr;
    TQVXDbGrid* dgQuarters = nullptr;
    TQVXDbGrid* dgPlayers = nullptr;
    QLabel* lbRoster = nullptr;
    TQVXGroupBox* gbMapType = nullptr;
    TPanel* pnlMapPRO = nullptr;
    TPanel* pnlMapSTD = nullptr;
    TfmMaglia* fmMagliaOwn = nullptr;
    TfmMaglia* fmMagliaOpp = nullptr;
    TQVXColorBox* cbJerseyOwn = nullptr;
    TQVXColorBox* cbNumberOwn = nullptr;
    TQVXColorBox* cbJerseyOpp = nullptr;
    TQVXColorBox* cbNumberOpp = nullptr;
    TPanel* pnlLogoOwn = nullptr;
    TPanel* pnlBackgroundOwn = nullptr;
    TPanel* pnlLogoOpp = nullptr;
    TPanel* pnlBackgroundOpp = nullptr;
    TPanel* pnlPhoto = nullptr;
    TImage* imgLogoOwn = nullptr;
    TImage* imgBackgroundOwn = nullptr;
    TImage* imgLogoOpp = nullptr;
    TImage* imgBackgroundOpp = nullptr;
    TImage* imgPhoto = nullptr;
    QToolBar* tbInput = nullptr;
    QMenu* mnView = nullptr;
    TButton* bbPost = nullptr;
    TButton* bbCancel = nullptr;
    TButton* bbHelp = nullptr;
    TButton* btOK = nullptr;
    TButton* btCancel = nullptr;
    TActionList* alInput = nullptr;
    TAction* acLoadPhoto = nullptr;
    TAction* acAnnullaPicture = nullptr;
    TAction* acDataSetInsert = nullptr;
    TAction* acDataSetEdit = nullptr;
    TAction* acDataSetDelete = nullptr;
    TAction* acDataSetPost = nullptr;
    TAction* acDataSetCancel = nullptr;
    TAction* acConferma = nullptr;
    TAction* acAbbandona = nullptr;
    TAction* acLoad = nullptr;
    TAction* acSave = nullptr;
    TAction* acHelp = nullptr;
    // The tool bar's icons, and the faded (disabled) and strengthened (hot) copies.
    TIconFontImageList* ilToolBar = nullptr;
    TIconFontImageList* ilToolBarDisabled = nullptr;
    TIconFontImageList* ilToolBarHot = nullptr;

    // The picture panel that has the focus (tests set it as a click would).
    TPanel* FocusedPicture() const { return FFocusedPicture; }
    void FocusPicture(TPanel* panel);

protected:
    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    // A screen of another width or density scales the form and fits the game page again.
    void ScaleForPPI(int newPPI) override;
    // Closing other than with OK asks before changes of the game are lost.
    bool CloseQuery() override;
    // Clicks, double clicks and focus of the picture and map-type panels.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc discards the record being edited, else closes as Cancel does (also
    // when nothing changed and Cancel is off).
    void keyPressEvent(QKeyEvent* event) override;

private:
    TActiveContext FActiveContext;
    TContext FCurrentContext = cxGame;
    QTreeWidgetItem* LastItem = nullptr;
    TCNGame* FPartita = nullptr; // not owned
    QString FPartitaPath;
    QString FTeamFile;
    bool FModifyTeam = false;
    QString NextPlayerId;
    QStringList FSexValues;
    QStringList FSexDescriptions;
    QPointer<TPanel> FFocusedPicture;
    bool FSettingColors = false;

    void BuildActions();
    void BuildIcons();
    void BuildPages();
    QWidget* BuildGamePage();
    QWidget* BuildTeamPage(bool own);
    QWidget* BuildPlayersPage();
    QWidget* BuildScoringPage();
    void BuildSideList();
    void WireExposers();

    // The window grows, as far as its screen allows, until the game page's
    // data panels show whole above a few rows of the quarter list.
    void FitGamePage();
    void IconViewChanged();
    void ShowContext(TContext context);
    TCNTeam* RosterTeam() const;
    TCNTeam* PageTeam() const;
    bool OnOwnSide() const;

    // Players.
    void PlayersBeforeInsert(TDataSet* dataSet);
    void PlayersAfterInsert(TDataSet* dataSet);
    void PlayersBeforePost();
    void PlayersAfterPost(TDataSet* dataSet);
    void PlayersBeforeDelete(TDataSet* dataSet);
    void PlayersAfterScroll(TDataSet* dataSet);
    void UpdateRosterTitle();

    // Actions.
    void DataSetPost();
    void LoadPicture();
    void ClearPicture();
    void SaveFile();
    void LoadFile();
    void Conferma();
    void Abbandona();
    bool ConfirmAbandon();

    // Colours and pictures of the teams.
    void TeamScrolled(bool own);
    void ColorChanged(bool own);
    void UpdatePreviews();
    void LoadTeamPictures(bool own);
    // A picture name of the game or team file, inside its folder; empty when
    // it is empty or leads out of the folder.
    QString PictureFile(const QString& name) const;
    QString ImagesFolder() const;
    void SetMapType(const QString& type);
    void UpdateMapType();
    // The chosen file's folder must be the game's folder (ERR_NO_CHANGE_DIR).
    void CheckSameFolder(const QString& fileName) const;
};
