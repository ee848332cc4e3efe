#pragma once

// The theme selector: one cell per style the program knows, light styles in
// the left column and dark ones in the right, each a button with the style's
// name above a preview of that style. The caller stores and applies the style
// chosen; the selector only tells which one it was.

#include "platform/ui/Forms.h"

#include <QList>
#include <QSize>
#include <QString>

#include <memory>

class TAction;
class TActionList;
class TLabel;
class TPanel;
class TQVThemeAttribute;
class TQVXBitBtn;
class TQVXButton;
class TScrollBox;

// One cell: a 300 x 190 panel with margins of 4, the right and bottom ones
// counted twice.
constexpr int ThemeCellWidth = 312;
constexpr int ThemeCellHeight = 202;
constexpr int ThemeTopPanelHeight = 25;
constexpr int ThemeButtonPanelHeight = 38;

// How big the selector opens.
struct TThemeSelectorSizing {
    int Width = 0;  // minimum and client width
    int Height = 0; // minimum and client height
    bool ScrollBars = false;
    int Columns = 0; // cells side by side, both columns together
    bool operator==(const TThemeSelectorSizing&) const = default;
};

// The selector's size for count styles (every style counted, also one left
// out) on a monitor of the given size, whose scroll bars are scrollBarWidth
// wide: the rows it needs when they fit in maxRows and the monitor less 100
// pixels each way, else maxRows of them with scroll bars and as many columns
// as fit.
TThemeSelectorSizing ThemeSelectorSizing(int count, int maxColumns, int maxRows, QSize monitor,
                                         int scrollBarWidth);

// The width of the column that does not fill the form, in a form formWidth
// wide showing columns cells side by side: half the form for an even count;
// for an odd one the filling column takes the extra cell (with its scroll bar
// of scrollBarWidth, 0 without) and this one the rest, never less than a
// column's share.
int ThemeFixedColumnWidth(int formWidth, int columns, int scrollBarWidth);

class TVCLThemeSelectorForm : public TForm {
    Q_OBJECT
public:
    // Stores the settings, then builds the form (the previews in Loaded):
    // the factory makes the form through CreatePreview.
    TVCLThemeSelectorForm(QWidget* owner, int maxColumns, int maxRows, bool excludeWindows);
    ~TVCLThemeSelectorForm() override;

    static std::unique_ptr<TVCLThemeSelectorForm> CreatePreview(QWidget* owner, int maxColumns,
                                                                int maxRows, bool excludeWindows);

    // The style chosen, and the one active when the form opened.
    QString StyleName() const { return FStyleName; }
    QString PreviousStyleName() const { return FPreviousStyleName; }
    // Every style counted by BuildPreviews, shown or not.
    int StyleCount() const { return FStyleCount; }
    TThemeSelectorSizing Sizing() const { return FSizing; }
    // The style buttons, light column first.
    QList<TQVXButton*> StyleButtons() const;

    // A style button was clicked: its style becomes the chosen one.
    void SelectionClick(TQVXButton* button);
    void UpdateStyleLabel();

    TPanel* TopPanel = nullptr;
    TPanel* LightPanel = nullptr;
    TPanel* DarkPanel = nullptr;
    TScrollBox* LeftScrollBox = nullptr;
    TScrollBox* RightScrollBox = nullptr;
    QWidget* LeftFlowPanel = nullptr;
    QWidget* RightFlowPanel = nullptr;
    TPanel* paButtons = nullptr;
    TLabel* StyleLabel = nullptr;
    TActionList* ActionList = nullptr;
    TAction* acApplyStyle = nullptr;
    TAction* acCancel = nullptr;
    TQVXBitBtn* btApply = nullptr;
    TQVXBitBtn* btCancel = nullptr;

protected:
    void Loaded() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FExcludeWindows = false;
    int FMaxRows = 3;
    int FMaxColumns = 4;
    QString FStyleName;
    QString FPreviousStyleName;
    int FStyleCount = 0;
    TThemeSelectorSizing FSizing;

    void BuildPreviews();
    void AddCell(QWidget* flowPanel, const QString& name, const TQVThemeAttribute* attributes,
                 const QString& activeStyle);
    void SizeToCells();
    void ArrangeColumns();
};

// Runs the selector modally; on OK styleName becomes the style chosen and the
// result is true. The style passed in is not preselected: the form marks the
// active one. The hourglass shows while the form is built.
bool ShowThemeSelector(QString& styleName, bool excludeWindows, int maxColumns, int maxRows);
