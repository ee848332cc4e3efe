#include "platform/ui/Styles.h"

#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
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
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Made once; the application owns it (and forgets it if replaced).
        static QPointer<QStyle> programStyle;
        if (!programStyle) {
            programStyle = new TProgramStyle;
            QApplication::setStyle(programStyle);
        }
        QApplication::setPalette(Palette(styleName));
        app->setStyleSheet(StyleSheet(styleName));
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
    root->setStyleSheet(StyleSheet(styleName));
    // Polishing under a style sheet sets the palettes anew: done now, so that
    // what follows (the preview's palette, the followers' colours) stays.
    root->ensurePolished();
    // Under the program's style sheet a child does not take its parent's
    // palette: every widget of the subtree gets the preview's own.
    const QPalette palette = Palette(styleName);
    root->setPalette(palette);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setPalette(palette);
    emit TStyleNotifier::Instance().SubtreeStyled(styleName, root);
}
