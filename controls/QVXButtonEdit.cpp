/*
 * Holds the code behind the button edit. The style predicates and the mask table decide which mask
 * an edit gets, which pop-up or dialog its button opens, and whether its text is normalised on
 * leaving. TQVXEditButton does no work of its own: it hands painting and left-button presses to
 * its edit through IButtonEditHost, and DrawEditButton draws the glyph from the images that
 * LoadIndicatorImages made. TQVXButtonEdit keeps its value as masked text, and TQVXDBButtonEdit
 * keeps it in a field, putting the data set into edit mode before a write. The dialog helpers read
 * the edit's current value, expand path macros going into a dialog, put macros back into the
 * result, and store it in the edit.
 */
#include "controls/QVXButtonEdit.h"

#include "controls/FQVCalendarView.h"
#include "controls/FQVClock.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVDateTimeUtils.h"
#include "foundation/QVFields.h"
#include "foundation/QVGraphicUtils.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVWin32.h"
#include "platform/ui/IconFont.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>

#include <cmath>

// ---------------------------------------------------------------------------
// Kinds

bool IsCalendarStyle(TButtonEditStyle style) {
    // The time kinds are absent here, so besTime and besTimeHHMMSS drop down the clock, not the
    // calendar.
    return style == besDate || style == besDateHHMM || style == besDateHHMMSS;
}

bool IsClockStyle(TButtonEditStyle style) {
    return style == besTime || style == besTimeHHMMSS;
}

bool IsDateTimeInputStyle(TButtonEditStyle style) {
    // besTimeHHMMSS is a clock kind but not an input kind, so it gets no mask and its text is
    // never normalised on leaving.
    return IsCalendarStyle(style) || style == besTime;
}

// A kind that returns none leaves whatever edit mask is already set, because ApplyStyleMask skips
// it.
std::optional<QString> ButtonEditStyleMask(TButtonEditStyle style) {
    switch (style) {
    case besDate:
        return QStringLiteral("!99/99/9999;1; ");
    case besDateHHMM:
        return QStringLiteral("!99/99/9999 99:99;1; ");
    case besDateHHMMSS:
        return QStringLiteral("!99/99/9999 99:99:99;1; ");
    case besTime:
        return QStringLiteral("!99:99;1; ");
    case besColor:
        return QStringLiteral(">aaaaaa;1; ");
    default:
        return std::nullopt;
    }
}

QString NormalizeDateTimeText(TButtonEditStyle style, const QString& text) {
    // StrToDateTime raises for unreadable text before any formatting, and focusOutEvent relies on
    // that to keep the focus.
    const TDateTime value = StrToDateTime(text);
    switch (style) {
    case besDateHHMM:
        return FormatDateTime(GetDateTimeFormatHM(), value);
    case besDateHHMMSS:
        return FormatDateTime(GetDateTimeFormatHMS(), value);
    case besTime:
        // If the long time format yields text such as 14:05:30, left(5) keeps 14:05.
        return FormatDateTime(GetLongTimeFormatString(), value).left(5);
    default:
        // besDate and any kind not listed use the short date format.
        return FormatDateTime(GetShortDateFormatString(), value);
    }
}

bool IsBlankDateTimeText(const QString& text) {
    const TFormatSettings& fs = FormatSettings();
    // Empty text counts as blank. With '/' as the date separator, an unfilled "  /  /    " is
    // blank.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != fs.DateSeparator && c != fs.TimeSeparator &&
            c != fs.ThousandSeparator && c != fs.DecimalSeparator)
            return false;
    return true;
}

// The masks are compared exactly as written, so a mask that differs in any character gives none,
// and the plain date mask is not recognised.
std::optional<TButtonEditStyle> StyleOfFieldMask(const QString& editMask) {
    if (editMask == QLatin1String("!99/99/9999 99:99;1; "))
        return besDateHHMM;
    if (editMask == QLatin1String("!99/99/9999 99:99:99;1; "))
        return besDateHHMMSS;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The button

IButtonEditHost::~IButtonEditHost() = default;

// As a child of the edit, the button moves and hides with it. NoFocus keeps the keyboard focus in
// the edit when the button is clicked.
TQVXEditButton::TQVXEditButton(QWidget* edit, IButtonEditHost* host) : QWidget(edit), FHost(host) {
    setObjectName(QStringLiteral("EditButton"));
    // Over the button the arrow, not the text cursor.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void TQVXEditButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The look depends wholly on the host's state and images, so repaint requests from the host
    // are what change it.
    FHost->PaintButton(painter, rect());
}

void TQVXEditButton::mousePressEvent(QMouseEvent* event) {
    // The right button is ignored over the button.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The host gives the edit the focus and marks the button pressed; the click itself comes only
    // on release.
    FHost->ButtonMouseDown();
}

void TQVXEditButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click arrives as a double click and would otherwise not press the button at
    // all.
    mousePressEvent(event);
}

void TQVXEditButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The position is mapped into the edit's coordinates because the host tests it against
    // FButtonRect, which LayoutButton sets in those coordinates. Releasing outside the button
    // un-presses it without a click.
    FHost->ButtonMouseUp(mapToParent(event->position().toPoint()));
}

void TQVXEditButton::enterEvent(QEnterEvent*) {
    FHost->SetMouseOverButton(true);
}

void TQVXEditButton::leaveEvent(QEvent*) {
    FHost->SetMouseOverButton(false);
}

namespace {

// The glyph size at a 1:1 scale, in pixels, before scaling by M/D.
constexpr int IndicatorSize = 16;

// The normal state uses the Base colour, so an idle button blends into the edit's text area.
QColor ButtonFaceColor(TEditButtonState state, const QPalette& palette) {
    switch (state) {
    case TEditButtonState::Disabled:
        return palette.color(QPalette::Disabled, QPalette::Button);
    case TEditButtonState::Hot:
        return palette.color(QPalette::Active, QPalette::Button);
    case TEditButtonState::Pressed:
        return palette.color(QPalette::Active, QPalette::Mid);
    case TEditButtonState::Normal:
        break;
    }
    return palette.color(QPalette::Active, QPalette::Base);
}

} // namespace

void LoadIndicatorImages(TImageList& textImages, TImageList& calendarImages, int M, int D,
                         const QPalette& palette) {
    // For example, M=3 and D=2 give lround(16*3/2) = 24. A D of 0 is treated as 1, and the size is
    // never below 1.
    const int size = std::max(1, int(std::lround(double(IndicatorSize) * M / std::max(1, D))));
    // Draws one glyph per colour side by side, so the pixmap is size times the colour count wide.
    auto strip = [size](const QString& name, const QList<QColor>& colors) {
        QPixmap pixmap(size * int(colors.size()), size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        for (int i = 0; i < colors.size(); ++i)
            DrawIconGlyph(painter, QRectF(i * size, 0, size, size), IconCodepoint(name), colors[i]);
        return pixmap;
    };
    // Normal, hot, pressed, disabled.
    const QPixmap search =
        strip(QStringLiteral("magnify"), {palette.color(QPalette::Active, QPalette::Text),
                                          palette.color(QPalette::Active, QPalette::Highlight),
                                          palette.color(QPalette::Active, QPalette::ButtonText),
                                          palette.color(QPalette::Disabled, QPalette::Text)});
    // A single colour is enough here: DrawEditButton asks the image list to draw the calendar
    // glyph disabled instead of keeping a separate disabled image.
    const QPixmap calendar =
        strip(QStringLiteral("calendar"), {palette.color(QPalette::Active, QPalette::Text)});
    // Both lists' signals stay blocked until return, so no change is reported for the steps in
    // between.
    const QSignalBlocker blockText(&textImages);
    const QSignalBlocker blockCalendar(&calendarImages);
    textImages.SetSize(size, size);
    // The strip is cut in the order of TEditButtonState, so DrawEditButton can index it with
    // int(state).
    for (int i = 0; i < 4; ++i)
        textImages.Add(search.copy(i * size, 0, size, size));
    calendarImages.SetSize(size, size);
    calendarImages.Add(calendar);
}

void DrawEditButton(QPainter& painter, const QRect& rect, TButtonEditStyle style,
                    TEditButtonState state, const QPalette& palette, const TImageList& textImages,
                    const TImageList& calendarImages) {
    painter.fillRect(rect, ButtonFaceColor(state, palette));
    const bool dropDown = IsCalendarStyle(style) || IsClockStyle(style);
    const TImageList& images = dropDown ? calendarImages : textImages;
    // For example, besFind in the Hot state draws image 1, while every date or time kind draws
    // image 0.
    const int index = dropDown ? 0 : int(state);
    const int x = rect.left() + (rect.width() - images.Width()) / 2;
    const int y = rect.top() + (rect.height() - images.Height()) / 2;
    // The search glyphs are always drawn enabled because the disabled look is already its own
    // image. Only the calendar glyph is drawn disabled.
    images.Draw(painter, x, y, index, !dropDown || state != TEditButtonState::Disabled);
}

// ---------------------------------------------------------------------------
// TQVXButtonEdit

TQVXButtonEdit::TQVXButtonEdit(QWidget* parent) : TQVXButtonEditBase<TQVXMaskEdit>(parent) {
    InitBoundControl();
}

void TQVXButtonEdit::SetButtonEditStyle(TButtonEditStyle value) {
    // The base stores the kind and lays out the button before the mask of the new kind is set.
    TQVXButtonEditBase<TQVXMaskEdit>::SetButtonEditStyle(value);
    ApplyStyleMask();
}

void TQVXButtonEdit::ApplyStyleMask() {
    // This also runs on focus-in, because leaving a blank date edit removes the mask.
    if (const std::optional<QString> mask = ButtonEditStyleMask(ButtonEditStyle()))
        if (EditMask() != *mask)
            SetEditMask(*mask);
}

bool TQVXButtonEdit::GetIsEmpty() const {
    return IsBlankDateTimeText(Text());
}

TDateTime TQVXButtonEdit::DateTimeValue() const {
    // besTimeHHMMSS passes through IsClockStyle even though it is not a date-time input kind.
    if (!isDateTimeInput() && !IsClockStyle(ButtonEditStyle()))
        return 0;
    TDateTime value = 0;
    return TryStrToDateTime(Text(), value) ? value : 0;
}

void TQVXButtonEdit::SetDateTimeValue(TDateTime value) {
    // Writes DateTimeToStr's locale text, which need not match the kind's mask.
    SetText(DateTimeToStr(value));
}

void TQVXButtonEdit::ButtonClick() {
    // The order matters: a disabled or read-only edit never reaches the custom handler, and a set
    // handler replaces every built-in action.
    if (!isEnabled() || ReadOnly()) {
        // A read-only file edit opens its file; nothing else acts.
        if (ButtonEditStyle() == besFile) {
            // Macros are expanded without a window, and the file opens only if the name is an
            // existing file.
            const QString name = ExpandPathMacros(nullptr, Text());
            if (!name.isEmpty() && QFileInfo(name).isFile())
                OpenFileByOpeners(this, window(), name, nullptr);
        }
        return;
    }
    if (OnButtonEditClick) {
        OnButtonEditClick(this);
        return;
    }
    // besEllipsis, besFind and besCalc have no built-in action, so without OnButtonEditClick their
    // button does nothing.
    const TButtonEditStyle style = ButtonEditStyle();
    if (IsCalendarStyle(style))
        ShowCalendarPopup(this, style);
    else if (IsClockStyle(style))
        ShowClockPopup(this, style);
    else if (style == besFile)
        SelectFileForEdit(this, DEFAULT_DIALOG_TITLE(), ALL_FILES_FILTER(), BeforeDialogExecute);
    else if (style == besFolder)
        SelectFolderForEdit(this);
    else if (style == besColor)
        SelectColorForEdit(this, BeforeDialogExecute);
}

void TQVXButtonEdit::focusInEvent(QFocusEvent* event) {
    // The mask is set before the base handles the focus, so the user edits inside it again.
    ApplyStyleMask();
    TQVXButtonEditBase<TQVXMaskEdit>::focusInEvent(event);
}

void TQVXButtonEdit::focusOutEvent(QFocusEvent* event) {
    // The base runs first, so the button is released even when this method returns early or
    // rethrows.
    TQVXButtonEditBase<TQVXMaskEdit>::focusOutEvent(event);
    // The focus only goes to the edit's own pop-up, or to another window.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (!isDateTimeInput())
        return;
    if (GetIsEmpty()) {
        // The mask comes back on the next entry.
        SetEditMask(QString());
        SetText(QString());
        return;
    }
    QString normal;
    try {
        normal = NormalizeDateTimeText(ButtonEditStyle(), Text());
    } catch (...) {
        // The value stays to be corrected.
        setFocus(Qt::OtherFocusReason);
        throw;
    }
    // For example, a besDateHHMM text is rewritten in the hours-and-minutes date-time format.
    SetText(normal);
}

// ---------------------------------------------------------------------------
// TQVXDBButtonEdit

TQVXDBButtonEdit::TQVXDBButtonEdit(QWidget* parent) : TQVXButtonEditBase<TQVXDBEdit>(parent) {
    InitBoundControl();
}

bool TQVXDBButtonEdit::IsEmpty() const {
    // With no field attached this is false, not empty.
    return Field() && Field()->IsNull();
}

void TQVXDBButtonEdit::SetDataField(const QString& value) {
    TQVXButtonEditBase<TQVXDBEdit>::SetDataField(value);
    // Only a date or date-time field changes the kind, and both get besDate; ButtonClick may widen
    // it later from the field's edit mask.
    if (TField* field = Field())
        if (field->DataType() == ftDate || field->DataType() == ftDateTime)
            SetButtonEditStyle(besDate);
}

bool TQVXDBButtonEdit::CanChangeData() const {
    const TDataSource* source = DataSource();
    if (!source || !source->DataSet())
        return false;
    const TDataSetState state = source->DataSet()->State();
    // AutoEdit lets a browsing data set change; SetFieldValue then calls Edit first.
    return state == dsEdit || state == dsInsert || source->AutoEdit();
}

void TQVXDBButtonEdit::SetFieldValue(const Variant& value) {
    // With no data set, no field, or a browsing data set without AutoEdit, the value is dropped
    // without an error.
    if (!CanChangeData() || !Field())
        return;
    TDataSet* dataSet = DataSource()->DataSet();
    if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        dataSet->Edit();
    Field()->SetAsVariantValue(value);
}

TDateTime TQVXDBButtonEdit::DateTimeValue() const {
    const TButtonEditStyle style = ButtonEditStyle();
    if (!Field() || Field()->IsNull() || (!IsCalendarStyle(style) && !IsClockStyle(style)))
        return 0;
    // Date fields are read directly; any other field is parsed from its text and gives 0 when that
    // fails.
    if (IsDateField(Field()))
        return Field()->AsDateTime();
    TDateTime value = 0;
    return TryStrToDateTime(Field()->AsString(), value) ? value : 0;
}

void TQVXDBButtonEdit::SetDateTimeValue(TDateTime value) {
    // Stores the locale text, not a date-time value, and leaves the conversion to the field.
    SetFieldValue(Variant(DateTimeToStr(value)));
}

void TQVXDBButtonEdit::ButtonClick() {
    TField* field = Field();
    if (!isEnabled() || ReadOnly()) {
        // A read-only file-name field opens its file, inside the data's folder
        // rules of the openers.
        if (ButtonEditStyle() == besFile && field && IsFileNameField(field))
            OpenFileByOpeners(this, window(), field->AsString(),
                              DataSource() ? DataSource()->DataSet() : nullptr);
        return;
    }
    if (OnButtonEditClick) {
        OnButtonEditClick(this);
        return;
    }
    // The field's edit mask can widen the kind just before the pop-up opens. For example, a
    // besDate edit on a field with the minutes mask becomes besDateHHMM.
    if (field)
        if (const std::optional<TButtonEditStyle> style = StyleOfFieldMask(field->EditMask()))
            SetButtonEditStyle(*style);
    const TButtonEditStyle style = ButtonEditStyle();
    if (IsCalendarStyle(style)) {
        ShowCalendarPopup(this, style);
    } else if (IsClockStyle(style)) {
        ShowClockPopup(this, style);
    } else if (style == besFile) {
        // Library string fields supply their own dialog filter, and every other field is offered
        // all files. The title is the field's display label.
        const bool libraryString =
            field && (field->inherits("TQVStringField") || field->inherits("TQVWideStringField"));
        SelectFileForEdit(this, field ? field->DisplayLabel() : QString(),
                          libraryString ? GetFieldDialogFilter(field) : ALL_FILES_FILTER(),
                          BeforeDialogExecute);
    } else if (style == besFolder) {
        SelectFolderForEdit(this);
    } else if (style == besColor) {
        SelectColorForEdit(this, BeforeDialogExecute);
    }
}

void TQVXDBButtonEdit::ClearCollapsedValue() {
    // The field is cleared only when the data link can modify it and EditGate agrees.
    if (Field() && DataLink().CanModify() && EditGate())
        Field()->Clear();
}

// ---------------------------------------------------------------------------
// Dialog helpers

namespace {

QString EditText(QWidget* edit) {
    if (auto* plain = qobject_cast<TQVXButtonEdit*>(edit))
        return plain->Text();
    if (auto* db = qobject_cast<TQVXDBButtonEdit*>(edit))
        return db->Field() ? db->Field()->AsString() : db->text();
    return {};
}

void StoreText(QWidget* edit, const QString& text) {
    // Widgets that are neither edit are ignored. A DB edit writes through SetFieldValue, so
    // nothing is stored when its data cannot change.
    if (auto* plain = qobject_cast<TQVXButtonEdit*>(edit))
        plain->SetText(text);
    else if (auto* db = qobject_cast<TQVXDBButtonEdit*>(edit))
        db->SetFieldValue(Variant(text));
}

bool IsButtonEdit(QWidget* edit) {
    return qobject_cast<TQVXButtonEdit*>(edit) || qobject_cast<TQVXDBButtonEdit*>(edit);
}

// The folder part and the name of a path ("\" or "/" ends the folder).
void SplitPath(const QString& path, QString& folder, QString& name) {
    // For example, "C:\data/file.txt" splits at the '/' into "C:\data/" and "file.txt". With no
    // separator the folder is empty and the name is the whole path.
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    folder = slash >= 0 ? path.left(slash + 1) : QString();
    name = path.mid(slash + 1);
}

} // namespace

void SelectFileForEdit(QWidget* edit, const QString& title, const QString& filter,
                       const TBeforeDialogExecute& beforeExecute) {
    if (!IsButtonEdit(edit))
        return;
    QString folder, name;
    // Only the folder part is expanded, so a name without a folder goes to the dialog unchanged.
    SplitPath(EditText(edit), folder, name);
    if (!folder.isEmpty())
        folder = ExpandPathMacros(edit->window(), folder);
    // An expanded folder such as "D:\docs" becomes "D:\docs/" so the name can be appended
    // directly.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString fileName = folder + name;
    TBeforeFileDialog before;
    if (beforeExecute)
        before = [&beforeExecute](TFileDialogRequest& request) { beforeExecute(&request); };
    // The dialog replaces fileName in place; on cancel the edit keeps its value.
    if (!OpenFileDialog(fileName, title, filter, before))
        return;
    SplitPath(fileName, folder, name);
    ReplacePathWithMacros(edit->window(), folder);
    StoreText(edit, folder + name);
}

void SelectFolderForEdit(QWidget* edit) {
    if (!IsButtonEdit(edit))
        return;
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::Folder;
    const QString text = EditText(edit);
    // An empty text leaves the dialog's starting folder unset.
    if (!text.isEmpty())
        request.InitialDir = ExpandPathMacros(edit->window(), text);
    const std::optional<QString> chosen = Dialogs().FileDialog(request);
    if (!chosen)
        return;
    QString folder = *chosen;
    ReplacePathWithMacros(edit->window(), folder);
    StoreText(edit, folder);
}

void SelectColorForEdit(QWidget* edit, const TBeforeDialogExecute& beforeExecute) {
    if (!IsButtonEdit(edit))
        return;
    auto* db = qobject_cast<TQVXDBButtonEdit*>(edit);
    // A field keeps the colour as its integer.
    const bool integerField =
        db && db->Field() && !db->Field()->IsNull() &&
        (db->Field()->DataType() == ftInteger || db->Field()->DataType() == ftSmallint ||
         db->Field()->DataType() == ftLargeint);
    TColor color = integerField ? TColor(db->Field()->AsInteger()) : HexToColor(EditText(edit));
    QStringList custom;
    // The dialog gets a list of its own, built from the shared custom colours.
    if (const TStringList* list = GetCustomColors())
        for (int i = 0; i < list->Count(); ++i)
            custom << list->Strings(i);
    TBeforeColorDialog before;
    if (beforeExecute)
        before = [&beforeExecute](TColorDialogRequest& request) { beforeExecute(&request); };
    if (!SelectColorDialog(color, &custom, before))
        return;
    // Every DB edit stores the integer, whatever the field's type, while a plain edit stores the
    // hex text.
    if (db)
        db->SetFieldValue(Variant(int(color)));
    else
        StoreText(edit, ColorToHex(color));
}
