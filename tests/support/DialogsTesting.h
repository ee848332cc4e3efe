#pragma once

// The scripted stand-in for the dialog service, for tests: every request is
// recorded, and answers come from a script, in order. A dialog that comes
// without an answer, or an answer the dialog could not give (a button it does
// not show), raises EScriptedDialogError so that the test fails where it went
// wrong instead of waiting for a person.

#include "platform/gui/Dialogs.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Deliberately not an Exception: the program's own handlers must not swallow it.
class EScriptedDialogError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One kind of interaction: the requests seen and the answers still to give.
template <class TRequest, class TAnswer> class TScriptedChannel {
public:
    using TResponder = std::function<TAnswer(const TRequest&)>;

    void Script(TResponder responder) { FScript.push_back(std::move(responder)); }

    // Records the request and gives the next scripted answer.
    TAnswer Answer(const TRequest& request, const char* kind) {
        FAsked.push_back(request);
        if (FScript.empty())
            throw EScriptedDialogError(std::string("unscripted ") + kind + " (#" +
                                       std::to_string(FAsked.size()) + ")");
        TResponder responder = std::move(FScript.front());
        FScript.pop_front();
        return responder(request);
    }

    const std::vector<TRequest>& Asked() const { return FAsked; }
    int Pending() const { return static_cast<int>(FScript.size()); }
    void Clear() {
        FAsked.clear();
        FScript.clear();
    }

private:
    std::vector<TRequest> FAsked;
    std::deque<TResponder> FScript;
};

class TScriptedDialogs : public TDialogService {
public:
    // Message dialogs, answered in the order scripted.
    void PressButton(TMsgDlgBtn button); // must be one of the buttons shown (not Help)
    void PressDefaultButton();           // as Enter does
    void CloseMessage();                 // Esc or the close box; the set must allow it
    void AnswerMessage(TScriptedChannel<TMessageDialogRequest, TModalResult>::TResponder r);

    TModalResult MessageDialog(const TMessageDialogRequest& request) override;

    const std::vector<TMessageDialogRequest>& Messages() const { return FMessages.Asked(); }
    int PendingMessageAnswers() const { return FMessages.Pending(); }

    // File dialogs, answered in the order scripted. A name typed without a
    // folder lands in the request's initial folder, and the request's default
    // extension is added, as with the real dialog.
    void ChooseFile(const QString& fileName);
    void CancelFile();
    void AnswerFile(TScriptedChannel<TFileDialogRequest, std::optional<QString>>::TResponder r);
    // Colour dialogs, answered in the order scripted.
    void ChooseColor(TColor color);
    void CancelColor();

    // Font dialogs, answered in the order scripted.
    void ChooseFont(const QFont& font);
    void CancelFont();
    // Print dialogs, answered in the order scripted: confirmed, the document
    // is printed into an in-memory PDF (PrintedPdf).
    void ConfirmPrint();
    void CancelPrint();

    std::optional<QString> FileDialog(const TFileDialogRequest& request) override;
    std::optional<TColor> ColorDialog(const TColorDialogRequest& request) override;
    std::optional<QFont> FontDialog(const TFontDialogRequest& request) override;
    bool PrintDialog(const TPrintDialogRequest& request) override;

    const std::vector<TFontDialogRequest>& FontDialogs() const { return FFonts.Asked(); }
    const std::vector<TPrintDialogRequest>& PrintDialogs() const { return FPrints.Asked(); }
    // The last document printed, as PDF bytes; empty when none was.
    const QByteArray& PrintedPdf() const { return FPrintedPdf; }

    const std::vector<TFileDialogRequest>& FileDialogs() const { return FFiles.Asked(); }
    const std::vector<TColorDialogRequest>& ColorDialogs() const { return FColors.Asked(); }
    int PendingFileAnswers() const { return FFiles.Pending(); }
    int PendingColorAnswers() const { return FColors.Pending(); }

    // The program's own modal forms, answered in the order scripted: the next
    // form run must be named formName (empty: any form); prepare, when given,
    // runs on the form first (to set what the user would have entered); the
    // run returns result, which also becomes the form's ModalResult.
    void RunForm(const QString& formName, TModalResult result,
                 std::function<void(QWidget* form)> prepare = {});
    TModalResult RunForm(const TRunFormRequest& request) override;
    const std::vector<TRunFormRequest>& FormsRun() const { return FForms.Asked(); }
    int PendingFormAnswers() const { return FForms.Pending(); }

    // Nothing left unanswered and nothing scripted left over.
    bool AllAnswered() const {
        return PendingMessageAnswers() == 0 && PendingFileAnswers() == 0 &&
               PendingColorAnswers() == 0 && PendingFormAnswers() == 0 && FFonts.Pending() == 0 &&
               FPrints.Pending() == 0;
    }

private:
    TScriptedChannel<TMessageDialogRequest, TModalResult> FMessages;
    TScriptedChannel<TFileDialogRequest, std::optional<QString>> FFiles;
    TScriptedChannel<TColorDialogRequest, std::optional<TColor>> FColors;
    TScriptedChannel<TRunFormRequest, TModalResult> FForms;
    TScriptedChannel<TFontDialogRequest, std::optional<QFont>> FFonts;
    TScriptedChannel<TPrintDialogRequest, bool> FPrints;
    QByteArray FPrintedPdf;
};

// Installs a TScriptedDialogs for the life of the scope and puts the previous
// service back afterwards.
class TScriptedDialogsScope {
public:
    TScriptedDialogsScope();
    ~TScriptedDialogsScope();
    TScriptedDialogsScope(const TScriptedDialogsScope&) = delete;
    TScriptedDialogsScope& operator=(const TScriptedDialogsScope&) = delete;

    TScriptedDialogs& operator*() const { return *FDialogs; }
    TScriptedDialogs* operator->() const { return FDialogs; }

private:
    TScriptedDialogs* FDialogs; // owned by the service slot while installed
    std::unique_ptr<TDialogService> FPrevious;
};
