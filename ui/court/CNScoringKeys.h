#pragma once

// The keys of live scoring, decoded as a pure function of one key press. The
// digits are those of the main keyboard row, recognised by their physical key
// (scan code), so that Shift+2 still means "2" whatever the layout prints on
// it; the letters by their key. The numeric keypad records nothing. Shift
// alone records the undo (-1); Shift together with Ctrl or Alt counts as no
// Shift. A held key's auto-repeat records nothing: one press, one event.

#include <Qt>

#include <cstdint>
#include <span>

// One scoring key: the designed field name, its virtual key code and the
// statistic code it records.
struct TScoringKey {
    const char* Field;
    int VirtualKey;
    const char* EventTypeId;
};

// The thirteen scoring keys, in the designed order.
std::span<const TScoringKey> ScoringKeys();

// Native scan codes of the main row's "1", "2" and "3" (X11 and Wayland
// keycodes: the evdev code plus 8).
inline constexpr std::uint32_t ScanCodeDigit1 = 10;
inline constexpr std::uint32_t ScanCodeDigit2 = 11;
inline constexpr std::uint32_t ScanCodeDigit3 = 12;

struct TKeyPress {
    int Key = 0;                // Qt::Key
    std::uint32_t ScanCode = 0; // native scan code, 0 when the platform gives none
    Qt::KeyboardModifiers Modifiers;
    bool AutoRepeat = false;
};

enum class TKeyCommand {
    None,        // not a key of scoring
    ToggleClock, // Space: the game clock on or off
    Repeat,      // Space held down: consumed, nothing done
    Record,      // a statistic to record
};

struct TKeyDecision {
    TKeyCommand Command = TKeyCommand::None;
    const TScoringKey* Key = nullptr; // for Record
    int Increment = 0;                // for Record: +1, or -1 for the undo
};

TKeyDecision DecodeScoringKey(const TKeyPress& press);
