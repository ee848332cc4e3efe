#pragma once

// The input-value dialog: one text, whole number, number or date asked of the
// user, run through the dialog service. Each Input...Value call shows one of
// the dialog's three editors and changes its argument only on OK.

#include "controls/QVXButtonEdit.h"
#include "controls/QVXCurrencyEdit.h"
#include "controls/QVXMask.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <functional>

class TfmInputValue : public TForm {
    Q_OBJECT
public:
    explicit TfmInputValue(QWidget* owner = nullptr);

    TPanel* pnClient = nullptr;
    TQVXMaskEdit* MaskEdit = nullptr;
    TQVXCurrencyEdit* MoneyEdit = nullptr;
    TQVXButtonEdit* EditSearch = nullptr;
    TPanel* pnBottom = nullptr;
    TButton* bbOK = nullptr;
    TButton* bbCancel = nullptr;

    // Shows the editor with the prompt as its caption and hides the others.
    void ShowEditor(QWidget* editor, const QString& prompt);

    // The date editor's text as a date-time (the program's format settings);
    // raises EConvertError when it is not one.
    TDateTime EnteredDate() const;
    // OK is taken only while check passes: an EConvertError it raises is
    // shown, the dialog stays open with the typing kept, and the focus goes
    // back to editor.
    void CheckOnOK(QWidget* editor, std::function<void()> check);

protected:
    void showEvent(QShowEvent* event) override;
};

// True on OK, with text set to what was entered; upper-case entry and an
// edit mask (in the designed mask syntax; empty for none) when asked.
bool InputTextValue(const QString& caption, const QString& prompt, QString& text, bool upperCase,
                    const QString& editMask);
// The whole part of a number; EConvertError when an int cannot hold it.
int TruncToInteger(double number);
// True on OK, with value set to the number entered, truncated.
bool InputIntegerValue(const QString& caption, const QString& prompt, int& value);
// True on OK, with value set to the number entered (with that many decimals).
bool InputFloatValue(const QString& caption, const QString& prompt, double& value, int decimals);
// True on OK, with value set to the date entered.
bool InputDateValue(const QString& caption, const QString& prompt, TDateTime& value);
