/*
 * Tests the theme table, style-dependent colours, bound labels and two measuring helpers. The
 * theme tests look styles up by name, register new or replacement entries and check what happens
 * with style services off. The bound-label tests place a label beside its control in each of
 * twelve positions, make room for it in a client-aligned control, and follow it through caption
 * changes, clicks, focus and the control's deletion. Several tests change the active style and the
 * module's globals, and ThemeGuard restores them when the test ends.
 */
#include "controls/QVXTypes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Styles.h"

#include "support/TestSupport.h"
#include "ui/main/CNStartup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

namespace {

// Restores the style services and the module as they were at start.
class ThemeGuard {
public:
    // Captures the active style and the enabled flag when built. The destructor resets the module,
    // then restores both, so a test that changes them leaves the next test unaffected.
    ThemeGuard() : FName(TStyleManager::ActiveStyleName()), FEnabled(TStyleManager::Enabled()) {}
    ~ThemeGuard() {
        ResetCourtnoteForTests(); // the theme table and flat bevels as the start made them
        TStyleManager::SetEnabled(FEnabled);
        TStyleManager::SetStyle(FName);
    }

private:
    QString FName;
    bool FEnabled;
};

// Splits a 0xRRGGBB value into its three channels for RGB; for example Hex(0x102030) gives RGB(16,
// 32, 48).
constexpr TColor Hex(std::uint32_t rgb) {
    return RGB(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// A control that publishes its alignment, as the library's controls do.
class TAlignedControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Align READ Align WRITE SetAlign)
public:
    using QWidget::QWidget;
    // Align is published as a Qt property, so code that reads properties by name can find it.
    int Align() const { return FAlign; }
    void SetAlign(int value) { FAlign = value; }

private:
    int FAlign = 0;
};

// A control with a background colour, as the library's controls publish it.
class TColoredControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int OriginalColor READ OriginalColor WRITE SetOriginalColor)
public:
    using QWidget::QWidget;
    int Color() const { return FColor; }
    void SetColor(int value) { FColor = value; }
    int OriginalColor() const { return FOriginal; }
    void SetOriginalColor(int value) { FOriginal = value; }

private:
    // Starts at clWindow, with no saved original (clNone); the focus test expects the saved value
    // to stay clNone when nothing is saved.
    int FColor = clWindow;
    int FOriginal = clNone;
};

constexpr int alClient = 5;

} // namespace

// ---------------------------------------------------------------------------
// Theme table

TEST(QVXTypes, TheThemeTableHoldsEveryKnownStyleOnce) {
    // The table holds 81 entries; the re-registration test expects the same count afterwards,
    // showing that an existing name is replaced and not added again.
    EXPECT_EQ(ThemeAttributesCount(), 81);
    TQVThemeAttribute* a = nullptr;
    // The lookup ignores case: a lower-case name finds the entry, which keeps its stored spelling.
    ASSERT_TRUE(GetThemeAttributes("material oxford blue", a));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->StyleName, "Material Oxford Blue");
    EXPECT_EQ(a->ThemeType, ttDark);
    EXPECT_EQ(a->EditRequiredColor, Hex(0x2F4F4F));
    EXPECT_EQ(a->EditReadonlyColor, Hex(0x808080));

    // The module starts under the plain look: "Windows" keeps the system colour.
    ASSERT_TRUE(GetThemeAttributes("Windows", a));
    EXPECT_EQ(a->EditRequiredColor, clInfoBk);
    EXPECT_EQ(a->ThemeType, ttLight);

    ASSERT_TRUE(GetThemeAttributes("Windows10 BlackPearl", a));
    EXPECT_EQ(a->ThemeType, ttDark);
    EXPECT_EQ(a->EditRequiredColor, Hex(0xB22222));
    ASSERT_TRUE(GetThemeAttributes("TabletDark", a));
    // Both spellings, with and without the space, must be found.
    ASSERT_TRUE(GetThemeAttributes("Tablet Dark", a));

    // Every embedded style of the engine has its attributes.
    for (const QString& name : TStyleManager::StyleNames()) {
        ASSERT_TRUE(GetThemeAttributes(name, a)) << name.toStdString();
        EXPECT_EQ(a->ThemeType == ttDark, TStyleManager::IsDarkStyle(name)) << name.toStdString();
    }
}

TEST(QVXTypes, AnUnknownStyleRaisesAndClearsTheResult) {
    // Non-null on entry, so the test can see that the failed lookup clears the pointer even though
    // it throws.
    TQVThemeAttribute* a = reinterpret_cast<TQVThemeAttribute*>(1);
    try {
        GetThemeAttributes("Neon", a);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Attributes for Style \"Neon\" not found!\r\nplease call "
                               "RegisterThemeAttributes in an initialization section to add your "
                               "custom style");
    }
    EXPECT_EQ(a, nullptr);
}

TEST(QVXTypes, RegisteringAgainOverwritesOneEntryWithTheNewSpelling) {
    ThemeGuard guard;
    // Matching ignores case, so "WINDOWS" replaces the "Windows" entry and its stored spelling
    // becomes the new one.
    RegisterThemeAttributes("WINDOWS", ttDark, RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_EQ(ThemeAttributesCount(), 81);
    TQVThemeAttribute* a = nullptr;
    ASSERT_TRUE(GetThemeAttributes("windows", a));
    EXPECT_EQ(a->StyleName, "WINDOWS");
    EXPECT_EQ(a->ThemeType, ttDark);
    EXPECT_EQ(a->EditRequiredColor, RGB(1, 2, 3));
    EXPECT_EQ(a->EditReadonlyColor, RGB(4, 5, 6));

    // A new style is added; system colours are resolved by the style active then.
    TStyleManager::SetStyle("Windows10 BlackPearl");
    // clInfoBk is a system colour; it is converted with the style active at registration, so the
    // stored value equals that style's RGB, and the count grows to 82.
    RegisterThemeAttributes("My Style", ttLight, clInfoBk, RGB(7, 7, 7));
    EXPECT_EQ(ThemeAttributesCount(), 82);
    ASSERT_TRUE(GetThemeAttributes("MY STYLE", a));
    EXPECT_EQ(a->EditRequiredColor,
              TStyleManager::StyleColorToRGB("Windows10 BlackPearl", clInfoBk));
    EXPECT_EQ(a->EditReadonlyColor, RGB(7, 7, 7));
}

TEST(QVXTypes, WithStyleServicesOffAtStartEveryLookupRaises) {
    ThemeGuard guard;
    TStyleManager::SetEnabled(false);
    // Re-initialising with style services off builds an empty table, so even "Windows" throws; the
    // guard's reset rebuilds it afterwards.
    InitializeQVXTypes();
    EXPECT_EQ(ThemeAttributesCount(), 0);
    TQVThemeAttribute* a = nullptr;
    EXPECT_THROW(GetThemeAttributes("Windows", a), Exception);
    EXPECT_THROW(GetThemeAttributes("Windows10 BlackPearl", a), Exception);
}

TEST(QVXTypes, StyledColourFollowsTheActiveStyle) {
    ThemeGuard guard;
    TStyleManager::SetStyle("Windows");
    EXPECT_FALSE(IsNonWindowsStyleActive());
    // Under the plain "Windows" style a system colour passes through unchanged.
    EXPECT_EQ(StyledColor(clInfoBk), clInfoBk);
    EXPECT_EQ(StyledColor(RGB(1, 2, 3)), RGB(1, 2, 3));

    TStyleManager::SetStyle("Windows10 BlackPearl");
    EXPECT_TRUE(IsNonWindowsStyleActive());
    // Under another style, a system colour becomes that style's plain RGB, which is no longer a
    // system colour, while an RGB value is always returned unchanged.
    const TColor pearl = StyledColor(clInfoBk);
    EXPECT_EQ(pearl, TStyleManager::StyleColorToRGB("Windows10 BlackPearl", clInfoBk));
    EXPECT_FALSE(IsSystemColor(pearl));
    EXPECT_EQ(StyledColor(RGB(1, 2, 3)), RGB(1, 2, 3));

    TStyleManager::SetStyle("Windows10");
    // The converted colour differs from style to style.
    EXPECT_NE(StyledColor(clInfoBk), pearl);
    EXPECT_EQ(StyledColor(clWindow), TStyleManager::StyleColorToRGB("Windows10", clWindow));

    // Style services off: colours pass through whatever style is set.
    TStyleManager::SetEnabled(false);
    EXPECT_FALSE(IsNonWindowsStyleActive());
    EXPECT_EQ(StyledColor(clInfoBk), clInfoBk);
}

TEST(QVXTypes, FlatBevelsStartOffAndTheHighlightIsInfoBackground) {
    ThemeGuard guard;
    // Initialising resets flat bevels to off and the default highlight to clInfoBk.
    InitializeQVXTypes();
    EXPECT_FALSE(GetFlatBevels());
    SetFlatBevels(true);
    EXPECT_TRUE(GetFlatBevels());
    SetFlatBevels(false);
    EXPECT_FALSE(GetFlatBevels());
    EXPECT_EQ(GetDefaultHighlightColor(), clInfoBk);
}

// ---------------------------------------------------------------------------
// Bound labels

namespace {

// The position under test, the label's expected top-left corner, and the text alignment an
// auto-sized label takes there.
struct PlaceCase {
    TQVXLabelPosition Position;
    int Left;
    int Top;
    int AutoAlignment; // the text alignment an auto-sized label takes
};

} // namespace

// Worked from the shown geometry: top 40-13-1=26, bottom 40+21+1=62, centred left 100+40-25=115,
// right-aligned left 100+80-50=130. Left side 100-50-1=49, right side 100+80+1=181, middle top
// 40+10.5-6.5=44, bottom-aligned top 40+21-13=48.
TEST(QVXTypes, TheTwelvePlacesOfABoundLabel) {
    TestApp();
    // Control at (100, 40), 80 x 21; label 50 x 13; spacing 1.
    const PlaceCase cases[] = {
        {lpTopLeft, 100, 26, taLeftJustify},     {lpTopCenter, 115, 26, taCenter},
        {lpTopRight, 130, 26, taRightJustify},   {lpBottomLeft, 100, 62, taLeftJustify},
        {lpBottomCenter, 115, 62, taCenter},     {lpBottomRight, 130, 62, taRightJustify},
        {lpLeftTop, 49, 40, taRightJustify},     {lpLeftMiddle, 49, 44, taRightJustify},
        {lpLeftBottom, 49, 48, taRightJustify},  {lpRightTop, 181, 40, taLeftJustify},
        {lpRightMiddle, 181, 44, taLeftJustify}, {lpRightBottom, 181, 48, taLeftJustify},
    };
    QWidget parent;
    parent.resize(400, 300);
    auto* control = new QWidget(&parent);
    control->setGeometry(100, 40, 80, 21);
    auto* label = new TQVXBoundLabel(control);
    label->SetCaption("Name");
    label->SetAutoSize(false);
    label->resize(50, 13);
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(LabelPositionToStr(c.Position).toStdString());
        label->SetLabelPosition(c.Position);
        // The label is moved to the control's parent, so it sits beside the control as a sibling
        // and not inside it.
        EXPECT_EQ(label->parentWidget(), &parent);
        EXPECT_EQ(label->geometry(), QRect(c.Left, c.Top, 50, 13));
        EXPECT_EQ(label->Left(), c.Left);
        EXPECT_EQ(label->Top(), c.Top);
    }

    // The top places add TopOffSet; the others do not.
    label->TopOffSet = 22;
    label->SetLabelPosition(lpTopCenter);
    // TopOffSet is added only in the top places: 26+22=48, while the bottom place stays at 62.
    EXPECT_EQ(label->Top(), 26 + 22);
    label->SetLabelPosition(lpBottomLeft);
    EXPECT_EQ(label->Top(), 62);
    label->TopOffSet = 0;

    // Halves round to even: 81/2 - 50/2 = 15.5 -> 16, 79/2 - 50/2 = 14.5 -> 14.
    control->setGeometry(100, 40, 81, 21);
    label->SetLabelPosition(lpTopCenter);
    EXPECT_EQ(label->Left(), 116);
    control->setGeometry(100, 40, 79, 21);
    // Re-places the label at its current position after the control's geometry changed:
    // 100+14=114.
    PlaceBoundLabel(label, control);
    EXPECT_EQ(label->Left(), 114);

    // A larger spacing moves the label away.
    control->setGeometry(100, 40, 80, 21);
    label->SetLabelPosition(lpLeftMiddle);
    label->SetLabelSpacing(5);
    // With spacing 5 the label's left edge is 100-50-5=45.
    EXPECT_EQ(label->Left(), 45);

    // Auto-sized, the text lines up against the control.
    label->SetLabelSpacing(1);
    label->SetAutoSize(true);
    // Auto-sized labels on the left are right-justified and those on the right left-justified;
    // above or below, the text follows the horizontal part of the position.
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(LabelPositionToStr(c.Position).toStdString());
        label->SetLabelPosition(c.Position);
        EXPECT_EQ(label->Alignment(), c.AutoAlignment);
    }
}

TEST(QVXTypes, ALabelIsPlacedOnlyBesideAControlWithAParent) {
    TestApp();
    QWidget lone;
    lone.setGeometry(10, 10, 50, 20);
    auto* label = new TQVXBoundLabel(&lone);
    label->SetAutoSize(false);
    label->setGeometry(3, 4, 30, 10);
    // The control has no parent, so setting a position neither moves the label nor reparents it.
    label->SetLabelPosition(lpBottomRight);
    EXPECT_EQ(label->geometry(), QRect(3, 4, 30, 10));
    EXPECT_EQ(label->parentWidget(), &lone);
    // Calls with a null label or a null control do nothing and must not crash.
    PlaceBoundLabel(nullptr, &lone);
    PlaceBoundLabel(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(3, 4, 30, 10));
}

// In a client-aligned control the label's height plus spacing (13+1=14) is taken from the top or
// bottom, and its width plus spacing (40+1=41) from the left or right.
TEST(QVXTypes, AClientAlignedControlMakesRoomForItsLabel) {
    TestApp();
    QWidget parent;
    parent.resize(200, 100);
    auto* control = new TAlignedControl(&parent);
    control->SetAlign(alClient);
    auto* label = new TQVXBoundLabel(control);
    label->SetCaption("Players");
    label->SetAutoSize(false);
    label->resize(40, 13);

    struct Case {
        TQVXLabelPosition Position;
        QRect Bounds;
    } cases[] = {
        {lpTopLeft, QRect(0, 14, 200, 86)},     {lpTopRight, QRect(0, 14, 200, 86)},
        {lpBottomCenter, QRect(0, 0, 200, 86)}, {lpLeftMiddle, QRect(41, 0, 159, 100)},
        {lpRightBottom, QRect(0, 0, 159, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LabelPositionToStr(c.Position).toStdString());
        label->SetLabelPosition(c.Position);
        int left = 0, top = 0, width = 200, height = 100;
        AdjustBoundsForLabel(left, top, width, height, control, label);
        EXPECT_EQ(QRect(left, top, width, height), c.Bounds);
    }

    // The list box of the design: top 14, height 86, label at the top of the client area.
    label->SetLabelPosition(lpTopLeft);
    int left = 0, top = 0, width = 200, height = 100;
    AdjustBoundsForLabel(left, top, width, height, control, label);
    control->setGeometry(left, top, width, height);
    PlaceBoundLabel(label, control);
    // The control's top is 14, so the label sits at 14-13-1=0; a TopOffSet of 3 moves it to 3.
    EXPECT_EQ(label->Top(), 0);
    label->TopOffSet = 3;
    PlaceBoundLabel(label, control);
    EXPECT_EQ(label->Top(), 3);

    // No caption, or not client-aligned: the bounds stay as given.
    label->SetCaption("");
    left = 0, top = 0, width = 200, height = 100;
    // With an empty caption no room is taken.
    AdjustBoundsForLabel(left, top, width, height, control, label);
    EXPECT_EQ(QRect(left, top, width, height), QRect(0, 0, 200, 100));
    label->SetCaption("Players");
    control->SetAlign(0);
    // Align 0 is not client alignment, so the bounds stay as given.
    AdjustBoundsForLabel(left, top, width, height, control, label);
    EXPECT_EQ(QRect(left, top, width, height), QRect(0, 0, 200, 100));
}

TEST(QVXTypes, ACaptionChangeReplacesTheLabel) {
    TestApp();
    QWidget parent;
    auto* control = new QWidget(&parent);
    control->setGeometry(100, 40, 80, 21);
    auto* label = new TQVXBoundLabel(control);
    // Sets the caption, moves the label to the control's parent, auto-sizes it and places it above
    // the control: top 40-1-height.
    SetBoundLabelCaption("A much longer caption", label, control);
    EXPECT_EQ(label->Caption(), "A much longer caption");
    EXPECT_EQ(label->parentWidget(), &parent);
    EXPECT_EQ(label->size(), label->sizeHint()); // auto-sized
    EXPECT_EQ(label->Top(), 40 - 1 - label->height());
    // With no control the call returns and the caption stays unchanged.
    SetBoundLabelCaption("x", label, nullptr); // nothing without a control
    EXPECT_EQ(label->Caption(), "A much longer caption");

    // The label shows with its control, and not when the control is hidden.
    auto* hidden = new QWidget(&parent);
    hidden->hide();
    auto* hiddenLabel = new TQVXBoundLabel(hidden);
    SetBoundLabelCaption("Hidden", hiddenLabel, hidden);
    // Visibility is checked only after the parent is shown; the hidden control's label stays
    // hidden.
    parent.show();
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(hiddenLabel->isVisible());
}

// A caption's ink may reach past its advance (a hooked "J", an italic's last
// letter): at any size the auto-sized label holds all of it.
TEST(QVXTypes, AnAutoSizedCaptionHoldsAllOfItsInk) {
    TestApp();
    QWidget parent;
    auto* control = new QWidget(&parent);
    control->setGeometry(100, 40, 80, 21);
    auto* label = new TQVXBoundLabel(control);
    for (const int size : {11, 16, 24})
        for (const bool italic : {false, true}) {
            QFont font = label->font();
            font.setPixelSize(size);
            font.setItalic(italic);
            label->setFont(font);
            for (const char* caption : {"Jersey", "jf", "Half"}) {
                SetBoundLabelCaption(caption, label, control);
                const QFontMetrics fm(font);
                // The tight ink rectangle is shifted into label coordinates by the content margin
                // and the ascent, then must lie inside 0..width-1.
                const QRect ink = fm.tightBoundingRect(label->Caption())
                                      .translated(label->contentsRect().left(), fm.ascent());
                EXPECT_GE(ink.left(), 0) << caption << " " << size << " " << italic;
                EXPECT_LE(ink.right(), label->width() - 1)
                    << caption << " " << size << " " << italic;
            }
        }
}

TEST(QVXTypes, OnlyAcceptedControlsLendTheirFontToALabel) {
    TestApp();
    QWidget parent;
    auto* control = new QLineEdit(&parent);
    auto* label = new TQVXBoundLabel(control);
    try {
        // A plain line edit is not accepted; the message names the class.
        GetEditControlFont(control);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Error GetEditControlFont: Control Class QLineEdit not accepted");
    }
    // Attaching goes through the same check and throws too; with a null label the call returns
    // without throwing.
    EXPECT_THROW(AttachBoundLabel(label, &parent, control), Exception);
    AttachBoundLabel(nullptr, &parent, control); // nothing to do
}

TEST(QVXTypes, FocusColouringLeavesOtherControlsAlone) {
    TestApp();
    ThemeGuard guard;
    TStyleManager::SetStyle("Windows10 Dark");
    // A control with a background of its own that is no plain edit (a mask
    // edit, a combo box) keeps it when it takes the focus.
    TColoredControl control;
    control.SetColor(RGB(1, 2, 3));
    // The control is not a plain edit, so entering neither changes its colour nor saves an
    // original (OriginalColor stays clNone).
    BoundControlEnter(&control, nullptr);
    EXPECT_EQ(control.Color(), RGB(1, 2, 3));
    EXPECT_EQ(control.OriginalColor(), clNone);
    BoundControlExit(&control, nullptr);
    EXPECT_EQ(control.Color(), RGB(1, 2, 3));
    // A null control is tolerated.
    BoundControlEnter(nullptr, nullptr);
}

TEST(QVXTypes, AClickOnTheCaptionFocusesItsControl) {
    TestApp();
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* control = new QLineEdit(&window);
    control->setGeometry(100, 40, 80, 21);
    auto* label = new TQVXBoundLabel(control);
    SetBoundLabelCaption("Name", label, control);
    window.show();
    other->setFocus();
    int clicks = 0;
    label->OnClick = [&](TQVXBoundLabel*) { ++clicks; };
    const QPointF at(2, 2);
    // A press and a release sent straight to the label, at label-local (2, 2), count as a single
    // click.
    QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QApplication::sendEvent(label, &release);
    EXPECT_EQ(clicks, 1);
    // The click runs OnClick once and moves the focus from the other edit to the label's control.
    EXPECT_EQ(window.focusWidget(), control);
}

// A caption wider than the gap before its control reaches over the field to
// its left: that field stays on top and takes its own clicks.
TEST(QVXTypes, ACaptionReachingOverAnotherFieldLiesUnderIt) {
    TestApp();
    QWidget window;
    window.resize(400, 100);
    auto* left = new QLineEdit(&window);
    left->setGeometry(10, 40, 100, 21);
    auto* right = new QLineEdit(&window);
    right->setGeometry(240, 40, 100, 21);
    auto* label = new TQVXBoundLabel(right);
    SetBoundLabelCaption("Number of players on court", label, right);
    label->SetAutoSize(false);
    label->SetWidth(200);
    // The 200-pixel label ends one pixel before the right field, so its left edge is at
    // 240-200-1=39 and it covers most of the left field (10..109).
    label->SetLabelPosition(lpLeftMiddle);
    window.show();
    ASSERT_TRUE(label->geometry().intersects(left->geometry()));
    // The left field's centre hits the field, so it lies above the label; a point near the label's
    // right end, past the field, still hits the label.
    EXPECT_EQ(window.childAt(left->geometry().center()), left);
    EXPECT_EQ(window.childAt(QPoint(label->geometry().right() - 2, label->geometry().center().y())),
              label);
}

TEST(QVXTypes, TheLabelGoesWithItsControl) {
    TestApp();
    QWidget parent;
    auto* control = new QWidget(&parent);
    control->setGeometry(10, 30, 50, 20);
    QPointer<TQVXBoundLabel> label = new TQVXBoundLabel(control);
    SetBoundLabelCaption("Gone", label, control);
    ASSERT_EQ(label->parentWidget(), &parent);
    // Deletes the control right away through a temporary unique_ptr.
    std::unique_ptr<QWidget>(control).reset(); // freed early, as its owner may do
    ASSERT_FALSE(label.isNull());
    // The label is hidden at once but not yet deleted; its deletion is deferred until posted
    // DeferredDelete events are processed.
    EXPECT_TRUE(label->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(label.isNull());
}

// ---------------------------------------------------------------------------
// Measuring helpers

TEST(QVXTypes, EditMetricsAndCaptionRectangles) {
    TestApp();
    QFont font = QApplication::font();
    font.setPixelSize(13);
    const QFontMetrics fm(font);
    int charWidth = 0, editHeight = 0;
    // The char width is the font's average plus 2, and the height is the font height plus 8 with
    // true or plus 6 with false.
    GetEditMetrics(font, true, charWidth, editHeight);
    EXPECT_EQ(charWidth, fm.averageCharWidth() + 2);
    EXPECT_EQ(editHeight, fm.height() + 8);
    GetEditMetrics(font, false, charWidth, editHeight);
    EXPECT_EQ(editHeight, fm.height() + 6);

    const QRect r = CalcCaptionRect(QRect(5, 7, 300, 40), "Active", font);
    EXPECT_EQ(r.topLeft(), QPoint(5, 7));
    // The caption rectangle starts at the given top-left and takes the size of the text with one
    // "W" added in front, so it is wider than the text's own advance.
    const QRect expected = fm.boundingRect(QRect(), Qt::TextExpandTabs, "WActive");
    EXPECT_EQ(r.size(), expected.size());
    EXPECT_GT(r.width(), fm.horizontalAdvance("Active"));
    // "&" is shown, not taken as an accelerator.
    EXPECT_GT(CalcCaptionRect(QRect(), "A&B", font).width(),
              CalcCaptionRect(QRect(), "AB", font).width());
}

#include "QVXTypesTest.moc"
