#pragma once

// Two small buttons that stand for a reference field shown without its text:
// one to look the reference up (the owner's handler chooses the record), one
// to clear it. Both act only once the record is being edited.

#include "controls/QVXDBCtrls.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <QToolButton>

#include <functional>

class TQVDbReferenceButtons;

// The glyph resources of the buttons, drawn from the icon font.
inline const QString RbEllipsisGlyph = QStringLiteral("QV_RBELLIPSIS");
inline const QString RbFindGlyph = QStringLiteral("QV_RBFIND");
inline const QString RbClearGlyph = QStringLiteral("QV_RBCLEAR");
// The icon font's name of a glyph resource (empty for an unknown one).
QString ReferenceGlyphIconName(const QString& glyphResource);

// The pop-up menu: the same two commands as the buttons.
class TReferenceButtonsPopUpMenu : public TPopupMenu {
    Q_OBJECT
public:
    explicit TReferenceButtonsPopUpMenu(TQVDbReferenceButtons* owner);
    TMenuItem* LookupItem() const { return FLookupItem; }
    TMenuItem* ClearItem() const { return FClearItem; }

private:
    TMenuItem* FLookupItem;
    TMenuItem* FClearItem;
};

class TQVDbReferenceButtons : public TQVXBoundControl<TDBEdit, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(int LookupShortCut READ LookupShortCut WRITE SetLookupShortCut)
    Q_PROPERTY(int ClearShortCut READ ClearShortCut WRITE SetClearShortCut)

public:
    using TButtonClickEvent = std::function<void(TQVDbReferenceButtons* sender)>;

    explicit TQVDbReferenceButtons(QWidget* parent = nullptr);

    TShortCut LookupShortCut() const { return FLookupShortCut; }
    void SetLookupShortCut(TShortCut value) { FLookupShortCut = value; }
    TShortCut ClearShortCut() const { return FClearShortCut; }
    void SetClearShortCut(TShortCut value) { FClearShortCut = value; }
    Qt::CursorShape Cursor() const { return cursor().shape(); }
    // Also the buttons' cursor.
    void SetCursor(Qt::CursorShape value);

    TButtonClickEvent OnLookupButtonClick;
    TButtonClickEvent OnClearButtonClick;

    QToolButton* LookupButton() const { return FLookupButton; }
    QToolButton* ClearButton() const { return FClearButton; }
    TReferenceButtonsPopUpMenu* PopUpMenu() const { return FPopUpMenu; }
    // The lookup glyph shown: RbFindGlyph for a required field, else RbEllipsisGlyph.
    const QString& LookupGlyph() const { return FLookupGlyph; }

    // The two commands, as the buttons, the menu and the shortcuts run them:
    // nothing happens unless the record enters editing.
    void Lookup();
    void Clear();
    // Puts the record into editing (EDatabaseError ERR_NO_EDITING_DATASET
    // when it cannot) and clears the field.
    virtual void ClearFieldContent();

    // Enables the buttons and picks the lookup glyph from the field's state.
    void UpdateButtons();

    void SetBounds(int left, int top, int width, int height) override;

protected:
    virtual QToolButton* CreateButton(const QString& caption, const QString& glyphResource,
                                      std::function<void()> onClick);

    void DataChange() override;
    void EditingChange() override;
    void BoundsChanged() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* FLookupButton = nullptr;
    QToolButton* FClearButton = nullptr;
    TReferenceButtonsPopUpMenu* FPopUpMenu = nullptr;
    QString FLookupGlyph;
    TShortCut FLookupShortCut;
    TShortCut FClearShortCut;

    void SetButtonGlyph(QToolButton* button, const QString& glyphResource);
    void PlaceButtons();
    // Handles the control's own keys; true when the key was used.
    bool HandleKey(QKeyEvent* event);
};
