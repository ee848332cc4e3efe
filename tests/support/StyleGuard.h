#pragma once

// Puts the look that was active before back when a test that changed it ends.

#include "platform/ui/Styles.h"

#include <QString>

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
