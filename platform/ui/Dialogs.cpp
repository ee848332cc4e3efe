/*
 * Maps message-dialog buttons to modal results, keeps one replaceable dialog service for the
 * process, and implements the built-in Qt service. Dialogs() returns the service installed through
 * SetDialogService, or else the built-in one. MessageDialog builds a QMessageBox from a request
 * and records which TMsgDlgBtn each added button stands for. It then picks the default and escape
 * buttons, runs the box modally and turns the clicked button back into a modal result. RunForm
 * runs a program form modally through the form's own ExecModal.
 */
#include "platform/ui/Dialogs.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>

// ---------------------------------------------------------------------------
// Message dialog types

TModalResult ModalResultOf(TMsgDlgBtn button) {
    // Indexed by the button's member order; Help has no result of its own and maps to mrNone.
    static constexpr TModalResult results[MsgDlgBtnCount] = {
        mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
        mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone,  mrClose,
    };
    const int i = static_cast<int>(button);
    // An out-of-range button value gives mrNone rather than reading past the table.
    return i >= 0 && i < MsgDlgBtnCount ? results[i] : mrNone;
}

// Cancel, then Close, then OK win in that order, so {mbYes, mbNo, mbCancel} escapes with mrCancel.
// A lone button of any other kind escapes with its own result. {mbYes, mbNo} has no escape result.
std::optional<TModalResult> MsgDlgEscapeResult(TMsgDlgButtons buttons) {
    for (TMsgDlgBtn b : {mbCancel, mbClose, mbOK})
        if (buttons.Contains(b))
            return ModalResultOf(b);
    if (buttons.Count() == 1)
        for (int i = 0; i < MsgDlgBtnCount; ++i)
            if (buttons.Contains(static_cast<TMsgDlgBtn>(i)))
                return ModalResultOf(static_cast<TMsgDlgBtn>(i));
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The installed service

TDialogService::~TDialogService() = default;

namespace {

std::unique_ptr<TDialogService>& InstalledService() {
    // Empty until SetDialogService installs one; a function-local static is built on first use.
    static std::unique_ptr<TDialogService> service;
    return service;
}

TQtDialogService& BuiltInService() {
    static TQtDialogService service;
    return service;
}

} // namespace

TDialogService& Dialogs() {
    if (auto& installed = InstalledService())
        return *installed;
    return BuiltInService();
}

std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service) {
    // The old service is moved out before the new one goes in, so installing null makes Dialogs()
    // fall back to the built-in service.
    std::unique_ptr<TDialogService> previous = std::move(InstalledService());
    InstalledService() = std::move(service);
    return previous;
}

// ---------------------------------------------------------------------------
// The Qt message dialog

namespace {

// Captions used when the request brings none.
const char* const FallbackCaptions[MsgDlgBtnCount] = {
    "Yes",    "No",  "OK",        "Cancel",     "Abort", "Retry",
    "Ignore", "All", "No to All", "Yes to All", "Help",  "Close",
};

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

TModalResult TQtDialogService::MessageDialog(const TMessageDialogRequest& request) {
    const TMsgDlgButtons buttons =
        request.Buttons.IsEmpty() ? TMsgDlgButtons{mbOK} : request.Buttons;

    QMessageBox box(QApplication::activeWindow());
    box.setIcon(IconOf(request.DlgType));
    box.setWindowTitle(request.Title.isEmpty() ? QGuiApplication::applicationDisplayName()
                                               : request.Title);
    // Messages often quote user data; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.Text);

    // Lets the clicked QAbstractButton be mapped back to its member and so to a modal result.
    QHash<QAbstractButton*, TMsgDlgBtn> shown;
    QPushButton* defaultButton = nullptr;
    QPushButton* firstButton = nullptr;
    for (int i = 0; i < MsgDlgBtnCount; ++i) {
        const auto b = static_cast<TMsgDlgBtn>(i);
        if (!buttons.Contains(b))
            continue;
        const QString& caption = request.Captions[i];
        // One role for all keeps the buttons in member order whatever the
        // desktop's button layout.
        QPushButton* button =
            box.addButton(caption.isEmpty() ? QString::fromLatin1(FallbackCaptions[i]) : caption,
                          QMessageBox::ActionRole);
        button->setObjectName(QStringLiteral("MsgDlgButton%1").arg(i));
        shown.insert(button, b);
        if (!firstButton)
            firstButton = button;
        if (b == request.DefaultButton)
            defaultButton = button;
        if (b == mbHelp) {
            // Help opens the topic and leaves the dialog open: the button box
            // must not see its clicks, or the box would close.
            if (auto* buttonBox = box.findChild<QDialogButtonBox*>())
                QObject::disconnect(button, &QAbstractButton::clicked, buttonBox, nullptr);
            const int helpContext = request.HelpContext;
            QObject::connect(button, &QAbstractButton::clicked, &box, [this, helpContext] {
                if (FHelpHandler)
                    FHelpHandler(helpContext);
            });
            // Without a help handler the Help button is shown but disabled.
            button->setEnabled(static_cast<bool>(FHelpHandler));
        }
    }
    // With no requested default among the shown buttons, the first one added becomes the default.
    box.setDefaultButton(defaultButton ? defaultButton : firstButton);

    // Help maps to mrNone, so it only matches an mrNone escape result. It is skipped unless it is
    // the only button, because its clicks do not close the box.
    if (const auto escape = MsgDlgEscapeResult(buttons)) {
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (ModalResultOf(it.value()) == *escape &&
                (it.value() != mbHelp || buttons.Count() == 1))
                box.setEscapeButton(it.key());
    }

    // X and Y both -1 keep Qt's own placement; any other value moves the box to that point.
    if (request.X != -1 || request.Y != -1)
        box.move(request.X, request.Y);

    box.exec();

    // The box can close without a shown button having been clicked, for example with no escape
    // button; that case gives mrNone.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && shown.contains(clicked))
        return ModalResultOf(shown.value(clicked));
    return mrNone;
}

// ---------------------------------------------------------------------------
// The program's own modal forms

TModalResult TQtDialogService::RunForm(const TRunFormRequest& request) {
    // Any object that is not a TCustomForm throws EInvalidOperation naming the request.
    auto* form = qobject_cast<TCustomForm*>(request.Form);
    if (!form)
        throw EInvalidOperation(QString("%1 is not a form that can run modally").arg(request.Name));
    return form->ExecModal();
}
