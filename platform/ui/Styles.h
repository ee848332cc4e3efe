#pragma once

// The style engine: "Windows" (the plain system look on Qt's Fusion style) and
// twelve embedded styles, each a set of system-colour values from which a
// QPalette and a small style sheet are made. The program asks whether styles
// are enabled, which style is active, and what a system colour is under it; it
// applies a style to the whole program or to one widget subtree (previews).

#include "platform/gui/Graphics.h"
#include "platform/gui/Themes.h"

#include <QPalette>
#include <QString>
#include <QStringList>

#include <QObject>

class QWidget;

// Tells who follows the look (titles, focus colours, icon lists, controls with
// a system colour) that it changed. SetStyle emits StyleChanged every time it
// makes a style active, also the one already active. ApplyToWidget (a preview)
// leaves the active style alone and emits only SubtreeStyled: followers of
// StyleChanged stay as they are, and a follower inside the previewed subtree
// may listen to SubtreeStyled if it wants to show the preview's colours.
class TStyleNotifier : public QObject {
    Q_OBJECT
public:
    static TStyleNotifier& Instance();

signals:
    void StyleChanged(const QString& name);
    void SubtreeStyled(const QString& name, QWidget* root);

private:
    TStyleNotifier() = default;
};

// The style table's questions (names, dark or light, system colours, palettes,
// style sheets) come from TThemeTable; the style manager adds applying a style
// to the windows.
class TStyleManager : public TThemeTable {
public:
    // Makes the style active and, when a QApplication exists, applies it to the
    // whole program; then StyleChanged. An unknown name raises an Exception and
    // changes nothing.
    static void SetStyle(const QString& name);
    static bool TrySetStyle(const QString& name);

    // Applies a style to one widget and its descendants, without changing the
    // active style (previews); then SubtreeStyled. An unknown name raises.
    static void ApplyToWidget(const QString& name, QWidget* root);
};
