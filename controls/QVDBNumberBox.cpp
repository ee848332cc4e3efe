/*
 * Sets up a right-aligned data-aware number box with postfix currency, compact spin buttons and
 * bound label.
 */
#include "controls/QVDBNumberBox.h"

TQVDBNumberBox::TQVDBNumberBox(QWidget* parent)
    : TQVXBoundControl<TCustomDbNumberBox, bcRoom>(parent) {
    SetAlignment(taRightJustify);
    SetCurrencyFormat(nbcfPostfix);
    SetSpinButtonPlacement(nbspCompact);
    InitBoundControl();
}
