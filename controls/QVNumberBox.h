#pragma once

// The number box bound to a numeric field of a data set. It shows the field's
// display text while it is not being edited and the number itself while the
// user works on it; its mode and decimals follow the field's type and format.

#include "platform/ui/DBCtrls.h"
#include "platform/ui/NumberBox.h"

// The decimals a display format asks for: the "0" that follow its first "."
// without interruption; 0 when it has none.
int DecimalsFromDisplayFormat(const QString& displayFormat);

class TCustomDbNumberBox : public TDBControl<TCustomNumberBox> {
    Q_OBJECT
    CN_DB_PROPERTIES

public:
    explicit TCustomDbNumberBox(QWidget* parent = nullptr);

    bool Focused() const { return FFocused; }
    // The field's display text when a field is attached, else the edit's text.
    virtual QString DisplayText() const;

protected:
    void DataChange() override;
    void UpdateData() override;
    void EditingChange() override;
    void ValueChanged() override;
    void DoEnter() override;
    void DoExit() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool FFocused = false;
    bool FShowing = false;
    void SetFocused(bool value);
};
