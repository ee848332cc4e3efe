/*
 * Constructs the bound mask edit; it reports empty exactly when its shown text is empty.
 */
#include "controls/QVXMask.h"

TQVXMaskEdit::TQVXMaskEdit(QWidget* parent) : TQVXBoundControl(parent) {
    InitBoundControl();
}

bool TQVXMaskEdit::GetIsEmpty() const {
    return Text().isEmpty();
}
