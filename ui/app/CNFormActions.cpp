/*
 * Makes the actions and buttons of the program's forms. The header's table templates all end in
 * CreateFormAction here, and the button makers bind an action to a new button. Every object made
 * is parented to the owner or parent passed in.
 */
#include "ui/app/CNFormActions.h"

#include "controls/QVXButtons.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/StdCtrls.h"

#include <QBoxLayout>

TAction* CreateFormAction(QObject* owner, TActionList* list, const char* name, const char* caption,
                          const char* hint, const char* icon, TShortCut shortCut, int helpContext,
                          TIconFontImageList* images) {
    auto* action = new TAction(owner);
    action->setObjectName(QLatin1String(name));
    // A null caption or hint leaves the action's own. The short cut is set every time, scNone
    // included, and a zero help context is skipped.
    if (caption)
        action->SetCaption(QString::fromUtf8(caption));
    if (hint)
        action->SetHint(QString::fromUtf8(hint));
    action->SetShortCut(shortCut);
    if (helpContext != 0)
        action->SetHelpContext(helpContext);
    if (list)
        list->AddAction(action);
    if (icon) {
        // After joining the list, which takes the picture from its own
        // images (none on the program's forms): the kit's icon is the one shown.
        action->SetImageName(QLatin1String(icon));
        // Without images the action keeps only the icon's name.
        if (images)
            action->setIcon(images->Icon(images->Add(QLatin1String(icon))));
    }
    return action;
}

TSpeedButton* CreateToolButton(QWidget* bar, const char* name, QRect bounds, int iconSize,
                               TAction* action) {
    auto* button = new TSpeedButton(bar);
    button->setObjectName(QLatin1String(name));
    button->SetFlat(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    button->setIconSize(QSize(iconSize, iconSize));
    if (action)
        button->SetAction(action);
    return button;
}

TQVXBitBtn* AddDialogButton(QWidget* parent, QBoxLayout* row, const char* name, TAction* action) {
    auto* button = new TQVXBitBtn(parent);
    button->setObjectName(QLatin1String(name));
    // A minimum only: the row's layout may widen the button.
    button->setMinimumSize(140, 39);
    button->setIconSize(QSize(24, 24));
    button->SetAction(action);
    row->addWidget(button);
    return button;
}

TBitBtn* CreateActionButton(QWidget* parent, const char* name, QRect bounds, TAction* action) {
    auto* button = new TBitBtn(parent);
    button->setObjectName(QLatin1String(name));
    button->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    // Out of the tab order, yet a click can still focus it.
    button->SetTabStop(false);
    button->setFocusPolicy(Qt::ClickFocus);
    if (action)
        LinkAction(button, action);
    return button;
}
