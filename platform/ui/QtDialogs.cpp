/*
 * Serves the dialog service with Qt widgets: message boxes built on QMessageBox, Qt's own file,
 * colour and font dialogs, the print dialog, and the program's forms run modally. Each call builds
 * a dialog parented to the active window and runs it with exec(). It then maps the outcome back to
 * the service's types: a modal result, an optional value that is empty on cancel, or a bool. The
 * only state shared between calls is the help handler, which message boxes use for their Help
 * button.
 */
#include "platform/ui/QtDialogs.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHash>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

// ---------------------------------------------------------------------------
// The Qt message dialog

namespace {

// Captions used when the request brings none.
const char* const FallbackCaptions[MsgDlgBtnCount] = {
    "Yes",    "No",  "OK",        "Cancel",     "Abort", "Retry",
    "Ignore", "All", "No to All", "Yes to All", "Help",  "Close",
};

// mtCustom and any unknown type get no standard icon.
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
    // A request with no buttons still gets one: OK.
    const TMsgDlgButtons buttons =
        request.Buttons.IsEmpty() ? TMsgDlgButtons{mbOK} : request.Buttons;

    // With no active window the box has no parent and shows as a top-level window.
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(IconOf(request.DlgType));
    // A custom message shows the program's own icon, when it has one.
    if (request.DlgType == mtCustom && !QGuiApplication::windowIcon().isNull()) {
        // The program icon is scaled to the style's own message box icon size.
        const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        box.setIconPixmap(QGuiApplication::windowIcon().pixmap(side, side));
    }
    // An empty title falls back to the application's display name.
    box.setWindowTitle(request.Title.isEmpty() ? QGuiApplication::applicationDisplayName()
                                               : request.Title);
    // Messages often quote user data; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.Text);

    QHash<QAbstractButton*, TMsgDlgBtn> shown;
    QPushButton* defaultButton = nullptr;
    QPushButton* firstButton = nullptr;
    // Indices walk the button enum in order; the same index picks the request's caption and the
    // fallback caption.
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
        // Each button gets a stable name from its index, e.g. index 4 gives "MsgDlgButton4".
        button->setObjectName(QStringLiteral("MsgDlgButton%1").arg(i));
        shown.insert(button, b);
        // The first shown button is the default when the requested default is not shown.
        if (!firstButton)
            firstButton = button;
        if (b == request.DefaultButton)
            defaultButton = button;
        if (b == mbHelp) {
            // Help opens the topic and leaves the dialog open: the button box
            // must not see its clicks, or the box would close.
            if (auto* buttonBox = box.findChild<QDialogButtonBox*>())
                QObject::disconnect(button, &QAbstractButton::clicked, buttonBox, nullptr);
            // The context is copied, so the lambda holds no reference into the request.
            const int helpContext = request.HelpContext;
            // The connection uses the box as context and ends with it. The handler is checked
            // again at click time.
            QObject::connect(button, &QAbstractButton::clicked, &box, [this, helpContext] {
                if (FHelpHandler)
                    FHelpHandler(helpContext);
            });
            // The Help button is disabled when no handler is installed as the box opens.
            button->setEnabled(static_cast<bool>(FHelpHandler));
        }
    }
    box.setDefaultButton(defaultButton ? defaultButton : firstButton);

    // Only buttons whose modal result equals the escape result qualify. Help counts only when it
    // is the sole button, because pressing it does not close the box.
    if (const auto escape = MsgDlgEscapeResult(buttons)) {
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (ModalResultOf(it.value()) == *escape &&
                (it.value() != mbHelp || buttons.Count() == 1))
                box.setEscapeButton(it.key());
    }

    // If either coordinate is not -1, the box moves to both given coordinates; with both -1, Qt
    // places it.
    if (request.X != -1 || request.Y != -1)
        box.move(request.X, request.Y);

    box.exec();

    // Closing without pressing one of the shown buttons gives mrNone.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && shown.contains(clicked))
        return ModalResultOf(shown.value(clicked));
    return mrNone;
}

// ---------------------------------------------------------------------------
// File and colour dialogs

std::optional<QString> TQtDialogService::FileDialog(const TFileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.Title, request.InitialDir);
    // Qt's own dialog, not the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.Kind == TFileDialogKind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        // Folder mode ignores filters and the default extension and returns the first selected
        // directory.
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }
    if (request.Kind == TFileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question is asked only when OverwritePrompt is set.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const QStringList filters = QtNameFilters(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex is one-based. With 3 filters, 2 picks the second; 0 or 5 fall back to the
        // first.
        dialog.selectNameFilter(filters.value(request.FilterIndex - 1, filters.first()));
    }
    if (!request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(request.DefaultExt);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return AddDefaultExt(dialog.selectedFiles().first(), request.DefaultExt);
}

std::optional<TColor> TQtDialogService::ColorDialog(const TColorDialogRequest& request) {
    // Only as many custom colours as both sides hold are copied, e.g. 16 slots and 20 colours copy
    // the first 16. The custom colours are shared by every QColorDialog in the application and
    // stay set afterwards.
    const int customCount =
        std::min(QColorDialog::customCount(), static_cast<int>(request.CustomColors.size()));
    for (int i = 0; i < customCount; ++i)
        QColorDialog::setCustomColor(i,
                                     TColorToQColor(request.CustomColors[static_cast<size_t>(i)]));
    QColorDialog dialog(TColorToQColor(request.Color), QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!request.Title.isEmpty())
        dialog.setWindowTitle(request.Title);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Cancel gives no colour, so the caller can keep its old one.
    return QColorToTColor(dialog.selectedColor());
}

std::optional<QFont> TQtDialogService::FontDialog(const TFontDialogRequest& request) {
    QFontDialog dialog(request.Font, QApplication::activeWindow());
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (!request.Title.isEmpty())
        dialog.setWindowTitle(request.Title);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

bool TQtDialogService::PrintDialog(const TPrintDialogRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    // Also the name the dialog proposes for a file: a valid one.
    printer.setDocName(PrintJobName(request.DocumentTitle));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The print callback runs only after the dialog is accepted. Accepting still returns true when
    // no callback is set.
    if (request.Print)
        request.Print(printer);
    return true;
}

// ---------------------------------------------------------------------------
// The program's own modal forms

TModalResult TQtDialogService::RunForm(const TRunFormRequest& request) {
    auto* form = qobject_cast<TCustomForm*>(request.Form);
    // Anything that is not a TCustomForm, including a null form, throws with the request's name in
    // the message.
    if (!form)
        throw EInvalidOperation(QString("%1 is not a form that can run modally").arg(request.Name));
    return form->ExecModal();
}
