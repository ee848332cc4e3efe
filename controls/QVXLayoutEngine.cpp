/*
 * Chooses the editor kind for a field and computes where each editor and group box sits on a grid
 * of character cells. GetEditControlClass tests a field against a fixed priority order of kinds,
 * so an earlier test wins over every later one. ArrangeEditCells runs a one-shot TArrangement over
 * the items in order. It keeps a cell cursor, the previous editor's cell (for relative
 * coordinates) and the open group box, and turns cells into pixel rectangles. It also collects the
 * width and height of the area the editors cover.
 */
#include "QVXLayoutEngine.h"

#include "foundation/QVFields.h"
#include "foundation/QVLayouts.h"
#include "platform/db/DB.h"

#include <algorithm>

namespace {

template <class T> bool Is(const TField* field) {
    return dynamic_cast<const T*>(field) != nullptr;
}

// The memo classes as the editor choice counts them: the platform's wide memo
// is a blob unless it is the library's own wide memo.
bool IsMemoClass(const TField* field) {
    // The library memo classes count first, so their text type can pick a richer editor below.
    if (Is<TQVMemoField>(field) || Is<TQVWideMemoField>(field))
        return true;
    return Is<TMemoField>(field) && !Is<TWideMemoField>(field);
}

TExtMemoFieldType LibraryMemoType(const TField* field) {
    if (auto* m = dynamic_cast<const TQVMemoField*>(field))
        return m->ExtMemoFieldType();
    if (auto* w = dynamic_cast<const TQVWideMemoField*>(field))
        return w->ExtMemoFieldType();
    return mftText;
}

bool IsLibraryMemo(const TField* field) {
    return Is<TQVMemoField>(field) || Is<TQVWideMemoField>(field);
}

// Integer fields as the number box counts them: 64-bit integers are not among them.
bool IsIntegerClass(const TField* field) {
    return Is<TIntegerField>(field) && !Is<TLargeintField>(field);
}

bool IsFloatClass(const TField* field) {
    // BCD fields are left to IsCurrencyClass, so nbFloat alone never gives a BCD field a number
    // box.
    return Is<TFloatField>(field) && !Is<TBCDField>(field);
}

bool IsCurrencyClass(const TField* field) {
    return Is<TCurrencyField>(field) || Is<TBCDField>(field);
}

bool WantsNumberBox(const TField* field, TNumberBoxEditorOptions options) {
    if ((options & nbSmallInt) && Is<TSmallintField>(field))
        return true;
    if ((options & nbInteger) && IsIntegerClass(field))
        return true;
    if ((options & nbCurrency) && IsCurrencyClass(field))
        return true;
    return (options & nbFloat) && IsFloatClass(field);
}

} // namespace

TEditControlKind GetEditControlClass(const TField* field, const TQVLayoutInfo* line,
                                     const TEditControlChoice& choice) {
    if (!field)
        return ekNone;
    // Lookup comes before every other test, so a lookup field gets a lookup combo even when it is
    // boolean or a reference.
    if (field->Lookup())
        return ekLookupComboBox;
    if (Is<TBooleanField>(field))
        return ekCheckBox;
    if (choice.MarkedAsReference || IsReferenceField(field)) {
        // Reference buttons need a layout line whose width is exactly 0; automatic layouts pass no
        // line and always get a button edit here.
        if (line && line->Width == 0 && choice.UseReferenceButtons)
            return ekReferenceButtons;
        return ekButtonEdit;
    }
    if (IsComboBoxField(field))
        return ekComboBox;
    if (IsRadioGroupField(field))
        return ekRadioGroup;
    if (IsColorBoxField(field))
        return ekComboBox;
    if (IsImageLinkField(field))
        return ekImageLink;
    if (GetFieldForColor(field))
        return ekButtonEdit;
    if (IsMultiValueReferenceField(field))
        return ekMultiValue;
    // The options are checked before the generic numeric test, so a numeric field outside the
    // chosen options falls through to the currency edit.
    if (WantsNumberBox(field, choice.NumberBoxOptions))
        return ekNumberBox;
    if (Is<TNumericField>(field))
        return ekCurrencyEdit;
    if (IsDateField(field) || IsFileNameField(field) || IsDirectoryField(field))
        return ekButtonEdit;
    // Memo is tested before graphic and blob, so a memo class never reaches the blob branch; an
    // HTML memo without a registered viewer, or a plain-text one, stays a memo.
    if (IsMemoClass(field)) {
        if (IsLibraryMemo(field)) {
            const TExtMemoFieldType type = LibraryMemoType(field);
            if (type == mftHTML && choice.HtmlViewerRegistered)
                return ekBlob;
            if (type == mftRichText)
                return ekRichEdit;
        }
        return ekMemo;
    }
    // Only a layout line taller than one row turns a string field into a memo; automatic layouts
    // have no line, so they always give it a single-line edit.
    if (Is<TStringField>(field) && line && line->Height > 1)
        return ekMemo;
    if (Is<TGraphicField>(field))
        return ekImage;
    if (Is<TBlobField>(field))
        return ekBlob;
    return ekEdit;
}

// ---------------------------------------------------------------------------
// Arrangement

namespace {

bool IsSidePosition(TQVXLabelPosition p) {
    return p >= lpLeftTop && p <= lpRightBottom;
}

bool IsAutomatic(TQVXMultiEditLayout layout) {
    return layout != meCustomLayout;
}

bool NeedsButtonRoom(TEditControlKind kind) {
    return kind == ekButtonEdit || kind == ekComboBox || kind == ekLookupComboBox ||
           kind == ekNumberBox;
}

int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : 0;
}

// A layout coordinate: empty or unsigned is absolute; "+n"/"-n" counts from the
// previous editor's far edge.
int ReadCoordinate(const QString& text, int previousStart, int previousSize) {
    if (text.isEmpty())
        return 0;
    const bool relative = text.startsWith(u'+') || text.startsWith(u'-');
    const int value = text.toInt();
    // Example: "+2" after an editor at column 5 that is 10 wide gives 17, and "-1" gives 14. Text
    // that does not parse reads as 0.
    return relative ? value + previousStart + previousSize : value;
}

class TArrangement {
public:
    TArrangement(const std::vector<TArrangeInput>& items, const TArrangeMetrics& m)
        : FItems(items), M(m), FCaptionRows(m.DisplayCaptions ? 1 : 0), FRow(FCaptionRows) {
        // Output i belongs to input i; items skipped as invisible keep their default output.
        FResult.Items.resize(items.size());
    }

    TArrangeResult Run() {
        for (size_t i = 0; i < FItems.size(); ++i) {
            if (FItems[i].IsGroup)
                StartGroup(i);
            else
                PlaceEditor(FItems[i], FResult.Items[i]);
        }
        // The last box closes here, as no later group item is left to close it.
        CloseGroup();
        // The margin is added once, at the far edges, after every item is placed.
        FResult.EditAreaWidth += M.Margin;
        FResult.EditAreaHeight += M.Margin;
        return FResult;
    }

private:
    void StartGroup(size_t index) {
        // Closing first lets the new box start right at the previous box's bottom.
        const int previousBottom = CloseGroup();
        FGroup = static_cast<int>(index);
        FGroupCaptionOffset = FItems[index].GroupCaptionHeight;
        FGroupHasEditors = false;
        FGroupContentBottom = 0;
        // The first box goes below what the panel holds before it; each next one
        // right below the previous box.
        FGroupTop = previousBottom >= 0 ? previousBottom
                                        : (FResult.EditAreaHeight > 0 ? FResult.EditAreaHeight : 1);
        FFirstInGroup = true;
        FPrev = {};
        FCol = 0;
        // The cursor restarts per box: editor rows inside a box count from the box's own top.
        FRow = FCaptionRows;
        FMaxW = FMaxH = 0;
    }

    // Sizes the open group box; returns its bottom, or -1 when none was open.
    int CloseGroup() {
        if (FGroup < 0)
            return -1;
        TArrangeOutput& box = FResult.Items[FGroup];
        // A box with no visible editors is hidden and adds 0 height, so the next box starts at the
        // same top. Example: top 40, content bottom 120 and caption 18 give height 138, and the
        // box returns 178.
        const int height = FGroupHasEditors ? FGroupContentBottom + FGroupCaptionOffset : 0;
        box.Visible = FGroupHasEditors;
        box.Bounds = QRect(0, FGroupTop, M.PanelWidth, FGroupHasEditors ? height : 100);
        FFinishedGroupHeights += height;
        FGroup = -1;
        return FGroupTop + height;
    }

    void PlaceEditor(const TArrangeInput& in, TArrangeOutput& out) {
        out.Visible = in.Visible;
        // Invisible editors neither move the cursor nor become the previous cell for relative
        // coordinates.
        if (!in.Visible)
            return;
        int width = 0;
        int height = 0;
        bool explicitWidth = false;
        int col = FCol;
        int row = FRow;
        // Layout lines are read only in the custom layout; automatic layouts use default sizes.
        const TQVLayoutInfo* line = IsAutomatic(M.Layout) ? nullptr : in.Line;
        if (!line) {
            width = in.DefaultWidth;
            height = in.DefaultHeight;
        } else {
            col = ReadCoordinate(line->Left, FPrev.Col, FPrev.Width);
            row = ReadCoordinate(line->Top, FPrev.Row, FPrev.Height);
            width = line->Width == -1 ? in.DefaultWidth : line->Width;
            explicitWidth = line->Width != -1;
            height = line->Height == -1 ? in.DefaultHeight : line->Height;
            out.CheckBoxAlignmentFromLine = in.Kind == ekCheckBox;
        }
        if (!explicitWidth && width != 0)
            width = std::min(width + M.MinOffsetWidth, M.MaxEditControlWidth);

        PlaceCaption(in, line, out, width);

        // A check box with a default width is sized from its pixel width. Example: 50 px with 8-px
        // cells gives ceil(52/8) = 7 cells.
        if (in.Kind == ekCheckBox && line && line->Width == -1) {
            out.AutoSize = true;
            width = std::min(CeilDiv(in.CheckBoxPixelWidth + 2, M.CharW), M.MaxEditControlWidth);
        }
        if (NeedsButtonRoom(in.Kind)) {
            // Default widths get 3 cells for the button; an explicit width of 0 becomes the button
            // alone.
            if (!explicitWidth)
                width += 3;
            else if (width == 0)
                width = 3;
            // A button edit exactly 3 cells wide has room for nothing but its button.
            out.Collapsed = in.Kind == ekButtonEdit && width == 3;
        }
        if (in.Kind == ekReferenceButtons)
            width = 6;

        if (IsAutomatic(M.Layout) && !FFirstInGroup)
            Wrap(in, col, row, width, height);

        out.Col = col;
        out.Row = row;
        out.CellWidth = width;
        out.CellHeight = height;
        // Example: CharW 8, Margin 8, InnerMargin 4, column 2 and width 12 give left 28 and width
        // 88. LineH 21 with spacing 1 gives a height of 3 rows = 65 px.
        const int left = col * M.CharW + M.Margin + M.InnerMargin;
        // GroupOffset adds only the box caption's height, not the box top, so editor bounds inside
        // a box count from that box.
        const int top = row * (M.LineH + M.VertPixelSpacing) + M.Margin + GroupOffset();
        const int pixelWidth = width * M.CharW - 2 * M.InnerMargin;
        const int pixelHeight = height <= 1
                                    ? height * M.LineH
                                    : height * (M.LineH + M.VertPixelSpacing) - M.VertPixelSpacing;
        out.Bounds = QRect(left, top, pixelWidth, pixelHeight);

        FPrev = {col, row, width, height};
        // A caption above or below that is wider than its editor (a short
        // field, a large font): an editor placed after this one starts after
        // the caption, so the two captions do not run into each other.
        if (line && out.CaptionShown && !IsSidePosition(out.LabelPosition))
            FPrev.Width = std::max(width, CeilDiv(in.LabelPixelWidth, M.CharW));
        FResult.EditAreaWidth = std::max(FResult.EditAreaWidth, left + pixelWidth);
        FResult.EditAreaHeight =
            std::max(FResult.EditAreaHeight, top + pixelHeight + FFinishedGroupHeights);
        if (FGroup >= 0) {
            FGroupHasEditors = true;
            FGroupContentBottom = std::max(FGroupContentBottom, top + pixelHeight);
        }

        if (IsAutomatic(M.Layout)) {
            FMaxW = std::max(FMaxW, width);
            FMaxH = std::max(FMaxH, height);
            if (M.Layout == meHorizontal || M.Layout == meSingleLine)
                FCol = col + width + 1;
            else
                FRow = row + height + FCaptionRows;
            if (M.Layout == meHorizontal || M.Layout == meSingleLine)
                FRow = row;
            else
                FCol = col;
        }
        FFirstInGroup = false;
    }

    void PlaceCaption(const TArrangeInput& in, const TQVLayoutInfo* line, TArrangeOutput& out,
                      int& width) const {
        // Check boxes, panels without captions and editors with no bound label get no caption.
        if (!M.DisplayCaptions || in.Kind == ekCheckBox || !in.HasBoundLabel) {
            out.CaptionShown = false;
            return;
        }
        if (IsAutomatic(M.Layout)) {
            out.LabelAlignment = taLeftJustify;
            out.LabelParentColor = true;
            out.LabelSpacing = 1;
            out.LabelPosition = lpTopLeft;
            // An automatic caption sits above its editor and widens the cell to fit its text.
            width = std::max(width, CeilDiv(in.LabelPixelWidth, M.CharW));
            return;
        }
        // In a custom layout an editor without a line keeps its caption fields as they are.
        if (!line)
            return;
        out.LabelPosition = line->CaptionPosition;
        out.LabelAlignment = taLeftJustify;
        if (line->CaptionWidth >= 0) {
            if (IsSidePosition(line->CaptionPosition)) {
                // Example: a side caption 12 cells wide with 8-px cells gives a label 88 px wide,
                // followed by one cell of spacing.
                out.LabelWidth = std::max(0, (line->CaptionWidth - 1) * M.CharW);
                out.LabelSpacing = M.CharW;
            } else {
                out.LabelSpacing = 1;
            }
            out.LabelAlignment = line->CaptionAlignment;
        }
    }

    void Wrap(const TArrangeInput& in, int& col, int& row, int width, int height) {
        if (M.Layout == meHorizontal) {
            // Wraps when the editor's right edge plus 4 cells passes the panel width, or when the
            // item asks to start a row. Example: column 40, width 12, CharW 8 gives 448 px, which
            // wraps on a 400-px panel.
            if ((col + width + 4) * M.CharW > M.PanelWidth || in.WrapsAlone) {
                col = 0;
                // The new row starts below the tallest editor of the row just finished.
                row += FMaxH + FCaptionRows;
                FMaxH = 0;
            }
        } else if (M.Layout == meVertical) {
            // Starts a new column when the bottom plus a spare line passes the panel height. The
            // new column sits right of the widest editor; single-line layouts never wrap.
            if ((row + height + FCaptionRows + 1) * M.LineH > M.PanelHeight) {
                row = FCaptionRows;
                col += FMaxW + 1;
                FMaxW = 0;
            }
        }
    }

    int GroupOffset() const { return FGroup >= 0 ? FGroupCaptionOffset : 0; }

    struct TCells {
        int Col = 0, Row = 0, Width = 0, Height = 0;
    };

    const std::vector<TArrangeInput>& FItems;
    const TArrangeMetrics& M;
    TArrangeResult FResult;
    const int FCaptionRows;
    int FCol = 0;
    int FRow = 0;
    int FMaxW = 0;
    int FMaxH = 0;
    TCells FPrev;
    bool FFirstInGroup = true;
    int FGroup = -1;
    int FGroupTop = 1;
    int FGroupCaptionOffset = 0;
    bool FGroupHasEditors = false;
    int FGroupContentBottom = 0;
    int FFinishedGroupHeights = 0;
};

} // namespace

// Each call builds a fresh arrangement, so no cursor or group state carries over between calls.
TArrangeResult ArrangeEditCells(const std::vector<TArrangeInput>& items,
                                const TArrangeMetrics& metrics) {
    return TArrangement(items, metrics).Run();
}
