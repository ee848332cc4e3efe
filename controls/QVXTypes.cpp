/*
 * Keeps the theme table and the bound-label placement shared by the library's controls.
 * InitializeQVXTypes empties the table and turns flat bevels off; only when the style manager is
 * enabled does it then register every name of the built-in rows. RegisterThemeAttributes replaces
 * or appends by name, ignoring case, and GetThemeAttributes later returns entries or throws. A
 * TQVXBoundLabel starts hidden inside its control, and AttachBoundLabel or PlaceBoundLabel moves
 * it beside the control, computing its rectangle from the control's geometry, the spacing and the
 * label position. BoundControlEnter and BoundControlExit swap the focus colour of the plain edits
 * through their Color and OriginalColor properties.
 */
#include "controls/QVXTypes.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Styles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// One row of the built-in table: every name in Styles is registered with the same theme type and
// the same required and read-only colours.
struct TThemeRow {
    TQVThemeType Type;
    TColor Required;
    TColor Readonly;
    std::vector<const char*> Styles;
};

// Splits a 0xRRGGBB literal into its three bytes for RGB; 0xD3D3D3 gives 211 for red, green and
// blue.
constexpr TColor Hex(std::uint32_t rgb) {
    return RGB(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The styles the library knows, grouped by equal values; 81 names in all.
const std::vector<TThemeRow>& ThemeRows() {
    // A function-local static, so the rows are built on the first call and shared after that.
    static const std::vector<TThemeRow> rows{
        {ttLight, clInfoBk, Hex(0xD3D3D3), {"Windows"}},
        {ttLight,
         Hex(0xFFFFE0),
         Hex(0xD3D3D3),
         {"Aqua Light Slate",
          "Diamond",
          "Sky",
          "Slate Classico",
          "Sterling",
          "Tablet Light",
          "Windows10 Clear Day",
          "Windows10 Malibu",
          "Flat UI Light",
          "Puerto Rico",
          "Material Pattens Blue",
          "Zircon",
          "Zircon SE",
          "Cyan Night",
          "Amethyst Kamri",
          "Cyan Dusk",
          "Luna",
          "Sapphire Kamri",
          "Smokey Quartz Kamri",
          "Turquoise Gray"}},
        {ttLight,
         Hex(0xFFFFE0),
         Hex(0xF0F8FF),
         {"Windows10", "Windows11 Modern Light", "Windows11 Impressive Light",
          "Windows11 Impressive Light SE", "Windows11 Polar Light", "Windows11 White Smoke",
          "Wedgewood Light"}},
        {ttLight, Hex(0xF08080), Hex(0xD3D3D3), {"Copper", "Coral"}},
        {ttLight, Hex(0x90EE90), Hex(0xD3D3D3), {"Emerald", "Radiant", "Emerald Light Slate"}},
        {ttLight, Hex(0x87CEFA), Hex(0xD3D3D3), {"Iceberg Classico"}},
        {ttLight, Hex(0xB0C4DE), Hex(0xD3D3D3), {"Lavender Classico", "Light"}},
        {ttLight, Hex(0xFFFF00), Hex(0xBDB76B), {"Silver"}},
        {ttDark,
         Hex(0x2F4F4F),
         Hex(0x808080),
         {"CopperDark", "Windows10 SlateGray", "Glossy", "Windows10 Blue Whale",
          "Material Oxford Blue", "Jet", "Aqua Graphite", "Amakrits", "Auric", "Carbon",
          "Charcoal Dark Slate", "Onyx Blue", "Metropolis UI Blue"}},
        {ttDark, Hex(0x2F4F4F), Hex(0xA9A9A9), {"Glow", "TabletDark", "Tablet Dark", "Vapor"}},
        {ttDark,
         Hex(0x00008B),
         Hex(0xA9A9A9),
         {"Windows10 Dark", "Windows11 Modern Dark", "Windows11 Impressive Dark",
          "Windows11 Impressive Dark SE", "Windows11 MineShaft", "Windows11 Polar Dark",
          "Material Oxford Blue SE", "Lucky Point", "Stellar Dark", "Cobalt XEMedia"}},
        {ttDark, Hex(0x87CEFA), Hex(0xD3D3D3), {"Windows10 Blue"}},
        {ttDark,
         Hex(0x87CEFA),
         Hex(0x00FFFF),
         {"Calypso", "Calypso SE", "Calypso LE", "Calypso SLE"}},
        {ttDark, Hex(0x90EE90), Hex(0xD3D3D3), {"Windows10 Green", "Metropolis UI Green"}},
        {ttDark, Hex(0xFFB6C1), Hex(0xD3D3D3), {"Windows10 Purple"}},
        {ttDark, Hex(0xB22222), Hex(0x808080), {"Windows10 BlackPearl"}},
        {ttDark, Hex(0xFFFFE0), Hex(0xD3D3D3), {"Windows10 Charcoal", "Stellar"}},
        {ttDark,
         Hex(0xFFFFE0),
         Hex(0x808080),
         {"Windows10 Blue Whale LE", "Metropolis UI Black", "Metropolis UI Dark"}},
        {ttDark, Hex(0xFF8C00), Hex(0xE9967A), {"Golden Graphite"}},
        {ttDark, Hex(0xFFFF00), Hex(0xBDB76B), {"Obsidian"}},
        {ttDark, Hex(0x8B0000), Hex(0x808080), {"Ruby Graphite"}},
    };
    return rows;
}

// All mutable state of the module, reached only through Module(): the owned theme entries in
// registration order, and the default highlight colour.
struct TModuleState {
    std::vector<std::unique_ptr<TQVThemeAttribute>> Table;
    TColor DefaultHighlightColor = clInfoBk;
};

// Running the start again drops every registered style, custom ones included, before the built-in
// rows are added back.
void StartModule(TModuleState& st) {
    st.Table.clear();
    SetFlatBevels(false);
    st.DefaultHighlightColor = clInfoBk;
}

// With the style manager disabled the table stays empty after start-up, and every
// GetThemeAttributes call throws until styles are registered by hand.
void BuildThemeTable() {
    if (!TStyleManager::Enabled())
        return;
    // Each name goes through RegisterThemeAttributes, so its colours are resolved by whatever
    // style is active at this moment.
    for (const TThemeRow& row : ThemeRows())
        for (const char* name : row.Styles)
            RegisterThemeAttributes(QString::fromLatin1(name), row.Type, row.Required,
                                    row.Readonly);
}

// The local static is constructed on first use, so registering from other start-up code works
// whatever order static initializers run in.
TModuleState& Module() {
    static TModuleState state;
    return state;
}

// A linear search in registration order using SameText, with the first match winning. Entries are
// held by unique_ptr, so a returned pointer stays valid when the vector grows.
TQVThemeAttribute* FindEntry(const QString& styleName) {
    for (const auto& a : Module().Table)
        if (SameText(a->StyleName, styleName))
            return a.get();
    return nullptr;
}

// Half of a minus half of b, rounded to nearest, halves to even.
int Half(int a, int b) {
    // Half(100, 30) is 50 - 15 = 35; Half(7, 2) is 3.5 - 1 = 2.5, which rounds to the even value
    // 2.
    return int(Round(a / 2.0 - b / 2.0));
}

// The control classes whose font a bound label takes, each with its descendants.
// "TCustomEdit" and its designed descendants are listed one by one, since the
// platform may not derive them from one class.
constexpr std::array<const char*, 28> AcceptedControlClasses{"TCustomEdit",
                                                             "TDBEdit",
                                                             "TQVXMaskEdit",
                                                             "TQVXEdit",
                                                             "TQVXDBEdit",
                                                             "TCheckListBox",
                                                             "TQVXCheckListBox",
                                                             "TQVXDBRichEdit",
                                                             "TQVXDBMemo",
                                                             "TQVXSpinEdit",
                                                             "TQVXComboBox",
                                                             "TQVXDBComboBox",
                                                             "TQVXColorBox",
                                                             "TQVXListBox",
                                                             "TQVXDBLookupComboBox",
                                                             "TQVXRadioGroup",
                                                             "TQVXDbGrid",
                                                             "TQVDbBlob",
                                                             "TQVXImage",
                                                             "TQVXDbImageLink",
                                                             "TQVXDBImage",
                                                             "TQVDbMultiValue",
                                                             "TQVDbReferenceButtons",
                                                             "TQVDBNumberBox",
                                                             "TEdit",
                                                             "TMaskEdit",
                                                             "TMemo",
                                                             "TDBMemo"};

// QObject::inherits walks the meta-object chain, so each listed name also accepts its subclasses;
// names must match the meta-object class names exactly.
bool IsAcceptedControl(const QWidget* control) {
    for (const char* name : AcceptedControlClasses)
        if (control->inherits(name))
            return true;
    return false;
}

// A named control filling its parent; any other widget publishing "Align"
// (alClient is 5) counts as well.
bool IsClientAligned(QWidget* control) {
    // A control the platform recognises answers through its own Align; only other widgets fall
    // back to the property.
    if (const TControl* c = AsControl(control))
        return c->Align() == alClient;
    if (control->metaObject()->indexOfProperty("Align") < 0)
        return false;
    // The property may arrive as the enum's name or as its integer; a value that is neither counts
    // as not client-aligned.
    const QVariant v = control->property("Align");
    if (v.toString() == QLatin1String("alClient"))
        return true;
    bool ok = false;
    const int value = v.toInt(&ok);
    return ok && value == int(alClient);
}

// Hidden on purpose, not merely waiting for its window to be shown: the label
// shows with its control.
bool IsExplicitlyHidden(const QWidget* control) {
    // WA_WState_ExplicitShowHide is set once hide() or show() is called on the widget itself,
    // which tells a deliberate hide apart from a widget that was never shown.
    return control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Whether a hidden control stays hidden in parent: hidden on purpose, or moved
// into a parent already on screen (Qt shows it only on request then).
bool StaysHidden(const QWidget* control, const QWidget* parent) {
    // A control not yet shown that is moved into a visible panel stays hidden there, and so does
    // its label.
    return IsExplicitlyHidden(control) || (control->isHidden() && parent->isVisible());
}

bool HasProperty(const QObject* object, const char* name) {
    return object->metaObject()->indexOfProperty(name) >= 0;
}

} // namespace

// ---------------------------------------------------------------------------

void RegisterThemeAttributes(const QString& styleName, TQVThemeType themeType,
                             TColor editRequiredColor, TColor editReadonlyColor) {
    // An existing entry is changed in place, so pointers handed out earlier by GetThemeAttributes
    // see the new values; an unknown name is appended.
    TModuleState& st = Module();
    TQVThemeAttribute* entry = FindEntry(styleName);
    if (!entry) {
        st.Table.push_back(std::make_unique<TQVThemeAttribute>());
        entry = st.Table.back().get();
    }
    // The name is stored again even on a match, so the entry takes the spelling of the latest
    // call.
    entry->StyleName = styleName;
    entry->ThemeType = themeType;
    // Both colours are resolved now through the active style, and they stay as resolved until the
    // name is registered again.
    entry->EditRequiredColor = TStyleManager::GetSystemColor(editRequiredColor);
    entry->EditReadonlyColor = TStyleManager::GetSystemColor(editReadonlyColor);
}

bool GetThemeAttributes(const QString& styleName, TQVThemeAttribute*& attributes) {
    // The pointer is assigned before the throw, so on a miss the caller's variable holds null.
    attributes = FindEntry(styleName);
    if (!attributes)
        throw Exception(Format("Attributes for Style \"%s\" not found!\r\nplease call "
                               "RegisterThemeAttributes in an initialization section to add "
                               "your custom style",
                               {styleName}));
    return true;
}

int ThemeAttributesCount() {
    return int(Module().Table.size());
}

TColor GetDefaultHighlightColor() {
    return Module().DefaultHighlightColor;
}

// The order matters: StartModule clears the table before BuildThemeTable fills it, and reversed,
// the built-in rows would be erased.
void InitializeQVXTypes() {
    TModuleState& st = Module();
    StartModule(st);
    BuildThemeTable();
}

// ---------------------------------------------------------------------------

void GetEditMetrics(const QFont& font, bool ctl3D, int& charWidth, int& editHeight) {
    // A font with average width 7 and height 16 gives charWidth 9, and editHeight 24 with ctl3D or
    // 22 without.
    const QFontMetrics fm(font);
    charWidth = fm.averageCharWidth() + 2;
    const int border = 1; // one pixel of border line, times the frame's depth
    editHeight = fm.height() + border * (ctl3D ? 8 : 6);
}

// Measures from a zero-size rectangle at rect's top-left with one "W" put in front of the text,
// then keeps only the measured width and height at rect's origin.
QRect CalcCaptionRect(const QRect& rect, const QString& text, const QFont& font) {
    const QFontMetrics fm(font);
    const QRect r = fm.boundingRect(QRect(rect.left(), rect.top(), 0, 0),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                                    QStringLiteral("W") + text);
    return QRect(rect.left(), rect.top(), r.width(), r.height());
}

// ---------------------------------------------------------------------------

TQVXBoundLabel::TQVXBoundLabel(QWidget* control) : QLabel(control), FControl(control) {
    // Until the control has a parent the label waits, hidden, inside it.
    hide();
    // No background is filled until ApplyColor decides; with the default Transparent and
    // ParentColor both true, none is painted.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(false);
    // Plain text, so markup or an "&" in a caption shows as typed.
    setTextFormat(Qt::PlainText);
    SetPlacedByOwner(this);
    if (control) {
        // Reparented beside its control, the label must still go with it.
        connect(control, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
    }
    // Sets the ink margins and size for the still-empty caption.
    ApplyAutoSize();
}

TQVXBoundLabel::~TQVXBoundLabel() = default;

// The text is set first because ApplyAutoSize measures the new caption.
void TQVXBoundLabel::SetCaption(const QString& value) {
    setText(value);
    ApplyAutoSize();
}

// Giving a colour turns ParentColor off, so the colour is painted unless Transparent is also set.
void TQVXBoundLabel::SetColor(TColor value) {
    FColor = value;
    FParentColor = false;
    ApplyColor();
}

void TQVXBoundLabel::SetTransparent(bool value) {
    FTransparent = value;
    ApplyColor();
}

void TQVXBoundLabel::SetParentColor(bool value) {
    FParentColor = value;
    ApplyColor();
}

void TQVXBoundLabel::SetWordWrap(bool value) {
    setWordWrap(value);
    ApplyAutoSize();
}

// Any value besides right-justify and centre maps to left, and the vertical alignment is always
// top; the raw value is still kept for the property.
void TQVXBoundLabel::SetAlignment(int value) {
    FAlignment = value;
    Qt::Alignment a = Qt::AlignLeft;
    if (value == taRightJustify)
        a = Qt::AlignRight;
    else if (value == taCenter)
        a = Qt::AlignHCenter;
    setAlignment(a | Qt::AlignTop);
}

void TQVXBoundLabel::SetAutoSize(bool value) {
    FAutoSize = value;
    ApplyAutoSize();
}

// Changes only the width; with AutoSize on, the next caption or font change resizes the label to
// its size hint again.
void TQVXBoundLabel::SetWidth(int value) {
    resize(value, height());
}

void TQVXBoundLabel::SetLabelPosition(int value) {
    // An out-of-range position is ignored and the current one is kept.
    if (value < 0 || value >= QVXLabelPositionCount)
        return;
    FLabelPosition = TQVXLabelPosition(value);
    PlaceBoundLabel(this, FControl);
}

void TQVXBoundLabel::SetLabelSpacing(int value) {
    FLabelSpacing = value;
    PlaceBoundLabel(this, FControl);
}

// Measured only for a single line without word wrap; otherwise both margins go back to zero.
void TQVXBoundLabel::ApplyAutoSize() {
    // Glyphs whose ink reaches past their advance (a "J" hooked left, an
    // italic's last letter) keep it inside the label: the caption's font says
    // how far, the label widens by that much.
    int before = 0, after = 0;
    const QString caption = text();
    if (!caption.isEmpty() && !wordWrap() && !caption.contains(QLatin1Char('\n'))) {
        const QFontMetrics fm(font());
        const QRect ink = fm.tightBoundingRect(caption);
        before = std::max(0, -ink.left());
        // Ink from -2 to 51 with an advance of 50 gives before 2 and after 51 + 1 - 50 = 2, so the
        // label grows by 4 pixels.
        after = std::max(0, ink.right() + 1 - fm.horizontalAdvance(caption));
    }
    setContentsMargins(before, 0, after, 0);
    // QLabel's size hint includes the contents margins, so an auto-sized label also takes the
    // extra ink room.
    if (FAutoSize)
        resize(sizeHint());
}

void TQVXBoundLabel::ApplyColor() {
    // The label paints only when neither Transparent nor ParentColor holds; otherwise the parent
    // shows through.
    const bool fill = !FTransparent && !FParentColor;
    setAutoFillBackground(fill);
    if (fill) {
        QPalette p = palette();
        p.setColor(QPalette::Window, TColorToQColor(FColor));
        setPalette(p);
    }
}

// OnClick runs first. The focus then moves only to a control that still exists, takes focus, and
// is enabled and visible.
void TQVXBoundLabel::Click() {
    if (OnClick)
        OnClick(this);
    // A click on a caption focuses its field.
    QWidget* control = FControl;
    if (control && control->focusPolicy() != Qt::NoFocus && control->isEnabled() &&
        control->isVisible())
        control->setFocus(Qt::MouseFocusReason);
}

void TQVXBoundLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // It counts only when the left button is released over the label, so a press dragged off the
    // label does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

void TQVXBoundLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font changes the ink overhang and the size hint, so both are measured again.
    if (event->type() == QEvent::FontChange)
        ApplyAutoSize();
}

// ---------------------------------------------------------------------------

void PlaceBoundLabel(TQVXBoundLabel* label, QWidget* control) {
    // A control without a parent has no coordinates to place against, so the label stays where
    // AttachBoundLabel left it.
    if (!label || !control || !control->parentWidget())
        return;
    QWidget* parent = control->parentWidget();
    // The label moves into the control's parent once; visibility is set only on that move, so
    // later calls leave its shown state alone.
    if (label->parentWidget() != parent) {
        label->setParent(parent);
        label->setVisible(!StaysHidden(control, parent));
    }
    // Forced transparent here, so a placed label never paints its own background.
    label->SetTransparent(true);

    const QRect c = control->geometry();
    const int L = c.x(), T = c.y(), W = c.width(), H = c.height();
    // The label's current size is used as is; autosizing has already set it from the caption.
    const int w = label->width(), h = label->height();
    const int s = label->LabelSpacing();
    const TQVXLabelPosition pos = label->LabelPositionValue();

    // For lpLeftMiddle with the control at (100, 40) and 120 x 21, a 50 x 15 label and spacing 1:
    // left is 100 - 1 - 50 = 49 and top is 40 + Half(21, 15) = 43.
    int left = L;
    switch (pos) {
    case lpTopLeft:
    case lpBottomLeft:
        left = L;
        break;
    case lpTopCenter:
    case lpBottomCenter:
        left = L + Half(W, w);
        break;
    case lpTopRight:
    case lpBottomRight:
        left = L + W - w;
        break;
    case lpLeftTop:
    case lpLeftMiddle:
    case lpLeftBottom:
        left = L - s - w;
        break;
    case lpRightTop:
    case lpRightMiddle:
    case lpRightBottom:
        left = L + W + s;
        break;
    }

    int top = T;
    switch (pos) {
    case lpTopLeft:
    case lpTopCenter:
    case lpTopRight:
        // TopOffSet moves only the three top places down by that many pixels.
        top = T - s - h + label->TopOffSet;
        break;
    case lpBottomLeft:
    case lpBottomCenter:
    case lpBottomRight:
        top = T + H + s;
        break;
    case lpLeftTop:
    case lpRightTop:
        top = T;
        break;
    case lpLeftMiddle:
    case lpRightMiddle:
        top = T + Half(H, h);
        break;
    case lpLeftBottom:
    case lpRightBottom:
        top = T + H - h;
        break;
    }

    // Auto-sized labels align their text toward the control; a label of fixed width keeps the
    // alignment set on it.
    if (label->AutoSize()) {
        switch (pos) {
        case lpTopCenter:
        case lpBottomCenter:
            label->SetAlignment(taCenter);
            break;
        case lpTopRight:
        case lpBottomRight:
        case lpLeftTop:
        case lpLeftMiddle:
        case lpLeftBottom:
            label->SetAlignment(taRightJustify);
            break;
        default:
            label->SetAlignment(taLeftJustify);
            break;
        }
    }
    // The size is kept as is; only the position changes.
    label->setGeometry(left, top, w, h);
    // A caption lies under the controls beside it, as a drawn label lies under
    // windowed controls: one wider than its gap (a fixed caption width in a
    // narrow panel) must not take the clicks meant for the field it covers.
    label->lower();
}

void AdjustBoundsForLabel(int& left, int& top, int& width, int& height, QWidget* control,
                          TQVXBoundLabel* label) {
    // Only a control that fills its parent is squeezed, and a label with an empty caption takes no
    // room.
    if (!control || !label || label->Caption().isEmpty() || !IsClientAligned(control))
        return;
    const int h = label->height(), w = label->width(), s = label->LabelSpacing();
    const TQVXLabelPosition pos = label->LabelPositionValue();
    // A top label 15 high with spacing 1 on bounds (0, 0, 200, 100) gives top 16 and height 84.
    // Past the top and bottom checks, positions up to lpLeftBottom shift right and narrow, and the
    // rest only narrow.
    if (IsTopLabelPosition(pos)) {
        top += h + s;
        height -= h + s;
    } else if (IsBottomLabelPosition(pos)) {
        height -= h + s;
    } else if (pos <= lpLeftBottom) {
        left += w + s;
        width -= w + s;
    } else {
        width -= w + s;
    }
}

// A null control throws too, with an empty class name in the message.
QFont GetEditControlFont(QWidget* control) {
    if (control && IsAcceptedControl(control))
        return control->font();
    throw Exception(
        Format("Error GetEditControlFont: Control Class %s not accepted",
               {control ? QString::fromLatin1(control->metaObject()->className()) : QString()}));
}

// A null label or control does nothing; a null newParent parks the label inside its control.
void AttachBoundLabel(TQVXBoundLabel* label, QWidget* newParent, QWidget* control) {
    if (!label || !control)
        return;
    // Without a parent the label waits, hidden, inside its control.
    label->setParent(newParent ? newParent : control);
    // Shown only with a real new parent and a control that does not stay hidden there; parked
    // inside the control, the label is always hidden.
    label->setVisible(newParent && !StaysHidden(control, newParent));
    // The font is taken last, so an unaccepted control class throws after the label has already
    // been reparented.
    label->setFont(GetEditControlFont(control));
}

void SetBoundLabelCaption(const QString& text, TQVXBoundLabel* label, QWidget* control) {
    if (!label || !control)
        return;
    // Unchanged text skips re-placing, so repeated calls with the same caption do no work.
    if (label->Caption() != text) {
        label->SetCaption(text);
        PlaceBoundLabel(label, control);
    }
}

bool IsFocusColoredControl(const QWidget* control) {
    return control && (control->inherits("TQVXEdit") || control->inherits("TQVXSpinEdit"));
}

void BoundControlEnter(QWidget* control, TQVXBoundLabel*) {
    // indexOfProperty sees only declared properties, not dynamic ones, so a widget without both
    // declared properties is left alone.
    if (!control || !IsFocusColoredControl(control) || !HasProperty(control, "Color") ||
        !HasProperty(control, "OriginalColor"))
        return;
    // The colour is saved on every entry, so the colour restored later is the one the control had
    // just before it gained focus.
    control->setProperty("OriginalColor", control->property("Color"));
    control->setProperty("Color", int(StyledColor(clInfoBk)));
}

void BoundControlExit(QWidget* control, TQVXBoundLabel*) {
    if (!control || !IsFocusColoredControl(control) || !HasProperty(control, "Color") ||
        !HasProperty(control, "OriginalColor"))
        return;
    // Restores whatever OriginalColor holds, which is the value the last BoundControlEnter saved.
    control->setProperty("Color", control->property("OriginalColor"));
}
