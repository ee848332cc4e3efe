#pragma once

// The one kit the program's forms build their actions with: a form lists its
// actions as rows of a table (the member that keeps it, design name, caption,
// hint, icon, short cut, help context) and the kit makes each TAction in the
// form's action list, with its icon from the form's icon list; the buttons
// that show actions come from the same kit. The help contexts of the
// program's windows and questions are named here, once.

#include "platform/ui/ActnList.h"

#include <QRect>

#include <cstddef>

class QBoxLayout;
class QObject;
class QWidget;
class TBitBtn;
class TIconFontImageList;
class TQVXBitBtn;
class TSpeedButton;

// Help contexts (pages of the help folder).
constexpr int HelpContextContents = 100;
constexpr int HelpContextDocumentExport = 130;
constexpr int HelpContextMainWindow = 1030;
constexpr int HelpContextReset = 1085;
constexpr int HelpContextPlayerFrame = 1120;
constexpr int HelpContextBenchRow = 1130;
constexpr int HelpContextPlayerInactive = 1200;
constexpr int HelpContextTimerRefine = 1210;
constexpr int HelpContextFoExport = 1240;
constexpr int HelpContextHtmlExport = 1250;
constexpr int HelpContextExpulsion = 1320;
constexpr int HelpContextInjury = 1330;
constexpr int HelpContextEndOfGame = 1360;
constexpr int HelpContextExtraTime = 1365;
constexpr int HelpContextGameStatus = 1370;
constexpr int HelpContextGameFiles = 2000;
constexpr int HelpContextRecovery = 2010;
constexpr int HelpContextPlayerShotMap = 9300;
constexpr int HelpContextTeamShotMap = 9310;
constexpr int HelpContextChronology = 9400;
constexpr int HelpContextAnalysis = 9500;

// One action of a form. Texts are the design's (the translations key on
// them); a null text or icon is none.
template <typename TForm> struct TFormActionRow {
    TAction* TForm::*Field;
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Icon;
    TShortCut ShortCut = scNone;
    int HelpContext = 0;
};

// One action: named, with its texts, short cut and help context, in the
// list (which makes the short cut work in the owner's window); its picture
// named Icon, added to images and shown when images is given.
TAction* CreateFormAction(QObject* owner, TActionList* list, const char* name, const char* caption,
                          const char* hint, const char* icon, TShortCut shortCut, int helpContext,
                          TIconFontImageList* images);

// The action of one row, kept in the form's member.
template <typename TForm>
TAction* CreateFormAction(TForm* form, TActionList* list, const TFormActionRow<TForm>& row,
                          TIconFontImageList* images = nullptr) {
    form->*row.Field = CreateFormAction(form, list, row.Name, row.Caption, row.Hint, row.Icon,
                                        row.ShortCut, row.HelpContext, images);
    return form->*row.Field;
}

// Every action of a table.
template <typename TForm, std::size_t N>
void CreateFormActions(TForm* form, TActionList* list, const TFormActionRow<TForm> (&rows)[N],
                       TIconFontImageList* images = nullptr) {
    for (const TFormActionRow<TForm>& row : rows)
        CreateFormAction(form, list, row, images);
}

// A flat, icon-only tool button at bounds, its icon iconSize pixels square;
// it shows action when one is given.
TSpeedButton* CreateToolButton(QWidget* bar, const char* name, QRect bounds, int iconSize,
                               TAction* action = nullptr);
// A picture button at bounds that shows action: out of the tab order, focused
// only by a click, as the buttons of the frames on the court are.
TBitBtn* CreateActionButton(QWidget* parent, const char* name, QRect bounds,
                            TAction* action = nullptr);
// A dialog's bottom-row button showing action, added to row: 140 x 39 at
// least, its icon 24 pixels square.
TQVXBitBtn* AddDialogButton(QWidget* parent, QBoxLayout* row, const char* name, TAction* action);
