#include "ui/court/CNScoringKeys.h"

#include <array>

namespace {

const std::array<TScoringKey, 13> Keys = {{
    {"Key_OK_T2", '2', "OK_T2"},
    {"Key_OK_T3", '3', "OK_T3"},
    {"Key_OK_T1", '1', "OK_T1"},
    {"Key_KO_T2", 'W', "KO_T2"},
    {"Key_KO_T3", 'E', "KO_T3"},
    {"Key_KO_T1", 'Q', "KO_T1"},
    {"Key_OK_RO", 'O', "OK_OFF"},
    {"Key_OK_DEF", 'D', "OK_DEF"},
    {"Key_OK_ST", 'R', "OK_ST"},
    {"Key_OK_AST", 'A', "OK_AST"},
    {"Key_KO_PF", 'F', "KO_PF"},
    {"Key_KO_TF", 'T', "KO_TF"},
    {"Key_KO_TO", 'P', "KO_TO"},
}};

// The virtual key of the main row's digit under that scan code, 0 for another key.
int DigitOfScanCode(std::uint32_t scanCode) {
    switch (scanCode) {
    case ScanCodeDigit1:
        return '1';
    case ScanCodeDigit2:
        return '2';
    case ScanCodeDigit3:
        return '3';
    default:
        return 0;
    }
}

// The designed virtual key code of the press, 0 when it is none of ours.
int VirtualKeyOf(const TKeyPress& press) {
    if (press.ScanCode != 0) {
        if (const int digit = DigitOfScanCode(press.ScanCode))
            return digit;
    } else if (press.Key >= Qt::Key_1 && press.Key <= Qt::Key_3) {
        // A platform without scan codes: the digit as typed.
        return press.Key;
    }
    if (press.Key >= Qt::Key_A && press.Key <= Qt::Key_Z)
        return press.Key; // Qt's letter keys are their upper-case codes
    return 0;
}

} // namespace

std::span<const TScoringKey> ScoringKeys() {
    return Keys;
}

TKeyDecision DecodeScoringKey(const TKeyPress& press) {
    if (press.Modifiers.testFlag(Qt::KeypadModifier))
        return {};
    if (press.Key == Qt::Key_Space)
        return {press.AutoRepeat ? TKeyCommand::Repeat : TKeyCommand::ToggleClock};
    const int virtualKey = VirtualKeyOf(press);
    if (virtualKey == 0)
        return {};
    for (const TScoringKey& key : Keys) {
        if (key.VirtualKey != virtualKey)
            continue;
        if (press.AutoRepeat)
            return {};
        const Qt::KeyboardModifiers shiftState =
            press.Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        return {TKeyCommand::Record, &key, shiftState == Qt::ShiftModifier ? -1 : +1};
    }
    return {};
}
