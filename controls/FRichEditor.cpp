/*
 * Builds the rich-text editor on the text editor base: the constructor creates the rich edit, the
 * formatting bar and the ruler, then wires their signals. SelectionChange is the one path from
 * text to controls. It sets the buttons, the font and the markers from the caret's paragraph under
 * the FUpdating flag, which the click handlers check so that setting a button writes no format
 * back. Dragging a marker goes through eventFilter, and only its release turns the marker's pixel
 * position into points and merges the new indents into the paragraphs. Files and the dialog entry
 * point convert between the document and RTF bytes.
 */
#include "controls/FRichEditor.h"

#include "controls/DQVXActionResourcesVCL.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "platform/gui/RtfCodec.h"
#include "platform/rtl/AtomicFile.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace FRichEditEditorMessages {
// Each table entry becomes a function that asks GetTranslatedMessage for its key under the
// "FRichEditEditor" group, passing the Italian and English texts as given.
#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("FRichEditEditor"), QStringLiteral(#Key),       \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
FRICHEDITEDITOR_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE
} // namespace FRichEditEditorMessages

// ---------------------------------------------------------------------------
// The ruler's arithmetic: 4/3 pixels to the point, markers 2 pixels in and the
// right one 6 pixels off the ruler's end.

int FirstIndentMarkerLeft(int firstIndent) {
    // Example: a first-line indent of 18 points gives 18 × 4/3 + 2 = 26.
    return int(std::trunc(firstIndent * 4.0 / 3.0 + 2));
}

int LeftIndentMarkerLeft(int leftIndent, int firstIndent) {
    // The sum of both indents is the margin of the paragraph's other lines; 9 and 18 give 27 × 4/3
    // + 2 = 38.
    return int(std::trunc((leftIndent + firstIndent) * 4.0 / 3.0 + 2));
}

int RightIndentMarkerLeft(int rulerWidth, int rightIndent) {
    // On a 500-pixel ruler, a right indent of 0 gives 500 − 8 − 6 = 486, and one of 12 gives 500 −
    // 24 − 6 = 470.
    return int(std::trunc(rulerWidth - (rightIndent + 6) * 4.0 / 3.0 - 6));
}

int FirstIndentFromMarker(int markerLeft, int dragOffset) {
    // Inverse of FirstIndentMarkerLeft, using the drag offset the filter sets (5 for an 11-pixel
    // marker). A marker at 26 gives (26 + 5 − 6) × 3/4 = 18.75, truncated to 18, so the round trip
    // keeps the indent; results between −1 and 1 truncate to 0.
    return int(std::trunc((markerLeft + dragOffset - 6) / (4.0 / 3.0)));
}

int LeftIndentFromMarker(int markerLeft, int dragOffset, int firstIndent) {
    // Converts the marker to the total margin in points, then subtracts the first indent: a marker
    // at 38 with a first indent of 18 gives 37 × 3/4 − 18 = 9.75, so 9.
    return int(std::trunc((markerLeft + dragOffset - 6) / (4.0 / 3.0) - firstIndent));
}

int RightIndentFromMarker(int rulerWidth, int markerLeft, int dragOffset) {
    // A marker at 486 on a 500-pixel ruler gives 17 × 3/4 − 12 = 0.75, so 0; one at 470 gives 12.
    return int(std::trunc((rulerWidth + dragOffset - markerLeft - 2) / (4.0 / 3.0) - 12));
}

// ---------------------------------------------------------------------------
// Ruler parts

TRulerMarker::TRulerMarker(QWidget* parent, bool pointsDown)
    : QWidget(parent), FPointsDown(pointsDown) {
    // FDragOfs becomes half of this width, 5 pixels. The half-pixel insets below keep the
    // antialiased outline inside the widget.
    setFixedSize(11, 9);
    setCursor(Qt::SizeHorCursor);
}

void TRulerMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    QPolygonF triangle;
    if (FPointsDown)
        triangle << QPointF(0.5, 0.5) << QPointF(w - 0.5, 0.5) << QPointF(w / 2, h - 0.5);
    else
        triangle << QPointF(w / 2, 0.5) << QPointF(w - 0.5, h - 0.5) << QPointF(0.5, h - 0.5);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawPolygon(triangle);
}

TRulerLine::TRulerLine(QWidget* parent) : QWidget(parent) {
    // Clicks on the scale fall through to the ruler panel behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TRulerLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::WindowText));
    // A tick at each default tab stop (half an inch), a small one between.
    const int step = 48;
    // With the 10-pixel line, ticks fall at x = 24, 48, 72 and so on. An odd i draws the short
    // 2-pixel tick, an even i (the multiples of 48) the 5-pixel one, each centred vertically.
    for (int x = step / 2, i = 1; x < width(); x += step / 2, ++i) {
        const int length = i % 2 == 0 ? height() / 2 : height() / 4;
        const int top = (height() - length) / 2;
        painter.drawLine(x, top, x, top + length);
    }
}

// ---------------------------------------------------------------------------
// TfmRichEditor

namespace {

// The entries are the message functions themselves, not their strings.
const TEditorTexts RichEditorTexts = {
    &FRichEditEditorMessages::DEFAULTFILENAME,
    &FRichEditEditorMessages::SALVARE_MODIFICHE,
    &FRichEditEditorMessages::CONFERMA_SOVRASCRIVERE,
    &FRichEditEditorMessages::MODIFICATO,
};

// Points of the ruler from pixels of the document, and back.
int ToPoints(qreal pixels) {
    // Pixels of the document become points at 3/4: 24 pixels are 18 points. The result is rounded
    // to the nearest point, so 1 pixel becomes 1.
    return int(std::lround(pixels * 0.75));
}

qreal ToPixels(int points) {
    // The inverse, without rounding: 18 points are 24.0 pixels, and 9 are 12.0.
    return points / 0.75;
}

} // namespace

TfmRichEditor::TfmRichEditor(QWidget* owner) : TfmCustomTextEditor(owner, RichEditorTexts) {
    AddDesignName(QStringLiteral("fmRichEditor"));
    Editor = new TRichEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    // Three digits a number, as the position is written.
    FitStatusPanel(0, Format(FRichEditEditorMessages::LINEA_COLONNA(), {999, 999}));
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    TIconFontImageList* images = TDmActionResources::GetSingletonActionImageCollection();
    tbFormat = new QToolBar(paTop);
    tbFormat->setObjectName(QStringLiteral("tbFormat"));
    tbFormat->setIconSize(QSize(20, 20));
    const auto button = [&](TSpeedButton*& member, const char* name, const char* icon,
                            const QString& hint, int groupIndex, int tag) {
        member = new TSpeedButton(tbFormat);
        member->setObjectName(QString::fromLatin1(name));
        member->setIcon(images->Icon(QString::fromLatin1(icon)));
        member->setIconSize(QSize(20, 20));
        member->setToolButtonStyle(Qt::ToolButtonIconOnly);
        member->SetHint(hint);
        // A group of its own that allows all up: a toggle.
        member->SetGroupIndex(groupIndex);
        // Only the alignment buttons share group 1, so they act as one choice. Their tags index
        // AlignClick's table: 0 left, 1 right, 2 centre.
        member->SetAllowAllUp(groupIndex != 1);
        member->SetTag(tag);
        tbFormat->addWidget(member);
    };
    button(BoldButton, "BoldButton", "format-bold", QStringLiteral("Bold"), 2, 0);
    button(ItalicButton, "ItalicButton", "format-italic", QStringLiteral("Italic"), 3, 0);
    button(UnderlineButton, "UnderlineButton", "format-underline", QStringLiteral("Underline"), 4,
           0);
    tbFormat->addSeparator();
    button(LeftAlign, "LeftAlign", "format-align-left", QStringLiteral("Left justify"), 1, 0);
    button(CenterAlign, "CenterAlign", "format-align-center", QStringLiteral("Centered"), 1, 2);
    button(RightAlign, "RightAlign", "format-align-right", QStringLiteral("Right justify"), 1, 1);
    tbFormat->addSeparator();
    button(BulletsButton, "BulletsButton", "format-list-bulleted",
           QStringLiteral("Dotted list|Enter dotted list mode"), 5, 0);
    // The hint holds a short and a long text separated by "|"; the tooltip shows only the short
    // one.
    BulletsButton->setToolTip(QStringLiteral("Dotted list"));
    // The formatting bar sits before the closing stretch of the top row.
    if (auto* row = qobject_cast<QBoxLayout*>(paTop->layout()))
        row->insertWidget(row->count() - 1, tbFormat);
    connect(BoldButton, &QToolButton::clicked, this, [this] { BoldClick(); });
    connect(ItalicButton, &QToolButton::clicked, this, [this] { ItalicClick(); });
    connect(UnderlineButton, &QToolButton::clicked, this, [this] { UnderlineClick(); });
    for (TSpeedButton* align : {LeftAlign, CenterAlign, RightAlign})
        connect(align, &QToolButton::clicked, this, [this, align] { AlignClick(align->Tag()); });
    connect(BulletsButton, &QToolButton::clicked, this, [this] { BulletsClick(); });

    Ruler = new TPanel(this);
    Ruler->setObjectName(QStringLiteral("Ruler"));
    Ruler->SetBevelOuter(bvNone);
    Ruler->setFixedHeight(26);
    RulerLine = new TRulerLine(Ruler);
    RulerLine->setObjectName(QStringLiteral("RulerLine"));
    // This width is a placeholder: PlaceRulerLine resizes the line each time the ruler is resized.
    RulerLine->setGeometry(6, 8, 100, 10);
    FirstInd = new TRulerMarker(Ruler, true);
    FirstInd->setObjectName(QStringLiteral("FirstInd"));
    // The first-line marker sits above the scale (which spans y 8 to 18), pointing down; the left
    // and right markers sit below it at y 17, pointing up.
    FirstInd->move(2, 0);
    LeftInd = new TRulerMarker(Ruler, false);
    LeftInd->setObjectName(QStringLiteral("LeftInd"));
    LeftInd->move(2, 17);
    RightInd = new TRulerMarker(Ruler, false);
    RightInd->setObjectName(QStringLiteral("RightInd"));
    RightInd->move(90, 17);
    for (QWidget* marker : {static_cast<QWidget*>(FirstInd), static_cast<QWidget*>(LeftInd),
                            static_cast<QWidget*>(RightInd)})
        marker->installEventFilter(this);
    Ruler->installEventFilter(this);

    BuildLayout({Ruler});
    SetCaption(STR_CAPTION_RTF_EDITOR());
    OpenFilter = SaveFilter =
        QStringLiteral("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");

    // copyAvailable fires when the selection becomes empty or non-empty, so cut and copy follow
    // it.
    connect(Editor, &QTextEdit::copyAvailable, this, [this] { UpdateActions(); });
    // Both caret moves and selection changes refresh the bar, the ruler and the status panel.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
    connect(Editor, &QTextEdit::selectionChanged, this, [this] { SelectionChange(); });

    // The text typed first: "Segoe UI" at the size of the program's font.
    QTextCharFormat start;
    start.setFontFamilies({EditorFontFamily(QStringLiteral("Segoe UI"))});
    const int points = QApplication::font().pointSize();
    // pointSize is -1 for a font sized in pixels; 9 points is used then.
    start.setFontPointSize(points > 0 ? points : 9);
    Editor->setCurrentCharFormat(start);
    // Brings the buttons and markers in line with this starting format.
    SelectionChange();
}

QTextDocument* TfmRichEditor::EditorDocument() const {
    return Editor->document();
}

bool TfmRichEditor::HasSelection() const {
    return Editor->textCursor().hasSelection();
}
bool TfmRichEditor::CanPaste() const {
    return Editor->canPaste();
}
bool TfmRichEditor::EditorReadOnly() const {
    return Editor->isReadOnly();
}
void TfmRichEditor::SetEditorReadOnly(bool value) {
    Editor->setReadOnly(value);
}
void TfmRichEditor::EditorUndo() {
    Editor->undo();
}
void TfmRichEditor::EditorCut() {
    Editor->cut();
}
void TfmRichEditor::EditorCopy() {
    Editor->copy();
}
void TfmRichEditor::EditorPaste() {
    Editor->paste();
}
void TfmRichEditor::ClearText() {
    Editor->clear();
}

void TfmRichEditor::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // The size is checked before any byte is read, so an oversized file fails without being
    // loaded.
    if (file.size() > RtfMaxSize)
        throw ERtfError(QStringLiteral("File \"%1\" is too large").arg(fileName));
    try {
        RtfToDocument(file.readAll(), *Editor->document());
    } catch (const ERtfError& e) {
        // The codec's message is kept, with the file's name put in front.
        throw ERtfError(QStringLiteral("File \"%1\": %2").arg(fileName, e.Message()));
    }
    // Refreshes the controls for the caret in the loaded text.
    SelectionChange();
}

void TfmRichEditor::SaveToFile(const QString& fileName) {
    WriteFileAtomic(fileName, DocumentToRtf(*Editor->document()));
}

void TfmRichEditor::PrintTo(QPagedPaintDevice& printer) {
    Editor->document()->print(&printer);
}

QFont TfmRichEditor::SelectionFont() const {
    return Editor->currentCharFormat().font();
}

void TfmRichEditor::MergeFormat(const QTextCharFormat& format) {
    // With a selection it takes the format; without, the text typed next.
    Editor->mergeCurrentCharFormat(format);
}

void TfmRichEditor::ApplyFont(const QFont& font) {
    QTextCharFormat format;
    // FontPropertiesSpecifiedOnly merges only the properties the font sets explicitly, so a font
    // that sets, say, only a family leaves size and weight as they are.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    MergeFormat(format);
    // Only this path calls SelectionChange; ApplyFontName and ApplyFontSize do not.
    SelectionChange();
}

void TfmRichEditor::ApplyFontName(const QString& name) {
    QTextCharFormat format;
    format.setFontFamilies({name});
    MergeFormat(format);
}

void TfmRichEditor::ApplyFontSize(int points) {
    QTextCharFormat format;
    format.setFontPointSize(points);
    MergeFormat(format);
}

void TfmRichEditor::BoldClick() {
    // While SelectionChange is setting the buttons from the text, no format is written back; each
    // click handler begins this way.
    if (FUpdating)
        return;
    QTextCharFormat format;
    // The button's new state is the value merged: checked gives QFont::Bold, unchecked gives
    // Normal.
    format.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    MergeFormat(format);
}

void TfmRichEditor::ItalicClick() {
    if (FUpdating)
        return;
    QTextCharFormat format;
    format.setFontItalic(ItalicButton->isChecked());
    MergeFormat(format);
}

void TfmRichEditor::UnderlineClick() {
    if (FUpdating)
        return;
    QTextCharFormat format;
    format.setFontUnderline(UnderlineButton->isChecked());
    MergeFormat(format);
}

void TfmRichEditor::AlignClick(int tag) {
    if (FUpdating)
        return;
    static constexpr Qt::Alignment ByTag[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    // Any other tag does nothing.
    if (tag < 0 || tag > 2)
        return;
    // AlignAbsolute keeps left and right as given, even in right-to-left text.
    Editor->setAlignment(ByTag[tag] | Qt::AlignAbsolute);
}

void TfmRichEditor::BulletsClick() {
    if (FUpdating)
        return;
    QTextCursor cursor = Editor->textCursor();
    if (BulletsButton->isChecked()) {
        // A paragraph already in a list is left in it, so a second press does not nest a new list.
        if (!cursor.currentList())
            cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        list->remove(cursor.block());
        QTextBlockFormat format = cursor.blockFormat();
        // After the paragraph leaves the list, its block indent is cleared so it returns to the
        // margin.
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
}

int TfmRichEditor::FirstIndent() const {
    const QTextBlockFormat format = Editor->textCursor().blockFormat();
    // The first line begins at leftMargin plus textIndent. A 36-pixel margin with a -12-pixel text
    // indent gives 24 pixels, which is 18 points.
    return ToPoints(format.leftMargin() + format.textIndent());
}

int TfmRichEditor::LeftIndent() const {
    // The other lines begin textIndent before the first one, so a -12-pixel text indent is a left
    // indent of 9 points.
    return ToPoints(-Editor->textCursor().blockFormat().textIndent());
}

int TfmRichEditor::RightIndent() const {
    return ToPoints(Editor->textCursor().blockFormat().rightMargin());
}

// Inverse of the three getters: first 18 and left 9 points give a 27-point (36-pixel) margin and a
// -12-pixel text indent. mergeBlockFormat applies these to every paragraph the selection touches,
// so each one gets the same indents.
void TfmRichEditor::SetParagraphIndents(int firstIndent, int leftIndent, int rightIndent) {
    QTextBlockFormat format;
    format.setLeftMargin(ToPixels(firstIndent + leftIndent));
    format.setTextIndent(-ToPixels(leftIndent));
    format.setRightMargin(ToPixels(rightIndent));
    QTextCursor cursor = Editor->textCursor();
    cursor.mergeBlockFormat(format);
}

void TfmRichEditor::SelectionChange() {
    {
        // FUpdating is true until the end of this block, then goes back to the value it had
        // before.
        const QScopedValueRollback<bool> updating(FUpdating, true);
        const QTextCharFormat chars = Editor->currentCharFormat();
        BoldButton->setChecked(chars.fontWeight() >= QFont::Bold);
        ItalicButton->setChecked(chars.fontItalic());
        UnderlineButton->setChecked(chars.fontUnderline());
        BulletsButton->setChecked(Editor->textCursor().currentList() != nullptr);
        const Qt::Alignment alignment = Editor->alignment() & Qt::AlignHorizontal_Mask;
        // Only right and centre are tested, so justified text and left-aligned text both press
        // LeftAlign.
        TSpeedButton* pressed = alignment & Qt::AlignRight     ? RightAlign
                                : alignment & Qt::AlignHCenter ? CenterAlign
                                                               : LeftAlign;
        pressed->SetDown(true);
        // The markers follow the caret paragraph's indents. The right marker depends on the
        // ruler's width, which is why resizes call this too.
        FirstInd->move(FirstIndentMarkerLeft(FirstIndent()), FirstInd->y());
        LeftInd->move(LeftIndentMarkerLeft(LeftIndent(), FirstIndent()), LeftInd->y());
        RightInd->move(RightIndentMarkerLeft(Ruler->width(), RightIndent()), RightInd->y());
    }
    // These steps run after FUpdating has been restored.
    ShowFontInToolBar(Editor->currentCharFormat().font());
    ShowRowColumn();
    UpdateActions();
}

void TfmRichEditor::ShowRowColumn() {
    const QTextCursor cursor = Editor->textCursor();
    // The row is the paragraph number, not the wrapped line; both row and column are shown
    // 1-based.
    StatusPanels[0]->setText(Format(FRichEditEditorMessages::LINEA_COLONNA(),
                                    {cursor.blockNumber() + 1, cursor.positionInBlock() + 1}));
}

void TfmRichEditor::FirstIndMouseUp() {
    const int first = FirstIndentFromMarker(FirstInd->x(), FDragOfs);
    // The other lines keep their place. Their margin is first plus left, so the new left is old
    // left + old first − new first: from first 18 and left 9, a drag to first 9 gives left 18,
    // still 27 in all.
    SetParagraphIndents(first, LeftIndent() + FirstIndent() - first, RightIndent());
    // Re-reads the unmoved left marker against the new first indent and refreshes. In the example,
    // its 38 pixels give 37 × 3/4 − 9 = 18.75, so 18.
    LeftIndMouseUp();
}

void TfmRichEditor::LeftIndMouseUp() {
    // The current first indent is subtracted because the left marker stands at the total margin.
    const int left = LeftIndentFromMarker(LeftInd->x(), FDragOfs, FirstIndent());
    SetParagraphIndents(FirstIndent(), left, RightIndent());
    SelectionChange();
}

void TfmRichEditor::RightIndMouseUp() {
    const int right = RightIndentFromMarker(Ruler->width(), RightInd->x(), FDragOfs);
    SetParagraphIndents(FirstIndent(), LeftIndent(), right);
    SelectionChange();
}

bool TfmRichEditor::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the ruler handle its own resize too.
    if (watched == Ruler && event->type() == QEvent::Resize) {
        PlaceRulerLine();
        return false;
    }
    auto* marker = qobject_cast<TRulerMarker*>(watched);
    // Any object other than a ruler marker goes to the base class's filter.
    if (!marker || marker->parent() != Ruler)
        return TfmCustomTextEditor::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Half the width, 5 pixels, keeps the marker's middle under the pointer; the FromMarker
        // formulas add it back.
        FDragOfs = marker->width() / 2;
        FDragging = true;
        // The marker jumps to the pointer on press. Only x changes, and y keeps the marker on its
        // row.
        marker->move(marker->mapToParent(mouse->position().toPoint()).x() - FDragOfs, marker->y());
        return true;
    }
    case QEvent::MouseMove: {
        // Moves with no press started here are passed on.
        if (!FDragging)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        marker->move(marker->mapToParent(mouse->position().toPoint()).x() - FDragOfs, marker->y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!FDragging)
            return false;
        FDragging = false;
        // Indents are written only on release; during the drag only the marker moves. Any marker
        // other than the first and the left is RightInd.
        if (marker == FirstInd)
            FirstIndMouseUp();
        else if (marker == LeftInd)
            LeftIndMouseUp();
        else
            RightIndMouseUp();
        return true;
    default:
        return false;
    }
}

// A 500-pixel ruler with the line at x 6 gives a 488-pixel line; below 12 pixels the width stays
// 0.
void TfmRichEditor::PlaceRulerLine() {
    // Inset by its left position on both sides.
    RulerLine->setGeometry(RulerLine->x(), RulerLine->y(),
                           std::max(0, Ruler->width() - 2 * RulerLine->x()), RulerLine->height());
}

void TfmRichEditor::SetViewOnly(bool value) {
    TfmCustomTextEditor::SetViewOnly(value);
    // View-only also disables the formatting bar and the ruler, so no format or indent can change.
    tbFormat->setEnabled(!value);
    Ruler->setEnabled(!value);
}

void TfmRichEditor::resizeEvent(QResizeEvent* event) {
    TfmCustomTextEditor::resizeEvent(event);
    // Resizing changes the ruler's width, so the right marker is placed again.
    SelectionChange();
}

// ---------------------------------------------------------------------------

bool EditRichTextInRichEditor(QByteArray& rtf, const QString& caption, const QString& /*filter*/,
                              TEditorDialogOptions /*saveOptions*/,
                              TEditorDialogOptions /*openOptions*/, bool viewOnly) {
    const auto form = CreateForm<TfmRichEditor>();
    form->SetCaption(caption);
    form->SetContentEditing(true);
    // Loads the bytes directly, without LoadFromFile's size check, then syncs the controls before
    // view-only is set.
    RtfToDocument(rtf, *form->Editor->document());
    form->SelectionChange();
    form->SetViewOnly(viewOnly);
    // A view-only run returns false even after OK, and rtf changes only when the result is true.
    if (form->ShowModal() != mrOk || viewOnly)
        return false;
    rtf = DocumentToRtf(*form->Editor->document());
    return true;
}
