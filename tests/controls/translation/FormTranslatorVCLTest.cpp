// Form translation on widgets: every property kind on fixture files, how
// classes are matched, the fallback between levels and the update mode.
//
// The kinds run on the platform's own controls, registered under their
// design names as the program registers them. Only the button group (no
// platform class: the program places none) and two probes of the class
// look-up are small stand-ins of the test's own.

#include "controls/QVMultiLanguageVCL.h"
#include "controls/QVXCtrls.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"
#include "platform/comp/Components.h"
#include "platform/comp/TypInfo.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>
#include <vector>

namespace trxfake {

// A box holding its buttons, as the designed button group shows them.
class TButtonGroup : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// Named in the property list but registered nowhere.
class TUnregisteredBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER FTitle)
public:
    using QWidget::QWidget;
    // A published property with a default value, so the test can see that an unregistered class's
    // property keeps its initial text after translation.
    QString FTitle = QStringLiteral("Other");
};

} // namespace trxfake

// Registered with the platform's class registry like the program's own classes;
// it publishes no Caption.
class TTrxProbeLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER FTitle)
public:
    using QWidget::QWidget;
    // The fixture maps this title to "Sonde"; the class publishes Title but no Caption, so a
    // Caption entry for it must be skipped rather than created.
    QString FTitle = QStringLiteral("Probe");
};

namespace {

using namespace trxfake;

// The classes the fixture's property list names, registered as the program
// registers its translatable classes.
void RegisterTranslatableClasses() {
    // Every class whose name the fixture's property list uses must be registered before a form is
    // built, or its entries cannot be matched to a class.
    RegisterClass<TForm, QWidget>();
    RegisterClass<TLabel, QWidget>();
    RegisterClass<TButton, QWidget>();
    RegisterClass<TLabeledEdit, QWidget>();
    RegisterClass<TListBox, QWidget>();
    RegisterClass<TComboBox, QWidget>();
    RegisterClass<TMemo, QWidget>();
    RegisterClass<TTabControl, QWidget>();
    RegisterClass<TListView, QWidget>();
    RegisterClass<TStatusBar, QWidget>();
    RegisterClass<TDBGrid, QWidget>();
    RegisterClass<TActionManager, QObject>();
    RegisterClass<TCategoryButtons, QWidget>();
    RegisterClass<TToggleSwitch, QWidget>();
    // The button group has no RegisterClass call; it goes straight into the registry under an
    // upper-case key mapped to its meta-object.
    GetPropertyList()->ClassRegistry().insert(QStringLiteral("TBUTTONGROUP"),
                                              &TButtonGroup::staticMetaObject);
}

// Builds a fresh repository in the given directory: the define file at the root and the German
// form file under DEU/Forms. The folder is created first because QFile::copy makes no directories.
// The root comes back with a trailing slash, so callers append relative paths directly.
QString CopyFixtureRepository(const QString& target) {
    const QString root = target + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("DEU/Forms"));
    QFile::copy(FixturePath(QStringLiteral("translation/TrxDefine.xml")),
                root + QStringLiteral("TrxDefine.xml"));
    QFile::copy(FixturePath(QStringLiteral("translation/DEU/Forms/fmKinds.xml")),
                root + QStringLiteral("DEU/Forms/fmKinds.xml"));
    return root;
}

// Each test gets its own temporary repository, deleted with the fixture. SetUp registers the probe
// class and TearDown unregisters it, then resets multi-language to English with no repository, so
// no language state carries over to the next test.
class FormTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(FDir.isValid());
        FRepository = CopyFixtureRepository(FDir.path());
        RegisterClass<TTrxProbeLabel, QWidget>();
    }
    void TearDown() override {
        UnRegisterClass(QStringLiteral("TTrxProbeLabel"));
        InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
    }

    // Initialises multi-language on this test's repository and then registers the classes. Calling
    // it again in the same test, as the Italian-then-English test does, re-initialises and
    // re-registers each time.
    void Start(TAppLanguage language, bool updateMode = false) {
        InitMultiLanguage(FRepository, language, updateMode, mlEnglish);
        RegisterTranslatableClasses();
    }

    QTemporaryDir FDir;
    QString FRepository;
};

// Creates a control under its parent and gives it the object name that form-file entries use as
// the component name; a control with no name gets no entry.
template <class T, class... A> T* Make(QWidget* parent, const char* name, A&&... args) {
    auto* control = new T(parent, std::forward<A>(args)...);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A form holding one control of every kind, as its designer left it.
struct TKindsForm {
    // The form owns every control below through the Qt parent chain; the raw pointers are
    // non-owning and stay valid only while Form lives.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>();
    TLabel* Name;
    TLabeledEdit* City;
    TListBox* Items;
    TQVXListBox* Derived;
    TComboBox* Mode;
    TMemo* Notes;
    TTabControl* Pages;
    TListView* Players;
    TStatusBar* Status;
    // Plain labels added to the status bar as its panels, read back through these pointers after
    // translation.
    QLabel* Panels[2];
    TDBGrid* Games;
    TActionManager* Actions;
    TMainMenu* MenuBar;
    TButtonGroup* Choice;
    TCategoryButtons* Panes;
    TToggleSwitch* Clock;
    TUnregisteredBox* Other;
    TTrxProbeLabel* Probe;

    TKindsForm() {
        QWidget* f = Form.get();
        Form->setObjectName(QStringLiteral("fmKinds"));
        Form->SetCaption(QStringLiteral("All kinds"));
        Name = Make<TLabel>(f, "lblName");
        Name->SetCaption(QStringLiteral("Name:"));
        Name->SetHint(QStringLiteral("Your name"));
        City = Make<TLabeledEdit>(f, "edtCity");
        City->EditLabel()->SetCaption(QStringLiteral("City"));
        Items = Make<TListBox>(f, "lstItems");
        Items->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        Derived = Make<TQVXListBox>(f, "lstDerived");
        Derived->addItem(QStringLiteral("Left"));
        Mode = Make<TComboBox>(f, "cbxMode");
        Mode->addItems({QStringLiteral("Fast"), QStringLiteral("Slow")});
        // Selects the second item so the test can check that the selection survives a translation
        // that keeps the item count.
        Mode->setCurrentIndex(1);
        Notes = Make<TMemo>(f, "memNotes");
        Notes->setPlainText(QStringLiteral("Line 1\nLine 2"));
        Pages = Make<TTabControl>(f, "tabPages");
        Pages->SetTabs({QStringLiteral("First"), QStringLiteral("Second")});
        Players = Make<TListView>(f, "lvwPlayers");
        Players->setHeaderLabels(
            {QStringLiteral("Number"), QStringLiteral("Name"), QStringLiteral("Team")});
        Status = Make<TStatusBar>(f, "sbrStatus");
        Panels[0] = new QLabel(QStringLiteral("Ready"));
        Panels[1] = new QLabel(QStringLiteral("Saved"));
        Status->addWidget(Panels[0]);
        Status->addWidget(Panels[1]);
        Games = Make<TDBGrid>(f, "grdGames");
        // Three column titles; the fixture translates only the first two, so "Score" is expected
        // to stay.
        for (const char* title : {"Date", "Opponent", "Score"})
            Games->Columns().Add()->Title().SetCaption(QString::fromLatin1(title));
        // The first action bar that is a menu bar holds the items: a tool bar
        // before it does not count.
        Actions = new TActionManager(f);
        Actions->setObjectName(QStringLiteral("amMain"));
        Actions->AddActionBar(new QToolBar(f));
        MenuBar = new TMainMenu(f);
        Actions->AddActionBar(MenuBar);
        // "-" is a separator item, so the bar holds four items but MenuCaptions yields three
        // captions.
        for (const char* caption : {"&File", "-", "&Edit", "&Help"}) {
            auto* item = new TMenuItem(MenuBar);
            item->SetCaption(QString::fromLatin1(caption));
            MenuBar->Add(item);
        }
        Choice = Make<TButtonGroup>(f, "bgrChoice");
        // The buttons have the group as parent and are found again with findChildren, in creation
        // order.
        for (const char* caption : {"&Yes", "&No", "&Maybe"})
            new QPushButton(QString::fromLatin1(caption), Choice);
        Panes = Make<TCategoryButtons>(f, "catPanes");
        Panes->AddCategory(QStringLiteral("&Game"));
        Panes->AddCategory(QStringLiteral("&Players"));
        Clock = Make<TToggleSwitch>(f, "tglClock");
        Clock->StateCaptions()->SetCaptionOn(QStringLiteral("Running"));
        Clock->StateCaptions()->SetCaptionOff(QStringLiteral("Stopped"));
        Other = Make<TUnregisteredBox>(f, "boxOther");
        Probe = Make<TTrxProbeLabel>(f, "prbProbe");
    }

    // Separators are skipped, so the list matches the order of the captioned items only.
    QStringList MenuCaptions() const {
        QStringList captions;
        for (int i = 0; i < MenuBar->Count(); ++i)
            if (!MenuBar->Items(i)->isSeparator())
                captions << MenuBar->Items(i)->Caption();
        return captions;
    }
    QStringList GridTitles() const {
        QStringList titles;
        for (int i = 0; i < Games->Columns().Count(); ++i)
            titles << Games->Columns()[i]->Title().Caption();
        return titles;
    }
};

// Adds one level per name, in the given order, and applies the translation once after all levels
// are added. The translator is returned so tests can inspect its form list.
TFormTranslatorVCL* Translate(QObject* form, const QStringList& levels) {
    auto* translator = new TFormTranslatorVCL(form);
    for (const QString& level : levels)
        translator->AddForm(form, level);
    translator->DoFormTranslation();
    return translator;
}

} // namespace

TEST_F(FormTranslation, EveryKindFromTheFixtureFile) {
    Start(mlGerman);
    TKindsForm f;
    Translate(f.Form.get(), {QStringLiteral("fmKinds")});

    // The three header texts are read one by one so a partial translation shows column by column.
    const QStringList columns = {f.Players->headerItem()->text(0), f.Players->headerItem()->text(1),
                                 f.Players->headerItem()->text(2)};
    QStringList buttons;
    for (auto* button : f.Choice->findChildren<QPushButton*>())
        buttons << button->text();
    QStringList categories;
    for (int i = 0; i < f.Panes->CategoryCount(); ++i)
        categories << f.Panes->Categories(i)->Caption();

    // The number at the start of each description is the property kind of the fixture entry, the
    // same numbers ReadComponentProperty takes below. The "fewer lines" cases keep their
    // untranslated tail, while menu items without a line lose their caption.
    const struct {
        const char* What;
        QStringList Actual;
        QStringList Expected;
    } cases[] = {
        {"0 form caption (Self)", {f.Form->Caption()}, {"Alle Arten"}},
        {"0 label caption", {f.Name->Caption()}, {"Name (DE):"}},
        {"0 label hint", {f.Name->Hint()}, {"Ihr Name"}},
        {"2 label object", {f.City->EditLabel()->Caption()}, {"Stadt"}},
        {"1 list, more lines than items", f.Items->Items(), {"Eins", "Zwei", "Drei"}},
        {"1 list of a derived class", f.Derived->Items(), {"Links"}},
        {"1 combo items", {f.Mode->itemText(0), f.Mode->itemText(1)}, {"Schnell", "Langsam"}},
        {"1 memo lines", {f.Notes->toPlainText()}, {"Zeile 1\nZeile 2"}},
        {"1 tabs", f.Pages->Tabs(), {"Erste", "Zweite"}},
        {"3 list-view columns, fewer lines", columns, {"Nummer", "Name (DE)", "Team"}},
        {"4 status panels, fewer lines",
         {f.Panels[0]->text(), f.Panels[1]->text()},
         {"Bereit", "Saved"}},
        {"5 grid column titles, fewer lines", f.GridTitles(), {"Datum", "Gegner", "Score"}},
        {"6 menu items without a line have no caption", f.MenuCaptions(), {"&Datei", "", ""}},
        {"8 button group, fewer lines", buttons, {"Ja", "Nein", "&Maybe"}},
        {"9 categories, fewer lines", categories, {"Spiel", "&Players"}},
        {"10 one line changes only 'on'",
         {f.Clock->StateCaptions()->CaptionOn(), f.Clock->StateCaptions()->CaptionOff()},
         {"Läuft", "Stopped"}},
        {"unregistered class untouched", {f.Other->FTitle}, {"Other"}},
        {"class registered with the platform", {f.Probe->FTitle}, {"Sonde"}},
    };
    // Whole lists are compared, so an item added or dropped fails the case as clearly as a wrong
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(c.Actual, c.Expected) << c.What;

    EXPECT_EQ(f.Mode->currentIndex(), 1) << "same count: the selection stays";
    // The grid shows its translated titles; the switch shows its state's caption.
    EXPECT_EQ(f.Games->model()->headerData(1, Qt::Horizontal).toString(), "Gegner");
    // With the switch on, its visible text comes from the translated 'on' caption.
    f.Clock->SetState(tssOn);
    EXPECT_EQ(f.Clock->text(), "Läuft");
    // A property the class does not publish is skipped, never added.
    EXPECT_FALSE(f.Probe->property("Caption").isValid());
}

// Reads each property's current value in the form the translation files hold it. Lists are joined
// with CRLF plus a trailing CRLF, menu, group and category captions lose their '&', and the
// switch's two captions have no trailing break. Unknown kinds and missing lists read nothing.
TEST_F(FormTranslation, KindsReadAsTheFilesHoldThem) {
    Start(mlGerman);
    TKindsForm f;
    // No translation runs in this test, so every value read is the designed English text.
    TCDSTranslatorVCL translator;
    const struct {
        QObject* Component;
        const char* Property;
        int Kind;
        const char* Expected; // nullptr: not handled
    } cases[] = {
        {f.Form.get(), "Caption", 0, "All kinds"},
        {f.Probe, "Caption", 0, nullptr},
        {f.City, "EditLabel", 2, "City"},
        {f.Items, "Items", 1, "One\r\nTwo\r\n"},
        {f.Players, "Columns", 3, "Number\r\nName\r\nTeam\r\n"},
        {f.Status, "Panels", 4, "Ready\r\nSaved\r\n"},
        {f.Games, "Columns", 5, "Date\r\nOpponent\r\nScore\r\n"},
        {f.Actions, "ActionBars", 6, "File\r\nEdit\r\nHelp\r\n"},
        {f.Choice, "Items", 8, "Yes\r\nNo\r\nMaybe\r\n"},
        {f.Panes, "Categories", 9, "Game\r\nPlayers\r\n"},
        {f.Clock, "StateCaptions", 10, "Running\r\nStopped"},
        {f.Items, "Items", 7, nullptr}, // there is no kind 7
        {f.Name, "Items", 1, nullptr},  // no such list on a label
    };
    for (const auto& c : cases) {
        QString value;
        const bool handled = translator.ReadComponentProperty(
            c.Component, QString::fromLatin1(c.Property), c.Kind, value);
        // Handled must be true exactly when the case has an expected text.
        EXPECT_EQ(handled, c.Expected != nullptr) << c.Property << " kind " << c.Kind;
        if (c.Expected) {
            EXPECT_EQ(value, QString::fromUtf8(c.Expected)) << c.Property << " kind " << c.Kind;
        }
    }

    // An action manager without a menu bar has nothing to read.
    TActionManager bare;
    QString value;
    EXPECT_FALSE(translator.ReadComponentProperty(&bare, QStringLiteral("ActionBars"), 6, value));
}

TEST_F(FormTranslation, ItalianReadsItsFormFilesAndEnglishNone) {
    // Copies the German form file into an Italian folder so an Italian start has a file to load.
    QDir().mkpath(FRepository + QStringLiteral("ITA/Forms"));
    QFile::copy(FRepository + QStringLiteral("DEU/Forms/fmKinds.xml"),
                FRepository + QStringLiteral("ITA/Forms/fmKinds.xml"));
    Start(mlItalian);
    {
        TKindsForm f;
        Translate(f.Form.get(), {QStringLiteral("fmKinds")});
        EXPECT_EQ(f.Form->Caption(), QStringLiteral("Alle Arten"));
    }
    Start(mlEnglish);
    TKindsForm f;
    TFormTranslatorVCL* translator = Translate(f.Form.get(), {QStringLiteral("fmKinds")});
    // Under English no form file is loaded, so the list is empty and the caption stays as
    // designed.
    EXPECT_TRUE(translator->GetFormList().empty());
    EXPECT_EQ(f.Form->Caption(), QStringLiteral("All kinds"));
}

// ---------------------------------------------------------------------------
// Levels

namespace {

// One row of a form file. The status strings are written as given; the update-mode messages below
// read "!" as to translate and "?" as to verify.
struct TEntry {
    const char* Component;
    const char* Property;
    const char* Original;
    const char* Translation;
    const char* Status;
};

QString FormFile(const QString& repository, const char* level) {
    return repository + QStringLiteral("DEU/Forms/") + QString::fromLatin1(level) +
           QStringLiteral(".xml");
}

// Removes any old file first so the dataset starts empty. Each entry becomes one record of type
// "F", not deleted, posted with change logging on, and the file is saved as reformatted UTF-8 XML.
void WriteFormFile(const QString& fileName, const std::vector<TEntry>& entries) {
    QFile::remove(fileName);
    TCDSTranslator translator(nullptr, mlGerman, fileName);
    translator.OpenCDS();
    translator.SetLogChanges(true);
    for (const TEntry& e : entries) {
        translator.Append();
        translator.TypeField()->SetAsStringValue(QStringLiteral("F"));
        translator.CompNameField()->SetAsStringValue(QString::fromUtf8(e.Component));
        translator.PropNameField()->SetAsStringValue(QString::fromUtf8(e.Property));
        translator.OrigValueField()->SetAsStringValue(QString::fromUtf8(e.Original));
        translator.TrxField()->SetAsStringValue(QString::fromUtf8(e.Translation));
        translator.StatusField()->SetAsStringValue(QString::fromUtf8(e.Status));
        translator.DeletedField()->SetAsBooleanValue(false);
        translator.Post();
    }
    translator.SaveReformatXMLUTF8(true);
}

// Entries of a file as "component.property=original|translation|status|class".
QStringList ReadFormFile(const QString& fileName) {
    // Each entry ends with its class name, so tests can see which class update mode recorded.
    TCDSTranslator translator(nullptr, mlGerman, fileName);
    translator.OpenCDS();
    QStringList entries;
    for (translator.First(); !translator.Eof(); translator.Next())
        entries << translator.CompNameField()->AsString() + QLatin1Char('.') +
                       translator.PropNameField()->AsString() + QLatin1Char('=') +
                       translator.OrigValueField()->AsString() + QLatin1Char('|') +
                       translator.TrxField()->AsString() + QLatin1Char('|') +
                       translator.StatusField()->AsString() + QLatin1Char('|') +
                       translator.ClassNameField()->AsString();
    // Sorted so comparisons do not depend on the order records were written.
    entries.sort();
    return entries;
}

} // namespace

TEST_F(FormTranslation, DerivedLevelFallsBackToTheBaseLevel) {
    WriteFormFile(FormFile(FRepository, "fmBase"),
                  {{"Self", "Caption", "Window", "Basisfenster", "*"},
                   {"lblTitle", "Caption", "Title", "Titel", "*"},
                   {"btnOk", "Caption", "OK", "OK (Basis)", "*"},
                   {"btnOk", "Hint", "Confirm", "Bestätigen", "*"}});
    // The derived caption carries trailing spaces and a CRLF, and btnOk has an empty "!" entry, to
    // test trimming and an empty derived translation.
    WriteFormFile(FormFile(FRepository, "fmPlayer"),
                  {{"Self", "Caption", "Window", "Spielerfenster  \r\n", "*"},
                   {"btnOk", "Caption", "OK", "", "!"}});
    Start(mlGerman);

    // Two frames of one design: the second instance's name carries a suffix.
    for (const char* instance : {"fmPlayer", "fmPlayer_1"}) {
        // No file exists for "fmPlayer_1", yet the same texts are expected, so the suffixed name
        // must resolve to fmPlayer's file.
        TForm form;
        auto* title = Make<TLabel>(&form, "lblTitle");
        title->SetCaption(QStringLiteral("Title"));
        auto* ok = Make<TButton>(&form, "btnOk");
        ok->SetCaption(QStringLiteral("OK"));
        ok->SetHint(QStringLiteral("Confirm"));
        form.SetCaption(QStringLiteral("Window"));
        Translate(&form, {QStringLiteral("fmBase"), QString::fromLatin1(instance)});

        EXPECT_EQ(form.Caption(), QStringLiteral("Spielerfenster")) << "Self, trimmed";
        EXPECT_EQ(title->Caption(), QStringLiteral("Titel")) << "base-only entry";
        // The empty derived translation does not fall back to the base's "OK (Basis)"; the
        // designed text stays.
        EXPECT_EQ(ok->Caption(), QStringLiteral("OK")) << "empty derived entry keeps the text";
        // The derived level has no Hint entry for btnOk, so the base level's Hint applies.
        EXPECT_EQ(ok->Hint(), QStringLiteral("Bestätigen")) << "base entry of another property";
    }
}

// Both files have an lblTitle entry; each label must take the text of the file for its own form,
// and the frame's caption comes from the main form's file.
TEST_F(FormTranslation, AFrameOnTheFormTranslatesItsOwnComponents) {
    WriteFormFile(FormFile(FRepository, "fmMain"),
                  {{"lblTitle", "Caption", "Title", "Haupt", "*"},
                   {"frPlayer", "Caption", "Frame", "Rahmen", "*"}});
    WriteFormFile(FormFile(FRepository, "frPlayer"),
                  {{"lblTitle", "Caption", "Title", "Spieler", "*"}});
    Start(mlGerman);
    TForm form;
    auto* mainTitle = Make<TLabel>(&form, "lblTitle");
    auto* frame = Make<TForm>(&form, "frPlayer");
    auto* frameTitle = Make<TLabel>(frame, "lblTitle");
    mainTitle->SetCaption(QStringLiteral("Title"));
    frameTitle->SetCaption(QStringLiteral("Title"));
    frame->SetCaption(QStringLiteral("Frame"));
    // The frame is translated with its own file first; translating the main form afterwards must
    // not overwrite the frame's inner label.
    Translate(frame, {QStringLiteral("frPlayer")});
    Translate(&form, {QStringLiteral("fmMain")});

    EXPECT_EQ(mainTitle->Caption(), QStringLiteral("Haupt"));
    EXPECT_EQ(frameTitle->Caption(), QStringLiteral("Spieler"));
    EXPECT_EQ(frame->Caption(), QStringLiteral("Rahmen"));
}

TEST_F(FormTranslation, UpdateModeWritesEachLevelsOwnEntries) {
    WriteFormFile(FormFile(FRepository, "fmBase"), {{"lblTitle", "Caption", "Title", "Titel", "*"},
                                                    {"lblGone", "Caption", "Gone", "Weg", "*"}});
    WriteFormFile(FormFile(FRepository, "fmDerived"),
                  {{"lblTitle", "Caption", "Title", "Titel 2", "*"},
                   {"btnOk", "Caption", "Okay", "Okay (DE)", "*"}});
    Start(mlGerman, true);

    // Each level registers once its own components exist, base first.
    TForm form;
    form.SetCaption(QStringLiteral("Player"));
    Make<TLabel>(&form, "lblTitle")->SetCaption(QStringLiteral("Title"));
    auto* translator = new TFormTranslatorVCL(&form);
    // AddForm returns the level index, starting at 0 for the first level added.
    EXPECT_EQ(translator->AddForm(&form, QStringLiteral("fmBase")), 0);
    // These controls are created after the base level is added, so they belong to the derived
    // level.
    Make<TButton>(&form, "btnOk")->SetCaption(QStringLiteral("OK"));
    Make<TLabel>(&form, "lblNew")->SetCaption(QStringLiteral("New"));
    // An unnamed label gets no entry in either file.
    new QLabel(QStringLiteral("unnamed"), &form);
    EXPECT_EQ(translator->AddForm(&form, QStringLiteral("fmDerived")), 1);

    // The base file loses lblGone, which no longer exists, and gains Self with an empty
    // translation and status "!".
    EXPECT_EQ(ReadFormFile(FormFile(FRepository, "fmBase")),
              (QStringList{QStringLiteral("Self.Caption=Player||!|TForm"),
                           QStringLiteral("lblTitle.Caption=Title|Titel|*|TLabel")}))
        << "the stale entry is gone, the new one is to translate";
    // btnOk's original changed from "Okay" to "OK": its translation stays with status "?".
    // lblTitle's original matches the base, so its derived entry is dropped.
    EXPECT_EQ(ReadFormFile(FormFile(FRepository, "fmDerived")),
              (QStringList{QStringLiteral("btnOk.Caption=OK|Okay (DE)|?|TButton"),
                           QStringLiteral("lblNew.Caption=New||!|TLabel")}))
        << "a changed original is to verify; an entry repeating the base leaves";

    int level = -1;
    // GotoComponent reports the level of the component's entry: the form's Self entry is in level
    // 0, lblNew in level 1.
    EXPECT_TRUE(translator->GotoComponent(&form, level));
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(
        translator->GotoComponent(form.findChild<QObject*>(QStringLiteral("lblNew")), level));
    EXPECT_EQ(level, 1);
}

TEST_F(FormTranslation, UpdateModeRecordsBaseLevelTextsOnlyOnce) {
    // The base already holds the label's text, so registering the base level must not duplicate
    // it.
    WriteFormFile(FormFile(FRepository, "fmBase"), {{"lblTitle", "Caption", "Title", "", "!"}});
    Start(mlGerman, true);
    TForm form;
    Make<TLabel>(&form, "lblTitle")->SetCaption(QStringLiteral("Title"));
    auto* translator = new TFormTranslatorVCL(&form);
    translator->AddForm(&form, QStringLiteral("fmBase"));
    // The derived level is added right after the base, before any control changes.
    translator->AddForm(&form, QStringLiteral("fmDerived"));
    // A derived level changing the base's text gets an entry of its own.
    form.findChild<TLabel*>(QStringLiteral("lblTitle"))->SetCaption(QStringLiteral("Heading"));
    // Rewrites only the file of level 1, the index AddForm gave fmDerived. The base file keeps its
    // single "Title" entry and the derived file gets the changed "Heading".
    translator->UpdateFiles(1);

    EXPECT_EQ(ReadFormFile(FormFile(FRepository, "fmBase")),
              QStringList{QStringLiteral("lblTitle.Caption=Title||!|TLabel")});
    EXPECT_EQ(ReadFormFile(FormFile(FRepository, "fmDerived")),
              QStringList{QStringLiteral("lblTitle.Caption=Heading||!|TLabel")});
}

#include "FormTranslatorVCLTest.moc"
