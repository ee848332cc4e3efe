#pragma once

// The mask edit of the library: a bound-label edit whose mask is written in
// the designed mask syntax.

#include "controls/QVXCtrls.h"

class TQVXMaskEdit : public TQVXBoundControl<QLineEdit, 0> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TQVXMaskEdit(QWidget* parent = nullptr);

    // The mask as the designed platform writes it ("!99/99/9999;1; ").
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString& value);

    // The masked text: the literal characters are part of it only when the
    // mask keeps them.
    QString Text() const;
    void SetText(const QString& value) { setText(value); }

    virtual bool GetIsEmpty() const { return Text().isEmpty(); }
    bool IsEmpty() const { return GetIsEmpty(); }

private:
    QString FEditMask;
};

// The characters typed into a Qt input mask's display text, literals and blanks
// left out.
QString MaskedInputCharacters(const QString& qtInputMask, const QString& displayText);
