/*
 * Implements the scripted dialog service. Each scripting method queues a responder on one of six
 * channels, and each overridden dialog method hands its request to that channel, which records it
 * and runs the oldest responder. The message-dialog responders check the answer against the
 * buttons the dialog would show, and throw EScriptedDialogError when a person could not have given
 * that answer. TScriptedDialogsScope swaps this service in for the life of a scope.
 */
#include "support/DialogsTesting.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>

namespace {

// An empty set shows OK alone, as the real dialog does.
TMsgDlgButtons ShownButtons(const TMessageDialogRequest& request) {
    return request.Buttons.IsEmpty() ? TMsgDlgButtons{mbOK} : request.Buttons;
}

std::string Describe(const TMessageDialogRequest& request) {
    return "message dialog \"" + request.Text.toStdString() + "\"";
}

} // namespace

void TScriptedDialogs::PressButton(TMsgDlgBtn button) {
    FMessages.Script([button](const TMessageDialogRequest& request) {
        // Help is rejected first, even when it is shown, because it does not close the dialog and
        // so could never end it.
        if (button == mbHelp)
            throw EScriptedDialogError("Help does not close a " + Describe(request));
        if (!ShownButtons(request).Contains(button))
            throw EScriptedDialogError("scripted button " + std::to_string(button) +
                                       " is not shown by the " + Describe(request));
        return ModalResultOf(button);
    });
}

void TScriptedDialogs::PressDefaultButton() {
    FMessages.Script([](const TMessageDialogRequest& request) {
        // A default that is not shown falls back to the first button, as in the real dialog.
        const TMsgDlgButtons shown = ShownButtons(request);
        TMsgDlgBtn pressed = request.DefaultButton;
        // Example: a default of mbYes on a dialog showing only OK. mbYes is not shown, so pressed
        // steps through the buttons in enum order from 0 until one is shown, here mbOK.
        // ShownButtons never hands this loop an empty set.
        for (int i = 0; !shown.Contains(pressed) && i < MsgDlgBtnCount; ++i)
            pressed = static_cast<TMsgDlgBtn>(i);
        if (pressed == mbHelp)
            throw EScriptedDialogError("Enter presses Help, which does not close the " +
                                       Describe(request));
        return ModalResultOf(pressed);
    });
}

void TScriptedDialogs::CloseMessage() {
    FMessages.Script([](const TMessageDialogRequest& request) {
        // MsgDlgEscapeResult gives no value when no shown button maps to Esc or the close box, and
        // then the script fails instead of inventing a result.
        const auto result = MsgDlgEscapeResult(ShownButtons(request));
        if (!result)
            throw EScriptedDialogError("the " + Describe(request) + " cannot be closed");
        return *result;
    });
}

void TScriptedDialogs::AnswerMessage(
    TScriptedChannel<TMessageDialogRequest, TModalResult>::TResponder r) {
    FMessages.Script(std::move(r));
}

TModalResult TScriptedDialogs::MessageDialog(const TMessageDialogRequest& request) {
    return FMessages.Answer(request, "message dialog");
}

void TScriptedDialogs::ChooseFile(const QString& fileName) {
    FFiles.Script([fileName](const TFileDialogRequest& request) -> std::optional<QString> {
        if (fileName.isEmpty())
            throw EScriptedDialogError("a file dialog cannot be confirmed without a name");
        // A relative name is joined to InitialDir before the default extension goes on, e.g. "box"
        // with "/games" becomes "/games/box". An absolute name, or an empty InitialDir, is kept as
        // typed.
        const QString path = QDir::isRelativePath(fileName) && !request.InitialDir.isEmpty()
                                 ? QDir(request.InitialDir).filePath(fileName)
                                 : fileName;
        return AddDefaultExt(path, request.DefaultExt);
    });
}

void TScriptedDialogs::CancelFile() {
    FFiles.Script([](const TFileDialogRequest&) { return std::optional<QString>(); });
}

void TScriptedDialogs::AnswerFile(
    TScriptedChannel<TFileDialogRequest, std::optional<QString>>::TResponder r) {
    FFiles.Script(std::move(r));
}

void TScriptedDialogs::ChooseColor(TColor color) {
    FColors.Script([color](const TColorDialogRequest&) { return std::optional<TColor>(color); });
}

void TScriptedDialogs::CancelColor() {
    FColors.Script([](const TColorDialogRequest&) { return std::optional<TColor>(); });
}

std::optional<QString> TScriptedDialogs::FileDialog(const TFileDialogRequest& request) {
    return FFiles.Answer(request, "file dialog");
}

std::optional<TColor> TScriptedDialogs::ColorDialog(const TColorDialogRequest& request) {
    return FColors.Answer(request, "colour dialog");
}

void TScriptedDialogs::ChooseFont(const QFont& font) {
    FFonts.Script([font](const TFontDialogRequest&) { return std::optional<QFont>(font); });
}

void TScriptedDialogs::CancelFont() {
    FFonts.Script([](const TFontDialogRequest&) { return std::optional<QFont>(); });
}

std::optional<QFont> TScriptedDialogs::FontDialog(const TFontDialogRequest& request) {
    return FFonts.Answer(request, "font dialog");
}

void TScriptedDialogs::ConfirmPrint() {
    FPrints.Script([this](const TPrintDialogRequest& request) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The writer lives in its own block so that it is destroyed, finishing the PDF, before
            // the buffer's bytes are read below. With no Print callback nothing is drawn.
            QPdfWriter writer(&buffer);
            writer.setTitle(request.DocumentTitle);
            if (request.Print)
                request.Print(writer);
        }
        // Each confirmed print replaces the previous bytes, so PrintedPdf holds only the latest
        // document.
        FPrintedPdf = buffer.data();
        return true;
    });
}

void TScriptedDialogs::CancelPrint() {
    FPrints.Script([](const TPrintDialogRequest&) { return false; });
}

bool TScriptedDialogs::PrintDialog(const TPrintDialogRequest& request) {
    return FPrints.Answer(request, "print dialog");
}

// ---------------------------------------------------------------------------
// The program's own modal forms

void TScriptedDialogs::RunForm(const QString& formName, TModalResult result,
                               std::function<void(QWidget* form)> prepare) {
    FForms.Script([formName, result, prepare](const TRunFormRequest& request) {
        // The name is checked before prepare runs, so a wrong form is never touched. An empty
        // formName accepts any form.
        if (!formName.isEmpty() && request.Name != formName)
            throw EScriptedDialogError("scripted form \"" + formName.toStdString() + "\" but \"" +
                                       request.Name.toStdString() + "\" was run");
        if (prepare)
            prepare(request.Form);
        return result;
    });
}

TModalResult TScriptedDialogs::RunForm(const TRunFormRequest& request) {
    return FForms.Answer(request, "form");
}

TScriptedDialogsScope::TScriptedDialogsScope() {
    auto dialogs = std::make_unique<TScriptedDialogs>();
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
    FDialogs = dialogs.get();
    FPrevious = SetDialogService(std::move(dialogs));
}

TScriptedDialogsScope::~TScriptedDialogsScope() {
    SetDialogService(std::move(FPrevious));
}
