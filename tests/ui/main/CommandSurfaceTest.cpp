// The main window's command surface: the menu pane and its entries, the
// enabling of every action over the window's states, the tool bar, the
// settings pages and their Apply rules, the language change, the caption.

#include "MainWindowFixture.h"

#include "support/GameFiles.h"

#include "controls/FQVSelectOption.h"
#include "controls/QVXButtons.h"
#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "platform/gui/Themes.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/FSplash.h"
#include "ui/court/FMappaTiro.h"
#include "ui/court/FPlayer.h"

#include <QDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <set>

namespace {

// Adds helpers to the main-window fixture: the set of enabled action names, opening a fresh game,
// and finding the button that shows a menu entry.
class CommandSurfaceTest : public MainWindowTest {
public:
    // The names of the actions of both lists that are enabled now.
    std::set<std::string> Enabled() {
        // Actions are updated first so the enabled flags match the window's state now. Action
        // names are collected from every rule in ActionRules.
        Form->UpdateActions();
        std::set<std::string> names;
        for (const auto& rule : Form->ActionRules())
            if (rule.Action->Enabled())
                names.insert(rule.Action->objectName().toStdString());
        return names;
    }
    // A game of one or two teams, its clock stopped, not yet started.
    TCNGame* Open(bool doubleTeam) {
        // The shooting map is turned off, so the team shot map action stays disabled unless a row
        // turns the map on. The window takes ownership of the game, which is read back through
        // PartitaCorrente.
        auto game = NewGame(doubleTeam);
        game->SetUseShootingMap(false);
        Form->SetPartita(std::move(game), QString());
        return Form->PartitaCorrente();
    }
    // The button showing an entry of the menu pane.
    QToolButton* EntryButton(TAction* action) {
        // Returns nullptr when no button is linked to the action.
        for (QToolButton* button : Form->catMenuItems->findChildren<QToolButton*>())
            if (LinkedAction(button) == action)
                return button;
        return nullptr;
    }
    static std::set<std::string> Names(std::initializer_list<const char*> names) {
        return {names.begin(), names.end()};
    }
};

// What stays enabled whatever the game does: the tool bar, the settings
// pane, About and Quit.
const std::initializer_list<const char*> AlwaysOn = {
    "acMenu",   "acAppereanceNew", "acTuttoSchermo", "acSettings",    "acFont", "acLanguage",
    "acColors", "acShootingMap",   "acBack",         "acResetColors", "acInfo", "acUscita"};

// The menu pane's categories, captions, action names, keys and hints must match this table row by
// row, in order. The plain menu bar is gone, and the four tool buttons must be linked to their
// actions.
TEST_F(CommandSurfaceTest, TheMenuPaneHoldsTheEntriesInOrderWithTheirKeysAndHints) {
    const struct {
        const char* Category;
        const char* Caption;
        const char* Name; // none: the recent games
        TShortCut ShortCut;
        const char* Hint;
    } rows[] = {
        {"File", "New...", "acNuovaPartita", scCtrl + 'N', "New game"},
        {"File", "Open...", "acApriPartita", scCtrl + 'O', "Open saved game..."},
        {"File", "Save", "acSalva", scCtrl + 'S', "Save game"},
        {"File", "Save as...", "acSalvaCome", scNone, "Save as..."},
        {"File", "Recent Games...", nullptr, scNone, "Opens a recent saved game..."},
        {"File", "Close", "acChiudi", scNone, "Close game"},
        {"Game", "Edit...", "acEditPartita", scCtrl + 'E', "Edit game..."},
        {"Game", "Reset", "acReset", scNone, "Reset game"},
        {"Game", "Events history", "acCronologia", scNone, "Show game events history"},
        {"Game", "Game analysis", "acAnalisi", scNone, "Game analysis with graphs"},
        {"View", "Switch teams", "actnInversioneCampo", scNone,
         "Switch view of teams on the court"},
        {"View", "Shoots-map", "actnRiepilogoMappe", 120, "Show the shoots-map of the team"},
        {"Report", "Export in HTML...", "acPublish", 118, "Export in HTML..."},
        {"Report", "Export in Excel...", "acFlexCel", 119, "Export into Excel document"},
        {"Report", "Export in PDF...", "acPDFDebenu", 117, "Export in PDF..."},
        {"Help", "Contents", "acHelp", 112, "Open the help Guide"},
        {"Help", "About...", "acInfo", scNone, nullptr},
        {"Help", "Quit", "acUscita", scAlt + 115, "Quit"},
    };
    // An item with no action, such as the recent games entry, records an empty name and scNone,
    // and takes its hint from the item itself.
    std::vector<std::tuple<QString, QString, QString, TShortCut, QString>> shown;
    for (int c = 0; c < Form->catMenuItems->CategoryCount(); ++c) {
        TButtonCategory* category = Form->catMenuItems->Categories(c);
        for (int i = 0; i < category->Count(); ++i) {
            TButtonItem* item = category->Items(i);
            TAction* action = item->Action();
            shown.emplace_back(
                category->Caption(), item->Caption(), action ? action->objectName() : QString(),
                action ? action->ShortCut() : scNone, action ? action->Hint() : item->Hint());
        }
    }
    // The sizes are asserted first so that the index loop below never reads past the table.
    ASSERT_EQ(shown.size(), std::size(rows));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(rows[i].Caption);
        EXPECT_EQ(std::get<0>(shown[i]), rows[i].Category);
        EXPECT_EQ(std::get<1>(shown[i]), rows[i].Caption);
        // A null Name in the table stands for an item with no action, so an empty string is
        // expected.
        EXPECT_EQ(std::get<2>(shown[i]),
                  rows[i].Name ? QString::fromLatin1(rows[i].Name) : QString());
        EXPECT_EQ(std::get<3>(shown[i]), rows[i].ShortCut);
        // A null Hint skips the hint check, which is used only for About.
        if (rows[i].Hint) {
            EXPECT_EQ(std::get<4>(shown[i]), rows[i].Hint);
        }
    }
    // The full-screen key is checked here, outside the table, because its command sits on the tool
    // bar and not in the pane.
    EXPECT_EQ(Form->acTuttoSchermo->ShortCut(), 122);
    // The plain menu bar is gone; the recent games' pop-up stays.
    EXPECT_EQ(Form->findChild<QMenuBar*>(), nullptr);
    EXPECT_NE(Form->pmRecent, nullptr);
    // The four tool buttons run their actions.
    for (auto [name, action] :
         {std::pair{"btMenu", Form->acMenu}, std::pair{"btAppereanceNew", Form->acAppereanceNew},
          std::pair{"btTuttoSchermo", Form->acTuttoSchermo},
          std::pair{"btSettings", Form->acSettings}}) {
        // Each button is found by its object name. A missing button fails only its own row.
        auto* button = Form->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(LinkedAction(button), action) << name;
    }
}

// Every entry with a key shows it at its right edge, as a menu does; the
// others leave that edge empty.
TEST_F(CommandSurfaceTest, EachMenuEntryShowsItsKey) {
    // An empty string means the entry must show no key text and leave no ink at its right edge.
    const std::pair<TAction*, const char*> keys[] = {
        {Form->acNuovaPartita, "Ctrl+N"},
        {Form->acApriPartita, "Ctrl+O"},
        {Form->acSalva, "Ctrl+S"},
        {Form->acSalvaCome, ""},
        {Form->acChiudi, ""},
        {Form->acEditPartita, "Ctrl+E"},
        {Form->acReset, ""},
        {Form->actnRiepilogoMappe, "F9"},
        {Form->acPublish, "F7"},
        {Form->acFlexCel, "F8"},
        {Form->acPDFDebenu, "F6"},
        {Form->acHelp, "F1"},
        {Form->acInfo, ""},
        {Form->acUscita, "Alt+F4"},
    };
    // Animation is turned off so the pane opens at once and the buttons already have their final
    // widths when they are grabbed.
    Form->SVMenu->SetUseAnimation(false);
    Form->acMenu->Execute();
    QCoreApplication::processEvents();
    for (const auto& [action, key] : keys) {
        SCOPED_TRACE(action->objectName().toStdString());
        TButtonItem* item = nullptr;
        // Searches every category for the item of this action. If the action appeared twice, the
        // last match would win.
        for (int c = 0; c < Form->catMenuItems->CategoryCount(); ++c)
            for (int i = 0; i < Form->catMenuItems->Categories(c)->Count(); ++i)
                if (Form->catMenuItems->Categories(c)->Items(i)->Action() == action)
                    item = Form->catMenuItems->Categories(c)->Items(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->KeyText(), key);
        QToolButton* button = item->Button();
        ASSERT_NE(button, nullptr);
        // Requires a button wide enough for the right-hand strip that is sampled below to be only
        // part of it.
        ASSERT_GT(button->width(), 150);
        // The key's place: the last three average characters and the key's width.
        const QImage shot = button->grab().toImage();
        // The strip is sized for "Alt+F4", the widest key. It runs from width − keyWidth − 4 to
        // width − 2 and skips 4 rows at the top and bottom. For example, a 200 px button with a 40
        // px key gives x = 156 to 198. The background is the colour of the rightmost pixel in the
        // middle row.
        const int keyWidth = button->fontMetrics().horizontalAdvance(QStringLiteral("Alt+F4"));
        const QColor ground = shot.pixelColor(shot.width() - 1, shot.height() / 2);
        int ink = 0;
        for (int x = shot.width() - keyWidth - 4; x < shot.width() - 1; ++x)
            for (int y = 4; y < shot.height() - 4; ++y)
                ink += shot.pixelColor(x, y) != ground ? 1 : 0;
        // Any pixel that differs from the background counts as ink, and ink must appear exactly
        // when a key is expected.
        EXPECT_EQ(ink > 0, *key != 0);
    }
    // The tool bar's full-screen button names its key in its hint.
    QToolTip::hideText();
    // A ToolTip help event sent directly to the button makes it show its hint without moving the
    // mouse. The tooltip is hidden before and after so that no earlier text remains.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), Form->btTuttoSchermo->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(Form->btTuttoSchermo, &help);
    EXPECT_EQ(QToolTip::text(), "Fullscreen On/Off (F11)");
    QToolTip::hideText();
}

// Every action's enabled state is checked against a table of window states: no game, one or two
// teams, started, own shot map, and help not installed. In each case the clock is either stopped
// or running.
TEST_F(CommandSurfaceTest, EnablingFollowsTheWindowsStateAsATable) {
    // These are the actions enabled whenever a game is open and its clock is stopped. The rows
    // below add to this set with lambdas that are called on the spot.
    const auto stopped = Names({"acNuovaPartita", "acApriPartita", "acSalva", "acSalvaCome",
                                "acChiudi", "acEditPartita", "acCronologia", "acAnalisi",
                                "acPublish", "acFlexCel", "acPdf", "acHelp"});
    const struct {
        const char* State;
        std::function<void(CommandSurfaceTest&)> Make;
        // Rows with a running clock expect the empty set, so only AlwaysOn remains enabled.
        std::set<std::string> Expected; // besides AlwaysOn
    } rows[] = {
        {"no game", [](CommandSurfaceTest&) {},
         Names({"acNuovaPartita", "acApriPartita", "acHelp"})},
        {"one team, stopped", [](CommandSurfaceTest& t) { t.Open(false); }, stopped},
        {"one team, running",
         [](CommandSurfaceTest& t) { SetTimerActiveRaw(t.Open(false), true); },
         {}},
        {"two teams, stopped", [](CommandSurfaceTest& t) { t.Open(true); },
         [&] {
             auto names = stopped;
             names.insert("actnInversioneCampo");
             return names;
         }()},
        {"two teams, running",
         [](CommandSurfaceTest& t) { SetTimerActiveRaw(t.Open(true), true); },
         {}},
        {"started, stopped", [](CommandSurfaceTest& t) { t.Open(false)->SetStatusEnum(spInCorso); },
         [&] {
             auto names = stopped;
             names.insert("acReset");
             return names;
         }()},
        {"started, running",
         [](CommandSurfaceTest& t) {
             TCNGame* game = t.Open(false);
             game->SetStatusEnum(spInCorso);
             SetTimerActiveRaw(game, true);
         },
         {}},
        {"own shot map, stopped",
         [](CommandSurfaceTest& t) { t.Open(false)->SetUseShootingMap(true); },
         [&] {
             auto names = stopped;
             names.insert("actnRiepilogoMappe");
             return names;
         }()},
        {"own shot map, running",
         [](CommandSurfaceTest& t) {
             TCNGame* game = t.Open(false);
             game->SetUseShootingMap(true);
             SetTimerActiveRaw(game, true);
         },
         {}},
        {"no help, no game",
         [](CommandSurfaceTest&) { TfmMain::HelpInstalledSource() = [] { return false; }; },
         Names({"acNuovaPartita", "acApriPartita"})},
    };
    // Each row first clears the game and resets the help source, so neither a game nor a help
    // override from an earlier row carries over. The reset comes before Make because the last row
    // sets the source inside Make.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.State);
        Form->ClearPartita();
        TfmMain::HelpInstalledSource() = {};
        row.Make(*this);
        std::set<std::string> expected = row.Expected;
        expected.insert(AlwaysOn.begin(), AlwaysOn.end());
        std::set<std::string> enabled = Enabled();
        // The PDF export also waits for its engine: ReportMenuTest's.
        enabled.erase("acPDFDebenu");
        EXPECT_EQ(enabled, expected);
    }
    // The recent games have no action: their entry follows the history
    // alone, the clock running or not.
    ASSERT_NE(Form->RecentGamesItem, nullptr);
    ASSERT_NE(Form->RecentGamesItem->Button(), nullptr);
    EXPECT_FALSE(Form->RecentGamesItem->Button()->isEnabled());
    // A running clock and a game with two teams do not matter here: once a history entry exists
    // and UpdateRecentFiles runs, the button is enabled.
    SetTimerActiveRaw(Open(true), true);
    GetCNRegistry()->AddHistoryFile(QStringLiteral("/games/final.cngame"), 10);
    Form->UpdateRecentFiles();
    ASSERT_NE(Form->RecentGamesItem->Button(), nullptr);
    EXPECT_TRUE(Form->RecentGamesItem->Button()->isEnabled());
}

// Save's entry must show the forbidden cursor and no tooltip while it is disabled, and the
// pointing hand and its hint once a game is open.
TEST_F(CommandSurfaceTest, ADisabledEntryShowsNoHintAndTheForbiddenCursor) {
    Form->SVMenu->SetUseAnimation(false);
    // Opening the pane without animation and then processing events makes sure the entry buttons
    // exist before they are searched for.
    Form->SVMenu->Open();
    QCoreApplication::processEvents();
    for (bool withGame : {false, true}) {
        SCOPED_TRACE(withGame ? "enabled" : "disabled");
        // The first pass has no game, so Save is disabled. The second pass opens one.
        // UpdateActions runs on each pass so the button follows the state.
        if (withGame)
            Open(false);
        Form->UpdateActions();
        QToolButton* save = EntryButton(Form->acSalva);
        ASSERT_NE(save, nullptr);
        QToolTip::hideText();
        // The Enter event sets the cursor, and the ToolTip help event makes the tooltip text
        // appear, or stay empty.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(save, &enter);
        EXPECT_EQ(save->cursor().shape(), withGame ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), save->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(save, &help);
        EXPECT_EQ(QToolTip::text(), withGame ? QStringLiteral("Save game") : QString());
    }
    QToolTip::hideText();
}

// Runs each action only after the menu pane has closed. The menu button and the settings button
// open and close the two panes so that only one is open at a time.
TEST_F(CommandSurfaceTest, TheMenuPaneClosesBeforeAnyActionRuns) {
    for (TSplitView* pane : {Form->SVMenu, Form->svSettings})
        pane->SetUseAnimation(false);
    bool openWhileRunning = true;
    // The handler records whether the pane is open at the moment it runs. The flag starts true, so
    // a handler that never runs also fails the check.
    Form->acInfo->OnExecute = [&](TBasicAction*) { openWhileRunning = Form->SVMenu->Opened(); };
    Form->acMenu->Execute();
    ASSERT_TRUE(Form->SVMenu->Opened());
    Form->acInfo->Execute();
    EXPECT_FALSE(openWhileRunning);
    EXPECT_FALSE(Form->SVMenu->Opened());

    // A settings action closes it too; the menu button toggles it and closes the settings.
    Form->acMenu->Execute();
    Form->acFont->Execute();
    EXPECT_FALSE(Form->SVMenu->Opened());
    EXPECT_TRUE(Form->svSettings->Opened());
    EXPECT_EQ(Form->pcSettings->ActivePage(), Form->tsFont);
    Form->acMenu->Execute();
    EXPECT_TRUE(Form->SVMenu->Opened());
    EXPECT_FALSE(Form->svSettings->Opened());
    // The page stays until the settings button closes the pane, which returns to the list.
    Form->acSettings->Execute();
    EXPECT_TRUE(Form->svSettings->Opened());
    EXPECT_FALSE(Form->SVMenu->Opened());
    EXPECT_TRUE(Form->pnlSettings->isVisibleTo(Form->svSettings));
    // The second Execute closes the pane. The third reopens it on the settings list instead of the
    // last page.
    Form->acSettings->Execute();
    EXPECT_FALSE(Form->svSettings->Opened());
    Form->acSettings->Execute();
    EXPECT_FALSE(Form->pnlSettings->isVisibleTo(Form->svSettings));
    EXPECT_TRUE(Form->catMenuSettings->isVisibleTo(Form->svSettings));
}

// Closed to its pictures, the menu pane shows its headings' chevrons alone, not
// captions cut to "..."; open, their captions again.
TEST_F(CommandSurfaceTest, TheCompactMenuShowsItsHeadingsWithoutCutCaptions) {
    // When closed, the headings have empty text and show the category caption only as a tooltip.
    // When open, they show the captions.
    Form->SVMenu->SetUseAnimation(false);
    QStringList categories;
    for (int i = 0; i < Form->catMenuItems->CategoryCount(); ++i)
        categories << Form->catMenuItems->Categories(i)->Caption();
    ASSERT_FALSE(categories.isEmpty());
    // Deferred deletes are flushed first so that heading buttons waiting for deleteLater after a
    // rebuild are not counted. The member-function pointer chooses whether text or toolTip is
    // read.
    const auto headings = [this](QString (QAbstractButton::*read)() const) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList texts;
        for (const QAbstractButton* heading :
             Form->catMenuItems->findChildren<QAbstractButton*>("CategoryHeading"))
            texts << (heading->*read)();
        return texts;
    };
    ASSERT_FALSE(Form->SVMenu->Opened());
    // Closed, one empty text is expected per category, and the captions move into the tooltips.
    EXPECT_EQ(headings(&QAbstractButton::text), QStringList(categories.size(), QString()));
    EXPECT_EQ(headings(&QAbstractButton::toolTip), categories);
    Form->acMenu->Execute();
    ASSERT_TRUE(Form->SVMenu->Opened());
    EXPECT_EQ(headings(&QAbstractButton::text), categories);
    Form->acMenu->Execute();
    EXPECT_EQ(headings(&QAbstractButton::text), QStringList(categories.size(), QString()));
}

// A theme change gives the court's captions the new theme's highlight colours.
TEST_F(CommandSurfaceTest, AThemeChangeRecoloursTheCourtsCaptions) {
    // A caption's background is its "Color" property when that is set, and otherwise its palette's
    // Window colour. The text colour always comes from WindowText.
    const auto colours = [this] {
        std::vector<std::pair<QColor, QColor>> shown;
        for (TLabel* caption : {Form->stGiocInCampoLeft, Form->stGiocInCampoRight,
                                Form->stBenchLeft, Form->stBenchRight}) {
            const QVariant color = caption->property("Color");
            const QColor back = color.isValid() ? TColorToQColor(TColor(color.toInt()))
                                                : caption->palette().color(QPalette::Window);
            shown.emplace_back(back, caption->palette().color(QPalette::WindowText));
        }
        return shown;
    };
    // Styled as at the start, in plain colours of the style then active.
    Form->UpdateTitleFonts();
    // For each style, the style is stored and applied, and then all four captions must show that
    // style's highlight colour and highlight text colour.
    for (const char* style : {"Windows10", "Windows10 BlackPearl", "Sky"}) {
        SCOPED_TRACE(style);
        GetCNRegistry()->SetStyleName(style);
        Form->ApplyStyle();
        const std::pair<QColor, QColor> wanted(TColorToQColor(GetHighlightColor()),
                                               TColorToQColor(StyledColor(clHighlightText)));
        EXPECT_EQ(colours(), (std::vector<std::pair<QColor, QColor>>(4, wanted)));
    }
}

// With a changed game, both Quit (Alt+F4) and a close event from the window manager must ask the
// save question. A Cancel must leave the window visible with the same game.
TEST_F(CommandSurfaceTest, ClosingByAltF4OrTheWindowManagerAsksAboutAChangedGame) {
    TCNGame* game = Open(false);
    game->SetDescription(QStringLiteral("changed"));
    ASSERT_TRUE(Form->Document()->IsModified());
    // Alt+F4 is Quit's key; the window manager's close comes as a close event.
    EXPECT_EQ(Form->acUscita->ShortCut(), scAlt + 115);
    for (const char* way : {"Quit", "close event"}) {
        SCOPED_TRACE(way);
        // One Cancel is queued per pass, and PendingMessageAnswers of 0 shows that the question
        // took it.
        Dialogs().PressButton(mbCancel);
        if (QLatin1String(way) == QLatin1String("Quit")) {
            Form->acUscita->Execute();
        } else {
            QCloseEvent close;
            QCoreApplication::sendEvent(Form.get(), &close);
            // A close event that is not accepted keeps the window open.
            EXPECT_FALSE(close.isAccepted());
        }
        EXPECT_EQ(Dialogs().PendingMessageAnswers(), 0);
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(Form->PartitaCorrente(), game);
    }
}

// ---------------------------------------------------------------------------
// Settings pages

TEST_F(CommandSurfaceTest, FontApplyIsEnabledExactlyWhileThePageDiffers) {
    TCNRegistry* registry = GetCNRegistry();
    // Heights are stored as negative numbers: −14 shows as 14 on the slider, which allows 12 to
    // 16.
    registry->SetFontHeight(-14);
    Form->acFont->Execute();
    EXPECT_EQ(Form->tbFontSize->minimum(), 12);
    EXPECT_EQ(Form->tbFontSize->maximum(), 16);
    EXPECT_EQ(Form->tbFontSize->value(), 14);
    EXPECT_EQ(Form->lblFontSize->Caption(), "Font Size: 14");
    const QString stored = registry->Font().family();
    EXPECT_EQ(Form->cbFont->currentText().toLower(), stored.toLower());
    EXPECT_FALSE(Form->FontChanged());

    Form->tbFontSize->setValue(16);
    EXPECT_EQ(Form->lblFontSize->Caption(), "Font Size: 16");
    EXPECT_TRUE(Form->FontChanged()) << "another size";
    Form->tbFontSize->setValue(14);
    EXPECT_FALSE(Form->FontChanged()) << "the size moved back";
    // The name is compared without case, and the size is compared with the negated stored height,
    // so 14 matches −14.
    EXPECT_FALSE(FontPageDiffers(stored.toUpper(), 14, stored, -14)) << "the name in other case";

    // Picks any installed family whose name differs from the stored one, ignoring case. The ASSERT
    // requires at least two families to be installed.
    const QStringList families = QFontDatabase::families();
    const auto other = std::find_if(families.begin(), families.end(), [&](const QString& f) {
        return f.compare(stored, Qt::CaseInsensitive) != 0;
    });
    ASSERT_NE(other, families.end());
    Form->cbFont->setCurrentFont(QFont(*other));
    Form->tbFontSize->setValue(15);
    Form->UpdateActions();
    EXPECT_TRUE(Form->acApplyFont->Enabled());
    Form->acApplyFont->Execute();
    EXPECT_EQ(registry->Font().family(), Form->cbFont->currentText());
    EXPECT_EQ(registry->FontHeight(), -15);
    // The window and the program take it, in pixels.
    EXPECT_EQ(Form->font().pixelSize(), 15);
    EXPECT_EQ(QApplication::font().pixelSize(), 15);
    for (const char* className : {"QMenu", "QMessageBox", "QTipLabel", "QMenuBar"})
        EXPECT_EQ(QApplication::font(className).pixelSize(), 15) << className;
    const QMenu menu;
    EXPECT_EQ(menu.font(), QApplication::font());
    EXPECT_FALSE(Form->acApplyFont->Enabled());
    // Stored: a new start reads it back.
    FreeCNSettings();
    EXPECT_EQ(GetCNRegistry()->FontHeight(), -15);
}

// The country buttons are built only once per run. Apply is needed only while the chosen country
// differs from the stored one, "EUR".
TEST_F(CommandSurfaceTest, CountryButtonsAreBuiltOnceAndApplyNeedsAnotherCountry) {
    Form->acLanguage->Execute();
    TButtonCategory* countries = Form->cbCountry->Categories(0);
    const int count = countries->Count();
    ASSERT_GT(count, 2);
    // The stored country ("EUR") is chosen: nothing to apply.
    EXPECT_EQ(GetCNConfig()->GetCountryId(Form->CountryId()), "EUR");
    EXPECT_EQ(Form->cbCountry->SelectedItem(), countries->Items(Form->CountryId()));
    EXPECT_FALSE(Form->CountryChanged());
    const int stored = Form->CountryId();
    // Gives 1 when the stored index is 0, and 0 otherwise, so it always differs from the stored
    // index. The ASSERT on count guarantees that both indexes exist.
    const int other = stored == 0 ? 1 : 0;
    Form->cbCountry->ClickItem(countries->Items(other));
    EXPECT_EQ(Form->CountryId(), other);
    EXPECT_TRUE(Form->CountryChanged());
    Form->cbCountry->ClickItem(countries->Items(stored));
    EXPECT_FALSE(Form->CountryChanged()) << "the stored country chosen again";

    // Leaving the page and opening it again must not add the buttons a second time.
    Form->acBack->Execute();
    Form->acLanguage->Execute();
    EXPECT_EQ(Form->cbCountry->Categories(0)->Count(), count) << "built once per run";
}

TEST_F(CommandSurfaceTest, EachSwatchShowsItsOwnStoredColourAndApplyStoresTheChangedOne) {
    TCNRegistry* registry = GetCNRegistry();
    // Every role its own colour, so that a swatch showing another role's shows.
    const auto own = [](TColorAttribute role) { return TColor(0x010101 * (int(role) + 1)); };
    registry->SetNeutralColor(own(caNeutral));
    registry->SetOKColor(own(caOK));
    registry->SetKOColor(own(caKO));
    registry->SetPercColor(own(caPerc));
    registry->SetPositiveColor(own(caPositive));
    registry->SetNegativeColor(own(caNegative));
    registry->SetTotalColor(own(caTotal));
    registry->SetPositionColor(own(caPosition));
    registry->SetScoreColor(own(caScore));
    registry->SetTimeColor(own(caTime));
    registry->SetFoulColor(own(caFoul));

    Form->acColors->Execute();
    for (std::size_t i = 0; i < ColorSwatches.size(); ++i) {
        SCOPED_TRACE(ColorSwatches[i].Name);
        TPanel* swatch = Form->Swatches[i];
        EXPECT_EQ(swatch->objectName(), ColorSwatches[i].Name);
        EXPECT_EQ(Form->SwatchColors()[i], TColor(0x010101 * (int(ColorSwatches[i].Role) + 1)));
        // Dark colours: white text on them.
        EXPECT_EQ(swatch->palette().color(swatch->foregroundRole()), QColor(Qt::white));
    }
    EXPECT_FALSE(Form->ColorsChanged());

    // A click on the positive events' swatch opens the colour dialog on its colour.
    const std::size_t positive = 3;
    ASSERT_EQ(ColorSwatches[positive].Role, caPositive);
    // Queues 0x00FFFF as the colour dialog's answer. The dialog must open on the stored 0x050505,
    // and the swatch then shows the new colour without storing it.
    Dialogs().ChooseColor(TColor(0x00FFFF));
    Click(Form->Swatches[positive]);
    ASSERT_EQ(Dialogs().ColorDialogs().size(), 1u);
    EXPECT_EQ(Dialogs().ColorDialogs()[0].Color, TColor(0x050505));
    EXPECT_EQ(Form->SwatchColors()[positive], TColor(0x00FFFF));
    EXPECT_TRUE(Form->ColorsChanged());

    // Shown again without Apply: the stored colours are back.
    Form->acBack->Execute();
    Form->acColors->Execute();
    EXPECT_EQ(Form->SwatchColors()[positive], TColor(0x050505));
    EXPECT_FALSE(Form->ColorsChanged());

    Dialogs().ChooseColor(TColor(0x00FFFF));
    Click(Form->Swatches[positive]);
    // Apply stores only the changed swatch. Negative keeps its own colour, 0x060606.
    Form->acApplyColor->Execute();
    EXPECT_EQ(registry->PositiveColor(), TColor(0x00FFFF));
    EXPECT_EQ(registry->NegativeColor(), TColor(0x060606));
    EXPECT_FALSE(Form->ColorsChanged());

    // Reset asks first; Cancel changes nothing.
    Dialogs().PressButton(mbCancel);
    Form->acResetColors->Execute();
    EXPECT_EQ(registry->PositiveColor(), TColor(0x00FFFF));
    Dialogs().PressButton(mbOK);
    Form->acResetColors->Execute();
    EXPECT_NE(registry->PositiveColor(), TColor(0x00FFFF));
    EXPECT_EQ(Form->SwatchColors()[positive], registry->PositiveColor());
}

// The colour dialog keeps the settings pane: neither the pointer crossing
// the court while a dialog is up nor the arrival the platform announces when
// it goes closes the pane, so Apply is still there; the pointer moving on
// the court afterwards does, as before.
TEST_F(CommandSurfaceTest, TheColourDialogKeepsTheSettingsPaneAndItsApply) {
    // Opens a game and the colour settings page. The pane must stay open while a colour dialog is
    // up or when the court's Enter arrives right after it, and must close once the pointer really
    // moves on the court.
    Open(true);
    Form->svSettings->SetUseAnimation(false);
    Form->acSettings->Execute();
    Form->acColors->Execute();
    ASSERT_TRUE(Form->svSettings->Opened());
    // One second of the settings timer, as it runs.
    const auto tick = [this] {
        if (Form->SettingsTimer->Enabled())
            Form->SettingsTimerTimer();
    };
    // The pointer enters the pane first.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(Form->svSettings, &enter);

    Dialogs().ChooseColor(TColor(0x123456));
    Click(Form->Swatches[0]);
    ASSERT_EQ(Form->SwatchColors()[0], TColor(0x123456));
    // The dialog gone, the court under the pointer is announced.
    QCoreApplication::sendEvent(Form->imBackgroundLeft, &enter);
    tick();
    EXPECT_TRUE(Form->svSettings->Opened());
    Form->UpdateActions();
    EXPECT_TRUE(Form->acApplyColor->Enabled());

    // While a dialog is up, the pointer over the court or a frame closes nothing.
    {
        QDialog dialog(Form.get());
        dialog.setModal(true);
        dialog.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        MouseOver(Form->imBackgroundLeft);
        Form->TryToCloseMenu();
        tick();
        EXPECT_TRUE(Form->svSettings->Opened());
    }
    // Swatch 0 is the OK colour, and Apply still stores it after the dialog.
    Form->acApplyColor->Execute();
    EXPECT_EQ(GetCNRegistry()->OKColor(), TColor(0x123456));

    // Back on the court for real: the pane goes.
    MouseOver(Form->imBackgroundLeft);
    EXPECT_TRUE(Form->SettingsTimer->Enabled());
    tick();
    EXPECT_FALSE(Form->svSettings->Opened());
}

// A reset of the colours shows on the court at once, as Apply does.
TEST_F(CommandSurfaceTest, ResetColorsRepaintsTheCourt) {
    // Loads a fixture game so that a player frame is on the court. shown reads the colour of its
    // OK_T2 box.
    OpenFixture();
    TfmPlayer* frame = Form->findChild<TfmPlayer*>();
    ASSERT_NE(frame, nullptr);
    const auto shown = [&] { return TColor(frame->Box("OK_T2")->property("Color").toInt()); };
    // The defaults are stored first so that standard is the default OK colour.
    GetCNRegistry()->ResetDefaultColors(true);
    const TColor standard = GetCNRegistry()->OKColor();
    Form->acColors->Execute();
    Dialogs().ChooseColor(TColor(0x123456));
    Click(Form->Swatches[0]);
    Form->acApplyColor->Execute();
    // ASSERT confirms that Apply repainted the box before Reset is checked the same way.
    ASSERT_EQ(shown(), TColor(0x123456));

    Dialogs().PressButton(mbOK);
    Form->acResetColors->Execute();
    EXPECT_EQ(GetCNRegistry()->OKColor(), standard);
    EXPECT_EQ(shown(), standard);
    EXPECT_EQ(Form->SwatchColors()[0], standard);
    // After the reset the page equals the stored colours, so Apply is disabled.
    Form->UpdateActions();
    EXPECT_FALSE(Form->acApplyColor->Enabled());
}

// The shot map's switches keep their own captions and show their state by
// their look: the knob at the right and the highlight when on.
TEST_F(CommandSurfaceTest, TheShotMapSwitchesKeepTheirCaptions) {
    // Each switch keeps its caption in both states and must look different when on. The knob is
    // drawn at the left when off and at the right when on.
    Form->acShootingMap->Execute();
    for (auto [toggle, caption] : {std::pair{Form->tswColors, "Different colors"},
                                   std::pair{Form->tswScreen, "Full screen"}}) {
        SCOPED_TRACE(caption);
        // Resizing to the size hint gives both grabs the same size and lays out TrackRect before
        // it is read.
        toggle->resize(toggle->sizeHint());
        QList<QImage> looks;
        for (int state : {tssOff, tssOn}) {
            toggle->SetState(state);
            EXPECT_EQ(toggle->text(), caption);
            looks << toggle->grab().toImage();
        }
        EXPECT_NE(looks[0], looks[1]);
        // The knob at the left on the base colour when off, at the right on
        // the highlight when on.
        const QRectF track = QRectF(toggle->TrackRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = (track.height() - 6) / 2;
        const QPoint left(int(track.left() + 3 + radius), int(track.center().y()));
        const QPoint right(int(track.right() - 3 - radius), int(track.center().y()));
        const auto color = [&](QPalette::ColorRole role) {
            return toggle->palette().color(QPalette::Active, role);
        };
        // Off: the knob point at the left is WindowText and the right is Base. On: the left is
        // Highlight and the knob at the right is HighlightedText.
        EXPECT_EQ(looks[0].pixelColor(left), color(QPalette::WindowText));
        EXPECT_EQ(looks[0].pixelColor(right), color(QPalette::Base));
        EXPECT_EQ(looks[1].pixelColor(left), color(QPalette::Highlight));
        EXPECT_EQ(looks[1].pixelColor(right), color(QPalette::HighlightedText));
    }
}

// Changing any one of the three controls must enable Apply, and changing it back must disable it.
// Apply stores all three and leaves Apply disabled.
TEST_F(CommandSurfaceTest, ShotMapApplyFollowsEachOfItsThreeControls) {
    TCNRegistry* registry = GetCNRegistry();
    registry->SetMappaTiro_ColoriDiversi(false);
    registry->SetMappaTiro_FullScreen(true);
    registry->SetMappaTiro_SimbolSize(1);
    Form->acShootingMap->Execute();
    EXPECT_FALSE(Form->tswColors->IsOn());
    EXPECT_TRUE(Form->tswScreen->IsOn());
    EXPECT_EQ(Form->rgSimbolSize->ItemIndex(), 1);
    EXPECT_FALSE(Form->ShootingMapSettingsChanged());
    // Each lambda moves one control away from its stored value when given true and back when given
    // false. The screen switch is inverted because its stored value is on.
    const std::function<void(bool)> changes[] = {
        [this](bool on) { Form->tswColors->SetState(on ? tssOn : tssOff); },
        [this](bool on) { Form->tswScreen->SetState(on ? tssOff : tssOn); },
        [this](bool on) { Form->rgSimbolSize->SetItemIndex(on ? 2 : 1); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i](true);
        EXPECT_TRUE(Form->ShootingMapSettingsChanged());
        changes[i](false);
        EXPECT_FALSE(Form->ShootingMapSettingsChanged());
    }
    // Changes two controls, keeps full screen on, and applies with a game open.
    Form->rgSimbolSize->SetItemIndex(0);
    Form->tswColors->SetState(tssOn);
    Open(false);
    Form->acApplyShootingMap->Execute();
    EXPECT_TRUE(registry->MappaTiro_ColoriDiversi());
    EXPECT_TRUE(registry->MappaTiro_FullScreen());
    EXPECT_EQ(registry->MappaTiro_SimbolSize(), 0);
    EXPECT_FALSE(Form->acApplyShootingMap->Enabled());
}

// ---------------------------------------------------------------------------
// Language change

class LanguageChangeTest : public CommandSurfaceTest {
protected:
    // The restart launcher is replaced so that it records the program and returns StartWorks. ITA
    // is then chosen, and the ASSERT confirms this differs from the stored country.
    void SetUp() override {
        CommandSurfaceTest::SetUp();
        TfmMain::SetRestartLauncher([this](const TProcessStart& start) {
            Started << start.Program;
            return StartWorks;
        });
        Form->acLanguage->Execute();
        TButtonCategory* countries = Form->cbCountry->Categories(0);
        for (int i = 0; i < countries->Count(); ++i)
            if (GetCNConfig()->GetCountryId(i) == QLatin1String("ITA"))
                Form->cbCountry->ClickItem(countries->Items(i));
        ASSERT_TRUE(Form->CountryChanged());
    }
    QStringList Started;
    bool StartWorks = true;
};

TEST_F(LanguageChangeTest, CancelChangesNothing) {
    Dialogs().PressButton(mbCancel);
    Form->acApplyCountry->Execute();
    // The confirmation question is shown as mtCustom.
    EXPECT_EQ(Dialogs().Messages().back().Text, CONFIRM_CHANGE_LANGUAGE());
    EXPECT_EQ(Dialogs().Messages().back().DlgType, mtCustom)
        << "the program's icon, not a question mark";
    EXPECT_EQ(GetCNRegistry()->Country(), "EUR");
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_TRUE(Form->isVisible());
}

// Answers are queued in the order they are asked: OK to change the language, then Cancel to the
// save question.
TEST_F(LanguageChangeTest, ACloseCancelledAtTheSaveQuestionStoresAndStartsNothing) {
    TCNGame* game = Open(false);
    game->SetDescription(QStringLiteral("changed"));
    Dialogs().PressButton(mbOK);     // change the language
    Dialogs().PressButton(mbCancel); // but keep the changed game open
    Form->acApplyCountry->Execute();
    EXPECT_EQ(Dialogs().PendingMessageAnswers(), 0);
    EXPECT_EQ(GetCNRegistry()->Country(), "EUR");
    // Reloading from storage shows that the country was not written.
    FreeCNSettings();
    EXPECT_EQ(GetCNRegistry()->Country(), "EUR") << "nothing written either";
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->PartitaCorrente(), game);
}

// The game is saved, so no save question comes up. The launcher checks at the moment it is called
// that the window is hidden, the game cleared and ITA already stored.
TEST_F(LanguageChangeTest, OkOnAnUnchangedGameStoresAndStartsOnceAfterTheClose) {
    const QString file = FGames.filePath("saved.cngame");
    Form->SetPartita(NewGame(false), file);
    Form->SavePartita(Form->PartitaCorrente(), file);
    ASSERT_FALSE(Form->Document()->IsModified());
    bool closedAtStart = false;
    TfmMain::SetRestartLauncher([&](const TProcessStart& start) {
        closedAtStart = !Form->isVisible() && Form->PartitaCorrente() == nullptr;
        EXPECT_EQ(GetCNRegistry()->Country(), "ITA");
        Started << start.Program;
        return true;
    });
    Dialogs().PressButton(mbOK);
    Form->acApplyCountry->Execute();
    // The restart happens exactly once, with the program's own executable.
    EXPECT_EQ(Started, QStringList({QCoreApplication::applicationFilePath()}));
    EXPECT_TRUE(closedAtStart);
    FreeCNSettings();
    EXPECT_EQ(GetCNRegistry()->Country(), "ITA");
    EXPECT_TRUE(Errors().isEmpty());
}

// The new program opens the game that was open, as a file named on its
// command line, after the usual save question.
TEST_F(LanguageChangeTest, TheNewProgramOpensTheGameThatWasOpen) {
    // Saves the game and then changes it, so Yes on the save question must write the change before
    // the restart. Load reads the change back, and the file is the only argument.
    const QString file = FGames.filePath("open.cngame");
    Form->SetPartita(NewGame(false), file);
    Form->SavePartita(Form->PartitaCorrente(), file);
    Form->PartitaCorrente()->SetDescription(QStringLiteral("changed after the save"));
    QList<QStringList> arguments;
    TfmMain::SetRestartLauncher([&](const TProcessStart& start) {
        arguments << start.Arguments;
        return true;
    });
    Dialogs().PressButton(mbOK);  // change the language
    Dialogs().PressButton(mbYes); // and save the changed game
    Form->acApplyCountry->Execute();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_EQ(arguments, QList<QStringList>({{file}}));
    EXPECT_EQ(Load(file)->Description(), "changed after the save");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// With no game, the restart is started once with an empty argument list.
TEST_F(LanguageChangeTest, WithoutAGameTheNewProgramStartsEmpty) {
    QList<QStringList> arguments;
    TfmMain::SetRestartLauncher([&](const TProcessStart& start) {
        arguments << start.Arguments;
        return true;
    });
    Dialogs().PressButton(mbOK);
    Form->acApplyCountry->Execute();
    EXPECT_EQ(arguments, QList<QStringList>({QStringList()}));
}

// When the launcher fails, the start is still tried once, and exactly one error is reported that
// names the executable.
TEST_F(LanguageChangeTest, AStartThatFailsIsReported) {
    StartWorks = false;
    Dialogs().PressButton(mbOK);
    Form->acApplyCountry->Execute();
    ASSERT_EQ(Started.size(), 1);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QCoreApplication::applicationFilePath()));
}

// ---------------------------------------------------------------------------
// Creation and loading

TEST_F(CommandSurfaceTest, TheCaptionNamesTheVersionAndTheTitleTheOpenFile) {
    // The version reader gives four parts, but the caption shows only three. The splash is created
    // and shown inside a block, so it is destroyed before the caption is updated. The reader is
    // reset at the end, because EXPECT does not stop the test.
    SetVersionReader([] { return TProgramVersion{6, 3, 0, 12}; });
    {
        auto splash = CreateForm<TfmSplash>();
        splash->show();
    }
    Form->UpdateMainCaption();
    const QString title = QCoreApplication::applicationName();
    EXPECT_EQ(Form->windowTitle(), title + " 6.3.0");
    EXPECT_EQ(Form->lblTitle->Caption(), title);
    // Opening a game adds the file path to the title label but leaves the window title as it was.
    Form->SetPartita(NewGame(false), QStringLiteral("/games/final.cngame"));
    EXPECT_EQ(Form->windowTitle(), title + " 6.3.0");
    EXPECT_EQ(Form->lblTitle->Caption(), title + " - /games/final.cngame");
    SetVersionReader({});
}

// A new window takes the default style when none is stored, the required-field colour under that
// style, the stored font height in pixels and the maximised state. An unknown stored style falls
// back to the default and replaces the stored name.
TEST_F(CommandSurfaceTest, CreationTakesTheStoredStyleRequiredColourAndFont) {
    // The default style when none was stored, and the required colour under it.
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10 BlackPearl");
    EXPECT_EQ(LayoutControlsDefaults().RequiredFieldColor, StyledColor(clInfoBk));
    EXPECT_EQ(Form->font().pixelSize(), -GetCNRegistry()->FontHeight());
    EXPECT_TRUE(Form->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(Form->svSettings->Opened());

    // A stored style that is none of ours: the program starts all the same.
    Form.reset();
    GetCNRegistry()->SetStyleName(QStringLiteral("Windows11 Nonexistent"));
    EXPECT_NO_THROW(Form = CreateForm<TfmMain>());
    EXPECT_EQ(TStyleManager::ActiveStyleName(), "Windows10 BlackPearl");
    EXPECT_EQ(GetCNRegistry()->StyleName(), "Windows10 BlackPearl");
}

// Full screen toggles on and off, and the window comes back maximised.
TEST_F(CommandSurfaceTest, FullScreenAndBackToTheNormalFrameMaximised) {
    Form->acTuttoSchermo->Execute();
    EXPECT_TRUE(Form->FullScreen());
    EXPECT_TRUE(Form->windowState() & Qt::WindowFullScreen);
    Form->acTuttoSchermo->Execute();
    EXPECT_FALSE(Form->FullScreen());
    EXPECT_FALSE(Form->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(Form->windowState() & Qt::WindowMaximized);
}

// Choice −2 queues no selection dialog, and −1 cancels it, so no map is queued. The team is asked
// for only with two teams whose opponents are mapped. Otherwise the map shows the own team.
TEST_F(CommandSurfaceTest, TheTeamShotMapAsksForTheTeamOnlyWhenTheOpponentsAreMapped) {
    const struct {
        bool DoubleTeam;
        bool OpponentsMapped;
        int Choice; // -2: not asked; -1: cancelled
        bool Opponents;
    } rows[] = {
        {false, false, -2, false},
        {true, false, -2, false},
        {true, true, 1, true},
        {true, true, -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.DoubleTeam << row.OpponentsMapped << row.Choice);
        TCNGame* game = Open(row.DoubleTeam);
        game->SetUseShootingMap(true);
        game->SetUseShootingMap_Opponents(row.OpponentsMapped);
        if (row.Choice != -2)
            Dialogs().RunForm(
                "fmSelectOption", row.Choice < 0 ? mrCancel : mrOk, [&](QWidget* widget) {
                    if (row.Choice >= 0)
                        qobject_cast<TfmSelectOption*>(widget)->gb->SetItemIndex(row.Choice);
                });
        if (row.Choice != -1)
            Dialogs().RunForm("fmMappaTiro", mrCancel, [&](QWidget* widget) {
                auto* map = qobject_cast<TfmMappaTiro*>(widget);
                ASSERT_NE(map, nullptr);
                EXPECT_EQ(map->Team(), row.Opponents ? game->Opponents() : game->Team());
            });
        Form->actnRiepilogoMappe->Execute();
        EXPECT_TRUE(Dialogs().AllAnswered());
    }
}

// On the first start the theme selector is asked. Cancelling it still stores the active style, so
// HasStyle is true afterwards. ThemeAction must be set before it is called.
TEST_F(CommandSurfaceTest, TheThemeButtonChoosesAndTheFirstStartsCancelStillStoresTheStyle) {
    ASSERT_FALSE(GetCNRegistry()->HasStyle());
    // The first start asks; a cancel stores the style shown, so it is asked once.
    Dialogs().RunForm("VCLThemeSelectorForm", mrCancel, [](QWidget*) {});
    ASSERT_TRUE(Form->ThemeAction);
    Form->ThemeAction();
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(GetCNRegistry()->HasStyle());
    EXPECT_EQ(GetCNRegistry()->StyleName(), TStyleManager::ActiveStyleName());
    // The theme button runs the same selector.
    Dialogs().RunForm("VCLThemeSelectorForm", mrCancel, [](QWidget*) {});
    Form->acAppereanceNew->Execute();
    EXPECT_TRUE(Dialogs().AllAnswered());
}

} // namespace
