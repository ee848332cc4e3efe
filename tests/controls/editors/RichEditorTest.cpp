// The rich-text editor: the ruler's arithmetic, the markers and the
// paragraph's indents, formatting from the tool bar, the row and column, and
// content editing of an RTF text.

#include "controls/FRichEditor.h"
#include "platform/gui/RtfCodec.h"
#include "support/DialogsTesting.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

// Each row runs through the formulas above the table, where 4/3 turns indent units into ruler
// pixels and fractions are truncated. In the second row, first 36 gives 36 x 4/3 + 2 = 50, and
// left 18 gives (18 + 36) x 4/3 + 2 = 74.
TEST(RulerArithmetic, MarkersFromIndentsAndIndentsFromMarkers) {
    struct TCase {
        int First, Left, Right, RulerWidth;
        int FirstLeft, LeftLeft, RightLeft;
    };
    const TCase cases[] = {
        // first x 4/3 + 2; (left + first) x 4/3 + 2; width - (right + 6) x 4/3 - 6
        {0, 0, 0, 600, 2, 2, 586},
        {36, 18, 9, 600, 50, 74, 574},
        {10, 0, 1, 500, 15, 15, 484}, // 13.33 + 2 truncated
        {0, -10, 0, 300, 2, -11, 286},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FirstIndentMarkerLeft(c.First), c.FirstLeft) << c.First;
        // The left marker comes from the sum of the left and first indents, so a negative left
        // indent can place it before the origin. In the last row, -10 x 4/3 + 2 = -11.33 truncates
        // toward zero to -11.
        EXPECT_EQ(LeftIndentMarkerLeft(c.Left, c.First), c.LeftLeft) << c.Left;
        // The right marker is measured back from the ruler's width: 500 - (1 + 6) x 4/3 - 6 =
        // 484.67, which gives 484.
        EXPECT_EQ(RightIndentMarkerLeft(c.RulerWidth, c.Right), c.RightLeft) << c.Right;
    }
    struct TRelease {
        int Position, Offset, First, RulerWidth;
        int FirstIndent, LeftIndent, RightIndent;
    };
    // Releases invert the placement: the dropped position plus the drag offset, less 6, is scaled
    // by 3/4. For 49 and 5 that is 48 x 3/4 = 36, the first indent whose marker sits at 50 above.
    const TRelease releases[] = {
        // (pos + ofs - 6) / (4/3); that - first; (width + ofs - pos - 2) / (4/3) - 12
        {1, 5, 0, 600, 0, 0, 439},
        {49, 5, 36, 600, 36, 0, 403},
        {74, 5, 36, 600, 54, 18, 384},
        {586, 5, 0, 600, 438, 438, 0}, // 438.75, 438.75, 0.75
    };
    for (const TRelease& r : releases) {
        EXPECT_EQ(FirstIndentFromMarker(r.Position, r.Offset), r.FirstIndent) << r.Position;
        // The left indent is the scaled position less the first indent. With 74 and offset 5, 73 x
        // 3/4 = 54.75, and 54.75 - 36 = 18.75 truncates to 18.
        EXPECT_EQ(LeftIndentFromMarker(r.Position, r.Offset, r.First), r.LeftIndent) << r.Position;
        // Worked through for the last row: (600 + 5 - 586 - 2) x 3/4 - 12 = 0.75, which truncates
        // to 0.
        EXPECT_EQ(RightIndentFromMarker(r.RulerWidth, r.Position, r.Offset), r.RightIndent)
            << r.Position;
    }
}

// Row and column count from one. With the caret at the end of "Home\nAway", it sits on the second
// row after four characters, so the column is 5.
TEST(RichEditor, StatusShowsRowAndColumnFromOne) {
    const auto form = CreateForm<TfmRichEditor>();
    EXPECT_EQ(form->StatusPanels[0]->text(), "Row:   1  Column:   1");
    form->Editor->setPlainText("Home\nAway");
    QTextCursor cursor = form->Editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    // The caret moves only when the cursor is handed back to the editor, and the status follows
    // the editor's caret.
    form->Editor->setTextCursor(cursor);
    EXPECT_EQ(form->StatusPanels[0]->text(), "Row:   2  Column:   5");
    EXPECT_EQ(form->FileName(), "Untitled.rtf");
}

// Bold and underline act only on the selected "Final", while alignment and bullets act on the
// whole paragraph, which the later caret checks tell apart.
TEST(RichEditor, ToolBarFormatsTheSelectionAndFollowsTheCaret) {
    const auto form = CreateForm<TfmRichEditor>();
    form->Editor->setPlainText("Final score");
    QTextCursor cursor = form->Editor->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    form->Editor->setTextCursor(cursor);
    form->BoldButton->click();
    form->UnderlineButton->click();
    form->CenterAlign->click();
    form->BulletsButton->click();
    const QTextCharFormat chars = form->Editor->textCursor().charFormat();
    EXPECT_EQ(chars.fontWeight(), QFont::Bold);
    EXPECT_TRUE(chars.fontUnderline());
    EXPECT_FALSE(chars.fontItalic());
    EXPECT_TRUE(form->Editor->alignment() & Qt::AlignHCenter);
    ASSERT_NE(form->Editor->textCursor().currentList(), nullptr);
    EXPECT_EQ(form->CenterAlign->Tag(), 2);
    EXPECT_EQ(form->RightAlign->Tag(), 1);

    // The caret after the text: the buttons show its format.
    cursor.setPosition(8);
    // Position 8 lies in "score", outside the bold run but in the same paragraph. So bold is off
    // while centring and bullets still show.
    form->Editor->setTextCursor(cursor);
    EXPECT_FALSE(form->BoldButton->isChecked());
    EXPECT_TRUE(form->CenterAlign->isChecked());
    EXPECT_TRUE(form->BulletsButton->isChecked());
    cursor.setPosition(2);
    form->Editor->setTextCursor(cursor);
    EXPECT_TRUE(form->BoldButton->isChecked());
    EXPECT_TRUE(form->UnderlineButton->isChecked());

    // A second click on the bullets button takes the paragraph out of the list.
    form->BulletsButton->click();
    EXPECT_EQ(form->Editor->textCursor().currentList(), nullptr);
    // FontSizeChange refuses a size that is not a number by throwing.
    form->FontSize->SetText("x");
    EXPECT_THROW(form->FontSizeChange(), EConvertError);
}

TEST(RichEditor, MarkersFollowTheParagraphAndSetItsIndents) {
    const auto form = CreateForm<TfmRichEditor>();
    // A fixed size on a shown form gives the ruler a real width for the right marker's formula.
    form->resize(640, 400);
    form->show();
    form->Editor->setPlainText("Indented paragraph");
    form->SetParagraphIndents(36, 18, 9);
    // SetParagraphIndents does not move the markers; SelectionChange reads the indents back and
    // places them.
    form->SelectionChange();
    EXPECT_EQ(form->FirstIndent(), 36);
    EXPECT_EQ(form->LeftIndent(), 18);
    EXPECT_EQ(form->RightIndent(), 9);
    const int width = form->Ruler->width();
    EXPECT_EQ(form->FirstInd->x(), FirstIndentMarkerLeft(36));
    EXPECT_EQ(form->LeftInd->x(), LeftIndentMarkerLeft(18, 36));
    EXPECT_EQ(form->RightInd->x(), RightIndentMarkerLeft(width, 9));
    // The ruler line keeps equal margins, its width being the ruler's less twice its own left
    // offset.
    EXPECT_EQ(form->RulerLine->width(), width - 2 * form->RulerLine->x());

    // A marker dropped elsewhere: the indent the formula gives.
    form->LeftInd->move(100, form->LeftInd->y());
    // Moving the marker and then calling its mouse-up handler applies the drop with offset 0, as
    // the expected values use.
    form->LeftIndMouseUp();
    EXPECT_EQ(form->LeftIndent(), LeftIndentFromMarker(100, 0, 36));
    // Dropping the left marker changes only the left indent; the first indent stays 36 and is
    // subtracted in the formula.
    EXPECT_EQ(form->FirstIndent(), 36);
    form->RightInd->move(width - 100, form->RightInd->y());
    form->RightIndMouseUp();
    EXPECT_EQ(form->RightIndent(), RightIndentFromMarker(width, width - 100, 0));
    form->hide();
}

TEST(RichEditorContent, SaveHandsTheFormattedTextBackAsRtf) {
    TScriptedDialogsScope dialogs;
    dialogs->RunForm("fmRichEditor", mrOk, [](QWidget* widget) {
        auto* form = qobject_cast<TfmRichEditor*>(widget);
        form->show();
        EXPECT_EQ(form->Editor->toPlainText(), "Team");
        EXPECT_EQ(form->Caption(), "Report");
        QTextCursor cursor = form->Editor->textCursor();
        cursor.select(QTextCursor::Document);
        form->Editor->setTextCursor(cursor);
        form->ItalicButton->click();
        form->FileSaveCmd->Execute();
        EXPECT_EQ(form->ModalResult(), mrOk);
    });
    QByteArray rtf = "{\\rtf1\\ansi Team\\par}";
    // The RTF passes in by reference. After Save the call returns true and the buffer holds a new
    // RTF document.
    EXPECT_TRUE(EditRichTextInRichEditor(rtf, "Report"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    QTextDocument document;
    RtfToDocument(rtf, document);
    EXPECT_EQ(document.toPlainText(), "Team");
    // The italic set from the tool bar survives the round trip through RtfToDocument.
    EXPECT_TRUE(QTextCursor(document.begin()).block().begin().fragment().charFormat().fontItalic());

    // Exit with the changes and No: nothing handed back.
    dialogs->PressButton(mbNo);
    // The queued No answers the prompt that Exit raises for the inserted "x", so the editor hides
    // without saving.
    dialogs->RunForm("fmRichEditor", mrCancel, [](QWidget* widget) {
        auto* form = qobject_cast<TfmRichEditor*>(widget);
        form->show();
        form->Editor->insertPlainText("x");
        form->FileExitCmd->Execute();
        EXPECT_FALSE(form->isVisible());
    });
    const QByteArray before = rtf;
    // On No the call returns false and the buffer is left exactly as it was.
    EXPECT_FALSE(EditRichTextInRichEditor(rtf, "Report"));
    EXPECT_EQ(rtf, before);
    // The check expects the exit prompt to be the first recorded message, so the Save in the first
    // run asked nothing.
    EXPECT_EQ(dialogs->Messages()[0].Text, "Save the changes in Untitled.rtf?");
}
