/*
 * Builds and runs the modal game editor. A side list of pages (game, own team and players,
 * opponent and players, scoring) sits beside a page control whose tabs are hidden, and six instant
 * exposers with their data sources feed it. SetPartita hands the game's objects to the exposers
 * and opens the masters before the quarters and players that follow them. ShowContext switches the
 * sheet and points the players exposer at the current side's team. The action list's update hook
 * runs UpdateActions, which enables the actions from the page, the edit state and whether the game
 * has started; Conferma and Abbandona end the dialog with a modal result.
 */
#include "ui/input/FInput.h"

#include "controls/QVXComCtrls.h"
#include "controls/QVXCtrls.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXDbImageLink.h"
#include "controls/QVXExtCtrls.h"
#include "controls/QVXLayoutControls.h"
#include "foundation/QVDB.h"
#include "foundation/QVFields.h"
#include "foundation/QVGraphicUtils.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVXMessage.h"
#include "model/CNConfig.h"
#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Themes.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Styles.h"
#include "ui/app/CNFormActions.h"
#include "ui/input/CNInputFields.h"
#include "ui/input/CNInputPictures.h"
#include "ui/input/FMaglia.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include <utility>
#include <vector>

namespace {

// Virtual-key codes of the designed shortcuts.
constexpr int VK_A = 0x41;
constexpr int VK_S = 0x53;
constexpr int VK_F1 = 0x70;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;

// Each row ties an action member to its object name, caption, hint, icon-font glyph name and
// shortcut; the optional last value is a help context. BuildIcons walks these same rows, so each
// action listed here gets its three-state icon there.
const TFormActionRow<TfmInput> ActionSpecs[] = {
    {&TfmInput::acLoadPhoto, "acLoadPhoto", "Load", "Load the image from a Bitmap or JPeg file",
     "image", VK_F10},
    {&TfmInput::acAnnullaPicture, "acAnnullaPicture", "Clear",
     "Clear the image (the file is not deleted from disk)", "image-off", VK_F11},
    {&TfmInput::acDataSetInsert, "acDataSetInsert", "Insert", "Insert player", "plus", VK_F5},
    {&TfmInput::acDataSetEdit, "acDataSetEdit", "Edit", "Edit data", "pencil", VK_F6},
    {&TfmInput::acDataSetDelete, "acDataSetDelete", "Delete", "Delete player", "delete", VK_F7},
    {&TfmInput::acDataSetPost, "acDataSetPost", "Confirm", "Confirm changes", "check", scNone},
    {&TfmInput::acDataSetCancel, "acDataSetCancel", "Discard", "Cancel changes", "close", scNone},
    {&TfmInput::acConferma, "acConferma", "Save", "Save all data", "content-save-all", scNone},
    {&TfmInput::acAbbandona, "acAbbandona", "Cancel", "Cancel changes", "cancel", scNone},
    {&TfmInput::acLoad, "acLoad", "Open", "Load from file...", "folder-open", scCtrl | VK_A,
     HelpContextGameFiles},
    {&TfmInput::acSave, "acSave", "Save", "Save as...", "content-save", scCtrl | VK_S,
     HelpContextGameFiles},
    {&TfmInput::acHelp, "acHelp", "Help", "Show help", "help-circle", VK_F1},
};

// Appends '/' only when it is missing, and leaves an empty folder empty so that emptiness can
// still be tested. For example, 'C:/games' becomes 'C:/games/'.
QString WithSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// Gives the absolute folder of fileName with a trailing slash, in the same form that
// SetPartitaPath stores FPartitaPath, so the two can be compared.
QString FolderOf(const QString& fileName) {
    return WithSeparator(QFileInfo(fileName).absolutePath());
}

// Keeps only the last path part. Picture and rules names are stored without their folder; pictures
// are found again through PictureFile.
QString NameOf(const QString& fileName) {
    return QFileInfo(fileName).fileName();
}

// The panel is 8 pixels larger than the image each way, and the image sits at 4,4. This leaves a
// 4-pixel border that shows the focus colour set in eventFilter. image is an out parameter, so the
// caller's member ends up pointing at the new TImage.
TPanel* PicturePanel(QWidget* parent, const QString& name, const QString& caption, TImage*& image,
                     QSize size) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(name);
    panel->SetCaption(caption);
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->setFixedSize(size + QSize(8, 8));
    image = new TImage(panel);
    image->SetStretch(true);
    image->SetProportional(true);
    image->SetCenter(true);
    image->setGeometry(4, 4, size.width(), size.height());
    return panel;
}

// A data-entry panel that asks for the room of its lines, so that every field
// shows without scrolling. The lines are measured in the panel's font: the
// size follows a font change and a scaling, told to the layout once the lines
// are arranged.
class TWholeLinesPanel : public TQVXDBMultiEdit {
public:
    // The Minimum vertical policy keeps the layout from squeezing the panel below its hint. After
    // each arrangement of its editors, updateGeometry makes the layout ask sizeHint again.
    explicit TWholeLinesPanel(QWidget* parent) : TQVXDBMultiEdit(parent) {
        setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        AfterArrangeControls = [this](QObject*) { updateGeometry(); };
    }
    // Until the editors are arranged, EditAreaHeight is zero or less and the base hint stands.
    // Otherwise the hint is the edit area plus both frames: a 300-pixel area with a 1-pixel frame
    // asks for 302.
    QSize sizeHint() const override {
        if (EditAreaHeight() <= 0)
            return TQVXDBMultiEdit::sizeHint();
        int height = EditAreaHeight() + 2 * frameWidth();
        // Left narrower than its lines, it scrolls sideways under them.
        FSideways = Sideways();
        // A scroll bar's height is added only when the current width is too narrow, so the hint
        // depends on the width; resizeEvent asks again when that changes.
        if (FSideways)
            height += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        return {EditAreaWidth() + 2 * frameWidth(), height};
    }
    // Narrower it scrolls sideways; the neighbours keep their width.
    QSize minimumSizeHint() const override {
        const QSize least = TQVXDBMultiEdit::minimumSizeHint();
        // Keeping the full height as the minimum stops a parent layout from cutting off the bottom
        // lines; only the width may shrink.
        return EditAreaHeight() <= 0 ? least : QSize(least.width(), sizeHint().height());
    }

protected:
    // Crossing the width at which the sideways scroll bar appears or goes changes the height that
    // sizeHint asks for. The layout is told only then, not on every resize.
    void resizeEvent(QResizeEvent* event) override {
        TQVXDBMultiEdit::resizeEvent(event);
        if (Sideways() != FSideways)
            updateGeometry();
    }

private:
    bool Sideways() const { return EditAreaWidth() + 2 * frameWidth() > width(); }
    mutable bool FSideways = false; // as the last size asked for had it
};

// A list that keeps a few rows in sight however little room its page leaves.
class TFewRowsGrid : public TQVXDbGrid {
public:
    // The least height the quarter list accepts is three rows of the default section height, below
    // the header and inside both frames.
    static constexpr int MinRows = 3;
    using TQVXDbGrid::TQVXDbGrid;
    QSize minimumSizeHint() const override {
        QSize hint = TQVXDbGrid::minimumSizeHint();
        const QHeaderView* titles = horizontalHeader();
        const int rows = std::max(titles->height(), titles->sizeHint().height()) +
                         MinRows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
        // Only raises the base minimum, never lowers it.
        hint.setHeight(std::max(hint.height(), rows));
        return hint;
    }
};

// The room between the game page's sections.
constexpr int SectionSpacing = 4;

// A page's data-entry panel. Each editor it builds is named after its field,
// so that the editor's path ("mePartita/Season") says what it edits.
TQVXDBMultiEdit* DataPanel(QWidget* parent, const QString& name, TInputPanel layout,
                           TDataSource* source, bool wholeLines = false) {
    // wholeLines picks TWholeLinesPanel, which asks for the height of all its lines; the other
    // panels keep the base editor's sizing.
    auto* panel = wholeLines ? new TWholeLinesPanel(parent) : new TQVXDBMultiEdit(parent);
    panel->setObjectName(name);
    // Runs once for each editor the panel creates, before it is shown in the layout.
    panel->OnAfterSetupControl = [](QObject*, QWidget* control, TField* field) {
        control->setObjectName(field->FieldName());
    };
    panel->SetCustomLayout(InputLayoutText(layout));
    panel->SetDataSource(source);
    return panel;
}

TQVXTitle* PageTitle(QWidget* parent, const QString& name, const QString& caption) {
    auto* title = new TQVXTitle(parent);
    title->setObjectName(name);
    title->SetCaption(caption);
    title->setFixedHeight(24);
    return title;
}

// Maps a colour role to the registry's colour. caNeutral, and any value the switch does not list,
// falls through to NeutralColor.
TColor RoleColor(TColorAttribute role) {
    const TCNRegistry* config = GetCNRegistry();
    switch (role) {
    case caOK:
        return config->OKColor();
    case caKO:
        return config->KOColor();
    case caPerc:
        return config->PercColor();
    case caPositive:
        return config->PositiveColor();
    case caNegative:
        return config->NegativeColor();
    case caTotal:
        return config->TotalColor();
    case caPosition:
        return config->PositionColor();
    case caScore:
        return config->ScoreColor();
    case caTime:
        return config->TimeColor();
    case caFoul:
        return config->FoulColor();
    case caNeutral:
        break;
    }
    return config->NeutralColor();
}

// Picture names are read-only for typing; the picture actions write them.
void WritePictureName(TField* field, const QString& name) {
    // The field's read-only flag is lifted only for this write. The scope guard restores the old
    // value even if the write throws. An empty name clears the field instead of storing an empty
    // string.
    const bool readOnly = field->ReadOnly();
    field->SetReadOnly(false);
    const TScopeExit restore([field, readOnly] { field->SetReadOnly(readOnly); });
    if (name.isEmpty())
        field->Clear();
    else
        field->SetAsStringValue(name);
}

// The side list shows large icons with their captions below, as an icon view.
class TIconAboveText : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Puts the icon above the text, centres the caption and wraps it. Eliding is turned off, so a
    // long caption wraps instead of being cut with an ellipsis.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        option->features |= QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideNone;
    }
};

// Keeps the side list's one column as wide as the list, so that its captions
// are centred and wrapped in the list's own width, also when the form is
// scaled below the column's default width. (The list shows no header, and a
// hidden header never stretches its sections.)
class TColumnFillsList : public QObject {
public:
    // Parenting to the view ties the filter's life to it. A minimum section size of 1 lets the
    // column narrow to any list width. The filter watches the viewport, whose width leaves out the
    // frame and the vertical scroll bar.
    explicit TColumnFillsList(QTreeView* view) : QObject(view), FView(view) {
        view->header()->setMinimumSectionSize(1);
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Each viewport resize sets column 0 to the viewport's width, so wrapped captions are
        // centred in the visible part. The event is still passed on.
        if (event->type() == QEvent::Resize)
            FView->setColumnWidth(0, FView->viewport()->width());
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView* FView;
};

// The width a header section needs to show its title whole, in the header's
// own font and margins (and the sort mark's room where it shows).
int TitleSectionWidth(const QHeaderView* header, int section) {
    // A header with no model, or with an empty title, needs no width; returning 0 leaves the
    // column as it is.
    const QString title = header->model()
                              ? header->model()->headerData(section, Qt::Horizontal).toString()
                              : QString();
    if (title.isEmpty())
        return 0;
    const QStyle* style = header->style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The sort mark's room counts only for the section that shows the mark.
    const int mark = header->isSortIndicatorShown() && header->sortIndicatorSection() == section
                         ? style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin
                         : 0;
    // Example: a 60-pixel title with 4-pixel margins and no sort mark needs 60 + 8 = 68 pixels.
    return QFontMetrics(header->font()).horizontalAdvance(title) + 2 * margin + mark;
}

// Keeps every column at least as wide as its title. The designed widths are
// pixels: the form's scaling and the font page resize them in proportion, the
// header's margins stay put, and a title of a big font outgrows its column.
// Measured again when a section, the header's font or a title changes.
class TTitlesWhole : public QObject {
public:
    // The filter is parented to the grid, so it goes with it. A resize of one section re-measures
    // that section; a change in the section count or in the header data re-measures all of them.
    // WidenAll at the end checks the columns as they were built.
    explicit TTitlesWhole(TDBGrid* grid) : QObject(grid), FGrid(grid) {
        QHeaderView* header = grid->horizontalHeader();
        header->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this,
                [this](int section, int, int size) { Widen(section, size); });
        connect(header, &QHeaderView::sectionCountChanged, this, [this] { WidenAll(); });
        connect(header->model(), &QAbstractItemModel::headerDataChanged, this,
                [this] { WidenAll(); });
        WidenAll();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A font change, a style change and the first showing change the text width without
        // resizing any section, so these also re-measure every column.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::Show)
            WidenAll();
        return QObject::eventFilter(watched, event);
    }

private:
    // Only widens: a column already wide enough keeps its size. A section with no matching column
    // is left alone.
    void Widen(int section, int size) {
        TColumn* column = FGrid->Columns().Items(section);
        const int need = TitleSectionWidth(FGrid->horizontalHeader(), section);
        if (column && size < need)
            column->SetWidth(need);
    }
    void WidenAll() {
        for (int i = 0; i < FGrid->Columns().Count(); ++i)
            Widen(i, FGrid->horizontalHeader()->sectionSize(i));
    }
    TDBGrid* FGrid;
};

// A caption whose first glyph reaches left of where it starts ("J") would be
// cut at the label's edge: a left margin as wide as the overhang, kept in step
// with the label's font.
class TFirstGlyphInside : public QObject {
public:
    // Sets the margin once now, and again on each font change of the label through the filter
    // installed on it.
    explicit TFirstGlyphInside(QLabel* label) : QObject(label), FLabel(label) {
        label->installEventFilter(this);
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange)
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void Apply() {
        // The tight bounding rect's left edge is negative when the first glyph's ink starts left
        // of the pen position, and that overhang becomes the left margin. For example, left -2
        // gives a 2-pixel margin, and left 1 gives none.
        const int ink = QFontMetrics(FLabel->font()).tightBoundingRect(FLabel->text()).left();
        FLabel->setContentsMargins(std::max(0, -ink), 0, 0, 0);
    }
    QLabel* FLabel;
};

} // namespace

// The build order matters. The Sex lists come before the exposers that use them, and the exposers
// and sources come before the panels and grids bound to them. The actions come before BuildIcons,
// which sets their icons. The pages come before BuildSideList, which fills mnView and reads
// ilToolBar.
TfmInput::TfmInput(TActiveContext context) : TfmBase(nullptr), FActiveContext(context) {
    setObjectName(QStringLiteral("fmInput"));
    SetCaption(QStringLiteral("Edit Game"));
    resize(1078, 654);
    setMinimumSize(400, 300);

    // The allowed values of "Sex", as the team class gives them.
    {
        // A throwaway team object is created only to ask the team class for the allowed Sex values
        // and their descriptions. WireExposers then passes both lists to CreateInputFields.
        TInstantRef<TCNTeam> probe = CreateCNObject<TCNTeam>();
        TStringList values, descriptions;
        probe->GetLookupValues(QStringLiteral("Sex"), values);
        probe->GetLookupDescriptions(QStringLiteral("Sex"), descriptions);
        FSexValues = values.ToQStringList();
        FSexDescriptions = descriptions.ToQStringList();
    }

    WireExposers();
    BuildActions();
    BuildIcons();
    BuildPages();
    BuildSideList();
    ReadState(QStringLiteral("fmInput"));
}

// Deletes the direct child widgets first, while the exposers and data sources they are bound to
// still exist. The remaining QObject children, such as exposers, sources and lists, are deleted
// afterwards with the base object.
TfmInput::~TfmInput() {
    // The controls go before the exposers and sources they show.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

// ---------------------------------------------------------------------------
// Building

void TfmInput::WireExposers() {
    // Each call creates an exposer for one kind of input object, gives it that kind's class and
    // fields, and puts a data source over it. The references store both in the named members.
    auto makeExposer = [this](const char* name, TQVInstantExposer*& exposer, TDataSource*& source,
                              TInputExposer which) {
        exposer = new TQVInstantExposer(this);
        exposer->setObjectName(QLatin1String(name));
        exposer->SetGetDictionaryAttributes(false);
        exposer->SetObjectClassName(InputObjectClass(which));
        CreateInputFields(*exposer, which, FSexValues, FSexDescriptions);
        source = new TQVDataSource(this);
        source->SetDataSet(exposer);
    };
    makeExposer("exPartita", exPartita, dsPartita, ieGame);
    makeExposer("exSquadra", exSquadra, dsSquadra, ieTeam);
    // The own and opponent exposers share the team kind; SetPartita gives them different subjects.
    makeExposer("exOpponents", exOpponents, dsOpponents, ieTeam);
    makeExposer("exScoring", exScoring, dsScoring, ieScoring);
    makeExposer("exQuarters", exQuarters, dsQuarters, ieQuarters);
    makeExposer("exPlayers", exPlayers, dsPlayers, iePlayers);
    for (TQVInstantExposer* ex : {exSquadra, exOpponents})
        ex->SetOptions(eoSyncEdit);
    exPartita->SetOptions(0);
    exScoring->SetContainerName(QStringLiteral("Scoring_Rules"));
    // Every page edits as soon as the user types (the rosters also have an
    // Edit action); the quarters are only shown.
    for (TDataSource* source : {dsPartita, dsSquadra, dsOpponents, dsScoring, dsPlayers})
        source->SetAutoEdit(true);

    // In content mode with dsPartita as master, the exposer lists the Quarters container of the
    // game that dsPartita shows.
    exQuarters->SetMode(TInstantAccessMode::amContent);
    exQuarters->SetContainerName(QStringLiteral("Quarters"));
    exQuarters->SetOptions(eoSyncEdit);
    exQuarters->SetMasterSource(dsPartita);
    dsQuarters->SetAutoEdit(false);

    // The players exposer lists the Players container of whichever team source is its master.
    // SetPartita and ShowContext switch it between dsSquadra and dsOpponents.
    exPlayers->SetMode(TInstantAccessMode::amContent);
    exPlayers->SetContainerName(QStringLiteral("Players"));
    exPlayers->SetFieldOptions(foObjects | foThorough);
    exPlayers->SetOptions(eoSyncEdit);
    exPlayers->SetRefreshLayoutFields(QStringLiteral("Id"));
    exPlayers->OnCalcFields = CalcPlayedTimeStr;
    // The dataset events go to the form's Players* methods. BeforeInsert and BeforeDelete can stop
    // the operation by raising an error or calling Abort.
    exPlayers->BeforeInsert = [this](TDataSet* ds) { PlayersBeforeInsert(ds); };
    exPlayers->AfterInsert = [this](TDataSet* ds) { PlayersAfterInsert(ds); };
    exPlayers->BeforePost = [this](TDataSet*) { PlayersBeforePost(); };
    exPlayers->AfterPost = [this](TDataSet* ds) { PlayersAfterPost(ds); };
    exPlayers->BeforeDelete = [this](TDataSet* ds) { PlayersBeforeDelete(ds); };
    exPlayers->AfterScroll = [this](TDataSet* ds) { PlayersAfterScroll(ds); };
    exPlayers->AfterDelete = [this](TDataSet*) { UpdateRosterTitle(); };
    // Once a record enters edit, focus moves into the player details unless one of their editors
    // already has it, so an Edit from the grid or the tool bar lands in a field. This is skipped
    // while the form is hidden.
    exPlayers->AfterEdit = [this](TDataSet*) {
        if (isVisible() && !mePlayer->GetFocusedEditControl())
            mePlayer->SetFocusEdit();
    };
    exPartita->FieldByName(QStringLiteral("Date_Time"))
        ->SetEditMask(QLatin1String(DateTimeEditMask));
    // The map-type group follows the box as it is ticked, not only once confirmed.
    exPartita->FieldByName(QStringLiteral("UseShootingMap"))->OnChange = [this](TField*) {
        UpdateMapType();
    };

    // Scrolling or cancelling either team fills its colour boxes, preview and pictures again from
    // the record, so a cancel also clears unposted colour choices from the screen.
    exSquadra->AfterScroll = [this](TDataSet*) { TeamScrolled(true); };
    exOpponents->AfterScroll = [this](TDataSet*) { TeamScrolled(false); };
    exSquadra->AfterCancel = [this](TDataSet*) { TeamScrolled(true); };
    exOpponents->AfterCancel = [this](TDataSet*) { TeamScrolled(false); };
}

void TfmInput::BuildActions() {
    alInput = new TActionList(this);
    alInput->setObjectName(QStringLiteral("alInput"));
    // Their icons come from the three lists of BuildIcons.
    CreateFormActions(this, alInput, ActionSpecs);

    // Wraps a step that takes no arguments into the OnExecute signature, which passes the action.
    auto run = [](std::function<void()> step) { return [step](TBasicAction*) { step(); }; };
    acLoadPhoto->OnExecute = run([this] { LoadPicture(); });
    acAnnullaPicture->OnExecute = run([this] { ClearPicture(); });
    // Insert, Edit and Delete always act on the players exposer; UpdateActions enables them only
    // on the two roster pages.
    acDataSetInsert->OnExecute = run([this] { exPlayers->Insert(); });
    acDataSetEdit->OnExecute = run([this] { exPlayers->Edit(); });
    acDataSetDelete->OnExecute = run([this] { exPlayers->Delete(); });
    acDataSetPost->OnExecute = run([this] { DataSetPost(); });
    // Discard cancels on whichever exposer the current page edits.
    acDataSetCancel->OnExecute = run([this] {
        if (TQVInstantExposer* ex = CurrentExposer())
            ex->Cancel();
    });
    acConferma->OnExecute = run([this] { Conferma(); });
    acAbbandona->OnExecute = run([this] { Abbandona(); });
    acLoad->OnExecute = run([this] { LoadFile(); });
    acSave->OnExecute = run([this] { SaveFile(); });
    // Help opens the help context from the current page's row in the page table.
    acHelp->OnExecute = run([this] { ShowHelpContext(InputPageOf(FCurrentContext).HelpContext); });
    AddHelpAction(acHelp);
    // The action list's update hook recomputes the action states through UpdateActions and reports
    // the update as handled.
    alInput->OnUpdate = [this](TBasicAction*, bool& handled) {
        UpdateActions();
        handled = true;
    };
}

// Creates three lists of 24-pixel glyphs. The normal list follows the style's colour rule. The
// disabled list is faded and the hot list strengthened by IconFadePercent from the normal font
// colour, and all three share the normal list's mask colour.
void TfmInput::BuildIcons() {
    ilToolBar = new TIconFontImageList(this, 24);
    ilToolBar->setObjectName(QStringLiteral("ilToolBar"));
    ilToolBar->ApplyColorRule(TStyleManager::ActiveStyleName());
    ilToolBarDisabled = new TIconFontImageList(this, 24);
    ilToolBarDisabled->setObjectName(QStringLiteral("ilToolBarDisabled"));
    ilToolBarHot = new TIconFontImageList(this, 24);
    ilToolBarHot->setObjectName(QStringLiteral("ilToolBarHot"));
    // The base is the normal list's font colour as the current style draws it; the disabled and
    // hot colours are derived from it once, here.
    const QRgb base = TColorToQColor(StyledColor(ilToolBar->FontColor())).rgba();
    ilToolBarDisabled->SetFontColor(
        QColorToTColor(QColor::fromRgba(FadeIconColor(base, IconFadePercent))));
    ilToolBarHot->SetFontColor(
        QColorToTColor(QColor::fromRgba(StrengthenIconColor(base, IconFadePercent))));
    for (TIconFontImageList* list : {ilToolBarDisabled, ilToolBarHot})
        list->SetMaskColor(ilToolBar->MaskColor());
    // Each action's glyph is added to all three lists, and its icon gets one pixmap each for the
    // Normal, Disabled and Active modes. The tool bar then shows faded and hot icons without
    // drawing them again.
    for (const TFormActionRow<TfmInput>& desc : ActionSpecs) {
        const QString name = QLatin1String(desc.Icon);
        for (TIconFontImageList* list : {ilToolBar, ilToolBarDisabled, ilToolBarHot})
            list->Add(name);
        QIcon icon;
        icon.addPixmap(ilToolBar->Pixmap(ilToolBar->IndexOf(name)), QIcon::Normal);
        icon.addPixmap(ilToolBarDisabled->Pixmap(ilToolBarDisabled->IndexOf(name)),
                       QIcon::Disabled);
        icon.addPixmap(ilToolBarHot->Pixmap(ilToolBarHot->IndexOf(name)), QIcon::Active);
        (this->*desc.Field)->setIcon(icon);
    }
}

// Stacks three sections, each under its title: the game panel, the specifics row (quarter panel
// and map-type group) and the quarter list.
QWidget* TfmInput::BuildGamePage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // Each title heads its panel; a little room only between the sections.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(PageTitle(page, QStringLiteral("ttPartita"),
                                QStringLiteral("Game Day, place and other data")));
    // The two panels take the height of their lines; the quarter list, the
    // one part that may scroll, takes what is left.
    mePartita = DataPanel(page, QStringLiteral("mePartita"), ipGame, dsPartita, true);
    column->addWidget(mePartita);
    column->addSpacing(SectionSpacing);
    column->addWidget(
        PageTitle(page, QStringLiteral("ttSpecifics"), QStringLiteral("Game specifics")));
    auto* specifics = new QHBoxLayout;
    // meQuarters also edits game fields through dsPartita, using the game-specifics layout.
    // CheckControls makes it read-only once the game has started.
    meQuarters = DataPanel(page, QStringLiteral("meQuarters"), ipGameSpecifics, dsPartita, true);
    specifics->addWidget(meQuarters, 1);
    gbMapType = new TQVXGroupBox(page);
    gbMapType->setObjectName(QStringLiteral("gbMapType"));
    gbMapType->setTitle(QStringLiteral("Shooting-Map selection"));
    // At least the designed width, wider where a big font needs it.
    gbMapType->setMinimumWidth(194);
    // The Fixed horizontal policy keeps the group at its hint width and leaves any extra width to
    // meQuarters, which has stretch 1.
    gbMapType->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* maps = new QHBoxLayout(gbMapType);
    // Each choice gives the member to fill, the panel's object name, its caption and the map-type
    // code stored on the panel.
    struct TMapChoice {
        TPanel* TfmInput::*Member;
        const char* Name;
        const char* Caption;
        const char* Type;
    };
    for (const TMapChoice& choice :
         {TMapChoice{&TfmInput::pnlMapPRO, "pnlMapPRO", "NBA", "PRO"},
          TMapChoice{&TfmInput::pnlMapSTD, "pnlMapSTD", "Standard", "STD"}}) {
        auto* panel = new TPanel(gbMapType);
        panel->setObjectName(QLatin1String(choice.Name));
        auto* box = new QVBoxLayout(panel);
        auto* picture = new QLabel(panel);
        // Each panel shows a 72x60 drawing of its court type above the caption.
        picture->setPixmap(MapTypePicture(QLatin1String(choice.Type), QSize(72, 60)));
        auto* caption = new TLabel(panel);
        caption->SetCaption(QLatin1String(choice.Caption));
        // The caption's name is derived from the panel's: 'pnlMapPRO' drops 'pnl' and becomes
        // 'lbMapPRO'.
        caption->setObjectName(QStringLiteral("lb") + QLatin1String(choice.Name).mid(3));
        caption->setAlignment(Qt::AlignCenter);
        box->addWidget(picture, 0, Qt::AlignCenter);
        box->addWidget(caption);
        // The MapType property marks the panel as a map choice. eventFilter turns a press on such
        // a panel into SetMapType, and UpdateMapType highlights the panel whose type equals the
        // game's. The picture and caption ignore the mouse, so clicks reach the panel.
        panel->setProperty("MapType", QLatin1String(choice.Type));
        panel->installEventFilter(this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        maps->addWidget(panel);
        this->*choice.Member = panel;
    }
    specifics->addWidget(gbMapType);
    column->addLayout(specifics);
    column->addSpacing(SectionSpacing);
    column->addWidget(
        PageTitle(page, QStringLiteral("ttQuarters"), QStringLiteral("Quarter summary")));
    dgQuarters = new TFewRowsGrid(page);
    dgQuarters->setObjectName(QStringLiteral("dgQuarters"));
    // The grid is read-only with whole-row selection. Its custom columns come from QuarterColumns
    // with their designed widths, and TTitlesWhole then widens any column too narrow for its
    // title.
    dgQuarters->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect);
    dgQuarters->SetReadOnly(true);
    dgQuarters->Columns().SetState(csCustomized);
    for (const TInputColumnSpec& desc : QuarterColumns()) {
        TColumn* col = dgQuarters->Columns().Add();
        col->SetFieldName(QLatin1String(desc.Field));
        col->SetWidth(desc.Width);
    }
    dgQuarters->SetDataSource(dsQuarters);
    new TTitlesWhole(dgQuarters);
    // Stretch 1 gives the quarter list all the leftover height, while the panels above keep their
    // hints.
    column->addWidget(dgQuarters, 1);
    return page;
}

// One builder serves both team pages, and own picks the members, names and sources. Names end in
// 'Own' or 'Opp', so every control on the two pages has its own name.
QWidget* TfmInput::BuildTeamPage(bool own) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(
        PageTitle(page, own ? QStringLiteral("ttSquadra") : QStringLiteral("ttOpponents"),
                  own ? QStringLiteral("Own Team") : QStringLiteral("Opponent Team")));
    auto* row = new QHBoxLayout;
    TQVXDBMultiEdit* panel =
        DataPanel(page, own ? QStringLiteral("meSquadra") : QStringLiteral("meOpponents"), ipTeam,
                  own ? dsSquadra : dsOpponents);
    (own ? meSquadra : meOpponents) = panel;
    row->addWidget(panel, 1);

    auto* jersey = new QVBoxLayout;
    auto* preview = new TfmMaglia(page);
    // The jersey preview is drawn on the page's window colour.
    preview->SetBackGroundColor(QColorToTColor(page->palette().color(QPalette::Window)));
    (own ? fmMagliaOwn : fmMagliaOpp) = preview;
    jersey->addWidget(preview, 0, Qt::AlignHCenter);
    // Adds a caption and a colour box to the jersey column; the label's name comes from the box's,
    // so 'cbJerseyOwn' gives 'lbJerseyOwn'. Any change of the box's index calls ColorChanged for
    // this side, which TeamScrolled silences while it fills the boxes.
    auto colorBox = [&](const QString& caption, const QString& name) {
        auto* label = new TLabel(page);
        label->SetCaption(caption);
        label->setObjectName(QStringLiteral("lb") + name.mid(2));
        // The helper is parented to the label and lives as long as the label does.
        new TFirstGlyphInside(label);
        jersey->addWidget(label);
        auto* box = new TQVXColorBox(page);
        box->setObjectName(name);
        jersey->addWidget(box);
        connect(box, &QComboBox::currentIndexChanged, this, [this, own] { ColorChanged(own); });
        return box;
    };
    const QString suffix = own ? QStringLiteral("Own") : QStringLiteral("Opp");
    (own ? cbJerseyOwn : cbJerseyOpp) =
        colorBox(QStringLiteral("Jersey color"), "cbJersey" + suffix);
    (own ? cbNumberOwn : cbNumberOpp) =
        colorBox(QStringLiteral("Number color"), "cbNumber" + suffix);
    jersey->addStretch();
    row->addLayout(jersey);
    column->addLayout(row, 1);

    auto* pictures = new QHBoxLayout;
    auto addPicture = [&](const QString& title, TPanel* pnl) {
        auto* box = new QVBoxLayout;
        auto* label = new TLabel(page);
        label->SetCaption(title);
        // The label's name comes from the panel's: 'pnlLogoOwn' gives 'lbLogoOwn'.
        label->setObjectName(QStringLiteral("lb") + pnl->objectName().mid(3));
        box->addWidget(label);
        box->addWidget(pnl);
        pictures->addLayout(box);
    };
    // The logo frame is 140x140. The wallpaper preview is 160x120, while its caption shows
    // 800x600.
    TPanel* logo = PicturePanel(page, "pnlLogo" + suffix, QStringLiteral("140x140"),
                                own ? imgLogoOwn : imgLogoOpp, QSize(140, 140));
    TPanel* wallpaper = PicturePanel(page, "pnlBackground" + suffix, QStringLiteral("800x600"),
                                     own ? imgBackgroundOwn : imgBackgroundOpp, QSize(160, 120));
    (own ? pnlLogoOwn : pnlLogoOpp) = logo;
    (own ? pnlBackgroundOwn : pnlBackgroundOpp) = wallpaper;
    addPicture(QStringLiteral("Team Logo"), logo);
    addPicture(QStringLiteral("Wallpaper"), wallpaper);
    pictures->addStretch();
    column->addLayout(pictures);
    return page;
}

// One roster page serves both players contexts; which roster it shows depends on the players
// exposer's master, which ShowContext sets.
QWidget* TfmInput::BuildPlayersPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    lbRoster = new QLabel(page);
    // Names the team, as the game file writes it.
    lbRoster->setTextFormat(Qt::PlainText);
    lbRoster->setObjectName(QStringLiteral("lbRoster"));
    column->addWidget(lbRoster);
    dgPlayers = new TQVXDbGrid(page);
    dgPlayers->setObjectName(QStringLiteral("dgPlayers"));
    dgPlayers->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect);
    dgPlayers->SetReadOnly(true);
    dgPlayers->Columns().SetState(csCustomized);
    for (const TInputColumnSpec& desc : PlayerColumns()) {
        TColumn* col = dgPlayers->Columns().Add();
        col->SetFieldName(QLatin1String(desc.Field));
        col->SetWidth(desc.Width);
        if (desc.Title)
            col->Title().SetCaption(QLatin1String(desc.Title));
    }
    dgPlayers->SetDataSource(dsPlayers);
    new TTitlesWhole(dgPlayers);
    dgPlayers->SetDefaultDrawing(false);
    // Draws the cells itself. Cells that are neither selected nor focused are drawn bold. In
    // columns that PlayerColumnColorRole maps to a role, they also take that role's colour with a
    // contrasting font. Selected and focused cells keep the default colours, and the default
    // drawing then paints the cell.
    dgPlayers->OnDrawColumnCell = [](TDBGrid* grid, const QRect& rect, int dataCol, TColumn* col,
                                     TGridDrawState state) {
        TCanvas* canvas = grid->Canvas();
        const bool plain = !(state & (gdSelected | gdFocused));
        TColorAttribute role;
        if (plain && col && PlayerColumnColorRole(col->FieldName(), role)) {
            const TColor back = RoleColor(role);
            canvas->Brush.Color = back;
            canvas->FontColor = GetContrastColor(back, true);
        }
        if (plain)
            canvas->Font.setBold(true);
        grid->DefaultDrawColumnCell(rect, dataCol, col, state);
    };
    // A double-click edits only when Edit is enabled, that is, on a roster page while no record is
    // being edited.
    dgPlayers->OnDblClick = [this](TDBGrid*) {
        if (acDataSetEdit->isEnabled())
            acDataSetEdit->Execute();
    };
    // The photo stands beside the roster, whose columns scroll anyway: the
    // player's details take the page's whole width, so that none of their
    // right-hand fields is cut off on a laptop's screen.
    auto* roster = new QHBoxLayout;
    roster->addWidget(dgPlayers, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(PageTitle(page, QStringLiteral("ttPicture"), QStringLiteral("Picture")));
    // The photo frame is 150x180. Its panel caption is empty, because the title above names it.
    pnlPhoto = PicturePanel(page, QStringLiteral("pnlPhoto"), QString(), imgPhoto, QSize(150, 180));
    right->addWidget(pnlPhoto);
    right->addStretch();
    roster->addLayout(right);
    column->addLayout(roster, 1);

    column->addWidget(
        PageTitle(page, QStringLiteral("ttPlayer"), QStringLiteral("Player details")));
    // The player details stretch with factor 1, like the roster row above, and the two share the
    // page's height.
    mePlayer = DataPanel(page, QStringLiteral("mePlayer"), ipPlayer, dsPlayers);
    column->addWidget(mePlayer, 1);
    return page;
}

QWidget* TfmInput::BuildScoringPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(
        PageTitle(page, QStringLiteral("ttScore"), QStringLiteral("Scoring rules by actions")));
    meScore = DataPanel(page, QStringLiteral("meScore"), ipScoring, dsScoring);
    column->addWidget(meScore, 1);
    return page;
}

// Assembles the menu, the tool bar, the side list beside the page control, and the button row,
// then makes the picture panels react to clicks.
void TfmInput::BuildPages() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    // The menu titles are menu items of their own, so that they are
    // translated with the form.
    auto* menu = new TMainMenu(this);
    menu->setObjectName(QStringLiteral("mmInput"));
    // Each menu is a TMenuItem title carrying its own QMenu, and a null entry in the list adds a
    // separator. The QMenu is returned so that View can be filled later.
    auto addMenu = [this, menu](const char* name, const char* caption,
                                std::initializer_list<QAction*> actions) {
        auto* title = new TMenuItem(this);
        title->setObjectName(QStringLiteral("mi") + QLatin1String(name));
        title->SetCaption(QLatin1String(caption));
        auto* items = new QMenu(this);
        items->setObjectName(QStringLiteral("mn") + QLatin1String(name));
        for (QAction* action : actions) {
            if (action)
                items->addAction(action);
            else
                items->addSeparator();
        }
        title->setMenu(items);
        menu->Add(title);
        return items;
    };
    addMenu("File", "File", {acLoad, acSave, nullptr, acConferma, acAbbandona});
    // View starts empty; BuildSideList adds one entry for each offered page.
    mnView = addMenu("View", "View", {});
    addMenu("Edit", "Edit", {acDataSetInsert, acDataSetEdit, acDataSetDelete});
    addMenu("Picture", "Picture", {acLoadPhoto, acAnnullaPicture});
    addMenu("Help", "Help", {acHelp});
    root->setMenuBar(menu);

    tbInput = new QToolBar(this);
    tbInput->setObjectName(QStringLiteral("tbInput"));
    tbInput->setIconSize(QSize(24, 24));
    tbInput->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbInput->addActions({acLoad, acSave});
    tbInput->addSeparator();
    tbInput->addActions({acDataSetInsert, acDataSetEdit, acDataSetDelete});
    tbInput->addSeparator();
    tbInput->addActions({acLoadPhoto, acAnnullaPicture});
    root->addWidget(tbInput);

    auto* body = new QHBoxLayout;
    IconView = new TQVXListView(this);
    IconView->setObjectName(QStringLiteral("IconView"));
    IconView->setFixedWidth(95);
    IconView->setIconSize(QSize(32, 32));
    IconView->SetShowColumnHeaders(false);
    IconView->setRootIsDecorated(false);
    IconView->setIndentation(0);
    IconView->setWordWrap(true);
    IconView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new TColumnFillsList(IconView);
    IconView->setItemDelegate(new TIconAboveText(IconView));
    body->addWidget(IconView);

    pcInput = new TPageControl(this);
    pcInput->setObjectName(QStringLiteral("pcInput"));
    // With the tab bar hidden, the side list and the View menu are the only ways to switch pages.
    pcInput->tabBar()->hide();
    struct TSheet {
        TTabSheet* TfmInput::*Member;
        const char* Name;
        const char* Caption;
    };
    // There are five sheets for six contexts, because both roster contexts share tsPlayers.
    // contents below must follow the same order as sheets.
    const TSheet sheets[] = {
        {&TfmInput::tsPartita, "tsPartita", "Game info"},
        {&TfmInput::tsSquadra, "tsSquadra", "Own team"},
        {&TfmInput::tsPlayers, "tsPlayers", "Players"},
        {&TfmInput::tsOpponents, "tsOpponents", "Opponent"},
        {&TfmInput::tsScoring, "tsScoring", "Valutation rules"},
    };
    QWidget* contents[] = {BuildGamePage(), BuildTeamPage(true), BuildPlayersPage(),
                           BuildTeamPage(false), BuildScoringPage()};
    for (std::size_t i = 0; i < std::size(sheets); ++i) {
        auto* sheet = new TTabSheet(pcInput);
        sheet->setObjectName(QLatin1String(sheets[i].Name));
        sheet->SetCaption(QLatin1String(sheets[i].Caption));
        sheet->SetPageControl(pcInput);
        auto* fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(4, 4, 4, 4);
        // Each built page is moved into its sheet with a 4-pixel margin, and the sheet is stored
        // in the member named by its row.
        contents[i]->setParent(sheet);
        fill->addWidget(contents[i]);
        this->*sheets[i].Member = sheet;
    }
    body->addWidget(pcInput, 1);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    struct TButtonSpec {
        TButton* TfmInput::*Member;
        const char* Name;
        TAction* Action;
    };
    const TButtonSpec buttonSpecs[] = {
        {&TfmInput::bbPost, "bbPost", acDataSetPost},
        {&TfmInput::bbCancel, "bbCancel", acDataSetCancel},
        {&TfmInput::bbHelp, "bbHelp", acHelp},
        {&TfmInput::btOK, "btOK", acConferma},
        {&TfmInput::btCancel, "btCancel", acAbbandona},
    };
    // bbPost and bbCancel act on the current record, and btOK and btCancel on the whole dialog.
    // The stretch after bbHelp pushes OK and Cancel to the right. Each button is bound to its
    // action.
    for (const TButtonSpec& desc : buttonSpecs) {
        auto* button = new TButton(this);
        button->setObjectName(QLatin1String(desc.Name));
        button->SetAction(desc.Action);
        buttons->addWidget(button);
        if (desc.Member == &TfmInput::bbHelp)
            buttons->addStretch();
        this->*desc.Member = button;
    }
    root->addLayout(buttons);

    // The form filters the five picture panels for presses, double-clicks and focus. Their
    // children ignore the mouse, so each click lands on the panel itself.
    for (TPanel* panel : {pnlLogoOwn, pnlBackgroundOwn, pnlLogoOpp, pnlBackgroundOpp, pnlPhoto}) {
        panel->installEventFilter(this);
        for (QWidget* child : panel->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void TfmInput::BuildSideList() {
    // Only pages whose bit is set in FActiveContext get a side-list item and a View entry. The
    // page's context is stored in the item's UserRole data and in the action's data.
    for (const TInputPage& page : InputPages()) {
        if (!FActiveContext.test(std::size_t(page.Context)))
            continue;
        const QString caption = ContextDescription(page.Context);
        // The page icon is added to ilToolBar and read back at its new index.
        const QIcon icon = ilToolBar->Icon(ilToolBar->Add(QLatin1String(page.Icon)));
        QTreeWidgetItem* item = IconView->AddItem(caption);
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, int(page.Context));
        QAction* view = mnView->addAction(icon, caption);
        view->setData(int(page.Context));
        const TContext context = page.Context;
        // While a record is being edited, a View entry only beeps; UpdateActions disables the side
        // list at the same time.
        connect(view, &QAction::triggered, this, [this, context] {
            if (Editing())
                Beep();
            else
                SelectContext(context);
        });
    }
    // Connected after the items are added, so filling the list switches no page. Selecting the
    // first item then shows its page through IconViewChanged.
    connect(IconView, &QTreeWidget::itemSelectionChanged, this, [this] { IconViewChanged(); });
    if (IconView->topLevelItemCount() > 0)
        IconView->setCurrentItem(IconView->topLevelItem(0));
}

// ---------------------------------------------------------------------------
// Game, pages and enabling

void TfmInput::SetPartita(TCNGame* value) {
    // Closes every exposer, dependants first, before the game changes, so no view reads the old
    // objects. A null game leaves them all closed, and the four with their own subjects lose them.
    for (TQVInstantExposer* ex :
         {exPlayers, exQuarters, exPartita, exSquadra, exOpponents, exScoring})
        ex->Close();
    FPartita = value;
    if (!value) {
        for (TQVInstantExposer* ex : {exPartita, exSquadra, exOpponents, exScoring})
            ex->SetSubject(nullptr);
        return;
    }
    value->Unchanged();
    exPartita->SetSubject(value);
    exSquadra->SetSubject(value->Team());
    exOpponents->SetSubject(value->Opponents());
    exScoring->SetSubject(value->Scoring_Rules());
    // Masters open before their dependants: the quarters follow dsPartita, and the players follow
    // the team source picked by the current page.
    for (TQVInstantExposer* ex : {exPartita, exSquadra, exOpponents, exScoring})
        ex->Open();
    exQuarters->Open();
    exPlayers->SetMasterSource(OnOwnSide() ? dsSquadra : dsOpponents);
    exPlayers->Open();
    // Fills both team pages' colour boxes, previews and pictures from the new teams.
    TeamScrolled(true);
    TeamScrolled(false);
    UpdateMapType();
    UpdateRosterTitle();
}

// Picture names are resolved against this folder, so once a game is shown, both teams' pictures
// and the player photo are loaded again.
void TfmInput::SetPartitaPath(const QString& value) {
    FPartitaPath = WithSeparator(value);
    if (FPartita) {
        TeamScrolled(true);
        TeamScrolled(false);
        PlayersAfterScroll(exPlayers);
    }
}

// A non-empty team file puts the editor into team-file mode: FormShow goes straight to the own
// team, and Conferma writes the team to this file.
void TfmInput::SetTeamFile(const QString& value) {
    FTeamFile = value;
    FModifyTeam = !value.isEmpty();
}

// Once the game has started, the quarters panel and the player's Id become read-only.
void TfmInput::CheckControls() {
    const bool started = FPartita && FPartita->IsStarted();
    meQuarters->SetReadOnly(started);
    mePlayer->SetEditReadOnlyByFieldName(QStringLiteral("Id"), started);
}

void TfmInput::FormCreate(QObject* sender) {
    TfmBase::FormCreate(sender);
    // The roster's short column titles are the grid's, translated with the
    // form: the fields take them, so that mapping the fields keeps them. All
    // are read first, as each field's change maps the fields again.
    std::vector<std::pair<TField*, QString>> titles;
    // Only columns that have a field in the players exposer and a non-empty title are collected.
    for (int i = 0; i < dgPlayers->Columns().Count(); ++i) {
        const TColumn* column = dgPlayers->Columns()[i];
        if (TField* field = exPlayers->FindField(column->FieldName());
            field && !column->Title().Caption().isEmpty())
            titles.emplace_back(field, column->Title().Caption());
    }
    // A field without the TQVFieldCaptions interface keeps its own title.
    for (const auto& [field, title] : titles)
        if (auto* captions = dynamic_cast<TQVFieldCaptions*>(field))
            captions->SetColumnTitle(title);
}

// In team-file mode only the own-team page is selected, and the rest is skipped. Otherwise the
// current page is shown again now that it may take focus, and the window grows to fit the game
// page. A game with no season opens its record in edit.
void TfmInput::FormShow(QObject* sender) {
    TfmBase::FormShow(sender);
    CheckControls();
    if (FModifyTeam) {
        SelectContext(cxOwnTeam);
        return;
    }
    ShowContext(FCurrentContext);
    FitGamePage();
    if (FPartita && FPartita->Season().isEmpty() && exPartita->Active())
        exPartita->Edit();
    mePartita->SetFocusEdit();
}

// A DPI change alters the pages' sizes, so the game page is fitted again.
void TfmInput::ScaleForPPI(int newPPI) {
    TfmBase::ScaleForPPI(newPPI);
    FitGamePage();
}

// Grows the window, never shrinks it, just enough for the game page's widest line and least
// height, within the screen's free area. Nothing happens while the form is hidden or when the game
// page is not offered.
void TfmInput::FitGamePage() {
    // The pages share the place of the shown one, laid out only while shown.
    QWidget* shown = pcInput ? pcInput->currentWidget() : nullptr;
    if (!isVisible() || !shown || !FActiveContext.test(std::size_t(cxGame)))
        return;
    // Activating the layout first brings the shown page's size up to date before it is compared.
    layout()->activate();
    // The panels' lines as wide as they ask; below them the rows the list needs at least.
    const QSize missing(tsPartita->sizeHint().width() - shown->width(),
                        tsPartita->minimumSizeHint().height() - shown->height());
    // Example: a hint width of 900 against a shown width of 820, with no height shortfall, gives
    // missing (80, -20); expandedTo keeps the height and adds 80 to the width.
    QScreen* monitor = screen();
    if ((missing.width() <= 0 && missing.height() <= 0) || !monitor)
        return;
    const QRect room = monitor->availableGeometry();
    // frame is the size the window decorations add, so largest is the free area less the
    // decorations, but never smaller than the current size.
    const QSize frame = frameGeometry().size() - size();
    const QSize largest = size().expandedTo(room.size() - frame);
    resize(size().expandedTo(size() + missing).boundedTo(largest));
    // Grown past the screen's edge, it moves back as far as it has to.
    const QRect outer = frameGeometry();
    // On each axis the window moves back by its overshoot past the right or bottom edge, but never
    // past the left or top edge of the free area.
    move(std::max(room.left(), x() - std::max(0, outer.right() - room.right())),
         std::max(room.top(), y() - std::max(0, outer.bottom() - room.bottom())));
}

// Maps the current page to the exposer it edits; both roster pages share exPlayers.
TQVInstantExposer* TfmInput::CurrentExposer() const {
    switch (FCurrentContext) {
    case cxGame:
        return exPartita;
    case cxOwnTeam:
        return exSquadra;
    case cxOwnPlayers:
    case cxOppPlayers:
        return exPlayers;
    case cxOpponent:
        return exOpponents;
    case cxScoring:
        return exScoring;
    }
    return exPartita;
}

// The current page's record counts as being edited in edit or insert state. This state blocks page
// switching and disables the side list, and it decides what Esc does.
bool TfmInput::Editing() const {
    const TDataSetState state = CurrentExposer()->State();
    return state == dsEdit || state == dsInsert;
}

// Only the opponent page and the opponent roster belong to the other side. The game, own team, own
// players and scoring pages all count as own.
bool TfmInput::OnOwnSide() const {
    return FCurrentContext != cxOpponent && FCurrentContext != cxOppPlayers;
}

TCNTeam* TfmInput::PageTeam() const {
    if (!FPartita)
        return nullptr;
    return OnOwnSide() ? FPartita->Team() : FPartita->Opponents();
}

// The team whose roster the players exposer shows, taken from its subject while it is open; null
// when it is closed or the subject is not a team.
TCNTeam* TfmInput::RosterTeam() const {
    return dynamic_cast<TCNTeam*>(exPlayers->Active() ? exPlayers->Subject() : nullptr);
}

// Runs on each selection change of the side list. The old item is selected again with signals
// blocked, so the handler does not run again.
void TfmInput::IconViewChanged() {
    QTreeWidgetItem* item = IconView->currentItem();
    if (!item || !item->isSelected()) {
        // A click outside any item: the last page stays chosen.
        if (LastItem) {
            const QSignalBlocker block(IconView);
            IconView->setCurrentItem(LastItem);
        }
        return;
    }
    // While a record is being edited, moving to another page is refused and the old item restored;
    // the record must be confirmed or discarded first.
    if (Editing() && item != LastItem) {
        const QSignalBlocker block(IconView);
        IconView->setCurrentItem(LastItem);
        return;
    }
    LastItem = item;
    ShowContext(TContext(item->data(0, Qt::UserRole).toInt()));
}

// If the page's item is already current, no selection signal would fire, so the page is shown
// directly; otherwise selecting the item shows it through IconViewChanged. A context with no item
// in the side list does nothing.
void TfmInput::SelectContext(TContext context) {
    for (int i = 0; i < IconView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = IconView->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == int(context)) {
            if (IconView->currentItem() == item)
                ShowContext(context);
            else
                IconView->setCurrentItem(item);
            return;
        }
    }
}

void TfmInput::ShowContext(TContext context) {
    FCurrentContext = context;
    if (FPartita) {
        // The players exposer follows the team of the page's side, and it is pointed at a new
        // master only when that side changes.
        TDataSource* master = OnOwnSide() ? dsSquadra : dsOpponents;
        if (exPlayers->MasterSource() != master)
            exPlayers->SetMasterSource(master);
    }
    // The array is indexed by context, so its order follows the context enum; both roster contexts
    // map to tsPlayers.
    TTabSheet* sheets[] = {tsPartita, tsSquadra, tsPlayers, tsOpponents, tsPlayers, tsScoring};
    pcInput->SetActivePage(sheets[context]);
    UpdateRosterTitle();
    // Entering a roster loads the photo of the current player of the roster just chosen.
    if (context == cxOwnPlayers || context == cxOppPlayers)
        PlayersAfterScroll(exPlayers);
    // Focus is set only while the form is visible; FormShow calls ShowContext again once the form
    // is shown.
    if (!isVisible())
        return;
    switch (context) {
    case cxGame:
        mePartita->SetFocusEdit();
        break;
    case cxOwnTeam:
        meSquadra->SetFocusEdit();
        break;
    case cxOpponent:
        meOpponents->SetFocusEdit();
        break;
    case cxScoring:
        meScore->SetFocusEdit();
        break;
    case cxOwnPlayers:
    case cxOppPlayers:
        dgPlayers->setFocus();
        break;
    }
}

// Runs from the action list's update hook and recomputes the enabled states from the page, the
// edit state and whether the game has started.
void TfmInput::UpdateActions() {
    const bool editing = Editing();
    const TContext cx = FCurrentContext;
    const bool roster = cx == cxOwnPlayers || cx == cxOppPlayers;
    const bool teamPage = roster || cx == cxOwnTeam || cx == cxOpponent;
    const bool started = FPartita && FPartita->IsStarted();

    IconView->setEnabled(!editing);
    // While a record is being edited, the default and cancel roles go to the record's Confirm and
    // Discard buttons; otherwise they go to the dialog's Save and Cancel.
    bbPost->SetDefault(editing);
    bbCancel->SetCancel(editing);
    btOK->SetDefault(!editing);
    btCancel->SetCancel(!editing);

    // A loaded roster would replace the players a started game's events point at.
    acLoad->SetEnabled(!editing && (cx == cxScoring || (teamPage && !started)));
    // Save works on the team and roster pages, where it saves that side's team, and on scoring,
    // where it saves the rules; it is off on the game page.
    acSave->SetEnabled(!editing && (teamPage || cx == cxScoring));
    // Players can be added or removed only before the game starts, while Edit stays allowed
    // afterwards.
    acDataSetInsert->SetEnabled(!started && roster && !editing);
    acDataSetDelete->SetEnabled(!started && roster && !editing);
    acDataSetEdit->SetEnabled(roster && !editing);
    acDataSetPost->SetEnabled(editing);
    acDataSetCancel->SetEnabled(editing);
    acConferma->SetEnabled(!editing);
    acAbbandona->SetEnabled(!editing && FPartita && FPartita->IsChanged());

    const TPanel* focused = FFocusedPicture;
    const bool own = cx == cxOwnTeam || cx == cxOwnPlayers;
    const bool opp = cx == cxOpponent || cx == cxOppPlayers;
    // The picture actions need a focused picture panel that belongs to the current side. The photo
    // counts on either roster side, while a team's logo or wallpaper counts only on its own side's
    // pages.
    const bool picture =
        focused &&
        ((own && (focused == pnlLogoOwn || focused == pnlPhoto || focused == pnlBackgroundOwn)) ||
         (opp && (focused == pnlLogoOpp || focused == pnlPhoto || focused == pnlBackgroundOpp)));
    acLoadPhoto->SetEnabled(picture);
    acAnnullaPicture->SetEnabled(picture);

    const TDataSetState players = exPlayers->State();
    // The roster grid is disabled while a player record is in edit or insert, so the current row
    // cannot change under the open record.
    dgPlayers->setEnabled(players != dsEdit && players != dsInsert);
    // The map-type group is refreshed on every update, so it follows the game's state.
    UpdateMapType();
}

// ---------------------------------------------------------------------------
// Players

void TfmInput::PlayersBeforeInsert(TDataSet*) {
    // Refuses the insert with a database error once the team has Num_Players_Available players;
    // without a game the limit is 0. The next free Id is taken here and written in AfterInsert.
    TCNTeam* team = RosterTeam();
    const int most = FPartita ? FPartita->Num_Players_Available() : 0;
    if (team && team->PlayersCount() >= most)
        RaiseDatabaseError(Format(ERR_TROPPI_GIOCATORI(), {most}));
    // Without a roster team, the first Id is '1'.
    NextPlayerId = team ? team->GetNextPlayerId() : QStringLiteral("1");
}

// A new player gets the reserved Id and starts on the bench. It takes the team's sex when that is
// M or F, and any other value leaves the field as created.
void TfmInput::PlayersAfterInsert(TDataSet* ds) {
    ds->FieldByName(QStringLiteral("Id"))->SetAsStringValue(NextPlayerId);
    ds->FieldByName(QStringLiteral("Status"))->SetAsIntegerValue(sgInBench);
    if (TCNTeam* team = RosterTeam()) {
        const QString sex = team->Sex();
        if (sex == QLatin1String("M") || sex == QLatin1String("F"))
            ds->FieldByName(QStringLiteral("Sex"))->SetAsStringValue(sex);
    }
    if (isVisible())
        mePlayer->SetFocusEdit();
}

void TfmInput::PlayersBeforePost() {
    // The edit is synchronised: the player already holds the Id typed.
    if (const auto* player = dynamic_cast<const TCNPlayer*>(exPlayers->CurrentObject()))
        player->CheckUniqueId(RosterTeam());
}

// After a post, the container is sorted by number and the view refreshed. The posted player is
// then found again by its Id, so the cursor stays on that player despite the new order.
void TfmInput::PlayersAfterPost(TDataSet* ds) {
    TCNTeam* team = RosterTeam();
    if (!team)
        return;
    const QString id = ds->FieldByName(QStringLiteral("Id"))->AsString();
    if (auto* players =
            dynamic_cast<TInstantContainer*>(team->AttributeByName(QStringLiteral("Players"))))
        players->Sort([](TInstantObject* a, TInstantObject* b) {
            return TCNTeam::ComparePlayersByNumber(static_cast<TCNPlayer*>(a),
                                                   static_cast<TCNPlayer*>(b));
        });
    exPlayers->Refresh();
    exPlayers->Locate(QStringLiteral("Id"), Variant(id));
    UpdateRosterTitle();
}

// Abort stops the delete silently unless Yes is chosen, so both No and Cancel keep the player.
void TfmInput::PlayersBeforeDelete(TDataSet*) {
    if (ShowMessageDlg(CONFERMA_CANCELLAZIONE(), mtWarning, mbYesNoCancel, 0) != mrYes)
        Abort();
}

void TfmInput::PlayersAfterScroll(TDataSet* ds) {
    UpdateRosterTitle();
    // With no player shown, the photo falls back to the neutral 'X' placeholder.
    if (!ds->Active() || ds->IsEmpty()) {
        LoadImageFile(QString(), imgPhoto, ImagesFolder() + QStringLiteral("X-NoImage.svg"));
        return;
    }
    // The sex picks the placeholder: 'F' gives 'F-NoImage.svg', and an empty sex gives
    // 'X-NoImage.svg'.
    QString sex = ds->FieldByName(QStringLiteral("Sex"))->AsString();
    if (sex.isEmpty())
        sex = QStringLiteral("X");
    LoadImageFile(PictureFile(ds->FieldByName(QStringLiteral("Picture"))->AsString()), imgPhoto,
                  ImagesFolder() + sex + QStringLiteral("-NoImage.svg"));
}

// Returns an empty title when no roster is open; otherwise it formats the team's description and
// its player count.
QString TfmInput::RosterTitle() const {
    TCNTeam* team = RosterTeam();
    if (!team)
        return QString();
    return Format(ELENCO_GIOCATORI(), {team->Description(), team->PlayersCount()});
}

void TfmInput::UpdateRosterTitle() {
    lbRoster->setText(RosterTitle());
}

// ---------------------------------------------------------------------------
// Confirm, colours, pictures

void TfmInput::DataSetPost() {
    // Posts the current page's record if it is in edit or insert. It then asks ConfirmNextPage
    // where data is still missing and moves there if that page is offered. If Post raises, no move
    // happens.
    TQVInstantExposer* ex = CurrentExposer();
    if (ex->State() == dsEdit || ex->State() == dsInsert)
        ex->Post();
    if (!FPartita)
        return;
    const int most = FPartita->Num_Players_Available();
    TConfirmState state;
    state.Page = FCurrentContext;
    state.OwnLabelEmpty = FPartita->Team()->Lable().isEmpty();
    // A roster is full at Num_Players_Available players or more. Confirming the own team with 12
    // of 12 players and no opponent label leads to the opponent page.
    state.OwnRosterFull = FPartita->Team()->PlayersCount() >= most;
    state.OpponentLabelEmpty = FPartita->Opponents()->Lable().isEmpty();
    state.OpponentRosterFull = FPartita->Opponents()->PlayersCount() >= most;
    state.RulesDescriptionEmpty = FPartita->Scoring_Rules()->Description().isEmpty();
    if (const std::optional<TContext> next = ConfirmNextPage(state);
        next && FActiveContext.test(std::size_t(*next)))
        SelectContext(*next);
}

// The stored colours are copied into the two boxes with FSettingColors raised, so ColorChanged
// ignores the index changes and the record is not put in edit. The flag gets its old value back
// when the block ends.
void TfmInput::TeamScrolled(bool own) {
    TQVInstantExposer* ex = own ? exSquadra : exOpponents;
    if (!ex->Active() || ex->IsEmpty())
        return;
    {
        const TValueRestorer<bool> quiet(FSettingColors, true);
        (own ? cbJerseyOwn : cbJerseyOpp)
            ->SetSelected(TColor(ex->FieldByName(QStringLiteral("Jersey_Color"))->AsInteger()));
        (own ? cbNumberOwn : cbNumberOpp)
            ->SetSelected(TColor(ex->FieldByName(QStringLiteral("Number_Color"))->AsInteger()));
    }
    UpdatePreviews();
    LoadTeamPictures(own);
}

// A colour chosen by the user puts the team record in edit if needed and writes both boxes'
// colours as integers; the previews follow either way.
void TfmInput::ColorChanged(bool own) {
    if (FSettingColors)
        return;
    TQVInstantExposer* ex = own ? exSquadra : exOpponents;
    if (ex->Active() && !ex->IsEmpty()) {
        if (ex->State() != dsEdit && ex->State() != dsInsert)
            ex->Edit();
        ex->FieldByName(QStringLiteral("Jersey_Color"))
            ->SetAsIntegerValue(int((own ? cbJerseyOwn : cbJerseyOpp)->Selected()));
        ex->FieldByName(QStringLiteral("Number_Color"))
            ->SetAsIntegerValue(int((own ? cbNumberOwn : cbNumberOpp)->Selected()));
    }
    UpdatePreviews();
}

void TfmInput::UpdatePreviews() {
    fmMagliaOwn->SetJersey_Color(cbJerseyOwn->Selected());
    fmMagliaOwn->SetNumber_Color(cbNumberOwn->Selected());
    fmMagliaOpp->SetJersey_Color(cbJerseyOpp->Selected());
    fmMagliaOpp->SetNumber_Color(cbNumberOpp->Selected());
}

QString TfmInput::ImagesFolder() const {
    return WithSeparator(GetImagesPath());
}

// Resolves the stored picture name inside the game's folder.
QString TfmInput::PictureFile(const QString& name) const {
    return ResolveInsideFolder(name, FPartitaPath);
}

// Loads one side's logo and wallpaper from the names in the record, each with its own placeholder
// for when no picture can be shown.
void TfmInput::LoadTeamPictures(bool own) {
    TQVInstantExposer* ex = own ? exSquadra : exOpponents;
    auto file = [&](const char* field) {
        return PictureFile(ex->FieldByName(QLatin1String(field))->AsString());
    };
    LoadImageFile(file("Logo"), own ? imgLogoOwn : imgLogoOpp,
                  ImagesFolder() + QStringLiteral("NoImage140X140.jpg"));
    LoadImageFile(file("Background"), own ? imgBackgroundOwn : imgBackgroundOpp,
                  ImagesFolder() + QStringLiteral("NoImage160X120.jpg"));
}

// Remembers the panel for the picture actions, gives it focus, and runs UpdateActions so Load and
// Clear are enabled at once.
void TfmInput::FocusPicture(TPanel* panel) {
    FFocusedPicture = panel;
    if (panel)
        panel->setFocus(Qt::MouseFocusReason);
    UpdateActions();
}

// Handles only the map-choice and picture panels, on which the form installed itself as filter;
// any other watched object goes straight to the base.
bool TfmInput::eventFilter(QObject* watched, QEvent* event) {
    auto* panel = qobject_cast<TPanel*>(watched);
    if (!panel)
        return TfmBase::eventFilter(watched, event);
    const QVariant mapType = panel->property("MapType");
    switch (event->type()) {
    // A press on a map panel chooses that map type, and a press on a picture panel focuses it.
    case QEvent::MouseButtonPress:
        if (mapType.isValid())
            SetMapType(mapType.toString());
        else
            FocusPicture(panel);
        break;
    case QEvent::MouseButtonDblClick:
        // A double-click on a picture panel loads a new picture at once and consumes the event; on
        // a map panel it passes on like any other event.
        if (!mapType.isValid()) {
            FocusPicture(panel);
            if (acLoadPhoto->isEnabled())
                acLoadPhoto->Execute();
            return true;
        }
        break;
    case QEvent::FocusIn:
        // The focused picture panel fills its border with the window colour to mark focus, and it
        // becomes the target of the picture actions.
        if (!mapType.isValid()) {
            FFocusedPicture = panel;
            panel->setAutoFillBackground(true);
            QPalette focused = panel->palette();
            focused.setColor(QPalette::Window, TColorToQColor(StyledColor(clWindow)));
            panel->setPalette(focused);
        }
        break;
    case QEvent::FocusOut:
        if (!mapType.isValid()) {
            // The tool bar and the menus take no focus from the picture.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // When focus goes to a popup menu or another window, the panel stays the target, so
            // the menu and tool-bar picture actions still apply to it; the highlight is removed in
            // every case.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                FFocusedPicture == panel)
                FFocusedPicture = nullptr;
            panel->setPalette(QPalette());
            panel->setAutoFillBackground(false);
        }
        break;
    default:
        break;
    }
    return TfmBase::eventFilter(watched, event);
}

// Chooses the exposer, field, image and placeholder from the focused panel: the photo belongs to
// the current player, and a logo or wallpaper to the current side's team.
void TfmInput::LoadPicture() {
    TPanel* panel = FFocusedPicture;
    if (!panel || !FPartita)
        return;
    TQVInstantExposer* ex = nullptr;
    QString field;
    TImage* image = nullptr;
    QString fallback;
    if (panel == pnlPhoto) {
        ex = exPlayers;
        field = QStringLiteral("Picture");
        image = imgPhoto;
        QString sex = ex->FieldByName(QStringLiteral("Sex"))->AsString();
        fallback = ImagesFolder() + (sex.isEmpty() ? QStringLiteral("X") : sex) +
                   QStringLiteral("-NoImage.svg");
    } else {
        const bool logo = panel == pnlLogoOwn || panel == pnlLogoOpp;
        ex = OnOwnSide() ? exSquadra : exOpponents;
        field = logo ? QStringLiteral("Logo") : QStringLiteral("Background");
        image = logo ? (OnOwnSide() ? imgLogoOwn : imgLogoOpp)
                     : (OnOwnSide() ? imgBackgroundOwn : imgBackgroundOpp);
        fallback = ImagesFolder() + (logo ? QStringLiteral("NoImage140X140.jpg")
                                          : QStringLiteral("NoImage160X120.jpg"));
    }
    if (!ex->Active() || ex->IsEmpty())
        return;
    // The selection starts at the picture, or in the game's folder when the
    // name leads elsewhere; a picture from another folder is copied there.
    QString fileName = PictureFile(ex->FieldByName(field)->AsString());
    // With no picture set yet, the dialog opens in the game's folder.
    if (fileName.isEmpty())
        fileName = FPartitaPath;
    // A false return means the dialog was cancelled and nothing is written; on success fileName
    // holds the chosen file.
    if (!SelectImageFile(fileName, image, fallback, HelpContextGameFiles, ifmCopyToFolder))
        return;
    // A record not already in edit is edited and posted around the write, so the name is stored at
    // once. A record already in edit is left open for the user to confirm.
    const bool wasEditing = ex->State() == dsEdit || ex->State() == dsInsert;
    if (!wasEditing)
        ex->Edit();
    WritePictureName(ex->FieldByName(field), NameOf(fileName));
    if (!wasEditing)
        ex->Post();
}

void TfmInput::ClearPicture() {
    TPanel* panel = FFocusedPicture;
    if (!panel || !FPartita)
        return;
    if (ShowMessageDlg(CONFERMA_ANNULLA_IMG(), mtWarning, mbYesNo, 0) != mrYes)
        return;
    // Uses the same mapping as LoadPicture: the photo goes to the player, and a logo or wallpaper
    // to the current side's team.
    TQVInstantExposer* ex = panel == pnlPhoto ? exPlayers : OnOwnSide() ? exSquadra : exOpponents;
    const bool logo = panel == pnlLogoOwn || panel == pnlLogoOpp;
    const QString field = panel == pnlPhoto ? QStringLiteral("Picture")
                          : logo            ? QStringLiteral("Logo")
                                            : QStringLiteral("Background");
    if (!ex->Active() || ex->IsEmpty())
        return;
    const bool wasEditing = ex->State() == dsEdit || ex->State() == dsInsert;
    if (!wasEditing)
        ex->Edit();
    WritePictureName(ex->FieldByName(field), QString());
    if (!wasEditing)
        ex->Post();
    // The field no longer names a file, so loading again shows the placeholder.
    if (panel == pnlPhoto)
        PlayersAfterScroll(exPlayers);
    else
        LoadTeamPictures(OnOwnSide());
}

// ---------------------------------------------------------------------------
// Map type

void TfmInput::SetMapType(const QString& type) {
    // Puts the game record in edit, then sets the type on the game object itself and repaints the
    // choices.
    if (!FPartita || !exPartita->Active())
        return;
    if (exPartita->State() != dsEdit && exPartita->State() != dsInsert)
        exPartita->Edit();
    FPartita->SetShootingMapType(type);
    UpdateMapType();
}

void TfmInput::UpdateMapType() {
    // The field holds what the user ticked; the game gets it when it is posted.
    const TField* use = exPartita->Active() && FPartita
                            ? exPartita->FindField(QStringLiteral("UseShootingMap"))
                            : nullptr;
    // With no open game view, the group follows the game's stored flag instead of the field.
    gbMapType->setVisible(use ? use->AsBoolean() : FPartita && FPartita->UseShootingMap());
    const QString type = FPartita ? FPartita->ShootingMapType() : QString();
    for (TPanel* panel : {pnlMapPRO, pnlMapSTD}) {
        // The panel whose MapType equals the game's type is highlighted; the other gets a default
        // palette and no background fill.
        const bool current = panel->property("MapType").toString() == type;
        panel->setAutoFillBackground(current);
        QPalette look;
        if (current) {
            look.setColor(QPalette::Window, TColorToQColor(StyledColor(clHighlight)));
            look.setColor(QPalette::WindowText, TColorToQColor(StyledColor(clHighlightText)));
        }
        panel->setPalette(look);
    }
}

// ---------------------------------------------------------------------------
// Team and rules files

void TfmInput::CheckSameFolder(const QString& fileName) const {
    // Team and rules files must stay in the game's folder, and another folder raises EFilerError.
    // With no game folder set, any folder is accepted.
    if (!FPartitaPath.isEmpty() && !SameFolder(FolderOf(fileName), FPartitaPath))
        throw EFilerError(ERR_NO_CHANGE_DIR(), 2000);
}

void TfmInput::SaveFile() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Save;
    request.Title = TITOLO_SALVA_CON_NOME();
    request.InitialDir = FPartitaPath;
    request.OverwritePrompt = true;
    // On scoring the rules are saved; on the other pages, the team of the page's side is saved.
    TCNTeam* team = FCurrentContext == cxScoring ? nullptr : PageTeam();
    if (team) {
        request.Filter = SQUADRA_DIALOG_FILTER();
        request.DefaultExt = QStringLiteral("cnteam");
        request.FileName = team->Description();
    } else {
        request.Filter = SCORE_DIALOG_FILTER();
        request.DefaultExt = QStringLiteral("cnscore");
        request.FileName = FPartita->Scoring_Rules()->NomeFile();
    }
    // A cancelled dialog gives no file, and the method ends here.
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return;
    CheckSameFolder(*chosen);
    if (team) {
        // A team file starts a season's roster: no game's statistics in it.
        auto copy = TInstantRef<TCNTeam>::Adopt(static_cast<TCNTeam*>(team->Clone(nullptr)));
        // The reset acts on the clone only, so the game's own team keeps its statistics.
        copy->ResetTeam();
        copy->SaveToFile(*chosen);
        return;
    }
    TCNScoring* rules = FPartita->Scoring_Rules();
    // The rules view stays closed while the name and the file change, and the guard reopens it on
    // every exit.
    exScoring->Close();
    const TScopeExit reopen([this] { exScoring->Open(); });
    rules->SetNomeFile(NameOf(*chosen));
    rules->SaveToFile(*chosen);
}

void TfmInput::LoadFile() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Open;
    request.Title = TITOLO_APRI_DA_FILE();
    request.InitialDir = FPartitaPath;
    TCNTeam* team = FCurrentContext == cxScoring ? nullptr : PageTeam();
    request.Filter = team ? SQUADRA_DIALOG_FILTER() : SCORE_DIALOG_FILTER();
    request.DefaultExt = team ? QStringLiteral("cnteam") : QStringLiteral("cnscore");
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return;
    CheckSameFolder(*chosen);
    // The file is loaded in place into the page's team or into the game's rules.
    TQVInstantObject* target = team ? static_cast<TQVInstantObject*>(team)
                                    : static_cast<TQVInstantObject*>(FPartita->Scoring_Rules());
    TQVInstantExposer* ex = team ? (OnOwnSide() ? exSquadra : exOpponents) : exScoring;
    // Closed before and opened after on every way out: a failed load leaves
    // the object, and so the pages, as they were.
    exPlayers->Close();
    ex->Close();
    const TScopeExit reopen([this, ex] {
        ex->Open();
        exPlayers->Open();
        TeamScrolled(true);
        TeamScrolled(false);
        UpdateRosterTitle();
    });
    // A text load that throws is tried again as a binary file. An error there propagates, and the
    // guard still reopens the views.
    try {
        target->LoadFromFile(*chosen);
    } catch (const Exception&) {
        target->LoadFromBinaryFile(*chosen);
    }
    // The rules remember the loaded file's name, so a later Save offers it.
    if (!team)
        FPartita->Scoring_Rules()->SetNomeFile(NameOf(*chosen));
    // Reading a file leaves the object as read, unchanged; in the editor it
    // replaces what the game held: Save must take it, Cancel ask to drop it.
    target->SetIsChanged(true);
}

// ---------------------------------------------------------------------------
// Save and close

void TfmInput::Conferma() {
    if (!FPartita)
        return;
    // Team-file mode saves a reset clone of the own team to FTeamFile and closes with OK, without
    // running the game checks.
    if (FModifyTeam) {
        // The file is written (atomically) before the dialog may close.
        auto copy =
            TInstantRef<TCNTeam>::Adopt(static_cast<TCNTeam*>(FPartita->Team()->Clone(nullptr)));
        copy->ResetTeam();
        copy->SaveToFile(FTeamFile);
        SetModalResult(mrOk);
        return;
    }
    QString message;
    TContext context = cxGame;
    // CheckGameReady fills in a message and the page at fault. On failure that page is shown and a
    // database error is raised, so SetModalResult is not reached and the dialog stays open.
    FPartita->CheckGameReady(message, context, false);
    if (!message.isEmpty()) {
        SelectContext(context);
        RaiseDatabaseError(message);
    }
    SetModalResult(mrOk);
}

// With no game, or a game left unchanged, the dialog closes without asking; otherwise it closes
// only on Yes.
bool TfmInput::ConfirmAbandon() {
    if (!FPartita || !FPartita->IsChanged())
        return true;
    return ShowMessageDlg(CONFERMA_ABBANDONO(), mtWarning, mbYesNo, 0) == mrYes;
}

void TfmInput::Abbandona() {
    if (ConfirmAbandon())
        SetModalResult(mrCancel);
}

void TfmInput::keyPressEvent(QKeyEvent* event) {
    // While a record is edited Esc discards it; otherwise it closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc on a record being edited discards it only if Discard is enabled; either way the key
        // is consumed.
        if (!Editing())
            Abbandona();
        else if (acDataSetCancel->isEnabled())
            acDataSetCancel->Execute();
        return;
    }
    TfmBase::keyPressEvent(event);
}

// Closing with Save skips the question; any other close asks when the game has changed.
bool TfmInput::CloseQuery() {
    if (!TfmBase::CloseQuery())
        return false;
    return ModalResult() == mrOk || ConfirmAbandon();
}
