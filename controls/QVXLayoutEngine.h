#pragma once

// The data-entry panel's two decisions, free of widgets so they can be checked
// alone: which editor a field gets, and where every editor goes. The panel
// (QVXLayoutControls) reads its fields and controls into these tables, asks,
// and applies the answer.
//
//   kind  = GetEditControlClass(field, line, options)
//   cells = ArrangeEditCells(items, metrics)   // cells and pixel rectangles

#include "foundation/QVClasses.h"
#include "platform/rtl/Classes.h"

#include <QRect>
#include <QString>

#include <vector>

class TField;
class TQVLayoutInfo;

// The editor a field gets in the panel; ekNone gives the field no editor.
enum TEditControlKind {
    ekNone,
    ekLookupComboBox,
    ekCheckBox,
    ekReferenceButtons,
    ekButtonEdit,
    ekComboBox,
    ekRadioGroup,
    ekImageLink,
    ekMultiValue,
    ekNumberBox,
    ekCurrencyEdit,
    ekBlob,
    ekRichEdit,
    ekMemo,
    ekImage,
    ekEdit,
};

// Which numeric field types get a number box instead of the currency edit.
enum TNumberBoxEditorOption : unsigned {
    nbSmallInt = 1,
    nbInteger = 2,
    nbCurrency = 4,
    nbFloat = 8,
};
using TNumberBoxEditorOptions = unsigned;

// What the choice reads besides the field and its layout line.
struct TEditControlChoice {
    bool MarkedAsReference = false; // the panel's OnIsReferenceField said so
    bool UseReferenceButtons = false;
    TNumberBoxEditorOptions NumberBoxOptions = 0;
    bool HtmlViewerRegistered = false; // the blob panel can show HTML
};

// The editor kind of a field, the first matching rule winning: lookup, Boolean,
// reference, combo box, radio group, colour box, image link, colour integer,
// multi-value reference, number boxes by type, other numbers, dates/files/
// folders, memos, tall strings, graphics and blobs, then a plain edit.
TEditControlKind GetEditControlClass(const TField* field, const TQVLayoutInfo* line,
                                     const TEditControlChoice& choice);

// The panel's automatic patterns, or its custom layout lines.
enum TQVXMultiEditLayout {
    meCustomLayout,
    meHorizontal,
    meVertical,
    meSingleLine,
    meSingleColumn,
};

// One listed control as the arrangement sees it, in list order.
struct TArrangeInput {
    bool IsGroup = false;
    // A group: the pixel height of its caption font.
    int GroupCaptionHeight = 0;
    // An editor:
    TEditControlKind Kind = ekEdit;
    bool Visible = true;                 // the field's Visible
    const TQVLayoutInfo* Line = nullptr; // the field's layout line, if any
    int DefaultWidth = 0;                // GetFieldEditSize, in cells
    int DefaultHeight = 1;
    bool WrapsAlone = false;    // multi-line or reference: meHorizontal starts a row for it
    bool HasBoundLabel = true;  // every editor but check boxes and radio groups
    int LabelPixelWidth = 0;    // the caption's width in the font it is drawn with
    int CheckBoxPixelWidth = 0; // an auto-sized check box's own width
};

struct TArrangeMetrics {
    int CharW = 8;  // average character width + 2
    int LineH = 21; // one-line edit height
    int PanelWidth = 200;
    int PanelHeight = 200;
    int Margin = 8;
    int InnerMargin = 4;
    int VertPixelSpacing = 1;
    int MinOffsetWidth = 2;
    int MaxEditControlWidth = 80;
    bool DisplayCaptions = true;
    TQVXMultiEditLayout Layout = meCustomLayout;
};

// Where one listed control goes and how its caption stands.
struct TArrangeOutput {
    bool Visible = false;
    // Cells (editors only): column, row, width, height.
    int Col = 0, Row = 0, CellWidth = 0, CellHeight = 0;
    QRect Bounds;             // pixels, in its parent (the panel or its group box)
    bool Collapsed = false;   // a button edit reduced to its button
    bool AutoSize = false;    // a check box sizing itself
    bool CaptionShown = true; // false: no bound caption (captions off, check boxes)
    TQVXLabelPosition LabelPosition = lpTopLeft;
    int LabelWidth = -1; // pixels; -1 keeps the label's own width
    int LabelSpacing = 1;
    TAlignment LabelAlignment = taLeftJustify;
    bool LabelParentColor = false;
    bool CheckBoxAlignmentFromLine = false; // a check box takes the line's alignment
};

struct TArrangeResult {
    std::vector<TArrangeOutput> Items; // one per input, same order
    int EditAreaWidth = 0;
    int EditAreaHeight = 0;
};

// The arrangement: relative and absolute cells of the lines (an empty Top or
// Left is absolute 0), default sizes widened by MinOffsetWidth and capped,
// room for buttons, reference buttons 6 cells, wrapping of the automatic
// layouts, group boxes sized to their visible editors, and the pixel bounds.
TArrangeResult ArrangeEditCells(const std::vector<TArrangeInput>& items,
                                const TArrangeMetrics& metrics);
