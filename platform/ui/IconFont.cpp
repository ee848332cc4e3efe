#include "platform/ui/IconFont.h"

#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Styles.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Designed names that the pinned font no longer has, with the icon that took
// their place.
struct TIconAlias {
    const char* Designed;
    const char* Font;
};
constexpr TIconAlias IconAliases[] = {
    {"hand-left", "hand-back-left"},
};

// Every icon the program names, grouped by who shows it; a name shared by
// several groups stands in the first.
constexpr const char* ProgramIcons[] = {
    // editor pop-up menu of the data-aware controls
    "folder-open",
    "content-save",
    "file-find",
    "file-remove",
    // fields-layout dialog
    "arrow-down-bold",
    "arrow-up-bold",
    "check",
    "close",
    // shared data-set and dialog actions
    "magnify",
    "arrow-left-thick",
    "arrow-left-bold",
    "arrow-right-bold",
    "arrow-right-thick",
    "note-text",
    "file-check",
    "content-duplicate",
    "redo",
    "undo",
    "star",
    // button edit of the date and time kinds
    "calendar",
    // player frame
    "arrow-right-circle",
    "arrow-down-bold-circle",
    "basketball-hoop",
    "alpha-e-box",
    "hospital-box",
    // bench row
    "arrow-left-circle",
    "arrow-up-circle",
    "chair-rolling",
    "basketball",
    // scoreboard
    "timer",
    "stop-circle",
    "arrow-left-drop-circle",
    "arrow-right-drop-circle",
    "hand-left",
    "alert-circle",
    // shot-map dialog
    "palette",
    "printer",
    "check-circle",
    "pen-off",
    "close-octagon",
    "help-circle",
    // game editor's pages
    "home-circle",
    "account",
    "star-circle",
    "account-outline",
    "dice-3",
    // structure editor's tree
    "checkbox-marked-outline",
    "cancel",
    // reference buttons (with "magnify" and "close")
    "dots-horizontal",
    // blob panel's generic viewer and multi-value control
    "eye",
    "delete",
    "file-pdf-box",
    "plus",
    "minus",
    "broom",
    // main window's tool bars
    "menu",
    "fullscreen",
    "cog",
    // main window's menu pane and settings pane
    "file-plus",
    "content-save-edit",
    "history",
    "close-box",
    "restore",
    "timeline-text",
    "chart-bar",
    "swap-horizontal",
    "target",
    "language-html5",
    "file-excel",
    "information",
    "exit-to-app",
    "format-font",
    "translate",
    "palette-swatch",
    // game editor's tool bar and buttons (with "plus" and "delete")
    "pencil",
    "image",
    "image-off",
    "content-save-all",
};

struct TIconFontState {
    bool Loaded = false;
};

TIconFontState& State() {
    static TIconFontState state;
    return state;
}

char32_t LookUp(const QByteArray& name) {
    const TIconCodepoint* begin = IconFontTable::Entries;
    const TIconCodepoint* end = begin + IconFontTable::Count;
    const auto it =
        std::lower_bound(begin, end, name, [](const TIconCodepoint& e, const QByteArray& n) {
            return std::strcmp(e.Name, n.constData()) < 0;
        });
    return it != end && name == it->Name ? it->Codepoint : 0;
}

void DrawPlaceholder(QPainter& painter, const QRectF& rect, const QColor& color) {
    const qreal side = std::min(rect.width(), rect.height());
    const qreal inset = side / 8;
    const QRectF box(rect.center().x() - side / 2 + inset, rect.center().y() - side / 2 + inset,
                     side - 2 * inset, side - 2 * inset);
    QPen pen(color, std::max<qreal>(1.0, side / 12));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
}

// Below this a glyph melts into its ground (white on a light window).
constexpr double MinGlyphContrast = 1.5;

// The glyph's colour: the list's font colour, unless it would vanish on the
// ground the mode draws it on (the window, or the selection); then the list's
// mask colour, the other colour of the designed pair, when that shows better.
QColor VisibleGlyphColor(const QColor& font, const QColor& mask, QIcon::Mode mode) {
    const QPalette palette = QGuiApplication::palette();
    const QColor ground =
        palette.color(mode == QIcon::Selected ? QPalette::Highlight : QPalette::Window);
    if (!mask.isValid() || ContrastRatio(font, ground) >= MinGlyphContrast ||
        ContrastRatio(mask, ground) <= ContrastRatio(font, ground))
        return font;
    return mask;
}

// Draws one icon of a list; it reads the list's colour at each paint, so an
// icon handed out before a theme change shows the new colours.
class TIconFontEngine : public QIconEngine {
public:
    TIconFontEngine(const TIconFontImageList* list, char32_t codepoint, TColor fontColor)
        : FList(list), FCodepoint(codepoint), FFontColor(fontColor) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State /*state*/) override {
        QColor color =
            VisibleGlyphColor(TColorToQColor(FList ? FList->FontColor() : FFontColor),
                              FList ? TColorToQColor(FList->MaskColor()) : QColor(), mode);
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        DrawIconGlyph(*painter, rect, FCodepoint, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap result(size * scale);
        result.fill(Qt::transparent);
        result.setDevicePixelRatio(scale);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TIconFontEngine(*this); }
    QString key() const override { return QStringLiteral("TIconFontEngine"); }

private:
    QPointer<const TIconFontImageList> FList;
    char32_t FCodepoint;
    TColor FFontColor; // used once the list is gone
};

} // namespace

// ---------------------------------------------------------------------------
// The font and its names

void LoadIconFont(const QString& fileName) {
    auto& state = State();
    if (state.Loaded)
        return;
    const QString path =
        fileName.isEmpty() ? QDir(StagedImagesFolder()).filePath(IconFontFileName) : fileName;
    const QStringList families = AddFontFile(path);
    if (!families.contains(IconFontFamily))
        throw EFOpenError(QStringLiteral("Font file \"%1\" does not hold the font \"%2\"")
                              .arg(path, IconFontFamily));
    state.Loaded = true;
}

bool IconFontLoaded() {
    return State().Loaded;
}

void UnloadIconFontForTests() {
    State() = TIconFontState();
}

QString ResolveIconName(const QString& name) {
    for (const auto& alias : IconAliases)
        if (name == QLatin1String(alias.Designed))
            return QString::fromLatin1(alias.Font);
    return name;
}

char32_t IconCodepoint(const QString& name) {
    const QString resolved = ResolveIconName(name);
    for (const QChar c : resolved)
        if (c.unicode() > 0x7F)
            return 0;
    return LookUp(resolved.toLatin1());
}

const QStringList& ProgramIconNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const char* name : ProgramIcons)
            list.append(QString::fromLatin1(name));
        return list;
    }();
    return names;
}

QStringList MissingIconNames(const QStringList& names) {
    QStringList missing;
    for (const QString& name : names)
        if (IconCodepoint(name) == 0 && !missing.contains(name))
            missing.append(name);
    return missing;
}

void CheckIconNames(const QStringList& names) {
    const QStringList missing = MissingIconNames(names);
    if (!missing.isEmpty())
        throw Exception(QStringLiteral("The icon font has no icon named: %1")
                            .arg(missing.join(QStringLiteral(", "))));
}

void CheckProgramIconNames() {
#ifndef NDEBUG
    CheckIconNames(ProgramIconNames());
#endif
}

void DrawIconGlyph(QPainter& painter, const QRectF& rect, char32_t codepoint, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (codepoint == 0 || !IconFontLoaded()) {
        DrawPlaceholder(painter, rect, color);
    } else {
        QFont font(IconFontFamily);
        // Only this font: a fallback font would draw a wrong picture.
        font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setPixelSize(std::max(1, int(std::min(rect.width(), rect.height()))));
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&codepoint, 1));
    }
    painter.restore();
}

// ---------------------------------------------------------------------------
// The image list

namespace {

TIconFontImageList::TColorRule& IconColorRule() {
    static TIconFontImageList::TColorRule rule;
    return rule;
}

} // namespace

TIconFontImageList::TIconFontImageList(QObject* owner, int size)
    : QObject(owner), FSize(std::max(1, size)) {
    // A preview (a styled subtree) is not a change of the program's theme: the
    // lists follow the theme only.
    connect(&TStyleNotifier::Instance(), &TStyleNotifier::StyleChanged, this,
            &TIconFontImageList::ApplyColorRule);
}

void TIconFontImageList::SetColorRule(TColorRule rule) {
    IconColorRule() = std::move(rule);
}

const TIconFontImageList::TColorRule& TIconFontImageList::ColorRule() {
    return IconColorRule();
}

void TIconFontImageList::ApplyColorRule(const QString& styleName) {
    const TColorRule& rule = IconColorRule();
    if (!rule)
        return;
    TColor fontColor = FFontColor;
    TColor maskColor = FMaskColor;
    rule(styleName, fontColor, maskColor);
    SetFontColor(fontColor);
    SetMaskColor(maskColor);
}

TIconFontImageList::~TIconFontImageList() = default;

void TIconFontImageList::SetFontColor(TColor value) {
    if (FFontColor == value)
        return;
    FFontColor = value;
    emit Changed();
}

void TIconFontImageList::SetMaskColor(TColor value) {
    if (FMaskColor == value)
        return;
    FMaskColor = value;
    emit Changed();
}

void TIconFontImageList::SetSize(int value) {
    value = std::max(1, value);
    if (FSize == value)
        return;
    FSize = value;
    emit Changed();
}

int TIconFontImageList::Add(const QString& name) {
    FItems.push_back({name, IconCodepoint(name)});
    emit Changed();
    return Count() - 1;
}

void TIconFontImageList::AddNames(const QStringList& names) {
    for (const QString& name : names)
        FItems.push_back({name, IconCodepoint(name)});
    emit Changed();
}

void TIconFontImageList::Clear() {
    FItems.clear();
    emit Changed();
}

int TIconFontImageList::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)].Name == name)
            return i;
    return -1;
}

void TIconFontImageList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Icon index out of bounds (%1)").arg(index));
}

QString TIconFontImageList::Name(int index) const {
    CheckIndex(index);
    return FItems[std::size_t(index)].Name;
}

char32_t TIconFontImageList::Codepoint(int index) const {
    CheckIndex(index);
    return FItems[std::size_t(index)].Codepoint;
}

QIcon TIconFontImageList::Icon(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return QIcon(new TIconFontEngine(this, FItems[std::size_t(index)].Codepoint, FFontColor));
}

QIcon TIconFontImageList::Icon(const QString& name) const {
    return Icon(IndexOf(name));
}

QPixmap TIconFontImageList::Pixmap(int index, int size) const {
    if (index < 0 || index >= Count())
        return {};
    const int side = size > 0 ? size : FSize;
    return Icon(index).pixmap(QSize(side, side));
}
