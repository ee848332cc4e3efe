#pragma once

// Small shared pieces of the foundation library: the places of a caption beside
// its editor, two owning lists and the reader of a file's version information.

#include "platform/rtl/Classes.h"

#include <QString>

#include <memory>
#include <vector>

// Forced letter case of a text field or attribute (fields and model attributes share it).
enum TQVCharCase { ccNormal, ccUpperCase, ccLowerCase };

// Where a caption stands relative to its editor: 0-2 above, 3-5 below, 6-11 beside.
enum TQVXLabelPosition {
    lpTopLeft,
    lpTopCenter,
    lpTopRight,
    lpBottomLeft,
    lpBottomCenter,
    lpBottomRight,
    lpLeftTop,
    lpLeftMiddle,
    lpLeftBottom,
    lpRightTop,
    lpRightMiddle,
    lpRightBottom,
};
constexpr int QVXLabelPositionCount = 12;

inline bool IsTopLabelPosition(TQVXLabelPosition p) {
    return p <= lpTopRight;
}
inline bool IsBottomLabelPosition(TQVXLabelPosition p) {
    return p >= lpBottomLeft && p <= lpBottomRight;
}

// The names layout lines use: the enumeration names without "lp" ("TopLeft").
QString LabelPositionToStr(TQVXLabelPosition position);
// Ignores case; false for a name that is no position.
bool TryStrToLabelPosition(const QString& name, TQVXLabelPosition& position);

// A list of objects that frees every object it holds when cleared or destroyed.
class TQVObjectList : public TObject {
public:
    TQVObjectList() = default;
    ~TQVObjectList() override;
    TQVObjectList(const TQVObjectList&) = delete;
    TQVObjectList& operator=(const TQVObjectList&) = delete;

    int Count() const { return int(FItems.size()); }
    TObject* Items(int index) const; // raises EListError out of range
    int Add(std::unique_ptr<TObject> object);
    void Insert(int index, std::unique_ptr<TObject> object);
    int IndexOf(const TObject* object) const;
    // Frees the object at index.
    void Delete(int index);
    // Removes the object without freeing it; ownership goes to the caller.
    std::unique_ptr<TObject> Extract(TObject* object);
    void Clear();

private:
    std::vector<std::unique_ptr<TObject>> FItems;
    void CheckIndex(int index) const;
};

// A string list that frees the objects attached to its lines when cleared or
// destroyed.
class TQVObjectStringList : public TStringList {
public:
    TQVObjectStringList() : TStringList(true) {}
    // The object of the line holding name, or none. Binary search: the list
    // must be sorted.
    TObject* FindObject(const QString& name) const;
};

// Frees the object of every line, clears each line, then clears the list.
void FreeStringsObjects(TStringList& list);

// Reads a file's version information: the four numbers of the file version,
// all 0 when the file has none, and, when list is given, 13 lines appended in
// the order "OriginalFileName", "ProductName", "InternalName", "ProductVersion",
// "FileVersion", "FileDescription", "CompanyName", "LegalCopyright",
// "LegalTradeMarks", "Comments", "CompanyURL", "ProductURL", "Email-Support".
// On this platform only the program file carries version information, taken
// from the build's version constants.
void GetFileVersionInfoStrings(const QString& fileName, int& major, int& minor, int& release,
                               int& build, TStringList* list);

// The numbers of a file version held as two 32-bit words (major.minor, release.build).
void SplitFileVersion(quint32 mostSignificant, quint32 leastSignificant, int& major, int& minor,
                      int& release, int& build);
