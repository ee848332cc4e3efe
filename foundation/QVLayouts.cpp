/*
 * Reads and writes layout text in which each line places one field as
 * name|width|top|left|height|"caption"|position|captionWidth|alignment, with a bare name for a
 * line whose top and left are "0" and whose width and height are 0. TQVCustomLayout is a string
 * list whose change callback reparses every non-empty line into a TQVLayoutInfo, numbered from 1.
 * Assign and both CreateLayout methods set FUpdating so that their many intermediate changes do
 * not each reparse, then parse once at the end. AddFieldLine takes top and left by reference from
 * its caller's loop: the first call sees them empty and places the first field, and later calls
 * see them filled.
 */
#include "foundation/QVLayouts.h"

#include "foundation/QVCommonMessages.h"
#include "foundation/QVDbLib.h"
#include "platform/rtl/Guards.h"

#include <array>

namespace {

// Parts past this count are dropped before parsing.
constexpr int MaxLineParts = 101;

// StrToAlignment casts an index to TAlignment and AddLayoutInfo indexes by alignment, so the order
// must match the enum's values.
const std::array<QString, 3> AlignmentNames = {
    QStringLiteral("LeftJustify"), QStringLiteral("RightJustify"), QStringLiteral("Center")};

[[noreturn]] void LayoutLineError() {
    throw EPropertyError(ERRORE_DEFINIZIONE_CAMPO());
}

// Surrounding spaces in a number are ignored.
int PartToInt(const QString& part) {
    return StrToInt(Trim(part));
}

// An unknown name gives left-justified.
TAlignment StrToAlignment(const QString& name) {
    for (size_t i = 0; i < AlignmentNames.size(); ++i)
        if (SameText(name, AlignmentNames[i]))
            return static_cast<TAlignment>(i);
    return taLeftJustify;
}

// Row and column texts read with a "0" appended: "", "0" and "+0" are 0, "+1" is 10.
bool ReadsAsZero(const QString& text) {
    int value = 0;
    // Text that does not parse, such as "x" giving "x0", does not read as zero.
    return TryStrToInt(text + QLatin1Char('0'), value) && value == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVLayoutInfo

TQVLayoutInfo::TQVLayoutInfo(int lineIndex, const QString& line) : index(lineIndex) {
    // ParseLines skips empty lines, so this is reached only by direct construction.
    if (line.isEmpty())
        LayoutLineError();
    if (!line.contains(u'|')) {
        // A line without a bar holds only the field name; every other member keeps its default.
        FieldName = line;
        return;
    }
    QStringList parts = line.split(u'|');
    if (parts.size() > MaxLineParts)
        parts.resize(MaxLineParts);
    FieldName = parts[0];
    if (FieldName.isEmpty())
        LayoutLineError();
    // The line contains a bar, so the split gives at least two parts and parts[1] exists.
    Width = PartToInt(parts[1]);
    qsizetype captionPart = -1;
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // The first part opening with a quote is the caption; its first and last characters are
        // dropped, and only the parts after it are read as caption settings.
        if (part.startsWith(u'"')) {
            Caption = part.mid(1, part.size() - 2);
            captionPart = i;
            break;
        }
        // Top and left stay text because they may be relative, such as "+1" or "-1"; an unquoted
        // sixth part, as in "Name|100|+1|0|2|3", raises the line error.
        switch (i) {
        case 2:
            Top = part;
            break;
        case 3:
            Left = part;
            break;
        case 4:
            Height = PartToInt(part);
            break;
        default:
            LayoutLineError();
        }
    }
    if (captionPart < 0)
        return;
    // Position, caption width and alignment are optional and read in that order; an unreadable
    // position falls back to lpTopLeft.
    if (captionPart + 1 < parts.size()) {
        TQVXLabelPosition position = lpTopLeft;
        CaptionPosition =
            TryStrToLabelPosition(parts[captionPart + 1], position) ? position : lpTopLeft;
    }
    if (captionPart + 2 < parts.size())
        CaptionWidth = PartToInt(parts[captionPart + 2]);
    if (captionPart + 3 < parts.size())
        CaptionAlignment = StrToAlignment(parts[captionPart + 3]);
}

bool TQVLayoutInfo::IsGroupLine() const {
    return !FieldName.isEmpty() && ReadsAsZero(Top) && ReadsAsZero(Left) && Width == 0 &&
           Height == 0;
}

// ---------------------------------------------------------------------------
// TQVCustomLayout

TQVCustomLayout::TQVCustomLayout() {
    // Bulk operations set FUpdating so that their changes do not reparse here one at a time.
    OnChange = [this](TStringList*) {
        if (!FUpdating)
            ParseLines();
    };
}

TQVCustomLayout::~TQVCustomLayout() {
    // Cleared first so that a change notified while the base list is destroyed cannot run
    // ParseLines on this object.
    OnChange = nullptr;
}

void TQVCustomLayout::ParseLines() {
    // Rebuilt from scratch; blank lines get no number, so the lines "A", "" and "B" give items 1
    // and 2.
    FItems.clear();
    int index = 0;
    for (int i = 0; i < Count(); ++i) {
        const QString& line = Strings(i);
        if (line.isEmpty())
            continue;
        FItems.push_back(std::make_unique<TQVLayoutInfo>(++index, line));
    }
}

void TQVCustomLayout::Assign(const TStringList& source) {
    {
        // TValueRestorer puts FUpdating back at the end of the block, even if the base Assign
        // throws.
        const TValueRestorer updating(FUpdating, true);
        TStringList::Assign(source);
    }
    ParseLines();
}

TQVLayoutInfo* TQVCustomLayout::GetLayoutItem(int index) const {
    if (index < 0 || index >= ItemCount())
        return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

TQVLayoutInfo* TQVCustomLayout::GetLayoutInfo(const QString& fieldName) const {
    // Searches from the last item, so a field listed twice resolves to its last line; names
    // compare case-insensitively.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (SameText((*it)->FieldName, fieldName))
            return it->get();
    return nullptr;
}

void TQVCustomLayout::AddLayoutInfo(const QString& fieldName, const QString& top,
                                    const QString& left, int width, int height,
                                    const QString& caption, TQVXLabelPosition captionPosition,
                                    int captionWidth, TAlignment captionAlignment) {
    const QString bar = QStringLiteral("|");
    // Such a line is written as the bare name, and the caption arguments are then ignored.
    if (!fieldName.isEmpty() && top == QLatin1String("0") && left == QLatin1String("0") &&
        width == 0 && height == 0) {
        Add(fieldName);
        return;
    }
    // Width comes before top and left, matching the order in which the constructor reads the
    // parts.
    QString line = fieldName + bar + IntToStr(width) + bar + top + bar + left;
    if (height != 0)
        line += bar + IntToStr(height);
    line += bar + QLatin1Char('"') + caption + QLatin1Char('"');
    // Trailing parts are written only as far as needed: the position appears when it or a later
    // part differs from lpTopLeft, -1 and right justification, so a left-justified caption writes
    // all three, ending in "|-1|LeftJustify".
    const bool aligned = captionAlignment != taRightJustify;
    if (captionPosition != lpTopLeft || captionWidth != -1 || aligned)
        line += bar + LabelPositionToStr(captionPosition);
    if (captionWidth != -1 || aligned)
        line += bar + IntToStr(captionWidth);
    if (aligned)
        line += bar + AlignmentNames[static_cast<size_t>(captionAlignment)];
    Add(line);
}

void TQVCustomLayout::AddFieldLine(TField* field, QString& top, QString& left,
                                   TQVXLabelPosition labelPosition,
                                   const QString& captionPropertyName, TAlignment captionAlignment,
                                   int captionWidth) {
    const QString& name = field->FieldName();
    // Dataset fields, nested dataset fields and UpdateTimeStamp fields, top-level or nested, get
    // no line.
    if (field->DataType() == ftDataSet || qobject_cast<TDataSetField*>(field) ||
        SameText(name, QStringLiteral("UpdateTimeStamp")) ||
        name.contains(QStringLiteral(".UpdateTimeStamp")))
        return;

    // A sub-object's fields are indented under it; its description goes beside
    // its reference, without a caption of its own when captions are at the side.
    bool ownRow = true;
    int indent = 0;
    // "Customer.Address.City" has two dots and gives indent 2 + 2 = 4, "Customer.Address.Id" gives
    // 2, and "Customer.Id" gives 0.
    const int dots = static_cast<int>(name.count(u'.'));
    if (dots > 0) {
        if (name.endsWith(QStringLiteral(".Id"), Qt::CaseInsensitive))
            indent = 0;
        else if (name.endsWith(QStringLiteral(".Description"), Qt::CaseInsensitive))
            ownRow = false;
        else
            indent = 2;
        if (ownRow)
            indent += 2 * (dots - 1);
    }

    const bool topLabel = IsTopLabelPosition(labelPosition);
    const bool topOrBottomLabel = topLabel || IsBottomLabelPosition(labelPosition);
    const bool isBoolean = field->DataType() == ftBoolean;
    // With a top label, a boolean field moves its row by "+0" instead of "+1".
    const QString nextRow = isBoolean ? QStringLiteral("+0") : QStringLiteral("+1");
    // Only the first field of a layout sees both empty; every branch overwrites top and left, so
    // only that emptiness carries over between calls.
    if (top.isEmpty() && left.isEmpty()) {
        if (topLabel) {
            top = nextRow;
            left = QStringLiteral("0");
        } else {
            top = QStringLiteral("+0");
            left = IntToStr(captionWidth);
        }
    } else if (!ownRow) {
        // A description goes one row back and one column on, beside the field that precedes it.
        top = QStringLiteral("-1");
        left = QStringLiteral("+1");
    } else if (topOrBottomLabel) {
        top = nextRow;
        left = QStringLiteral("0");
    } else {
        top = QStringLiteral("+0");
        left = IntToStr(captionWidth);
    }

    int column = 0;
    // Only a plain non-negative column is indented, so relative text such as "+1" stays as it is;
    // with captionWidth 100 and indent 4, left becomes "104".
    if (indent != 0 && TryStrToInt(left, column) && column >= 0)
        left = IntToStr(column + indent);

    QString caption;
    int width = 0;
    // Only a description field with a side label gets no caption and width 0; otherwise the
    // caption names captionPropertyName, or "DisplayLabel" when GetStrPropIfExists gives an empty
    // value for that property.
    if (topOrBottomLabel || ownRow) {
        caption = GetStrPropIfExists(field, captionPropertyName).isEmpty()
                      ? QStringLiteral("DisplayLabel")
                      : captionPropertyName;
        width = captionWidth;
    }
    // Width and height of -1 keep AddLayoutInfo from writing the bare-name form.
    AddLayoutInfo(name, top, left, -1, -1, caption, labelPosition, width, captionAlignment);
}

void TQVCustomLayout::CreateLayoutFromDataSet(TDataSet* dataSet, TQVXLabelPosition labelPosition,
                                              const QString& captionPropertyName,
                                              TAlignment captionAlignment, int captionWidth) {
    {
        const TValueRestorer updating(FUpdating, true);
        // A null or field-less dataset leaves the current lines as they are; they are still
        // reparsed below.
        if (dataSet && dataSet->FieldCount() > 0) {
            Clear();
            QString top;
            QString left;
            for (TField* field : dataSet->Fields())
                AddFieldLine(field, top, left, labelPosition, captionPropertyName, captionAlignment,
                             captionWidth);
        }
    }
    ParseLines();
}

void TQVCustomLayout::CreateLayoutFromFieldList(TDataSet* dataSet, const QString& fieldList,
                                                QChar delimiter, TQVXLabelPosition labelPosition,
                                                const QString& captionPropertyName,
                                                TAlignment captionAlignment, int captionWidth) {
    TStringList names;
    names.SetDelimiter(delimiter);
    names.SetDelimitedText(fieldList);
    {
        const TValueRestorer updating(FUpdating, true);
        // Cleared even with a null dataset, which gives an empty layout; names that FindField does
        // not find are skipped, and the list's order sets the order of the lines.
        Clear();
        QString top;
        QString left;
        for (int i = 0; dataSet && i < names.Count(); ++i)
            if (TField* field = dataSet->FindField(names[i]))
                AddFieldLine(field, top, left, labelPosition, captionPropertyName, captionAlignment,
                             captionWidth);
    }
    ParseLines();
}
