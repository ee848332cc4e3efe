#pragma once

// A live miniature window shown in one style: menu bar, three pages, the
// normal, required and read-only edits, a normal and a disabled button and a
// ticked check box. The theme selector embeds one per style so that the user
// sees the real controls of each look side by side.

#include "platform/gui/Graphics.h"
#include "platform/ui/Forms.h"

#include <QString>
#include <QStringList>

class TButton;
class TCheckBox;
class TEdit;
class TMainMenu;
class TMenuItem;
class TPanel;
class TTabControl;

class TQVVCLPreviewForm : public TForm {
    Q_OBJECT
public:
    // With an owner the form is embedded in it rather than a window of its own.
    explicit TQVVCLPreviewForm(QWidget* owner = nullptr);
    ~TQVVCLPreviewForm() override;

    // The style shown; an unknown name raises.
    QString CustomStyle() const { return FCustomStyle; }
    void SetCustomStyle(const QString& name);

    // Up to fifteen lines: menus 1 to 4, the normal edit's text, the normal
    // button's caption (normal, hot, pressed), the disabled button's caption,
    // the required and read-only edits' texts, the check box's caption, the
    // three tab captions. Missing lines keep theirs.
    void SetCaptions(const QString& captions);

    // The required and read-only edits keep these backgrounds (only their
    // borders follow the style) with fontColor as text; clDefault leaves the
    // style's own.
    void SetEditColors(TColor requiredColor, TColor readonlyColor, TColor fontColor);
    // The style applied to this form only (none when the style is empty),
    // then shown. "Windows" shows the plain look whatever the program's style.
    void FormShow();

    // A preview never closes on request.
    bool CloseQuery() override { return false; }

    QString NormalCaption() const { return FNormalCaption; }
    QString HotCaption() const { return FHotCaption; }
    QString PressedCaption() const { return FPressedCaption; }

    TMainMenu* MainMenu = nullptr;
    TMenuItem* miFile = nullptr;
    TMenuItem* miEdit = nullptr;
    TMenuItem* miView = nullptr;
    TMenuItem* miHelp = nullptr;
    TTabControl* TabControl = nullptr;
    TPanel* PagePanel = nullptr;
    TEdit* FNormalTextEdit = nullptr;
    TEdit* FRequiredTextEdit = nullptr;
    TEdit* FReadOnlyTextEdit = nullptr;
    TButton* FButtonNormal = nullptr;
    TButton* FButtonDisabled = nullptr;
    TCheckBox* CheckBox = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString FCustomStyle;
    QString FNormalCaption = QStringLiteral("Normal");
    QString FHotCaption = QStringLiteral("Hot");
    QString FPressedCaption = QStringLiteral("Pressed");
    TColor FRequiredColor = clDefault;
    TColor FReadonlyColor = clDefault;
    TColor FEditFontColor = clDefault;

    void ApplyEditColors();
};
