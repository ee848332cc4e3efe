#pragma once

// The library's check list box: a list of items with check marks, the bound
// caption label, and a read-only mode in which the marks cannot be changed
// while items can still be selected.

#include "controls/QVXCtrls.h"

class TQVXCheckListBox : public TQVXBoundControl<TCheckListBox, bcRoom | bcFont> {
    Q_OBJECT
    QVX_BOUND_PROPERTIES
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TQVXCheckListBox(QWidget* parent = nullptr);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // Every item's mark on or off, first to last.
    void CheckAll();
    void UncheckAll();
    // Whether a press at point (viewport coordinates) falls on an enabled
    // item's check box.
    bool IsOnCheckBox(const QPoint& point) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool FReadOnly = false;
    bool FPressIgnored = false;
    void SetAllChecked(bool value);
};
