#pragma once

// Puts the look that was active before back when a test that changed it ends,
// and the icon lists' colour rule likewise.

#include "platform/ui/IconFont.h"
#include "platform/ui/Styles.h"

#include <QApplication>
#include <QFont>
#include <QString>

#include <utility>

class TStyleGuard {
public:
    TStyleGuard() : FName(TStyleManager::ActiveStyleName()), FEnabled(TStyleManager::Enabled()) {}
    ~TStyleGuard() {
        TStyleManager::SetEnabled(FEnabled);
        TStyleManager::SetStyle(FName);
    }
    TStyleGuard(const TStyleGuard&) = delete;
    TStyleGuard& operator=(const TStyleGuard&) = delete;

private:
    QString FName;
    bool FEnabled;
};

// Sets the icon lists' colour rule for a test and puts the previous one back.
class TIconColorRuleGuard {
public:
    explicit TIconColorRuleGuard(TIconFontImageList::TColorRule rule)
        : FSaved(TIconFontImageList::ColorRule()) {
        TIconFontImageList::SetColorRule(std::move(rule));
    }
    ~TIconColorRuleGuard() { TIconFontImageList::SetColorRule(std::move(FSaved)); }
    TIconColorRuleGuard(const TIconColorRuleGuard&) = delete;
    TIconColorRuleGuard& operator=(const TIconColorRuleGuard&) = delete;

private:
    TIconFontImageList::TColorRule FSaved;
};

// Puts the program's default font back (the main window gives the program the
// user's font).
class TAppFontGuard {
public:
    TAppFontGuard() : FFont(QApplication::font()) {}
    ~TAppFontGuard() { QApplication::setFont(FFont); }
    TAppFontGuard(const TAppFontGuard&) = delete;
    TAppFontGuard& operator=(const TAppFontGuard&) = delete;

private:
    QFont FFont;
};
