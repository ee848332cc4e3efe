#pragma once

// The dialog service: every modal question the program asks goes through the
// one TDialogService installed here, so that tests can script the answers and
// see what was asked. Nothing else in the program calls exec() on a dialog.
//
// Each kind of interaction is a request value (everything the dialog shows)
// and one virtual of TDialogService returning the answer. TQtDialogService
// shows it with Qt; TScriptedDialogs (DialogsTesting.h) records it and answers
// from a script. A new kind (file, folder, colour, font, option, value, the
// program's own modal forms) adds its request, its virtual, its Qt form and a
// scripted channel, and nothing else changes.

#include "platform/gui/Graphics.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

// ---------------------------------------------------------------------------
// Modal results, numbered as the program compares them.

using TModalResult = int;

constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

// ---------------------------------------------------------------------------
// Message dialog types

// Selects the icon and the title.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
constexpr int MsgDlgBtnCount = 12;

// A set of buttons; member n is bit n of a 16-bit mask (mbYes bit 0 ... mbClose bit 11).
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons)
            FMask |= Bit(b);
    }
    // Bits above mbClose are dropped.
    static constexpr TMsgDlgButtons FromMask(std::uint16_t mask) {
        TMsgDlgButtons result;
        result.FMask = mask & ((1u << MsgDlgBtnCount) - 1);
        return result;
    }

    constexpr std::uint16_t Mask() const { return FMask; }
    constexpr bool Contains(TMsgDlgBtn b) const { return (FMask & Bit(b)) != 0; }
    constexpr bool IsEmpty() const { return FMask == 0; }
    constexpr int Count() const {
        int n = 0;
        for (int i = 0; i < MsgDlgBtnCount; ++i)
            n += (FMask >> i) & 1;
        return n;
    }
    constexpr TMsgDlgButtons& Include(TMsgDlgBtn b) {
        FMask |= Bit(b);
        return *this;
    }
    constexpr TMsgDlgButtons& Exclude(TMsgDlgBtn b) {
        FMask &= ~Bit(b);
        return *this;
    }
    constexpr TMsgDlgButtons operator+(TMsgDlgButtons other) const {
        return FromMask(FMask | other.FMask);
    }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    static constexpr std::uint16_t Bit(TMsgDlgBtn b) {
        return static_cast<std::uint16_t>(1u << static_cast<int>(b));
    }
    std::uint16_t FMask = 0;
};

// The usual sets.
constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The modal result a button closes the dialog with; Help closes nothing (mrNone).
TModalResult ModalResultOf(TMsgDlgBtn button);

// What Esc and the close box give for a button set: Cancel when the set has
// it, else Close, else OK; a set of one button gives that button's result
// (mrNone for Help alone). Otherwise nothing: the user must press a button, so
// a Yes/No question is never answered by closing it.
std::optional<TModalResult> MsgDlgEscapeResult(TMsgDlgButtons buttons);

// Everything a message dialog shows.
struct TMessageDialogRequest {
    QString Text;
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons;          // shown in member order; an empty set shows OK alone
    TMsgDlgBtn DefaultButton = mbOK; // the button Enter presses
    int HelpContext = 0;             // 0: none
    int X = -1;                      // screen position; -1, -1 centres the dialog
    int Y = -1;
    QString Title;                                // empty: the application's name
    std::array<QString, MsgDlgBtnCount> Captions; // per button; empty: the toolkit's caption
};

// ---------------------------------------------------------------------------
// File and colour dialogs

// Folder: a folder browser (an edit box for a typed folder, which must exist).
enum class TFileDialogKind { Open, Save, Folder };

// Everything an open, save or folder dialog shows (a folder dialog starts in
// InitialDir and uses neither filter nor file name).
struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    QString Title;                // empty: the toolkit's title
    QString Filter;               // "Desc|*.ext|Desc2|*.a;*.b"; empty: every file
    int FilterIndex = 1;          // the filter shown first, from 1
    QString InitialDir;           // empty: the current folder
    QString FileName;             // the name proposed in the name box
    QString DefaultExt;           // without the dot; added to a name typed without extension
    bool OverwritePrompt = false; // save: ask before replacing an existing file
};

// The designed filter as Qt name filters: "Pictures|*.png;*.jpg|All files|*.*"
// gives "Pictures (*.png *.jpg)" and "All files (*)"; "Games (*.cngame)|*.cngame"
// gives "Games (*.cngame)", the patterns shown once. A description without a
// pattern is dropped.
QStringList QtNameFilters(const QString& filter);
// The name with "." + DefaultExt when it has no extension of its own.
QString AddDefaultExt(const QString& fileName, const QString& defaultExt);

// Everything a colour dialog shows.
struct TColorDialogRequest {
    TColor Color = clBlack;           // the colour it starts on
    std::vector<TColor> CustomColors; // the user's own colours, shown in the custom row
    QString Title;                    // empty: the toolkit's title
};

// ---------------------------------------------------------------------------
// Font and print dialogs

// Everything a font dialog shows.
struct TFontDialogRequest {
    QFont Font;    // the font it starts on
    QString Title; // empty: the toolkit's title
};

class QPagedPaintDevice;

// A print dialog: on OK, Print draws the document onto the printer chosen
// (under test, another paged device).
struct TPrintDialogRequest {
    QString DocumentTitle; // the print job's name
    std::function<void(QPagedPaintDevice& printer)> Print;
};

// The print job's name for a document title. Printing to a file, the print
// dialog proposes "<name>.pdf" in the current folder, so the name is a valid
// file name: "/", "\" and control characters become "-", and it is cut (on a
// character's boundary) so that with ".pdf" it keeps within NAME_MAX bytes.
// A title that leaves no name ("", ".", "..") gives an empty name: the dialog
// then proposes its own.
QString PrintJobName(const QString& documentTitle);

// ---------------------------------------------------------------------------
// The program's own modal forms

class QWidget;

// A form to run modally (a TCustomForm of Forms.h) and its name.
struct TRunFormRequest {
    QWidget* Form = nullptr;
    QString Name;
};

// ---------------------------------------------------------------------------
// The service

class TDialogService {
public:
    virtual ~TDialogService();

    // The file chosen (with its folder), or nothing when the user cancelled.
    virtual std::optional<QString> FileDialog(const TFileDialogRequest& request) = 0;
    // The colour chosen, or nothing when the user cancelled.
    virtual std::optional<TColor> ColorDialog(const TColorDialogRequest& request) = 0;
    // The font chosen, or nothing when the user cancelled.
    virtual std::optional<QFont> FontDialog(const TFontDialogRequest& request) = 0;
    // Runs the print dialog; on OK prints through the request and returns true.
    virtual bool PrintDialog(const TPrintDialogRequest& request) = 0;

    // Shows the message dialog modally and returns the modal result of the
    // button pressed (or the escape result when it was closed).
    virtual TModalResult MessageDialog(const TMessageDialogRequest& request) = 0;
    // Runs one of the program's forms modally and returns its modal result.
    virtual TModalResult RunForm(const TRunFormRequest& request) = 0;
};

// The installed service; the built-in one (the real dialogs, which the
// program's start-up provides) unless something else was installed. Raises
// when there is neither: a program without windows asks nobody.
TDialogService& Dialogs();
// Installs a service and returns the one it replaces (null when that was the
// built-in one); a null service restores the built-in one.
std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service);
// The service used when none is installed; returns the one it replaces.
std::unique_ptr<TDialogService> SetBuiltInDialogService(std::unique_ptr<TDialogService> service);

// The warning sound before an error is shown; silent until the widget layer
// provides one.
void Beep();
void SetBeepHandler(std::function<void()> handler);
