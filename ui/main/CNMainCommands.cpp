/*
 * Answers from plain values which actions are enabled and whether a settings page differs from
 * what is stored, so the window only gathers its state and applies the answers.
 */
#include "ui/main/CNMainCommands.h"

#include "foundation/QVLibMessages.h"
#include "platform/rtl/SysUtils.h"

bool IsEnabledIn(TEnableRule rule, const TMainWindowState& state) {
    // Most rules build on this: a game is open and its clock is not running.
    const bool stopped = state.HasGame && !state.ClockRunning;
    switch (rule) {
    case TEnableRule::Always:
        return true;
    case TEnableRule::NoGameOrStopped:
        // With no game open, a leftover ClockRunning does not disable it.
        return !state.HasGame || !state.ClockRunning;
    case TEnableRule::GameStopped:
        return stopped;
    case TEnableRule::StartedStopped:
        return stopped && state.Started;
    case TEnableRule::DoubleTeamStopped:
        return stopped && state.DoubleTeam;
    case TEnableRule::OwnMapStopped:
        return stopped && state.OwnShotMap;
    case TEnableRule::Help:
        return state.HelpInstalled && (!state.HasGame || !state.ClockRunning);
    case TEnableRule::PdfExport:
        return stopped && state.PdfUsable;
    case TEnableRule::OfficeExport:
        return stopped && state.OfficeUsable;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

bool FontPageDiffers(const QString& boxFont, int size, const QString& storedFont,
                     int storedHeight) {
    // Box "arial" at size 14 matches stored "Arial" with height -14.
    return boxFont.compare(storedFont, Qt::CaseInsensitive) != 0 || size != -storedHeight;
}

bool ColorPageDiffers(const TSwatchColors& shown, const TSwatchColors& stored) {
    return shown != stored;
}

QString FontSizeCaption(int size) {
    return Format(FONT_SIZE(), {size});
}
