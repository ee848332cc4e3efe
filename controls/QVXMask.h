#pragma once

// The mask edit of the library: a bound-label edit whose mask is written in
// the designed mask syntax.

#include "controls/QVXCtrls.h"

#include "platform/ui/ExtCtrls.h"

class TQVXMaskEdit : public TQVXBoundControl<TMaskEdit, 0> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVXMaskEdit(QWidget* parent = nullptr);

    // The masked text is empty: nothing typed, and no literals kept by the mask
    // (a mask that keeps its literals is never empty).
    virtual bool GetIsEmpty() const;
    bool IsEmpty() const { return GetIsEmpty(); }
};
