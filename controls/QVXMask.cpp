#include "controls/QVXMask.h"

#include "platform/db/DB.h"

TQVXMaskEdit::TQVXMaskEdit(QWidget* parent) : TQVXBoundControl(parent) {
    InitBoundControl();
}

bool TQVXMaskEdit::GetIsEmpty() const {
    if (EditMask().isEmpty() || MaskSavesLiterals(EditMask()))
        return Text().isEmpty();
    // Read from what the edit shows, where every position of the mask has its place.
    return MaskedInputCharacters(inputMask(), displayText()).isEmpty();
}

QString MaskedInputCharacters(const QString& qtInputMask, const QString& displayText) {
    static const QString inputChars = QStringLiteral("AaNnXx90Dd#HhBb");
    static const QString modifiers = QStringLiteral("<>!");
    QString mask = qtInputMask;
    QChar blank = QLatin1Char(' ');
    const qsizetype semicolon = mask.lastIndexOf(QLatin1Char(';'));
    if (semicolon >= 0) {
        if (semicolon + 1 < mask.size())
            blank = mask.at(semicolon + 1);
        mask.truncate(semicolon);
    }
    QString result;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < mask.size() && pos < displayText.size(); ++i) {
        const QChar c = mask.at(i);
        if (modifiers.contains(c))
            continue;
        bool input = inputChars.contains(c);
        if (c == QLatin1Char('\\')) {
            ++i; // an escaped character is a literal
            input = false;
        }
        const QChar shown = displayText.at(pos++);
        if (input && shown != blank)
            result += shown;
    }
    return result;
}
