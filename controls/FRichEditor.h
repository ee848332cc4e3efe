#pragma once

// The rich-text editor window: the text editor's commands on a rich edit that
// keeps its text as RTF, with a formatting tool bar (bold, italic, underline,
// alignment, bullets), a ruler whose markers set the paragraph's indents, and
// the caret's row and column in the status bar. In content-editing mode it
// edits one RTF text and hands it back (EditRichTextInRichEditor).

#include "controls/FTextEditor.h"

#include <QWidget>

// X(key, Italian text, English text)
// clang-format off
#define FRICHEDITEDITOR_TABLE(X) \
    X(DEFAULTFILENAME, "Senza titolo.rtf", "Untitled.rtf") \
    X(SALVARE_MODIFICHE, "Salvare le modifiche a %s?", "Save the changes in %s?") \
    X(CONFERMA_SOVRASCRIVERE, "Confermi sovrascrittura di %s", "Confirm overwriting of %s?") \
    X(MODIFICATO, "Modificato", "Modified") \
    X(LINEA_COLONNA, "Linea: %3d   Colonna: %3d", "Row: %3d  Column: %3d")
// clang-format on

namespace FRichEditEditorMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
FRICHEDITEDITOR_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace FRichEditEditorMessages

// The ruler's arithmetic. Indents are points (a paragraph's first-line indent
// from the margin, the other lines' indent from the first line's, and the
// right indent); marker positions are pixels from the ruler's left; results
// are truncated.
int FirstIndentMarkerLeft(int firstIndent);
int LeftIndentMarkerLeft(int leftIndent, int firstIndent);
int RightIndentMarkerLeft(int rulerWidth, int rightIndent);
int FirstIndentFromMarker(int markerLeft, int dragOffset);
int LeftIndentFromMarker(int markerLeft, int dragOffset, int firstIndent);
int RightIndentFromMarker(int rulerWidth, int markerLeft, int dragOffset);

// A ruler marker: a small triangle, pointing down (first-line indent) or up.
class TRulerMarker : public QWidget {
    Q_OBJECT
public:
    TRulerMarker(QWidget* parent, bool pointsDown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FPointsDown;
};

// The ruler's scale: a tick at each tab stop.
class TRulerLine : public QWidget {
    Q_OBJECT
public:
    explicit TRulerLine(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TfmRichEditor : public TfmCustomTextEditor {
    Q_OBJECT
public:
    explicit TfmRichEditor(QWidget* owner = nullptr);

    TRichEdit* Editor;
    QToolBar* tbFormat;
    TSpeedButton* BoldButton;
    TSpeedButton* ItalicButton;
    TSpeedButton* UnderlineButton;
    TSpeedButton* LeftAlign;
    TSpeedButton* CenterAlign;
    TSpeedButton* RightAlign;
    TSpeedButton* BulletsButton;
    TPanel* Ruler;
    TRulerMarker* FirstInd;
    TRulerMarker* LeftInd;
    TRulerMarker* RightInd;
    TRulerLine* RulerLine;

    QWidget* EditorControl() const override { return Editor; }
    QTextDocument* EditorDocument() const override;

    // The paragraph's indents in points, as the ruler works with them.
    int FirstIndent() const;
    int LeftIndent() const;
    int RightIndent() const;
    void SetParagraphIndents(int firstIndent, int leftIndent, int rightIndent);

    // Formatting commands, as the tool bar runs them.
    void BoldClick();
    void ItalicClick();
    void UnderlineClick();
    void AlignClick(int tag);
    void BulletsClick();
    // The controls from the text at the caret: buttons, font, alignment,
    // ruler markers, row and column.
    void SelectionChange();
    // The markers as a drag leaves them.
    void FirstIndMouseUp();
    void LeftIndMouseUp();
    void RightIndMouseUp();
    void SetViewOnly(bool value) override;

protected:
    bool HasSelection() const override;
    bool CanPaste() const override;
    bool EditorReadOnly() const override;
    void SetEditorReadOnly(bool value) override;
    void EditorUndo() override;
    void EditorCut() override;
    void EditorCopy() override;
    void EditorPaste() override;
    void ClearText() override;
    void LoadFromFile(const QString& fileName) override;
    void SaveToFile(const QString& fileName) override;
    void PrintTo(QPagedPaintDevice& printer) override;
    QFont SelectionFont() const override;
    void ApplyFont(const QFont& font) override;
    void ApplyFontName(const QString& name) override;
    void ApplyFontSize(int points) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int FDragOfs = 0;
    bool FDragging = false;
    void MergeFormat(const QTextCharFormat& format);
    void ShowRowColumn();
    void PlaceRulerLine();
};

// Edits an RTF text (its bytes, as a field or file holds them) in the rich
// editor as a modal dialog with the caption given (the filter and options are
// taken and not applied). On OK the text becomes the editor's content as RTF
// and the result is true. A view-only window shows the text and hands nothing
// back.
bool EditRichTextInRichEditor(QByteArray& rtf, const QString& caption, const QString& filter = {},
                              TEditorDialogOptions saveOptions = 0,
                              TEditorDialogOptions openOptions = 0, bool viewOnly = false);
