// The key map of live scoring as a pure function of one key press.

#include "ui/court/CNScoringKeys.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

constexpr std::uint32_t KeypadScan2 = 88; // the keypad's "2" (evdev 80 + 8)
constexpr std::uint32_t ScanW = 25;

// A press is key, scan code, modifiers and an optional repeat flag. Shift gives an increment of -1
// unless Ctrl or Alt is also held, which gives +1. Digits are matched by scan code, so a
// French-layout "&" on the first digit key still records OK_T1. Keypad digits, repeats and
// unmapped keys record nothing.
TEST(ScoringKeys, DecodesEachPressAsDesigned) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const struct {
        const char* Case;
        TKeyPress Press;
        const char* Code; // nullptr: nothing recorded
        int Increment;
    } cases[] = {
        {"2", {Qt::Key_2, ScanCodeDigit2, none}, "OK_T2", +1},
        // Shift+2 types "@" (or '"'): the physical key still means 2.
        {"Shift+2", {Qt::Key_At, ScanCodeDigit2, shift}, "OK_T2", -1},
        {"Ctrl+Shift+2", {Qt::Key_At, ScanCodeDigit2, shift | Qt::ControlModifier}, "OK_T2", +1},
        {"Alt+Shift+2", {Qt::Key_At, ScanCodeDigit2, shift | Qt::AltModifier}, "OK_T2", +1},
        {"Ctrl+2", {Qt::Key_2, ScanCodeDigit2, Qt::ControlModifier}, "OK_T2", +1},
        {"1 on a French layout", {Qt::Key_Ampersand, ScanCodeDigit1, none}, "OK_T1", +1},
        {"3", {Qt::Key_3, ScanCodeDigit3, none}, "OK_T3", +1},
        {"Shift+W", {Qt::Key_W, ScanW, shift}, "KO_T2", -1},
        {"E", {Qt::Key_E, 26, none}, "KO_T3", +1},
        {"Q", {Qt::Key_Q, 24, none}, "KO_T1", +1},
        {"O", {Qt::Key_O, 32, none}, "OK_OFF", +1},
        {"D", {Qt::Key_D, 40, none}, "OK_DEF", +1},
        {"R", {Qt::Key_R, 27, none}, "OK_ST", +1},
        {"A", {Qt::Key_A, 38, none}, "OK_AST", +1},
        {"F", {Qt::Key_F, 41, none}, "KO_PF", +1},
        {"T", {Qt::Key_T, 28, none}, "KO_TF", +1},
        {"Shift+P", {Qt::Key_P, 33, shift}, "KO_TO", -1},
        // A platform that gives no scan codes: the digit as typed.
        {"2 without scan code", {Qt::Key_2, 0, none}, "OK_T2", +1},
        {"keypad 2", {Qt::Key_2, KeypadScan2, Qt::KeypadModifier}, nullptr, 0},
        {"keypad 2 without scan code", {Qt::Key_2, 0, Qt::KeypadModifier}, nullptr, 0},
        // The digit row is known by its place: a "2" typed elsewhere is not it.
        {"2 from another key", {Qt::Key_2, 50, none}, nullptr, 0},
        {"held 2 repeating", {Qt::Key_2, ScanCodeDigit2, none, true}, nullptr, 0},
        {"held Shift+W repeating", {Qt::Key_W, ScanW, shift, true}, nullptr, 0},
        {"B (blocks have no key)", {Qt::Key_B, 56, none}, nullptr, 0},
        {"4", {Qt::Key_4, 13, none}, nullptr, 0},
        {"Return", {Qt::Key_Return, 36, none}, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TKeyDecision d = DecodeScoringKey(c.Press);
        // Cases without a code check only that nothing is recorded, and they skip the Key pointer.
        if (!c.Code) {
            EXPECT_EQ(d.Command, TKeyCommand::None);
            continue;
        }
        // ASSERT, so d.Key is used only when the decision is a Record.
        ASSERT_EQ(d.Command, TKeyCommand::Record);
        EXPECT_STREQ(d.Key->EventTypeId, c.Code);
        EXPECT_EQ(d.Increment, c.Increment);
    }
}

// Shift still toggles. A held Space yields Repeat rather than None, so the caller can tell a
// repeat from an unmapped key.
TEST(ScoringKeys, SpaceTogglesTheClockOncePerPress) {
    EXPECT_EQ(DecodeScoringKey({Qt::Key_Space, 65, Qt::NoModifier}).Command,
              TKeyCommand::ToggleClock);
    EXPECT_EQ(DecodeScoringKey({Qt::Key_Space, 65, Qt::ShiftModifier}).Command,
              TKeyCommand::ToggleClock);
    EXPECT_EQ(DecodeScoringKey({Qt::Key_Space, 65, Qt::NoModifier, true}).Command,
              TKeyCommand::Repeat);
}

} // namespace
