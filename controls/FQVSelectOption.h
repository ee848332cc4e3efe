#pragma once

// The select-option dialog: one choice among lines of text, shown as radio
// buttons (in more columns when the list is long), run through the dialog
// service. SelectOption is the quick call the program uses.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QFont>

#include <functional>
#include <memory>

// The modal results of the dialog's Exit and Help buttons.
constexpr TModalResult mrSelectOptionExit = 8;
constexpr TModalResult mrSelectOptionHelp = 9;

// The options of a text: one per line (a final line break adds none).
QStringList SplitOptionLines(const QString& options);

// The columns of the radio group: one for up to 20 options, two for 21 to 40,
// and so on (at least one).
int SelectOptionColumns(int count);

// The content size SelectOption asks for, from the font's character width and
// line height: the longest of the title and the options in characters x
// charWidth x columns, and the count / columns x lineHeight (truncated).
struct TSelectOptionSize {
    int Columns = 1;
    int Width = 0;
    int Height = 0;
};
TSelectOptionSize SelectOptionSize(const QStringList& options, const QString& title, int charWidth,
                                   int lineHeight);

// Opens the help page of a context number; the program's start-up installs
// it. Without one the Help button only closes the dialog. Returns the one
// it replaces.
using THelpContextHandler = std::function<void(int helpContext)>;
THelpContextHandler SetSelectOptionHelpHandler(THelpContextHandler handler);

class TfmSelectOption : public TForm {
    Q_OBJECT
public:
    // The dialog for options, its client size width x height (at design
    // resolution; scaled by ScaleFactor), with the radio group on selected.
    // A null font takes the application's default font. With resize the
    // client grows to hold the buttons; a help context other than 0 shows the
    // Help button.
    TfmSelectOption(QWidget* owner, const QFont* font, bool resize, const QStringList& options,
                    const QString& title, int width, int height, int helpContext,
                    int selectedIndex);

    // The current pixels per inch over the design's (1 at design resolution).
    float ScaleFactor() const { return FScaleFactor; }
    int HelpContext() const { return FHelpContext; }

    TRadioGroup* gb = nullptr;
    TPanel* pnBottom = nullptr;
    TPanel* pnButtons = nullptr;
    TPanel* pnHelp = nullptr;
    TButton* bbOK = nullptr;
    TButton* bbCancel = nullptr;
    TButton* btHelp = nullptr;

    // Design sizes of the bottom row.
    static constexpr int BottomPanelHeight = 41;
    static constexpr int ButtonsPanelWidth = 170;
    static constexpr int HelpPanelWidth = 85;

protected:
    virtual void ScaleForPPI(int newPPI);

private:
    float FScaleFactor = 1.0f;
    int FHelpContext = 0;
};

// The dialog SelectOption shows, sized for its options.
std::unique_ptr<TfmSelectOption> CreateSelectOptionDialog(const QString& options, const QFont* font,
                                                          const QString& title, int helpContext,
                                                          int selectedIndex);

// Shows options (one per line) for one choice and returns the index chosen,
// or -1 when the dialog was left any other way (Exit, Esc, the close box,
// Help). A null font takes the application's default font.
int SelectOption(const QString& options, const QFont* font, const QString& title, int helpContext,
                 int selectedIndex);
