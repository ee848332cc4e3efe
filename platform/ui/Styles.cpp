#include "platform/ui/Styles.h"

#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QWidget>

namespace {

// Fusion, whose check boxes and radio buttons stay visible on a dark theme:
// it outlines them in the window colour a shade darker, which a dark window
// all but hides, so there they are outlined from the window's text colour.
class TProgramStyle : public QProxyStyle {
public:
    TProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelTipLabel) {
            // The tip on its info colour, framed in the buttons' shadow.
            painter->save();
            painter->setPen(option->palette.color(QPalette::Dark));
            painter->setBrush(option->palette.toolTipBase());
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool indicator =
            element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton;
        if (!indicator || !button || option->palette.window().color().lightness() >= 128) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionButton outlined(*button);
        outlined.palette.setColor(QPalette::Window, option->palette.windowText().color());
        QProxyStyle::drawPrimitive(element, &outlined, painter, widget);
    }
};

// One program style shared by every previewed subtree, owned by the application.
QPointer<QStyle>& SubtreeStyle() {
    static QPointer<QStyle> style;
    return style;
}

QStyle* ProgramStyle() {
    QPointer<QStyle>& style = SubtreeStyle();
    if (!style) {
        style = new TProgramStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void SetStyleOnTree(QWidget* root, QStyle* style) {
    root->setStyle(style);
    for (QWidget* w : root->findChildren<QWidget*>())
        w->setStyle(style);
}

} // namespace

TStyleNotifier& TStyleNotifier::Instance() {
    static TStyleNotifier notifier;
    return notifier;
}

void TStyleManager::SetStyle(const QString& name) {
    const QString styleName = TThemeTable::SetActiveStyle(name);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Made once; the application owns it (and forgets it if replaced).
        static QPointer<QStyle> programStyle;
        if (!programStyle) {
            programStyle = new TProgramStyle;
            QApplication::setStyle(programStyle);
        }
        QApplication::setPalette(Palette(styleName));
        QApplication::setPalette(MenuBarPalette(styleName), "QMenuBar");
        QToolTip::setPalette(Palette(styleName)); // tips keep the palette they started with
    }
    emit TStyleNotifier::Instance().StyleChanged(styleName);
}

bool TStyleManager::TrySetStyle(const QString& name) {
    if (!IsValidStyle(name))
        return false;
    SetStyle(name);
    return true;
}

void TStyleManager::ApplyToWidget(const QString& name, QWidget* root) {
    QString styleName;
    if (!IsValidStyle(name, &styleName))
        throw Exception(Format("Style '%s' not found", {name}));
    if (!root)
        return;
    SetStyleOnTree(root, ProgramStyle());
    // Polished now, so that what follows (the preview's palette, the
    // followers' colours) stays.
    root->ensurePolished();
    // Every widget of the subtree gets the preview's own palette, its menu
    // bars theirs: a palette a widget set for itself would hide the root's.
    const QPalette palette = Palette(styleName);
    const QPalette menuBar = MenuBarPalette(styleName);
    root->setPalette(qobject_cast<QMenuBar*>(root) ? menuBar : palette);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setPalette(qobject_cast<QMenuBar*>(child) ? menuBar : palette);
    emit TStyleNotifier::Instance().SubtreeStyled(styleName, root);
}
