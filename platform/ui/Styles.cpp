#include "platform/ui/Styles.h"

#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

// One Fusion style shared by every previewed subtree, owned by the application.
QPointer<QStyle>& Fusion() {
    static QPointer<QStyle> fusion;
    return fusion;
}

QStyle* FusionStyle() {
    QPointer<QStyle>& fusion = Fusion();
    if (!fusion) {
        fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (fusion)
            fusion->setParent(QCoreApplication::instance());
    }
    return fusion;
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
        if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) !=
            0)
            QApplication::setStyle(QStringLiteral("Fusion"));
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
    if (QStyle* fusion = FusionStyle())
        SetStyleOnTree(root, fusion);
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
