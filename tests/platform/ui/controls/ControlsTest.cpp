#include "platform/comp/TypInfo.h"
#include "platform/db/DB.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Menus.h"
#include "platform/ui/NumberBox.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/StdCtrls.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabBar>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Class names and published properties

struct TNamedClass {
    const char* Name;
    std::function<QObject*(QWidget*)> Make;
    bool HasCaption;
};

template <class T> std::function<QObject*(QWidget*)> Maker() {
    return [](QWidget* parent) -> QObject* { return new T(parent); };
}

TEST(NamedControls, ClassNamesAndPublishedProperties) {
    TestApp();
    const std::vector<TNamedClass> classes = {
        {"TLabel", Maker<TLabel>(), true},
        {"TEdit", Maker<TEdit>(), false},
        {"TLabeledEdit", Maker<TLabeledEdit>(), false},
        {"TMaskEdit", Maker<TMaskEdit>(), false},
        {"TSpinEdit", Maker<TSpinEdit>(), false},
        {"TMemo", Maker<TMemo>(), false},
        {"TRichEdit", Maker<TRichEdit>(), false},
        {"TComboBox", Maker<TComboBox>(), false},
        {"TColorBox", Maker<TColorBox>(), false},
        {"TListBox", Maker<TListBox>(), false},
        {"TCheckListBox", Maker<TCheckListBox>(), false},
        {"TCheckBox", Maker<TCheckBox>(), true},
        {"TRadioButton", Maker<TRadioButton>(), true},
        {"TGroupBox", Maker<TGroupBox>(), true},
        {"TRadioGroup", Maker<TRadioGroup>(), true},
        {"TPanel", Maker<TPanel>(), true},
        {"TImage", Maker<TImage>(), false},
        {"TButton", Maker<TButton>(), true},
        {"TBitBtn", Maker<TBitBtn>(), true},
        {"TSpeedButton", Maker<TSpeedButton>(), true},
        {"TPageControl", Maker<TPageControl>(), false},
        {"TTabSheet", Maker<TTabSheet>(), true},
        {"TTabControl", Maker<TTabControl>(), false},
        {"TTreeView", Maker<TTreeView>(), false},
        {"TListView", Maker<TListView>(), false},
        {"TSplitter", Maker<TSplitter>(), false},
        {"TScrollBox", Maker<TScrollBox>(), false},
        {"TStatusBar", Maker<TStatusBar>(), false},
        {"TToggleSwitch", Maker<TToggleSwitch>(), true},
        {"TCategoryButtons", Maker<TCategoryButtons>(), false},
        {"TWinControl", Maker<TWinControl>(), false},
    };
    QWidget form;
    for (const TNamedClass& c : classes) {
        SCOPED_TRACE(c.Name);
        QObject* object = c.Make(&form);
        EXPECT_STREQ(object->metaObject()->className(), c.Name);
        EXPECT_NE(AsControl(object), nullptr);
        for (const char* property : {"Left", "Top", "Width", "Height", "Align", "Visible",
                                     "Enabled", "Parent", "Hint", "TabStop", "Tag", "Color"})
            EXPECT_TRUE(HasProperty(object, property)) << property;
        EXPECT_EQ(HasProperty(object, "Caption"), c.HasCaption);
    }
    // The non-visual ones.
    TComponent component;
    EXPECT_STREQ(component.metaObject()->className(), "TComponent");
    TTimer timer;
    EXPECT_STREQ(timer.metaObject()->className(), "TTimer");
    TImageList images;
    EXPECT_STREQ(images.metaObject()->className(), "TImageList");
}

TEST(NamedControls, DesignedPropertiesByName) {
    TestApp();
    QWidget form;
    form.resize(300, 200);
    auto* edit = new TEdit(&form);
    edit->setObjectName("edName");

    EXPECT_TRUE(SetPropValue(edit, "Left", 10));
    EXPECT_TRUE(SetPropValue(edit, "Top", 20));
    EXPECT_TRUE(SetPropValue(edit, "Width", 120));
    EXPECT_EQ(edit->geometry().topLeft(), QPoint(10, 20));
    EXPECT_EQ(edit->width(), 120);

    EXPECT_TRUE(SetPropValue(edit, "Hint", "Surname"));
    EXPECT_EQ(edit->toolTip(), "Surname");
    EXPECT_TRUE(SetPropValue(edit, "Tag", 7));
    EXPECT_EQ(edit->Tag(), 7);
    EXPECT_TRUE(SetPropValue(edit, "TabStop", false));
    EXPECT_FALSE(edit->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(SetPropValue(edit, "TabStop", true));
    EXPECT_TRUE(edit->focusPolicy() & Qt::TabFocus);

    // Colour: the class default until set; a set colour paints the edit's base.
    EXPECT_EQ(GetPropValue(edit, "Color").AsInteger(), int(clWindow));
    EXPECT_TRUE(SetPropValue(edit, "Color", int(clRed)));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 0, 0));

    // Align by its designed key name, and back as key or number.
    EXPECT_TRUE(SetPropValue(edit, "Align", "alClient"));
    EXPECT_EQ(edit->Align(), alClient);
    EXPECT_EQ(GetPropValue(edit, "Align").AsString(), "alClient");
    EXPECT_EQ(edit->property("Align").toInt(), 5);
    EXPECT_EQ(edit->geometry(), form.rect());

    // The designed Visible and Enabled are the control's own flags.
    EXPECT_TRUE(edit->Visible()); // the form is not shown, the edit not hidden
    EXPECT_TRUE(SetPropValue(edit, "Visible", false));
    EXPECT_FALSE(edit->Visible());
    form.setEnabled(false);
    EXPECT_TRUE(edit->Enabled());
    EXPECT_TRUE(SetPropValue(edit, "Enabled", false));
    EXPECT_FALSE(edit->Enabled());

    // An edit has a Text, not a Caption: a caption set by name is skipped.
    EXPECT_FALSE(SetPropValue(edit, "Caption", "x"));
    EXPECT_TRUE(SetPropValue(edit, "Text", "abc"));
    EXPECT_EQ(edit->text(), "abc");
}

// ---------------------------------------------------------------------------
// Hooks

// Records the hooks as a derived control sees them, and keeps a follower
// (as a bound label does) beside it.
class THookedEdit : public TEdit {
public:
    using TEdit::TEdit;
    QStringList Calls;
    QWidget* Follower = nullptr;

    void SetBounds(int left, int top, int width, int height) override {
        Calls << QString("SetBounds %1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height);
        TEdit::SetBounds(left, top, width, height);
    }

protected:
    void BoundsChanged() override {
        TEdit::BoundsChanged();
        if (Follower)
            Follower->move(x(), y() - 20);
    }
    void VisibleChanging(bool visible) override {
        TEdit::VisibleChanging(visible);
        Calls << QString("VisibleChanging %1 (now %2)").arg(visible).arg(Visible());
    }
    void ParentChanged() override {
        TEdit::ParentChanged();
        Calls << QString("ParentChanged %1")
                     .arg(parentWidget() ? parentWidget()->objectName() : QString("none"));
    }
    void FontChanged() override {
        TEdit::FontChanged();
        Calls << QString("FontChanged %1").arg(font().pointSize());
    }
    void DoEnter() override {
        TEdit::DoEnter();
        Calls << "DoEnter";
    }
    void DoExit() override {
        TEdit::DoExit();
        Calls << "DoExit";
    }
};

TEST(NamedControls, HooksSeeBoundsVisibilityParentAndFont) {
    TestApp();
    QWidget form;
    form.setObjectName("form");
    auto* panel = new TPanel(&form);
    panel->setObjectName("panel");
    auto* edit = new THookedEdit(&form);

    edit->SetBounds(5, 6, 70, 21);
    EXPECT_EQ(edit->Calls, QStringList{"SetBounds 5,6,70,21"});
    edit->Calls.clear();
    edit->SetWidth(80); // the single setters go through SetBounds
    EXPECT_EQ(edit->Calls, QStringList{"SetBounds 5,6,80,21"});

    // Showing the form shows the edit without a visibility change of its own.
    edit->Calls.clear();
    form.show();
    EXPECT_TRUE(edit->Calls.isEmpty()) << edit->Calls.join("; ").toStdString();
    edit->SetVisible(false);
    edit->SetVisible(false);
    edit->SetVisible(true);
    EXPECT_EQ(edit->Calls, (QStringList{"VisibleChanging 0 (now 1)", "VisibleChanging 1 (now 0)"}));

    // A new parent: the hook runs, the edit stays visible and keeps its place.
    edit->Calls.clear();
    edit->SetParent(panel);
    EXPECT_TRUE(edit->Calls.contains("ParentChanged panel"));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->Parent(), panel);
    EXPECT_EQ(edit->geometry(), QRect(5, 6, 80, 21));

    // A font set on the edit, or reaching it from its parent.
    edit->Calls.clear();
    QFont font = edit->font();
    font.setPointSize(15);
    edit->setFont(font);
    font.setPointSize(17);
    panel->setFont(font);
    EXPECT_EQ(edit->Calls, (QStringList{"FontChanged 15"}));
    auto* inheriting = new THookedEdit(panel);
    panel->setFont(QFont(font.family(), 19));
    EXPECT_TRUE(inheriting->Calls.contains("FontChanged 19"));

    // Focus entry and exit.
    edit->Calls.clear();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &in);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->Calls, (QStringList{"DoEnter", "DoExit"}));
}

TEST(NamedControls, FollowerFollowsAControlMovedByALayout) {
    TestApp();
    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    auto* spacer = new QWidget;
    spacer->setFixedWidth(100);
    auto* edit = new THookedEdit;
    layout->addWidget(spacer);
    layout->addWidget(edit);
    auto* follower = new QLabel("caption", &form);
    edit->Follower = follower;
    form.resize(400, 100);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(follower->pos(), edit->pos() - QPoint(0, 20));
    EXPECT_GT(edit->x(), 100);

    // The layout moves the edit when the spacer grows; no SetBounds is involved.
    edit->Calls.clear();
    spacer->setFixedWidth(160);
    form.layout()->activate();
    QApplication::processEvents();
    EXPECT_GT(edit->x(), 160);
    EXPECT_EQ(follower->pos(), edit->pos() - QPoint(0, 20));
    EXPECT_FALSE(edit->Calls.join(' ').contains("SetBounds"));
}

// ---------------------------------------------------------------------------
// Alignment

TEST(Alignment, PureGeometryInTheDesignedOrder) {
    const QRect client(0, 0, 200, 100);
    // Items in creation order.
    const QList<TAlignItem> items = {
        {alClient, QRect(0, 0, 10, 10), true}, // 0: fills what is left
        {alTop, QRect(0, 50, 10, 10), true},   // 1: second top (top 50)
        {alTop, QRect(0, 5, 10, 20), true},    // 2: first top (top 5)
        {alBottom, QRect(0, 0, 10, 15), true}, // 3
        {alLeft, QRect(0, 0, 30, 10), true},   // 4
        {alRight, QRect(0, 0, 40, 10), true},  // 5
        {alTop, QRect(0, 0, 10, 99), false},   // 6: hidden, takes no room
        {alNone, QRect(7, 8, 9, 10), true},    // 7: left alone
        {alRight, QRect(190, 0, 5, 10), true}, // 8: rightmost right: outermost
    };
    const QList<QRect> rects = AlignRects(client, items);
    EXPECT_EQ(rects[2], QRect(0, 0, 200, 20));
    EXPECT_EQ(rects[1], QRect(0, 20, 200, 10));
    EXPECT_EQ(rects[3], QRect(0, 85, 200, 15));
    EXPECT_EQ(rects[4], QRect(0, 30, 30, 55));
    EXPECT_EQ(rects[8], QRect(195, 30, 5, 55));
    EXPECT_EQ(rects[5], QRect(155, 30, 40, 55));
    EXPECT_EQ(rects[0], QRect(30, 30, 125, 55));
    EXPECT_EQ(rects[6], items[6].Bounds);
    EXPECT_EQ(rects[7], items[7].Bounds);

    // Equal tops keep creation order; too little room leaves empty sizes.
    const QList<QRect> tight =
        AlignRects(QRect(0, 0, 50, 30),
                   {{alTop, QRect(0, 0, 5, 20)}, {alTop, QRect(0, 0, 5, 20)}, {alClient, QRect()}});
    EXPECT_EQ(tight[0], QRect(0, 0, 50, 20));
    EXPECT_EQ(tight[1], QRect(0, 20, 50, 20));
    EXPECT_EQ(tight[2].height(), 0);
}

TEST(Alignment, AppliedOnAPanelAndKeptOnResizeAndVisibility) {
    TestApp();
    TPanel panel;
    panel.SetBevelOuter(bvNone);
    panel.SetBounds(0, 0, 300, 200);
    auto* top = new TPanel(&panel);
    top->SetBounds(0, 0, 10, 30);
    top->SetAlign(alTop);
    auto* client = new TMemo(&panel);
    client->SetAlign(alClient);
    auto* bottom = new TButton(&panel);
    bottom->SetBounds(0, 0, 10, 25);
    bottom->SetAlign(alBottom);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 175, 300, 25));
    EXPECT_EQ(client->geometry(), QRect(0, 30, 300, 145));

    panel.SetBounds(0, 0, 400, 300);
    EXPECT_EQ(client->geometry(), QRect(0, 30, 400, 245));
    panel.show(); // shown, a resize by Qt realigns as well
    panel.resize(400, 320);
    EXPECT_EQ(client->geometry(), QRect(0, 30, 400, 265));
    panel.resize(400, 300);
    bottom->SetVisible(false);
    EXPECT_EQ(client->geometry(), QRect(0, 30, 400, 270));
    top->SetHeight(50); // a top control keeps the height it is given
    EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 50));
    EXPECT_EQ(client->geometry(), QRect(0, 50, 400, 250));

    // Bevels take their room.
    panel.SetBevelOuter(bvRaised);
    EXPECT_EQ(top->geometry(), QRect(1, 1, 398, 50));
}

TEST(Alignment, ScaleByRoundsHalfToEven) {
    EXPECT_EQ(ScaleValue(5, 1, 2), 2); // 2.5
    EXPECT_EQ(ScaleValue(7, 1, 2), 4); // 3.5
    EXPECT_EQ(ScaleValue(10, 3, 2), 15);
    EXPECT_EQ(ScaleValue(-5, 1, 2), -2);

    TestApp();
    QWidget root;
    root.move(33, 44);
    root.resize(201, 101);
    QFont font = root.font();
    font.setPixelSize(13);
    root.setFont(font);
    auto* label = new TLabel(&root);
    label->SetAutoSize(false);
    label->SetBounds(5, 7, 21, 11);
    auto* edit = new TEdit(&root);
    QFont editFont = edit->font();
    editFont.setPixelSize(9);
    edit->setFont(editFont);
    edit->SetBounds(1, 3, 50, 20);
    auto* fixed = new QWidget(&root); // a picture's panel of a fixed size
    fixed->setFixedSize(40, 31);
    auto* capped = new QWidget(&root);
    capped->setMaximumHeight(24);

    ScaleBy(&root, 3, 2);
    EXPECT_EQ(root.pos(), QPoint(33, 44));              // the root keeps its place
    EXPECT_EQ(root.size(), QSize(302, 152));            // 301.5 -> 302, 151.5 -> 152
    EXPECT_EQ(root.font().pixelSize(), 20);             // 19.5 -> 20
    EXPECT_EQ(label->geometry(), QRect(8, 10, 32, 16)); // 7.5->8, 10.5->10, 31.5->32, 16.5->16
    EXPECT_EQ(label->font().pixelSize(), 20);           // inherited from the root
    EXPECT_EQ(edit->geometry(), QRect(2, 4, 75, 30));   // 1.5->2, 4.5->4
    EXPECT_EQ(edit->font().pixelSize(), 14);            // 13.5 -> 14
    EXPECT_EQ(fixed->size(), QSize(60, 46));            // its limits scaled with it
    EXPECT_EQ(fixed->minimumSize(), QSize(60, 46));
    EXPECT_EQ(capped->maximumSize(), QSize(QWIDGETSIZE_MAX, 36));
    EXPECT_EQ(capped->minimumSize(), QSize(0, 0));

    EXPECT_THROW(ScaleBy(&root, 1, 0), Exception);
}

// A menu bar sized to its menus stays so when its form is scaled: scaled
// with the form, its menus hid behind the overflow button.
TEST(Alignment, ScaleByLeavesAnAutoSizedMenuBarItsMenus) {
    TestApp();
    QWidget form;
    form.resize(600, 400);
    auto* bar = new TMainMenu(&form);
    bar->setNativeMenuBar(false);
    for (const char* caption : {"File", "Game", "Report"}) {
        auto* item = new TMenuItem(bar);
        item->SetCaption(QString::fromLatin1(caption));
        bar->Add(item);
    }
    bar->SetAutoSize(true);
    form.show();
    ScaleBy(&form, 2, 3);
    EXPECT_EQ(bar->size(), bar->sizeHint());
}

// A caption comes after its edit among the parent's children; scaled again after
// the edit placed it, it drifted a row away from it.
TEST(Alignment, ScaleByLeavesACaptionBesideItsControl) {
    TestApp();
    QWidget root;
    root.resize(400, 300);
    auto* first = new TLabeledEdit(&root);
    first->SetBounds(20, 40, 120, 21);
    auto* second = new TLabeledEdit(&root);
    second->SetBounds(20, 200, 120, 21);
    const int spacing = first->Top() - first->EditLabel()->y() - first->EditLabel()->height();

    ScaleBy(&root, 2, 3);
    for (TLabeledEdit* edit : {first, second}) {
        const QRect label = edit->EditLabel()->geometry();
        EXPECT_EQ(label.x(), edit->Left());
        EXPECT_EQ(label.y() + label.height() + spacing, edit->Top()) << edit->Top();
    }
    EXPECT_EQ(second->Top(), 133); // the edits themselves scaled as before
}

// ---------------------------------------------------------------------------
// Individual controls

// A field's colour (required, read-only) shows on every kind of editor: a
// drop-down list is drawn as a button, and it showed none.
TEST(NamedControls, AnEditorsColourShowsOnItsFace) {
    TestApp();
    const auto shows = [](QWidget* editor) {
        editor->resize(120, 24);
        const QImage image = editor->grab().toImage();
        const QColor face = image.pixelColor(4, image.height() / 2);
        return face.red() > 200 && face.green() > 200 && face.blue() < 140;
    };
    TComboBox list;
    list.SetStyle(csDropDownList);
    list.SetItems({"Male", "Female"});
    list.SetColor(clYellow);
    EXPECT_TRUE(shows(&list));
    TComboBox typed;
    typed.SetColor(clYellow);
    EXPECT_TRUE(shows(&typed));
    TComboBox later; // a colour set before the style changes
    later.SetColor(clYellow);
    later.SetStyle(csDropDownList);
    EXPECT_TRUE(shows(&later));
    later.SetStyle(csDropDown);
    EXPECT_TRUE(shows(&later));
    TCustomNumberBox number;
    number.SetColor(clYellow);
    EXPECT_TRUE(shows(&number));
    TEdit edit;
    edit.SetColor(clYellow);
    EXPECT_TRUE(shows(&edit));
}

TEST(NamedControls, MaskEditUsesTheDesignedMaskSyntax) {
    TestApp();
    TMaskEdit edit;
    edit.SetEditMask("!99/99/9999;1;_");
    EXPECT_EQ(edit.inputMask(), EditMaskToQtInputMask("!99/99/9999;1;_"));
    edit.SetText("24121999");
    const QChar separator = edit.inputMask()[2]; // the date separator
    EXPECT_EQ(edit.Text(), QString("24") + separator + "12" + separator + "1999");

    edit.SetEditMask("!00:00;0;_");
    edit.SetText("1230");
    EXPECT_EQ(edit.EditText(), "12:30");
    EXPECT_EQ(edit.Text(), "1230"); // literals not saved
}

// The value of a mask that drops its literals holds the typed characters alone,
// whatever the mask's blank; positions left blank are left out.
TEST(NamedControls, MaskEditTextWithoutLiterals) {
    TestApp();
    struct Case {
        const char* Mask;
        const char* Typed; // input characters only: the mask puts the literals in
        const char* Text;
    } cases[] = {
        {"!99/99/9999;0;_", "", ""},
        {"!99/99/9999;0;_", "24121999", "24121999"},
        {"!99/99/9999;0;_", "2412", "2412"},
        {"!99/99/9999;0; ", "", ""},
        {"!99/99/9999;0; ", "24121999", "24121999"},
        {"!00:00;0;*", "", ""},
        {"!00:00;0;*", "1230", "1230"},
        {"000-000;0;_", "123456", "123456"},
        {"LL-00;0;#", "AB12", "AB12"},
        {"\\A00;0;_", "12", "12"},
        {"\\A00;0;_", "", ""},
        {">LL;0;_", "ab", "AB"},
    };
    for (const Case& c : cases) {
        TMaskEdit edit;
        edit.SetEditMask(c.Mask);
        edit.SetText(c.Typed);
        EXPECT_EQ(edit.Text(), c.Text) << c.Mask << " typed '" << c.Typed << "' shows '"
                                       << edit.EditText().toStdString() << "'";
    }
}

// The bevels are drawn inside the panel, the outer one on its edge (light
// top-left and dark bottom-right when raised), the inner one within it; the
// contents lie inside both.
TEST(NamedControls, PanelBevelsAreDrawnInsideThePanel) {
    TestApp();
    struct Case {
        int Outer, Inner;
        int Margin;
    } cases[] = {
        {bvRaised, bvNone, 1}, {bvLowered, bvNone, 1}, {bvRaised, bvLowered, 2},
        {bvNone, bvRaised, 1}, {bvNone, bvNone, 0},
    };
    for (const Case& c : cases) {
        TPanel panel;
        panel.resize(60, 40);
        panel.SetBevelOuter(c.Outer);
        panel.SetBevelInner(c.Inner);
        const std::string what =
            "outer " + std::to_string(c.Outer) + " inner " + std::to_string(c.Inner);
        const QRect inside = panel.rect().adjusted(c.Margin, c.Margin, -c.Margin, -c.Margin);
        EXPECT_EQ(panel.contentsRect(), inside) << what;
        EXPECT_EQ(panel.AlignClientRect(), inside) << what;

        const QImage image = panel.grab().toImage();
        // Compared as the 8-bit colours the image holds.
        const QRgb light = panel.palette().color(QPalette::Light).rgb();
        const QRgb dark = panel.palette().color(QPalette::Dark).rgb();
        const QRgb background = panel.palette().color(QPalette::Window).rgb();
        int x = 0;
        for (const int bevel : {c.Outer, c.Inner}) {
            if (bevel == bvNone)
                continue;
            EXPECT_EQ(image.pixel(x, 20), bevel == bvRaised ? light : dark) << what;
            EXPECT_EQ(image.pixel(59 - x, 20), bevel == bvRaised ? dark : light) << what;
            ++x;
        }
        EXPECT_EQ(image.pixel(x, 20), background) << what << ": inside the bevels";
    }
}

TEST(NamedControls, PageControlPagesAndHiddenTabs) {
    TestApp();
    TPageControl pages;
    auto* a = new TTabSheet;
    auto* b = new TTabSheet;
    auto* c = new TTabSheet;
    a->SetCaption("A");
    b->SetCaption("B");
    c->SetCaption("C");
    for (TTabSheet* s : {a, b, c})
        s->SetPageControl(&pages);
    EXPECT_EQ(pages.PageCount(), 3);
    EXPECT_EQ(pages.count(), 3);
    EXPECT_EQ(b->PageIndex(), 1);

    b->SetTabVisible(false);
    EXPECT_EQ(pages.count(), 2);
    EXPECT_EQ(pages.PageCount(), 3);
    EXPECT_EQ(pages.tabText(1), "C");
    pages.SetActivePageIndex(1); // a page without a tab cannot be active
    EXPECT_NE(pages.ActivePage(), b);
    b->SetTabVisible(true);
    EXPECT_EQ(pages.tabText(1), "B");

    c->SetPageIndex(0);
    EXPECT_EQ(pages.Pages(0), c);
    EXPECT_EQ(pages.tabText(0), "C");

    delete a; // freeing a sheet takes it out
    EXPECT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(pages.count(), 2);
}

TEST(NamedControls, SmallerControls) {
    TestApp();
    // Spin edit: both limits 0 mean none.
    TSpinEdit spin;
    spin.SetValue(-500);
    EXPECT_EQ(spin.Value(), -500);
    spin.SetMaxValue(10);
    spin.SetValue(50);
    EXPECT_EQ(spin.Value(), 10);

    // Radio group: items make buttons, one chosen.
    TRadioGroup group;
    group.SetItems({"One", "Two", "Three"});
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(2);
    EXPECT_TRUE(group.Button(2)->isChecked());
    group.Button(0)->click();
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_FALSE(group.Button(2)->isChecked());
    group.SetItemIndex(9);
    EXPECT_EQ(group.ItemIndex(), -1);

    // Tab control: the client area lies under the tabs.
    TTabControl tabs;
    tabs.resize(200, 100);
    tabs.SetTabs({"x", "y"});
    auto* inside = new TPanel(&tabs);
    inside->SetAlign(alClient);
    EXPECT_EQ(inside->y(), tabs.TabBar()->sizeHint().height());
    tabs.DeleteTab(0);
    EXPECT_EQ(tabs.Tabs(), QStringList{"y"});

    // Speed buttons of a group: one down at a time.
    QWidget bar;
    auto* s1 = new TSpeedButton(&bar);
    auto* s2 = new TSpeedButton(&bar);
    s1->SetGroupIndex(1);
    s2->SetGroupIndex(1);
    s1->click();
    s2->click();
    EXPECT_FALSE(s1->Down());
    EXPECT_TRUE(s2->Down());
    s2->click(); // stays down: the group does not allow all up
    EXPECT_TRUE(s2->Down());

    // Colour box: a colour not listed is added.
    TColorBox colours;
    colours.AddColor(clRed, "Red");
    colours.SetSelected(clRed);
    EXPECT_EQ(colours.currentIndex(), 0);
    colours.SetSelected(RGB(1, 2, 3));
    EXPECT_EQ(colours.Count(), 2);
    EXPECT_EQ(colours.Selected(), RGB(1, 2, 3));
}

TEST(NamedControls, SplitterResizesItsNeighbourWithinMinSize) {
    TestApp();
    TPanel form;
    form.SetBevelOuter(bvNone);
    form.resize(400, 100);
    auto* left = new TPanel(&form);
    left->SetBounds(0, 0, 100, 10);
    left->SetAlign(alLeft);
    auto* splitter = new TSplitter(&form);
    splitter->SetBounds(150, 0, 3, 10); // right of the panel: placed after it
    auto* rest = new TPanel(&form);
    rest->SetAlign(alClient);
    EXPECT_EQ(splitter->x(), 100);
    EXPECT_EQ(splitter->ResizeControl(), left);

    splitter->ResizeTo(140);
    EXPECT_EQ(left->width(), 140);
    EXPECT_EQ(splitter->x(), 140);
    EXPECT_EQ(rest->x(), 143);

    splitter->SetAutoSnap(false);
    splitter->SetMinSize(50);
    splitter->ResizeTo(40); // refused
    EXPECT_EQ(left->width(), 140);
    splitter->SetAutoSnap(true);
    splitter->ResizeTo(40); // snaps shut
    EXPECT_EQ(left->width(), 0);
}

TEST(NamedControls, ImageListKeepsOneSize) {
    TestApp();
    TImageList list;
    list.SetSize(8, 8);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage keyed(8, 8, QImage::Format_ARGB32);
    keyed.fill(Qt::green);
    keyed.setPixel(0, 7, qRgb(255, 0, 255));
    int changes = 0;
    QObject::connect(&list, &TImageList::Change, [&] { ++changes; });
    EXPECT_EQ(list.Add(QPixmap::fromImage(red)), 0);
    EXPECT_EQ(list.AddMasked(keyed, QColor(255, 0, 255)), 1);
    EXPECT_EQ(list.GetBitmap(0).size(), QSize(8, 8));
    const QImage back = list.GetBitmap(1).toImage();
    EXPECT_EQ(qAlpha(back.pixel(0, 7)), 0);
    EXPECT_EQ(back.pixel(1, 7), qRgb(0, 255, 0));
    EXPECT_TRUE(list.GetBitmap(5).isNull());
    list.SetWidth(16); // a new size empties the list
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(changes, 3);
}

// What a button shows of its text: "&&" is one &, a single & marks the next
// letter as the mnemonic and is not shown.
QString ShownCaption(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Names of the data in a radio group (the team choice) and in tool tips are
// shown as written: no mnemonic taken from an &, no markup read.
TEST(PlainText, NamesShowAsWrittenInRadioGroupsAndToolTips) {
    TestApp();
    const QStringList names = {"R&D", "Fjord & Co", "<b>Lions</b>", "A&&B"};
    TRadioGroup group;
    group.SetItems(names);
    EXPECT_EQ(group.Items(), names);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(ShownCaption(group.Button(i)->text()), names[i]);
        EXPECT_TRUE(QKeySequence::mnemonic(group.Button(i)->text()).isEmpty());
    }

    const auto shownTip = [](const QString& tip) {
        if (!Qt::mightBeRichText(tip))
            return tip;
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    };
    for (const QString& name :
         {QStringLiteral("R&D <Lions>"), QStringLiteral("<b>Lions</b>"),
          QStringLiteral("<script>x</script>"), QStringLiteral("Fjord & Co\nsecond line")})
        EXPECT_EQ(shownTip(PlainToolTip(name)), name) << name.toStdString();
    // A plain text stays as it is.
    EXPECT_EQ(PlainToolTip("Fjord & Co"), "Fjord & Co");
    EXPECT_EQ(PlainCaption("R&D"), "R&&D");
}

} // namespace

// A list taller than its rows fit shows whole rows: the last one shown is
// never cut by the bottom edge, whatever the height and the font.
TEST(NamedControls, AListShowsWholeRowsOnly) {
    TestApp();
    TCheckListBox list;
    for (int i = 0; i < 30; ++i)
        list.AddItem(QStringLiteral("Field %1").arg(i));
    list.show();
    for (const int size : {11, 16})
        for (const int height : {50, 97, 133, 200}) {
            QFont font = list.font();
            font.setPixelSize(size);
            list.setFont(font);
            list.resize(160, height);
            QApplication::processEvents();
            const int row = list.visualRect(list.model()->index(0, 0)).height();
            ASSERT_GT(row, 0);
            const int shown = list.viewport()->height();
            EXPECT_EQ(shown % row, 0) << size << " " << height;
            EXPECT_GT(shown, list.contentsRect().height() - row) << size << " " << height;
        }
}
