#pragma once

// The program's icons: glyphs of the "Material Design Icons" font, found by
// their names ("basketball", "arrow-right-circle", ...) through the name ->
// code point table that the build reads from the font package, and drawn in
// the colours an icon list is given for the active theme.

#include "platform/gui/Graphics.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

class QPainter;

// The font's file in the images folder and its family once loaded.
inline const QString IconFontFileName = QStringLiteral("Material Design Icons Desktop.ttf");
inline const QString IconFontFamily = QStringLiteral("Material Design Icons");

// One icon of the font's table; the table is generated at build time, sorted
// by name.
struct TIconCodepoint {
    const char* Name;
    char32_t Codepoint;
};
namespace IconFontTable {
extern const TIconCodepoint Entries[];
extern const std::size_t Count;
} // namespace IconFontTable

// Loads the icon font from a file (empty: the images folder's). Loading it
// again does nothing. A missing or unreadable file raises EFOpenError naming it.
void LoadIconFont(const QString& fileName = {});
// Whether the icon font has been loaded; until then lists draw placeholders.
bool IconFontLoaded();
// Forgets the loaded icon font (tests).
void UnloadIconFontForTests();

// The name the font uses for a name of the program: the name itself, or its
// replacement when the font renamed the icon.
QString ResolveIconName(const QString& name);
// The code point of a name after aliases; 0 when the font has no such icon.
char32_t IconCodepoint(const QString& name);

// Every icon name that the program's windows and controls use.
const QStringList& ProgramIconNames();
// The names of the list that the font lacks after aliases, in the list's order.
QStringList MissingIconNames(const QStringList& names);
// Raises one Exception naming every name of the list that the font lacks.
void CheckIconNames(const QStringList& names);
// Start-up: in a debug build, a program icon name that the font lacks stops the
// start-up (CheckIconNames); a release build draws the placeholder instead.
void CheckProgramIconNames();

// Draws an icon into rect: the glyph of the code point, or the placeholder (a
// crossed box) when the code point is 0 or the font is not loaded.
void DrawIconGlyph(QPainter& painter, const QRectF& rect, char32_t codepoint, const QColor& color);

// An image list of font icons, by name and index. FontColor and MaskColor are
// designed colours (system colours resolved by the active style when drawn);
// the icon is drawn in FontColor on a transparent background, MaskColor being
// the colour that stands for transparency. A FontColor that would vanish on the
// ground the icon sits on (the window; the selection for a selected item), as
// the highlight text does on a light window, gives way to MaskColor when that
// shows better. Icons made by the list follow later
// changes of its colours. When the program's theme changes, every list takes
// its colours anew from the icon colour rule.
class TIconFontImageList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int MaskColor READ MaskColor WRITE SetMaskColor)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
public:
    explicit TIconFontImageList(QObject* owner = nullptr, int size = 16);
    ~TIconFontImageList() override;

    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    TColor MaskColor() const { return FMaskColor; }
    void SetMaskColor(TColor value);
    // Width and height of the icons in pixels.
    int Size() const { return FSize; }
    void SetSize(int value);

    // The colours of the icons under a style. The rule belongs to the program
    // (its start-up sets it once); without one the lists keep their colours.
    using TColorRule =
        std::function<void(const QString& styleName, TColor& fontColor, TColor& maskColor)>;
    static void SetColorRule(TColorRule rule);
    static const TColorRule& ColorRule();
    // Takes the rule's colours for the style (nothing without a rule).
    void ApplyColorRule(const QString& styleName);

    // Whether the list draws placeholders because the font is not loaded.
    static bool FontMissing() { return !IconFontLoaded(); }

    // Adds an icon and returns its index. A name the font lacks is kept and
    // drawn as the placeholder.
    int Add(const QString& name);
    // Adds each name in turn.
    void AddNames(const QStringList& names);
    void Clear();
    int Count() const { return int(FItems.size()); }
    // -1 when the list has no icon of that name (compared as given).
    int IndexOf(const QString& name) const;
    // Raises EListError for an index out of range.
    QString Name(int index) const;
    char32_t Codepoint(int index) const;

    // An index out of range (such as -1, "no image") gives a null icon/pixmap.
    QIcon Icon(int index) const;
    QIcon Icon(const QString& name) const;
    // size 0: the list's size.
    QPixmap Pixmap(int index, int size = 0) const;

signals:
    // Colours, size or icons changed: bound buttons repaint.
    void Changed();

private:
    struct TItem {
        QString Name;
        char32_t Codepoint;
    };
    void CheckIndex(int index) const;

    std::vector<TItem> FItems;
    TColor FFontColor = clBtnText;
    TColor FMaskColor = clBtnFace;
    int FSize = 16;
};
