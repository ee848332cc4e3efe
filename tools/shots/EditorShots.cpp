// Screenshots of the library's search dialog and text editors: the search
// dialog on the players of the fixture game, the plain-text and rich-text
// editors with a formatted sample, and both in content editing.

#include "Shots.h"

#include "controls/FQVXRicercaVCL.h"
#include "controls/FRichEditor.h"
#include "controls/QVXActnList.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <memory>

namespace {

// The path is joined to COURTNOTE_SOURCE_DIR by literal concatenation at compile time.
const QString FixtureGame =
    QStringLiteral(COURTNOTE_SOURCE_DIR "/tests/fixtures/model/fixture.cngame");

// Loads the fixture game and exposes its team. It exposes the players as a detail of the team's
// data source, then opens both and gives the form the player data set and a case-insensitive
// search for "Ros" in PlayerSurname.
std::unique_ptr<QWidget> SearchDialog() {
    auto form = std::make_unique<TfmRicerca>();
    form->AfterConstruction();
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->LoadFromFile(FixtureGame);
    // The exposers and the team data source are children of the form, so Qt frees them together
    // with the form.
    auto* exTeam = new TQVInstantExposer(form.get());
    auto* dsTeam = new TDataSource(form.get());
    auto* exPlayers = new TQVInstantExposer(form.get());
    for (TQVInstantExposer* exposer : {exTeam, exPlayers})
        exposer->SetGetDictionaryAttributes(false);
    exTeam->SetSubject(game->Team());
    dsTeam->SetDataSet(exTeam);
    exPlayers->SetObjectClassName("TCNPlayer");
    exPlayers->SetMode(TInstantAccessMode::amContent);
    exPlayers->SetContainerName("Players");
    // The players are read from the Players container of whatever record dsTeam makes current, so
    // the master has to be set before Open.
    exPlayers->SetMasterSource(dsTeam);
    // The team is opened first so that the master already has a record when the players open.
    exTeam->Open();
    exPlayers->Open();
    auto* search = new TQVDataSetSearch(form.get());
    search->SetKeyFields("PlayerSurname");
    search->SetKeyValues(Variant("Ros"));
    search->SetOptions(loCaseInsensitive);
    form->DataSet = exPlayers;
    form->QVDataSetSearch = search;
    // The game outlives the exposers, which the form frees first.
    QObject::connect(form.get(), &QObject::destroyed, [game] {});
    return form;
}

// A default QColor is invalid, so leaving color out keeps the editor's own text colour. For
// example, Chars(10, true, false, false, QColor(0, 0x80, 0)) gives bold 10-point green text.
QTextCharFormat Chars(qreal points, bool bold, bool italic, bool underline, QColor color = {}) {
    QTextCharFormat f;
    f.setFontFamilies({EditorFontFamily("Segoe UI")});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    if (color.isValid())
        f.setForeground(color);
    return f;
}

// Writes, in order: a centred bold 16-point title, a left-aligned line with mixed formats, a disc
// list of three quarters, and a red note block with a hanging indent outside the list.
void FormattedSample(QTextEdit* editor) {
    QTextCursor cursor(editor->document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    cursor.insertText("Velmar Basket - Ospiti & Co.", Chars(16, true, false, false));
    QTextBlockFormat plain;
    plain.setAlignment(Qt::AlignLeft);
    // Inserting the block with the plain format moves alignment back to the left for the blocks
    // that follow the centred title.
    cursor.insertBlock(plain);
    cursor.insertText("Final score ", Chars(10, false, false, false));
    cursor.insertText("78 - 71", Chars(10, true, false, false, QColor(0, 0x80, 0)));
    cursor.insertText(", quarter by quarter:", Chars(10, false, true, false));
    cursor.insertBlock(plain);
    // Turns the current block into the first item of a new disc list.
    QTextList* list = cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QString::fromUtf8("1st quarter 20 - 18, Nicolò scores 9"),
                      Chars(10, false, false, false));
    // insertBlock without a format continues the current block's format, and list->add makes sure
    // the new block is an item of the list.
    cursor.insertBlock();
    list->add(cursor.block());
    cursor.insertText("2nd quarter 17 - 21", Chars(10, false, false, false));
    cursor.insertBlock();
    list->add(cursor.block());
    cursor.insertText("3rd quarter 22 - 15", Chars(10, false, false, true));
    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    // Hanging indent: the first line starts 24 from the left and the lines after it at 48.
    indented.setTextIndent(-24);
    cursor.insertBlock(indented);
    // The note block is taken out of the list so that it shows no bullet.
    list->remove(cursor.block());
    cursor.insertText("Notes: the guards pressed all game long; two technical fouls in the "
                      "fourth quarter, both on the bench.",
                      Chars(10, false, false, false, QColor(0xC0, 0, 0)));
    // Clears the modified flag after building the sample text, so the document begins unmodified.
    editor->document()->setModified(false);
    // The title is 28 characters long, and one block separator puts the second block at position
    // 29. Position 40 therefore falls right after "Final score", before the space.
    cursor.setPosition(40);
    editor->setTextCursor(cursor);
}

// The field's content shown for reading only (the field cannot change).
enum TEditorMode { emFile, emContent, emViewOnly };

// emFile leaves content editing off. The other two modes turn it on and set a caption, and only
// emViewOnly also turns view-only on.
std::unique_ptr<QWidget> RichEditor(TEditorMode mode) {
    auto form = std::make_unique<TfmRichEditor>();
    form->AfterConstruction();
    form->resize(760, 420);
    FormattedSample(form->Editor);
    if (mode != emFile) {
        form->SetContentEditing(true);
        form->SetCaption("Game notes");
    }
    form->SetViewOnly(mode == emViewOnly);
    return form;
}

// Builds the same three modes as RichEditor, over a plain-text sample of five lines with a blank
// line after the heading.
std::unique_ptr<QWidget> TextEditor(TEditorMode mode) {
    auto form = std::make_unique<TfmTextEditor>();
    form->AfterConstruction();
    form->resize(640, 360);
    form->Editor->setPlainText(QString::fromUtf8("Game notes - Velmar Basket\n\n"
                                                 "Q1  20-18  Nicolò 9 pts, 3/4 FT\n"
                                                 "Q2  17-21  zone defence from 6:30\n"
                                                 "Q3  22-15  press after the time-out\n"
                                                 "Q4  19-17  two technical fouls on the bench\n"));
    if (mode != emFile) {
        form->SetContentEditing(true);
        form->SetCaption("Notes");
        // A line selected: cut and copy are on.
        QTextCursor cursor = form->Editor->document()->findBlockByNumber(3).isValid()
                                 ? QTextCursor(form->Editor->document()->findBlockByNumber(3))
                                 : form->Editor->textCursor();
        // Block 3 is the "Q2" line. The cursor starts at the beginning of that block and moves to
        // its end with the anchor kept, which selects the whole line. If block 3 does not exist,
        // the editor's current cursor is used instead.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        form->Editor->setTextCursor(cursor);
    }
    form->SetViewOnly(mode == emViewOnly);
    return form;
}

} // namespace

// The search dialog's factory is passed as a function pointer. The editors bind their mode in
// lambdas.
std::vector<TShot> EditorShots() {
    return {
        {"search-dialog", &SearchDialog},
        {"rich-editor", [] { return RichEditor(emFile); }},
        {"rich-editor-content", [] { return RichEditor(emContent); }},
        {"rich-editor-view-only", [] { return RichEditor(emViewOnly); }},
        {"text-editor", [] { return TextEditor(emFile); }},
        {"text-editor-content", [] { return TextEditor(emContent); }},
        {"text-editor-view-only", [] { return TextEditor(emViewOnly); }},
    };
}
