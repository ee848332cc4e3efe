#pragma once

// The data-aware number box with the library's bound caption label.

#include "controls/QVNumberBox.h"
#include "controls/QVXCtrls.h"

class TQVDBNumberBox : public TQVXBoundControl<TCustomDbNumberBox, bcRoom> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool IsEmpty READ IsEmpty)

public:
    explicit TQVDBNumberBox(QWidget* parent = nullptr);
    virtual bool IsTextEmpty() const { return Text().isEmpty(); }
    bool IsEmpty() const { return IsTextEmpty(); }
};
