/*
 * A small modal input dialog, and the functions that run it for text, whole numbers, decimal
 * numbers and dates. The constructor builds the OK and Cancel row and three editors stacked in one
 * place. Each Input function makes a fresh form, shows one editor through ShowEditor, fills it
 * from the caller's value and runs ShowModal, writing back only on mrOk. For the checked number
 * input and for dates, CheckOnOK takes OK's modal result away and sets mrOk itself only when the
 * check raises no EConvertError.
 */
#include "controls/FQVInputValue.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVXMessage.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

TfmInputValue::TfmInputValue(QWidget* owner) : TForm(owner) {
    AddDesignName(QStringLiteral("fmInputValue"));
    SetCaption(QStringLiteral("Input"));
    QFont designFont(QStringLiteral("Segoe UI"));
    designFont.setPixelSize(12);
    setFont(designFont);
    setMinimumSize(300, 120);
    setMaximumSize(600, 150);
    resize(310, 120);

    pnBottom = new TPanel(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    pnBottom->SetBevelOuter(bvNone);
    pnBottom->SetBounds(0, 0, 310, 35);
    pnBottom->SetAlign(alBottom);
    bbOK = new TButton(pnBottom);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->SetCaption(STR_OK());
    bbOK->SetDefault(true);
    bbOK->SetModalResult(mrOk);
    // OK at 142 and Cancel at 225, each 75 wide, end at 300, leaving 10 pixels to the panel's
    // right edge of 310.
    bbOK->SetBounds(142, 5, 75, 25);
    bbCancel = new TButton(pnBottom);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->SetCaption(STR_CANCEL());
    bbCancel->SetCancel(true);
    bbCancel->SetModalResult(mrCancel);
    bbCancel->SetBounds(225, 5, 75, 25);
    // A click on the buttons leaves the focus in the editor: the date edit
    // checks its text when it loses the focus, and Cancel must not be held
    // up by a date being typed, nor OK show its error twice.
    bbOK->setFocusPolicy(Qt::TabFocus);
    bbCancel->setFocusPolicy(Qt::TabFocus);

    pnClient = new TPanel(this);
    pnClient->setObjectName(QStringLiteral("pnClient"));
    pnClient->SetBevelOuter(bvNone);
    pnClient->SetAlign(alClient);

    // The three editors share one place below their captions; one is shown.
    const QRect editorPlace(10, 28, 290, 23);
    MaskEdit = new TQVXMaskEdit(pnClient);
    MaskEdit->setObjectName(QStringLiteral("MaskEdit"));
    MoneyEdit = new TQVXCurrencyEdit(pnClient);
    MoneyEdit->setObjectName(QStringLiteral("MoneyEdit"));
    // Both signs are accepted. InputNumber later clears the currency sign set here.
    MoneyEdit->SetNumberValues(nvNegative | nvPositive);
    MoneyEdit->SetSigla(QStringLiteral("\u20ac"));
    EditSearch = new TQVXButtonEdit(pnClient);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->SetButtonEditStyle(besDate);
    EditSearch->SetEditMask(QStringLiteral("!99/99/9999;1; "));
    EditSearch->setMaxLength(10);
    for (QWidget* editor : {static_cast<QWidget*>(MaskEdit), static_cast<QWidget*>(MoneyEdit),
                            static_cast<QWidget*>(EditSearch)}) {
        editor->setGeometry(editorPlace);
        editor->setVisible(false);
    }

    // The dialog is centred on the primary screen's free area, using its initial size of 310 by
    // 120.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfmInputValue::ShowEditor(QWidget* editor, const QString& prompt) {
    // Only the given editor stays visible, and it takes the prompt as its caption.
    for (QWidget* each : {static_cast<QWidget*>(MaskEdit), static_cast<QWidget*>(MoneyEdit),
                          static_cast<QWidget*>(EditSearch)})
        each->setVisible(each == editor);
    editor->setProperty("BoundCaption", prompt);
}

void TfmInputValue::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // The dialog keeps its own font from now on.
    setAttribute(Qt::WA_SetFont, true);
    // The focus goes to the first editor that is visible and enabled; since ShowEditor shows one,
    // that is the chosen editor.
    for (QWidget* editor : {static_cast<QWidget*>(MoneyEdit), static_cast<QWidget*>(MaskEdit),
                            static_cast<QWidget*>(EditSearch)})
        if (editor->isVisible() && editor->isEnabled()) {
            editor->setFocus();
            break;
        }
}

TDateTime TfmInputValue::EnteredDate() const {
    // The text is trimmed before it is read, and unreadable text raises. CheckOnOK relies on that
    // to keep the dialog open.
    return StrToDateTime(Trim(EditSearch->Text()));
}

void TfmInputValue::CheckOnOK(QWidget* editor, std::function<void()> check) {
    // Without a modal result, a click on OK no longer closes the dialog. The handler below closes
    // it only when the check passes.
    bbOK->SetModalResult(mrNone);
    connect(bbOK, &QPushButton::clicked, this, [this, editor, check = std::move(check)] {
        try {
            check();
        } catch (const EConvertError& e) {
            ShowMessageDlg(e.Message(), mtError, {mbOK});
            editor->setFocus();
            return;
        }
        SetModalResult(mrOk);
    });
}

namespace {

std::unique_ptr<TfmInputValue> CreateInputForm(const QString& caption) {
    auto form = CreateForm<TfmInputValue>();
    form->SetCaption(caption);
    return form;
}

} // namespace

bool InputTextValue(const QString& caption, const QString& prompt, QString& text, bool upperCase,
                    const QString& editMask) {
    auto form = CreateInputForm(caption);
    TQVXMaskEdit* edit = form->MaskEdit;
    form->ShowEditor(edit, prompt);
    if (!editMask.isEmpty())
        edit->SetEditMask(editMask);
    edit->SetText(upperCase ? text.toUpper() : text);
    if (upperCase)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
            // The text is written back only when upper-casing changed it, and the caret is
            // restored because setText moves it to the end.
            const QString upper = typed.toUpper();
            if (upper == typed)
                return;
            const int caret = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(caret);
        });
    form->bbOK->SetDefault(true);
    form->bbCancel->SetCancel(true);
    if (form->ShowModal() != mrOk)
        return false;
    text = edit->Text();
    return true;
}

namespace {

bool InputNumber(const QString& caption, const QString& prompt, double& value, int decimals,
                 int maxLength, const std::function<void(double)>& check) {
    auto form = CreateInputForm(caption);
    TQVXCurrencyEdit* edit = form->MoneyEdit;
    form->ShowEditor(edit, prompt);
    edit->SetDecimals(decimals);
    // A maxLength of 0 or less keeps the editor's own limit.
    if (maxLength > 0)
        edit->SetMaxLength(maxLength);
    edit->SetSigla(QString());
    edit->SetTextAsFloat(value);
    if (check)
        form->CheckOnOK(edit, [edit, &check] { check(edit->TextAsFloat()); });
    if (form->ShowModal() != mrOk)
        return false;
    value = edit->TextAsFloat();
    return true;
}

} // namespace

int TruncToInteger(double number) {
    // The value is truncated toward zero: 3.9 gives 3 and -3.9 gives -3. 3e9 is out of range and
    // raises, and NaN fails both comparisons and raises too.
    const double whole = std::trunc(number);
    if (!(whole >= double(std::numeric_limits<int>::min()) &&
          whole <= double(std::numeric_limits<int>::max())))
        throw EConvertError(Format("'%s' is not a valid integer value", {FloatToStr(whole)}));
    return int(whole);
}

bool InputIntegerValue(const QString& caption, const QString& prompt, int& value) {
    double number = value;
    // Eleven characters hold numbers an integer cannot: OK refuses them.
    if (!InputNumber(caption, prompt, number, 0, 11, [](double n) { (void)TruncToInteger(n); }))
        return false;
    // OK closed only after the same check passed, so this conversion does not raise.
    value = TruncToInteger(number);
    return true;
}

bool InputFloatValue(const QString& caption, const QString& prompt, double& value, int decimals) {
    // There is no check and no length limit, so OK always closes and the value is taken as typed.
    return InputNumber(caption, prompt, value, decimals, 0, {});
}

bool InputDateValue(const QString& caption, const QString& prompt, TDateTime& value) {
    auto form = CreateInputForm(caption);
    form->ShowEditor(form->EditSearch, prompt);
    form->EditSearch->SetDateTimeValue(value);
    // form is captured by reference; the check runs only during ShowModal, while form is still
    // alive.
    form->CheckOnOK(form->EditSearch, [&form] { (void)form->EnteredDate(); });
    if (form->ShowModal() != mrOk)
        return false;
    // OK was only taken with a readable date.
    value = form->EnteredDate();
    return true;
}
