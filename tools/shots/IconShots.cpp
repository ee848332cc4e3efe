/*
 * Builds three screenshot pages: a grid of every program icon with its name, one icon at five
 * sizes next to the placeholder for a missing name, and samples of the dot-matrix font. Each icon
 * page gets its lists from ThemedList, which colours them for the active style. IconLabel and
 * Caption make the centred labels that the layouts place. IconShots maps each shot name to the
 * function that builds its page.
 */
#include "Shots.h"

#include "model/CNUtils.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Styles.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Icons per grid row. Each icon also takes a second row below it for its caption.
constexpr int GridColumns = 6;

// An icon list in the colours the program gives it under the active theme.
std::unique_ptr<TIconFontImageList> ThemedList(int size) {
    // The list has no parent and belongs to the returned unique_ptr. Both colours start as clNone
    // and are then set by GetIconColorsForStyle for the active style.
    auto list = std::make_unique<TIconFontImageList>(nullptr, size);
    TColor fontColor = clNone, maskColor = clNone;
    GetIconColorsForStyle(TStyleManager::ActiveStyleName(), fontColor, maskColor);
    list->SetFontColor(fontColor);
    list->SetMaskColor(maskColor);
    return list;
}

QLabel* IconLabel(const TIconFontImageList& list, int index, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(list.Pixmap(index));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

std::unique_ptr<QWidget> IconGrid() {
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    auto* grid = new QGridLayout(page.get());
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    const auto list = ThemedList(32);
    list->AddNames(ProgramIconNames());
    for (int i = 0; i < list->Count(); ++i) {
        // Index 7 goes to row 2, column 1, and its caption to row 3 below it.
        const int row = i / GridColumns * 2, column = i % GridColumns;
        grid->addWidget(IconLabel(*list, i, page.get()), row, column);
        QString name = list->Name(i);
        // When the name resolves to a different one, the caption adds the resolved name on a
        // second line in parentheses.
        if (ResolveIconName(name) != name)
            name += QStringLiteral("\n(") + ResolveIconName(name) + QStringLiteral(")");
        grid->addWidget(Caption(name, page.get()), row + 1, column,
                        Qt::AlignTop | Qt::AlignHCenter);
    }
    return page;
}

// One icon at the sizes the windows use, and the placeholder of a missing name.
std::unique_ptr<QWidget> IconSizes() {
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(page.get());
    row->setSpacing(24);
    // Each size gets a new list holding the two names. Index 0 is captioned with the size alone,
    // for example "24 px", and any later index adds a "missing" line.
    for (const int size : {16, 20, 24, 32, 48}) {
        auto list = ThemedList(size);
        list->AddNames({QStringLiteral("basketball"), QStringLiteral("no-such-icon")});
        for (int i = 0; i < list->Count(); ++i) {
            auto* cell = new QVBoxLayout;
            cell->addWidget(IconLabel(*list, i, page.get()));
            cell->addWidget(Caption(QStringLiteral("%1 px%2").arg(size).arg(
                                        i == 0 ? QString() : QStringLiteral("\nmissing")),
                                    page.get()));
            row->addLayout(cell);
        }
    }
    return page;
}

std::unique_ptr<QWidget> DotMatrixSample() {
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page.get());
    // A 36-pixel font shared by every sample line in the column.
    QFont font(DotMatrixFontFamily);
    font.setPixelSize(36);
    const QStringList lines{
        QStringLiteral("HOME 87 - 79 GUESTS   Q4 09:58"),
        QStringLiteral("0123456789 :.,;!?+-*/=%#&@()[]{}<>$_'\"`^~|\\"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("ÀÁÂÃÄÆÇÈÉÊËÌÍÎÏÑÒÓÔÕÖŒÙÚÛÜŸ"),
        QStringLiteral("àáâãäæçèéêëìíîïñòóôõöœùúûüÿß"),
    };
    for (const QString& text : lines) {
        auto* label = new QLabel(text, page.get());
        label->setFont(font);
        column->addWidget(label);
    }
    // as the scoreboard shows it: lit lamps on a dark board, large enough to
    // judge the dots of accents and descenders
    QFont big = font;
    // Twice the pixel size of the sample lines above.
    big.setPixelSize(72);
    for (const QString& text :
         {QStringLiteral(" 87  12:34  79 "), QStringLiteral(" ÀÉÎÕÜ Çgjpqy ")}) {
        auto* board = new QLabel(text, page.get());
        board->setFont(big);
        board->setStyleSheet(QStringLiteral("background: black; color: #FFC000;"));
        column->addWidget(board, 0, Qt::AlignLeft);
    }
    return page;
}

} // namespace

std::vector<TShot> IconShots() {
    return {
        {QStringLiteral("icons"), IconGrid},
        {QStringLiteral("icon-sizes"), IconSizes},
        {QStringLiteral("dot-matrix-font"), DotMatrixSample},
    };
}
