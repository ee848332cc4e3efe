/*
 * Exercises the QVX control family under a shared test application: the list box's delimited text
 * and owner drawing, the bound caption label that each member carries, client alignment, scaling
 * under a theme, focus colours, emptiness, check-box auto-size and styled button creation. Every
 * test except the pure arithmetic case calls TestApp() before it makes widgets. The helpers in the
 * anonymous namespace build each bound-label member on a parent, read its label back through the
 * BoundLabel property, list a list widget's texts, and deliver focus events straight to a widget.
 * Tests that set a style hold a TStyleGuard while they do so.
 */
#include "controls/QVXCtrls.h"
#include "controls/QVXComCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "controls/QVXMask.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Styles.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

// Collects the text of each row in order, so a whole list compares with one QStringList; an empty
// widget gives an empty list.
QStringList ItemsOf(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// Delivers the focus event synchronously to the widget's own event handling with the tab reason,
// so focus-in and focus-out code runs without showing a window or moving the real keyboard focus.
void SendFocus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Every member of the bound-label family, made on a parent.
struct TMember {
    // Class name as the meta-object reports it; the family test compares it with className().
    const char* Name;
    // Creates the control as a child of the given parent, which then owns it.
    std::function<QWidget*(QWidget*)> Make;
};

// Built once on the first call as a function-local static and shared by every loop over the
// family; the order here is the order the cases run and are traced.
const std::vector<TMember>& Members() {
    static const std::vector<TMember> members{
        {"TQVXEdit", [](QWidget* p) { return new TQVXEdit(p); }},
        {"TQVXMaskEdit", [](QWidget* p) { return new TQVXMaskEdit(p); }},
        {"TQVXSpinEdit", [](QWidget* p) { return new TQVXSpinEdit(p); }},
        {"TQVXComboBox", [](QWidget* p) { return new TQVXComboBox(p); }},
        {"TQVXListBox", [](QWidget* p) { return new TQVXListBox(p); }},
        {"TQVXColorBox", [](QWidget* p) { return new TQVXColorBox(p); }},
        {"TQVXRadioGroup", [](QWidget* p) { return new TQVXRadioGroup(p); }},
        {"TQVXImage", [](QWidget* p) { return new TQVXImage(p); }},
    };
    return members;
}

// Reads the label through the dynamic BoundLabel property rather than a typed accessor, so one
// helper serves members with no common base; an unset property or one of another type gives null.
TQVXBoundLabel* LabelOf(QWidget* control) {
    return control->property("BoundLabel").value<TQVXBoundLabel*>();
}

} // namespace

// ---------------------------------------------------------------------------

TEST(QVXCtrls, TextDelimitedBothWays) {
    TestApp();
    struct Case {
        QStringList Items;
        QString Text;
    };
    // Items to text.
    const Case joined[] = {
        {{"a", "", "b"}, "a;;b"},
        {{"", "b"}, "b"},
        {{"a", "b", ""}, "a;b;"},
        {{}, ""},
        {{""}, ""},
        {{"x"}, "x"},
    };
    // One list serves every case, so clear() runs first. The table shows the join rule: an empty
    // item in the middle or at the end keeps its separator (a;;b, a;b;), but a leading empty item
    // leaves none, so {"", "b"} gives b and {""} gives an empty string.
    TQVXListBox list;
    for (const Case& c : joined) {
        SCOPED_TRACE(c.Text.toStdString());
        list.clear();
        list.addItems(c.Items);
        EXPECT_EQ(list.TextDelimited(), c.Text);
        // The same value must come back through the TextDelimited property as well as the method.
        EXPECT_EQ(list.property("TextDelimited").toString(), c.Text);
    }
    // Text to items.
    const Case split[] = {
        {{"a", "", "b"}, "a;;b"},   {{"a"}, "a;"}, {{"", "a"}, ";a"}, {{}, ""}, {{""}, ";"},
        {{"a", "b", "c"}, "a;b;c"},
    };
    // Splitting mirrors the join: a trailing separator adds no item (a; gives one item), a leading
    // one gives an empty first item, a lone ; gives one empty item, and empty text gives no items.
    for (const Case& c : split) {
        SCOPED_TRACE(c.Text.toStdString());
        // A stray row is added before each case, so each check also proves SetTextDelimited
        // replaces the whole content instead of appending to it.
        list.addItem("left over");
        list.SetTextDelimited(c.Text);
        EXPECT_EQ(ItemsOf(list), c.Items);
    }
}

TEST(QVXCtrls, DefaultDrawItemPaintsTheDefaultWayAndKeepsTheHandler) {
    TestApp();
    TQVXListBox list;
    list.addItems({"one", "two"});
    int handled = 0;
    // The handler counts its calls and, for row 1 only, delegates to DefaultDrawItem from inside
    // itself; that call must paint the built-in way and not re-enter the handler.
    list.SetOnDrawItem(
        [&](TQVXListBox* l, QPainter* p, int index, const QRect& r, QStyle::State state) {
            ++handled;
            if (index == 1)
                l->DefaultDrawItem(p, index, r, state); // the default way, not back here
        });
    // A white ARGB image as paint target; any pixel no longer white afterwards counts as drawn
    // text.
    QImage image(100, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Called directly, DefaultDrawItem must bypass the installed handler entirely and leave it
        // installed afterwards.
        list.DefaultDrawItem(&painter, 1, QRect(0, 0, 100, 20), QStyle::State_Enabled);
    }
    EXPECT_EQ(handled, 0);
    ASSERT_TRUE(list.OnDrawItem()) << "the handler is put back";
    bool painted = false;
    // Scans column by column and stops at the first pixel that differs from white.
    for (int x = 0; x < image.width() && !painted; ++x)
        for (int y = 0; y < image.height() && !painted; ++y)
            painted = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(painted) << "the item's text was drawn";

    // Painted by the view, the handler runs for each item and may hand one back.
    list.resize(100, 80);
    (void)list.grab();
    EXPECT_GE(handled, 2);
}

TEST(QVXCtrls, EveryMemberGivesItsLabelParentFontAndVisibility) {
    TestApp();
    for (const TMember& m : Members()) {
        SCOPED_TRACE(m.Name);
        QWidget form;
        form.resize(400, 300);
        QWidget* control = nullptr;
        ASSERT_NO_THROW(control = m.Make(&form)); // its class is accepted for the font
        EXPECT_STREQ(control->metaObject()->className(), m.Name);
        // With the control's top at 60 and label spacing 1, the label's y plus height is 60 - 1 =
        // 59, so QRect::bottom(), one less than that, is 58.
        control->setGeometry(100, 60, 120, 24);
        // The caption is set through the dynamic property, so the loop needs no per-class API;
        // afterwards every member must have a label.
        control->setProperty("BoundCaption", QStringLiteral("Caption"));
        TQVXBoundLabel* label = LabelOf(control);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), "Caption");
        // The label is a sibling of the control on the form, not its child.
        EXPECT_EQ(label->parentWidget(), &form);
        EXPECT_EQ(label->geometry().bottom(), 60 - 1 - 1); // top-left, spacing 1
        EXPECT_EQ(label->x(), 100);
        // Visibility is checked only after the form is shown; from then on the label must follow
        // hide() and show() of its control.
        form.show();
        EXPECT_TRUE(label->isVisible());
        control->hide();
        EXPECT_FALSE(label->isVisible());
        control->show();
        EXPECT_TRUE(label->isVisible());
    }
}

TEST(QVXCtrls, TheLabelFollowsHideANewParentAFontAndALayoutMove) {
    TestApp();
    QWidget form;
    form.resize(300, 300);
    auto* layout = new QVBoxLayout(&form);
    auto* spacer = new QWidget(&form);
    spacer->setFixedHeight(40);
    auto* combo = new TQVXComboBox(&form);
    combo->SetBoundCaption("Team");
    layout->addWidget(spacer);
    layout->addWidget(combo);
    layout->addStretch();
    form.show();
    TQVXBoundLabel* label = combo->BoundLabel();

    // A layout moves the control: the label goes along.
    const int before = combo->y();
    // Growing the spacer pushes the combo down once the layout is activated; the label must then
    // sit its height plus 1 pixel above the control's new top, left-aligned with it.
    spacer->setFixedHeight(100);
    layout->activate();
    ASSERT_GT(combo->y(), before);
    EXPECT_EQ(label->y(), combo->y() - 1 - label->height());
    EXPECT_EQ(label->x(), combo->x());

    // Hidden and shown again.
    combo->hide();
    EXPECT_TRUE(label->isHidden());
    combo->show();
    EXPECT_FALSE(label->isHidden());

    // A larger font: the label takes it and is placed again by its new height.
    QFont big = combo->font();
    big.setPointSize(big.pointSize() * 2);
    const int oldHeight = label->height();
    // The label copies the control's doubled font, grows, and is placed again so the 1-pixel gap
    // above the control is kept.
    combo->setFont(big);
    EXPECT_EQ(label->font().pointSize(), big.pointSize());
    EXPECT_GT(label->height(), oldHeight);
    EXPECT_EQ(label->y(), combo->y() - 1 - label->height());

    // A new parent: the label moves there, beside the control.
    QWidget other;
    other.resize(200, 200);
    other.show();
    // Plain QWidget::setParent leaves a widget hidden, as Qt does for any reparented widget; the
    // label moves to the new parent and is hidden too.
    combo->setParent(&other);
    EXPECT_EQ(label->parentWidget(), &other);
    EXPECT_TRUE(label->isHidden()) << "reparented into a shown parent, both wait for show()";
    // The position is set before show; once shown, the label's y is 80 minus the spacing minus its
    // height.
    combo->move(50, 80);
    combo->show();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->pos(), QPoint(50, 80 - 1 - label->height()));

    // The designed SetParent keeps the control visible, and so the label.
    QWidget third;
    third.resize(200, 200);
    third.show();
    // SetParent, unlike setParent, leaves the control visible, so the label shows at once in the
    // third form.
    combo->SetParent(&third);
    EXPECT_EQ(label->parentWidget(), &third);
    EXPECT_TRUE(label->isVisible());

    // No parent at all: the label waits inside its control, hidden.
    combo->setParent(nullptr);
    // With a null parent the label has no sibling space to live in, so it is parented to the combo
    // itself and hidden.
    EXPECT_EQ(label->parentWidget(), combo);
    EXPECT_TRUE(label->isHidden());
    // QPointer turns null when the label is destroyed; deleting the combo must take the label with
    // it.
    QPointer<TQVXBoundLabel> watched(label);
    delete combo;
    // Flushes deferred deletes, so the check passes whether the label goes at once or through
    // deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST(QVXCtrls, AClientAlignedMemberMakesRoomOnlyWhereItShould) {
    TestApp();
    TWinControl form;
    form.resize(200, 100);

    auto* list = new TQVXListBox(&form);
    list->SetBoundCaption("Players");
    TQVXBoundLabel* label = list->BoundLabel();
    // AutoSize off and a fixed 60x13 label make the arithmetic exact: the list starts at 13 + 1
    // spacing = 14 and takes the remaining 100 - 14 = 86 pixels of height.
    label->SetAutoSize(false);
    label->resize(60, 13);
    list->SetAlign(alClient);
    EXPECT_EQ(list->geometry(), QRect(0, 14, 200, 86));
    EXPECT_EQ(label->geometry(), QRect(0, 0, 60, 13));

    // The parent grows: the control still fills it below its label.
    form.show();
    // At 300x150 the list keeps y 14 and takes 150 - 14 = 136.
    form.resize(300, 150);
    EXPECT_EQ(list->geometry(), QRect(0, 14, 300, 136));

    // A larger font: a taller label, and the room follows it.
    label->SetAutoSize(true);
    QFont big = list->font();
    big.setPointSize(big.pointSize() * 2);
    list->setFont(big);
    ASSERT_GT(label->height(), 13);
    EXPECT_EQ(list->geometry(), QRect(0, label->height() + 1, 300, 150 - label->height() - 1));
    EXPECT_EQ(label->y(), 0);

    // An edit does the same; a mask edit fills the parent as it is.
    TWinControl form2;
    form2.resize(200, 100);
    auto* edit = new TQVXEdit(&form2);
    edit->SetBoundCaption("Name");
    edit->SetAlign(alClient);
    EXPECT_EQ(edit->y(), edit->BoundLabel()->height() + 1);
    TWinControl form3;
    form3.resize(200, 100);
    auto* mask = new TQVXMaskEdit(&form3);
    mask->SetBoundCaption("Date");
    mask->SetAlign(alClient);
    // The mask edit, though a bound-label member with a caption, takes the full 200x100, so the
    // room above is made per class.
    EXPECT_EQ(mask->geometry(), QRect(0, 0, 200, 100));

    // No caption: the bounds stay as given.
    TWinControl form4;
    form4.resize(200, 100);
    auto* plain = new TQVXEdit(&form4);
    plain->SetAlign(alClient);
    EXPECT_EQ(plain->geometry(), QRect(0, 0, 200, 100));
}

// A form scaled under a theme: the edits take the form's new font, and each
// caption (bold, as a required field's) is scaled once, though its edit hands
// it the edit's font on the way. Before, captions came out scaled twice and
// the edits not at all.
TEST(QVXCtrls, AScaledFormUnderAThemeScalesEveryTextOnce) {
    TestApp();
    TStyleGuard guard;
    TStyleManager::SetStyle("Windows10 BlackPearl");
    TWinControl form;
    form.resize(400, 200);
    QFont font = form.font();
    font.setPixelSize(12);
    form.setFont(font);
    auto* panel = new TWinControl(&form);
    panel->SetBounds(0, 0, 400, 200);
    auto* edit = new TQVXEdit(panel);
    edit->SetBounds(150, 30, 120, 21);
    edit->SetBoundCaption("Season");
    TQVXBoundLabel* caption = edit->BoundLabel();
    caption->SetLabelPosition(lpLeftMiddle);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    // ScaleBy(2, 3) multiplies by 2/3: the 12 px font becomes 8 px, and the edit's bounds
    // 150,30,120,21 become 100,20,80,14 (21 × 2/3 = 14).
    ScaleBy(&form, 2, 3);
    EXPECT_EQ(QFontInfo(edit->font()).pixelSize(), 8);
    // The caption must also end at 8 px, 12 × 2/3 applied once, and must still be bold after its
    // edit hands it a font.
    EXPECT_EQ(QFontInfo(caption->font()).pixelSize(), 8);
    EXPECT_TRUE(caption->font().bold());
    EXPECT_EQ(edit->geometry(), QRect(100, 20, 80, 14));
    // With lpLeftMiddle the caption sits left of the edit, so its right edge plus LabelSpacing
    // must land exactly on the scaled edit's x.
    EXPECT_EQ(caption->x() + caption->width() + caption->LabelSpacing(), edit->x());
}

TEST(QVXCtrls, OnlyEditsAndSpinEditsTakeTheFocusColour) {
    TestApp();
    TStyleGuard guard;
    TStyleManager::SetStyle("Windows10 BlackPearl");
    // The focus colour is the theme's styled clInfoBk; asserting it is not a system colour makes
    // the later checks compare a concrete colour.
    const TColor focused = StyledColor(clInfoBk);
    ASSERT_FALSE(IsSystemColor(focused));

    QWidget form;
    auto* edit = new TQVXEdit(&form);
    // A colour set before focus: FocusIn swaps in the focus colour while OriginalColor keeps
    // yellow, and FocusOut restores yellow to both Color and the palette's Base role.
    edit->SetColor(clYellow);
    SendFocus(edit, QEvent::FocusIn);
    EXPECT_EQ(edit->Color(), focused);
    EXPECT_EQ(edit->OriginalColor(), clYellow);
    EXPECT_EQ(edit->palette().color(QPalette::Base), TColorToQColor(focused));
    SendFocus(edit, QEvent::FocusOut);
    EXPECT_EQ(edit->Color(), clYellow);
    EXPECT_EQ(edit->palette().color(QPalette::Base), TColorToQColor(clYellow));

    // A spin edit with no colour set goes back to clWindow on FocusOut.
    auto* spin = new TQVXSpinEdit(&form);
    SendFocus(spin, QEvent::FocusIn);
    EXPECT_EQ(spin->Color(), focused);
    SendFocus(spin, QEvent::FocusOut);
    EXPECT_EQ(spin->Color(), clWindow);

    // The others keep their background.
    auto* mask = new TQVXMaskEdit(&form);
    auto* combo = new TQVXComboBox(&form);
    // Mask edit and combo box, read through the Color property, stay at clWindow after FocusIn.
    for (QWidget* w : {static_cast<QWidget*>(mask), static_cast<QWidget*>(combo)}) {
        SCOPED_TRACE(w->metaObject()->className());
        SendFocus(w, QEvent::FocusIn);
        EXPECT_EQ(w->property("Color").toInt(), clWindow);
    }
}

TEST(QVXCtrls, IsEmptyOfTheTextMembers) {
    TestApp();
    TQVXEdit edit;
    EXPECT_TRUE(edit.IsEmpty());
    edit.setText("x");
    // IsEmpty is also readable as a property.
    EXPECT_FALSE(edit.property("IsEmpty").toBool());

    // A mask that keeps its literals is never empty; one that drops them is
    // empty until something is typed.
    TQVXMaskEdit kept;
    kept.SetEditMask("!99/99/9999;1;_");
    EXPECT_FALSE(kept.IsEmpty());
    TQVXMaskEdit dropped;
    dropped.SetEditMask("!99/99/9999;0;_");
    EXPECT_TRUE(dropped.IsEmpty());
    dropped.SetText("12");
    EXPECT_FALSE(dropped.IsEmpty());
    // MaskedInputCharacters keeps only what was typed into input positions, skipping literals and
    // blanks: 12 from the date mask, and for 99\-AA over 1_-x_ the escaped hyphen is a literal, so
    // 1x.
    EXPECT_EQ(MaskedInputCharacters(dropped.inputMask(), dropped.displayText()), "12");
    EXPECT_EQ(MaskedInputCharacters("99\\-AA;_", "1_-x_"), "1x") << "escaped literal";

    TQVXListBox list;
    list.addItems({"a", "b"});
    // A list box's IsEmpty does not look at its items: with two items it is still empty, and only
    // SetText makes it non-empty.
    EXPECT_TRUE(list.IsEmpty());
    TQVXImage image;
    // An image counts as non-empty and never takes focus.
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.focusPolicy(), Qt::NoFocus);
    list.SetText("window text");
    EXPECT_FALSE(list.IsEmpty());
}

// ---------------------------------------------------------------------------

TEST(QVXCtrls, CheckBoxAutoSizeArithmetic) {
    // No TestApp here: the function under test is pure integer arithmetic.
    struct Case {
        int OldLeft, OldWidth, TextRight, TextBottom, FontHeight;
        bool TextOnTheLeft;
        QRect Expected;
    } cases[] = {
        // extra = 2 x |font height|; the left edge stays unless the text is on the left.
        {10, 100, 60, 15, -12, false, QRect(10, 5, 84, 15)},
        {10, 100, 60, 15, 12, false, QRect(10, 5, 84, 15)},
        {10, 100, 60, 15, -12, true, QRect(26, 5, 84, 15)},
        {200, 50, 90, 20, -16, true, QRect(128, 5, 122, 20)},
    };
    // Width is TextRight + 2 × |FontHeight| = 60 + 24 = 84 and height is TextBottom; with the text
    // on the left the right edge 10 + 100 = 110 is kept, so left = 110 - 84 = 26, and the last row
    // gives 250 - (90 + 32) = 128. The top is 5 in every row.
    for (const Case& c : cases)
        EXPECT_EQ(CheckBoxAutoSizeBounds(c.OldLeft, 5, c.OldWidth, c.TextRight, c.TextBottom,
                                         c.FontHeight, c.TextOnTheLeft),
                  c.Expected);
}

TEST(QVXCtrls, ACheckBoxSizesItselfToItsCaption) {
    TestApp();
    QWidget form;
    form.resize(400, 200);
    auto* box = new TQVXCheckBox(&form);
    box->setGeometry(50, 20, 300, 40);
    box->SetCaption("Double team");
    // The caption is measured in a 300x40 box with the box's font; the expected width adds two
    // font pixel heights, as in the arithmetic test.
    const QRect text = CalcCaptionRect(QRect(0, 0, 300, 40), "Double team", box->font());
    const int px = QFontInfo(box->font()).pixelSize();
    EXPECT_EQ(box->geometry(), QRect(50, 20, text.width() + 2 * px, text.height()));

    // Text on the left: the right edge stays put.
    const int right = box->x() + box->width();
    box->SetAlignment(taLeftJustify);
    // The longer caption under taLeftJustify widens the box to the left.
    box->SetCaption("Double team, home side");
    EXPECT_EQ(box->x() + box->width(), right);
    EXPECT_GT(box->width(), text.width() + 2 * px);

    // AutoSize off: the bounds are left alone.
    box->SetAutoSize(false);
    box->setGeometry(5, 5, 30, 30);
    box->SetCaption("x");
    EXPECT_EQ(box->geometry(), QRect(5, 5, 30, 30));

    // Without a parent nothing is measured.
    TQVXCheckBox lone;
    lone.setGeometry(0, 0, 17, 17);
    lone.SetCaption("Something long");
    EXPECT_EQ(lone.geometry(), QRect(0, 0, 17, 17));
}

TEST(QVXCtrls, CreateStyledSwapsOnlyThePlainLookForTheRegisteredDefault) {
    TestApp();
    // Its destructor removes any registered default when the test ends, even when an assertion
    // returns early, so no other test sees it.
    struct Restore {
        ~Restore() { TQVXButton::ResetDefaultAppearance(); }
    } restore;
    QWidget form;
    // Family, class and appearance as one list, so whole looks compare in one assertion.
    auto look = [](const TQVXButton* b) {
        return QStringList{b->StyleFamily(), b->StyleClass(), b->StyleAppearance()};
    };

    // Nothing registered: every button keeps what it was given.
    TQVXButton* plain = TQVXButton::CreateStyled(&form, "Classic", "Windows", "Normal");
    EXPECT_EQ(plain->parent(), &form);
    EXPECT_EQ(look(plain), QStringList({"Classic", "Windows", "Normal"}));
    EXPECT_FALSE(plain->UsingDefaultAppearance());

    TQVXButton::RegisterDefaultAppearance("Bootstrap", "Primary", "Outline");
    // Once a default is registered, the exact plain triple is replaced by it and marked as using
    // the default.
    TQVXButton* swapped = TQVXButton::CreateStyled(&form, "Classic", "Windows", "Normal");
    EXPECT_EQ(look(swapped), QStringList({"Bootstrap", "Primary", "Outline"}));
    EXPECT_TRUE(swapped->UsingDefaultAppearance());

    // Anything but exactly the plain look is kept, letter case included.
    for (const QStringList& given :
         {QStringList{"Classic", "Windows", "Outline"}, QStringList{"classic", "Windows", "Normal"},
          QStringList{"Angular-Light", "Danger", "Normal"}}) {
        TQVXButton* b = TQVXButton::CreateStyled(&form, given[0], given[1], given[2]);
        EXPECT_EQ(look(b), given);
        EXPECT_FALSE(b->UsingDefaultAppearance());
    }
}
