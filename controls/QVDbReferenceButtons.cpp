/*
 * Implements the reference buttons control: a frameless data-aware edit whose visible surface is
 * two tool buttons, one running Lookup and one Clear. The pop-up menu and the shortcut keys lead
 * to the same two commands. Both commands first ask the data link to put the record into editing.
 * UpdateButtons runs from the constructor and after each data or editing change; it enables the
 * buttons and swaps the lookup glyph according to the field's state. Key presses, context menus
 * and focus loss on the buttons reach the control through its event filter, so the buttons act as
 * the control itself.
 */
#include "controls/QVDbReferenceButtons.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVXMessage.h"
#include "platform/gui/Themes.h"
#include "platform/ui/IconFont.h"

#include <QApplication>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

namespace {

constexpr int vkDelete = 0x2E;
constexpr int vkF3 = 0x72;

// Pairs a glyph resource with its icon-font name; Resource refers to one of the glyph resource
// strings rather than holding its own text.
struct TGlyphResource {
    const QString& Resource;
    const char* IconName;
};

const TGlyphResource GlyphResources[] = {
    {RbEllipsisGlyph, "dots-horizontal"},
    {RbFindGlyph, "magnify"},
    {RbClearGlyph, "close"},
};

// True only when the shortcut converts to a non-empty key sequence equal to the pressed key with
// its modifiers. A shortcut that gives an empty sequence never matches, so it switches that
// command's key off.
bool Matches(const QKeyEvent& event, TShortCut shortCut) {
    const QKeySequence wanted = ShortCutToKeySequence(shortCut);
    return !wanted.isEmpty() && QKeySequence(event.keyCombination()) == wanted;
}

} // namespace

// Linear search by exact comparison: RbFindGlyph gives "magnify", and a resource that is not in
// the table gives an empty name.
QString ReferenceGlyphIconName(const QString& glyphResource) {
    for (const TGlyphResource& glyph : GlyphResources)
        if (glyph.Resource == glyphResource)
            return QString::fromLatin1(glyph.IconName);
    return {};
}

// ---------------------------------------------------------------------------

TReferenceButtonsPopUpMenu::TReferenceButtonsPopUpMenu(TQVDbReferenceButtons* owner)
    : TPopupMenu(owner) {
    FLookupItem = new TMenuItem(this);
    FLookupItem->SetCaption(LOOKUP_CAPTION());
    // Each item calls the owner's command, so the menu goes through the same editing check as the
    // buttons.
    FLookupItem->OnClick = [owner](TMenuItem*) { owner->Lookup(); };
    Add(FLookupItem);
    FClearItem = new TMenuItem(this);
    FClearItem->SetCaption(CLEAR_CAPTION());
    FClearItem->OnClick = [owner](TMenuItem*) { owner->Clear(); };
    Add(FClearItem);
}

// ---------------------------------------------------------------------------

TQVDbReferenceButtons::TQVDbReferenceButtons(QWidget* parent)
    : TQVXBoundControl<TDBEdit, bcRoom>(parent), FLookupShortCut(ShortCutOf(vkF3, Qt::NoModifier)),
      FClearShortCut(ShortCutOf(vkDelete, Qt::NoModifier)) {
    setFrame(false);
    FLookupGlyph = RbEllipsisGlyph;
    // SetCursor uses both buttons without checking them, so the buttons must exist before it runs.
    FLookupButton = CreateButton(LOOKUP_CAPTION(), FLookupGlyph, [this] { Lookup(); });
    FLookupButton->setObjectName(QStringLiteral("LookupButton"));
    FClearButton = CreateButton(CLEAR_CAPTION(), RbClearGlyph, [this] { Clear(); });
    FClearButton->setObjectName(QStringLiteral("ClearButton"));
    // This overrides the StrongFocus that CreateButton set: the clear button takes focus only by a
    // click, so tabbing reaches the lookup button alone.
    FClearButton->setFocusPolicy(Qt::ClickFocus);
    // The control's focus is its lookup button's.
    setFocusProxy(FLookupButton);
    FPopUpMenu = new TReferenceButtonsPopUpMenu(this);
    SetCursor(Qt::PointingHandCursor);
    // SetBounds places the buttons at once. UpdateButtons then finds no field yet and leaves both
    // buttons disabled.
    SetBounds(x(), y(), 42, 21);
    InitBoundControl();
    UpdateButtons();
}

QToolButton* TQVDbReferenceButtons::CreateButton(const QString& caption,
                                                 const QString& glyphResource,
                                                 std::function<void()> onClick) {
    auto* button = new QToolButton(this);
    button->setToolTip(caption);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    SetButtonGlyph(button, glyphResource);
    // onClick is moved into the slot. With this as the connection's context, the connection ends
    // with the control.
    connect(button, &QToolButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    // Each button's events pass through eventFilter first, which gives the button the control's
    // keys, menu and focus-out handling.
    button->installEventFilter(this);
    return button;
}

void TQVDbReferenceButtons::SetButtonGlyph(QToolButton* button, const QString& glyphResource) {
    // The icon list is shared by both buttons and follows the theme's colours.
    auto* icons =
        findChild<TIconFontImageList*>(QStringLiteral("GlyphIcons"), Qt::FindDirectChildrenOnly);
    // The icon list is looked up by object name among the direct children and created on the first
    // call only, so both buttons share it. An icon name is added to it once and found by IndexOf
    // on later calls.
    if (!icons) {
        icons = new TIconFontImageList(this, 14);
        icons->setObjectName(QStringLiteral("GlyphIcons"));
        icons->ApplyColorRule(TThemeTable::ActiveStyleName());
    }
    const QString iconName = ReferenceGlyphIconName(glyphResource);
    int index = icons->IndexOf(iconName);
    if (index < 0)
        index = icons->Add(iconName);
    button->setIcon(icons->Icon(index));
    button->setProperty("GlyphResource", glyphResource);
}

void TQVDbReferenceButtons::SetCursor(Qt::CursorShape value) {
    setCursor(value);
    FLookupButton->setCursor(value);
    FClearButton->setCursor(value);
}

// Splits the width between the buttons, and the clear button takes the odd pixel: a width of 43
// gives 21 and 22. Returns early while either button is missing.
void TQVDbReferenceButtons::PlaceButtons() {
    if (!FLookupButton || !FClearButton)
        return;
    const int half = width() / 2;
    FLookupButton->setGeometry(0, 0, half, height());
    FClearButton->setGeometry(half, 0, width() - half, height());
}

// Also before the control is shown, when Qt sends no resize event.
void TQVDbReferenceButtons::SetBounds(int left, int top, int width, int height) {
    TQVXBoundControl<TDBEdit, bcRoom>::SetBounds(left, top, width, height);
    PlaceButtons();
}

void TQVDbReferenceButtons::BoundsChanged() {
    TQVXBoundControl<TDBEdit, bcRoom>::BoundsChanged();
    PlaceButtons();
}

void TQVDbReferenceButtons::UpdateButtons() {
    if (!FLookupButton || !FClearButton)
        return;
    TField* field = Field();
    // With no field, an inactive link or a read-only control, both buttons are disabled and the
    // glyph is left as it was.
    if (!field || !DataLink().Active() || ReadOnly()) {
        FLookupButton->setEnabled(false);
        FClearButton->setEnabled(false);
        return;
    }
    const QString glyph = field->Required() ? RbFindGlyph : RbEllipsisGlyph;
    // SetButtonGlyph runs only when the glyph changes, so repeated updates do not look up the icon
    // again.
    if (glyph != FLookupGlyph) {
        FLookupGlyph = glyph;
        SetButtonGlyph(FLookupButton, glyph);
    }
    FLookupButton->setEnabled(true);
    // Clear is offered only while the field holds a value.
    FClearButton->setEnabled(!field->IsNull());
}

void TQVDbReferenceButtons::DataChange() {
    TQVXBoundControl<TDBEdit, bcRoom>::DataChange();
    // The field's text is only shown when it may be changed, and never cut.
    setMaxLength(32767);
    if (Field() && !Field()->CanModify())
        Display([this] { setText(QString()); });
    // Runs after the base has loaded the field, so the enabled state follows the new value.
    UpdateButtons();
}

void TQVDbReferenceButtons::EditingChange() {
    TQVXBoundControl<TDBEdit, bcRoom>::EditingChange();
    UpdateButtons();
}

void TQVDbReferenceButtons::Lookup() {
    // Edit is evaluated first, so the record enters editing even when no handler is set. The
    // handler runs only if Edit succeeded.
    if (DataLink().Edit() && OnLookupButtonClick)
        OnLookupButtonClick(this);
}

void TQVDbReferenceButtons::Clear() {
    if (!DataLink().Edit())
        return;
    // A handler, when set, replaces the default action. Without one the field is cleared, or, when
    // there is no field, the text.
    if (OnClearButtonClick)
        OnClearButtonClick(this);
    else if (Field())
        ClearFieldContent();
    else
        setText(QString());
}

void TQVDbReferenceButtons::ClearFieldContent() {
    // Unlike Clear, this raises a database error when the record cannot enter editing, instead of
    // returning quietly.
    if (!DataLink().Edit())
        RaiseDatabaseError(ERR_NO_EDITING_DATASET());
    if (TField* field = Field())
        field->Clear();
}

bool TQVDbReferenceButtons::HandleKey(QKeyEvent* event) {
    // Checked in this order: the lookup shortcut (by default the key named vkF3), the clear
    // shortcut (vkDelete), then Escape without modifiers, which resets the data link.
    if (Matches(*event, FLookupShortCut)) {
        Lookup();
        return true;
    }
    if (Matches(*event, FClearShortCut)) {
        Clear();
        return true;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        DataLink().Reset();
        return true;
    }
    return false;
}

void TQVDbReferenceButtons::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event)) {
        event->accept();
        return;
    }
    // Typing goes nowhere: the text is not the control's to edit.
    if (!event->text().isEmpty() && event->text().at(0) >= QChar(' ')) {
        event->accept();
        return;
    }
    // Keys without printable text, navigation among them, go on to the edit base class.
    TQVXBoundControl<TDBEdit, bcRoom>::keyPressEvent(event);
}

void TQVDbReferenceButtons::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double-clicks are accepted without being passed on to the edit.
    event->accept();
}

void TQVDbReferenceButtons::contextMenuEvent(QContextMenuEvent* event) {
    FPopUpMenu->Popup(event->globalPos().x(), event->globalPos().y());
    event->accept();
}

bool TQVDbReferenceButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FLookupButton || watched == FClearButton) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (HandleKey(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::ContextMenu:
            contextMenuEvent(static_cast<QContextMenuEvent*>(event));
            return true;
        case QEvent::FocusOut:
            // Leaving the buttons for another control leaves the control:
            // the record takes the value, and an error brings the focus back.
            if (QWidget* now = QApplication::focusWidget();
                now != FLookupButton && now != FClearButton && now != this) {
                try {
                    DataLink().UpdateRecord();
                } catch (...) {
                    // Focus returns to the lookup button before the error goes on to the caller.
                    FLookupButton->setFocus();
                    throw;
                }
            }
            break;
        default:
            break;
        }
    }
    // Every event that was not returned above, handled or not, also goes to the base filter.
    return TQVXBoundControl<TDBEdit, bcRoom>::eventFilter(watched, event);
}
