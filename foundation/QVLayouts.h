#pragma once

// Layouts: one text line per field giving its editor's place, size and caption,
// read by the data grid and the data-entry panel. The line format:
//
//   FieldName                                   a field alone (a group line)
//   FieldName|Width|Top|Left|Height|"Caption"|Position|CaptionWidth|Alignment
//
// Parts are split at "|" (at most 101; later ones ignored). From the third part
// on, the first part that begins with a double quote is the caption; the parts
// before it are Top, Left (as written: "0", "+1", "-1", a number) and Height.
// The caption is a text or the name of a text property of the field that holds
// it. Position is a label position name ("LeftMiddle"), Alignment one of
// "LeftJustify", "RightJustify", "Center".

#include "foundation/QVClasses.h"
#include "platform/db/DB.h"
#include "platform/rtl/Classes.h"

#include <QString>

#include <memory>
#include <vector>

// The caption width a default layout gives when asked for no other.
constexpr int DefaultLayoutCaptionWidth = 25;

// One parsed layout line.
class TQVLayoutInfo : public TObject {
public:
    // Parses the line; a line whose first part is empty, one with a sixth part
    // before its caption and an empty line raise EPropertyError
    // (ERRORE_DEFINIZIONE_CAMPO); a width, height or caption width that is not
    // an integer raises EConvertError.
    TQVLayoutInfo(int index, const QString& line);

    // A name alone: the line starts a group of the data-entry panel.
    bool IsGroupLine() const;

    QString FieldName;
    int index; // among the non-empty lines, from 1
    QString Left;
    QString Top;
    int Width = 0;  // -1 for the default size
    int Height = 0; // -1 for the default size
    QString Caption;
    TQVXLabelPosition CaptionPosition = lpTopLeft;
    int CaptionWidth = -1;
    TAlignment CaptionAlignment = taRightJustify;
};

// The layout lines, parsed again after every change except while a builder or
// Assign runs, which parse once at the end.
class TQVCustomLayout : public TStringList {
public:
    TQVCustomLayout();
    ~TQVCustomLayout() override;

    void Assign(const TStringList& source);

    // The parsed line at index (from 0); none when out of range.
    TQVLayoutInfo* GetLayoutItem(int index) const;
    // The last parsed line for the field (ignoring case); none when there is none.
    TQVLayoutInfo* GetLayoutInfo(const QString& fieldName) const;
    bool isEmpty() const { return FItems.empty(); }
    int ItemCount() const { return static_cast<int>(FItems.size()); }

    // Appends a line written from the values (the parts at their defaults left out).
    void AddLayoutInfo(const QString& fieldName, const QString& top, const QString& left, int width,
                       int height, const QString& caption,
                       TQVXLabelPosition captionPosition = lpTopLeft, int captionWidth = -1,
                       TAlignment captionAlignment = taRightJustify);
    // A default layout of every field of the data set: one field per row (side by
    // side with side captions), sub-object fields indented, a description beside
    // its reference. The caption is captionPropertyName when the field has a
    // non-empty text property of that name, else "DisplayLabel".
    void CreateLayoutFromDataSet(TDataSet* dataSet, TQVXLabelPosition labelPosition,
                                 const QString& captionPropertyName, TAlignment captionAlignment,
                                 int captionWidth = DefaultLayoutCaptionWidth);
    // The same for the fields named in fieldList (split at delimiter, double
    // quotes grouping, blanks also separating); unknown names are skipped.
    void CreateLayoutFromFieldList(TDataSet* dataSet, const QString& fieldList, QChar delimiter,
                                   TQVXLabelPosition labelPosition,
                                   const QString& captionPropertyName, TAlignment captionAlignment,
                                   int captionWidth = DefaultLayoutCaptionWidth);

private:
    void ParseLines();
    void AddFieldLine(TField* field, QString& top, QString& left, TQVXLabelPosition labelPosition,
                      const QString& captionPropertyName, TAlignment captionAlignment,
                      int captionWidth);

    std::vector<std::unique_ptr<TQVLayoutInfo>> FItems;
    bool FUpdating = false;
};
