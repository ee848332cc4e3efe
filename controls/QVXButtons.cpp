/*
 * Keeps one process-wide default look for styled bit buttons and implements a bit button that lays
 * out its glyph left, right, above, below or centred relative to its caption. CreateStyled
 * consults the registered look when building a button. The four image setters and ActionChange all
 * end in UpdateImage, which picks the icon from the image list. sizeHint and paintEvent share the
 * glyph-caption geometry: GlyphSpacing between the two, with the whole block centred in the
 * style's content rectangle. TQVCategoryButtons only presets the appearance of its base in the
 * constructor.
 */
#include "controls/QVXButtons.h"

#include "controls/QVXCtrls.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <optional>

namespace {

// None until the program registers one.
std::optional<TStyledLook>& RegisteredAppearance() {
    // A function-local static is built on first use, so registering or reading the default never
    // depends on the order in which globals are initialised.
    static std::optional<TStyledLook> appearance;
    return appearance;
}

// Glyph side <-> image alignment, in both directions.
struct TLayoutAlignment {
    TButtonLayout Layout;
    TImageAlignment Alignment;
};
// One table serves both Layout and SetLayout. iaCenter has no entry, so a centred button reports
// blGlyphLeft and no layout value selects centring.
constexpr TLayoutAlignment LayoutAlignments[] = {
    {blGlyphLeft, iaLeft},
    {blGlyphRight, iaRight},
    {blGlyphTop, iaTop},
    {blGlyphBottom, iaBottom},
};

constexpr int GlyphSpacing = 4;

} // namespace

TQVXBitBtn::TQVXBitBtn(QWidget* owner) : TBitBtn(owner) {}

TQVXBitBtn* TQVXBitBtn::CreateStyled(QWidget* owner, const QString& family,
                                     const QString& styleClass, const QString& appearance) {
    auto* button = new TQVXBitBtn(owner);
    // ChooseStyledLook receives the registered default (possibly empty), the requested look and
    // the button's FUsingDefaultAppearance flag; the three style fields then take whatever look it
    // returns.
    const TStyledLook look = ChooseStyledLook(RegisteredAppearance(), family, styleClass,
                                              appearance, button->FUsingDefaultAppearance);
    button->FStyleFamily = look.Family;
    button->FStyleClass = look.Class;
    button->FStyleAppearance = look.Appearance;
    return button;
}

void TQVXBitBtn::RegisterDefaultAppearance(const QString& family, const QString& styleClass,
                                           const QString& appearance) {
    RegisteredAppearance() = TStyledLook{family, styleClass, appearance};
}

void TQVXBitBtn::ResetDefaultAppearance() {
    RegisteredAppearance().reset();
}

QString TQVXBitBtn::DefaultFamily() {
    return RegisteredAppearance() ? RegisteredAppearance()->Family : QString();
}

QString TQVXBitBtn::DefaultClass() {
    return RegisteredAppearance() ? RegisteredAppearance()->Class : QString();
}

QString TQVXBitBtn::DefaultAppearance() {
    return RegisteredAppearance() ? RegisteredAppearance()->Appearance : QString();
}

int TQVXBitBtn::Layout() const {
    for (const TLayoutAlignment& pair : LayoutAlignments)
        if (pair.Alignment == FImageAlignment)
            return pair.Layout;
    // Only iaCenter reaches here, because SetImageAlignment accepts nothing outside
    // iaLeft..iaCenter.
    return blGlyphLeft; // centred: the glyph has no side
}

void TQVXBitBtn::SetLayout(int value) {
    // A value missing from the table leaves the alignment unchanged.
    for (const TLayoutAlignment& pair : LayoutAlignments)
        if (pair.Layout == value)
            SetImageAlignment(pair.Alignment);
}

void TQVXBitBtn::SetImageAlignment(int value) {
    // Out-of-range values are dropped silently, so FImageAlignment always stays one of the five
    // enumerators that paintEvent switches on.
    if (value < iaLeft || value > iaCenter)
        return;
    FImageAlignment = value;
    // The size hint depends on the alignment (top and bottom stack vertically), so layouts must be
    // asked again before repainting.
    updateGeometry();
    update();
}

void TQVXBitBtn::SetImages(TImageList* value) {
    FImages = value;
    UpdateImage();
}

void TQVXBitBtn::SetImageIndex(int value) {
    FImageIndex = value;
    UpdateImage();
}

void TQVXBitBtn::SetImageName(const QString& value) {
    FImageName = value;
    UpdateImage();
}

void TQVXBitBtn::UpdateImage() {
    // Without an image list the current icon stays; the index and name are still stored and take
    // effect once SetImages supplies a list.
    if (!FImages)
        return;
    // A non-empty name overrides the index, e.g. index 3 with name "save" uses whatever
    // IndexOfName("save") returns.
    const int index = FImageName.isEmpty() ? FImageIndex : FImages->IndexOfName(FImageName);
    setIcon(FImages->GetIcon(index));
}

void TQVXBitBtn::SetAction(TAction* action) {
    LinkAction(this, action);
    ActionChange();
}

void TQVXBitBtn::Loaded() {
    if (Action())
        ActionChange();
}

void TQVXBitBtn::ActionChange() {
    TAction* action = Action();
    // An action whose list carries no images leaves the button's own image settings untouched.
    if (!action || !action->ActionList() || !action->ActionList()->Images())
        return;
    FImages = action->ActionList()->Images();
    FImageIndex = action->ImageIndex();
    // The name flows one way or the other: the action's non-empty name replaces the button's,
    // otherwise the button's name is written back to the action.
    if (!action->ImageName().isEmpty())
        FImageName = action->ImageName();
    else
        action->SetImageName(FImageName);
    UpdateImage();
}

QSize TQVXBitBtn::sizeHint() const {
    const QSize base = TBitBtn::sizeHint();
    // Only stacked layouts with an icon need more room than the base hint gives; every other case
    // keeps it.
    if ((FImageAlignment != iaTop && FImageAlignment != iaBottom) || icon().isNull())
        return base;
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    // Example: caption 40x15 and icon 16x16 give width max(40,16)+16 = 56 and height 15+16+4+12 =
    // 47, each raised to the base hint if that is larger.
    const int width = std::max(caption.width(), iconSize().width()) + 16;
    const int height = caption.height() + iconSize().height() + GlyphSpacing + 12;
    return {std::max(base.width(), width), std::max(base.height(), height)};
}

void TQVXBitBtn::paintEvent(QPaintEvent* event) {
    // A left glyph is the base button's own layout, so the base paints it unchanged.
    if (FImageAlignment == iaLeft || icon().isNull()) {
        TBitBtn::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The frame as the style draws it; glyph and caption placed here.
    QStyleOptionButton bevel = option;
    // The copy has no text and no icon, so the style draws only the bevel and focus frame and the
    // glyph and caption below are not drawn twice.
    bevel.text.clear();
    bevel.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &bevel, &painter, this);

    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QSize glyph = iconSize();
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    const bool vertical = FImageAlignment == iaTop || FImageAlignment == iaBottom;
    const bool centred = FImageAlignment == iaCenter;
    // Centred glyph and caption overlap, so no gap is added; an empty caption also drops the gap.
    const int spacing = text().isEmpty() || centred ? 0 : GlyphSpacing;
    const QSize total = vertical ? QSize(std::max(glyph.width(), caption.width()),
                                         glyph.height() + spacing + caption.height())
                                 : QSize(glyph.width() + spacing + caption.width(),
                                         std::max(glyph.height(), caption.height()));
    // The content block is centred in the content rect and shifted by one pixel in each direction.
    // Example: iaRight with glyph 16x16 and caption 40x15 gives total 60x16.
    const QRect box(QPoint(area.center().x() - total.width() / 2 + 1,
                           area.center().y() - total.height() / 2 + 1),
                    total);
    QRect glyphRect(QPoint(), glyph);
    QRect textRect(QPoint(), caption);
    switch (FImageAlignment) {
    case iaRight:
        textRect.moveTopLeft(QPoint(box.left(), box.center().y() - caption.height() / 2));
        glyphRect.moveTopLeft(
            QPoint(box.right() - glyph.width() + 1, box.center().y() - glyph.height() / 2));
        break;
    case iaTop:
        glyphRect.moveTopLeft(QPoint(box.center().x() - glyph.width() / 2, box.top()));
        textRect.moveTopLeft(
            QPoint(box.center().x() - caption.width() / 2, box.bottom() - caption.height() + 1));
        break;
    case iaBottom:
        textRect.moveTopLeft(QPoint(box.center().x() - caption.width() / 2, box.top()));
        glyphRect.moveTopLeft(
            QPoint(box.center().x() - glyph.width() / 2, box.bottom() - glyph.height() + 1));
        break;
    default: // centred: the caption over the glyph
        glyphRect.moveCenter(area.center());
        textRect.moveCenter(area.center());
        break;
    }
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&painter, glyphRect, Qt::AlignCenter, mode);
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);
}

// ---------------------------------------------------------------------------

TQVCategoryButtons::TQVCategoryButtons(QWidget* parent) : TCategoryButtons(parent) {
    // These settings fix the look of every side-pane button; clNone for both colours leaves the
    // regular and selected buttons without a colour of their own.
    SetBackgroundGradientDirection(gdVertical);
    SetBorderStyle(0);
    SetButtonHeight(36);
    SetButtonWidth(36);
    SetButtonOptions(boFullSize | boShowCaptions | boCaptionOnlyBorder);
    SetRegularButtonColor(clNone);
    SetSelectedButtonColor(clNone);
}
