// Draws the base PDFs of the PDF export's game sheet: an A4 form with the
// game's details, the quarter scores, a QR code box and a table of twelve
// players and the totals for each team (GameSheetGeometry.h). The layout file
// GameSheet.layout writes the game's values into its boxes.
//
//   gamesheet PDF_FOLDER     writes PDF_FOLDER/GameSheet.pdf and
//                            PDF_FOLDER/GameSheetDoubleTeam.pdf

#include "GameSheetGeometry.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

using namespace GameSheet;

namespace {

// Ink is used for text and the team bands, Shade fills header cells, alternate rows and the
// totals, and Rule draws every frame line.
const QColor Ink(0x1F, 0x2A, 0x44);
const QColor Shade(0xE8, 0xEC, 0xF4);
const QColor Rule(0x9A, 0xA5, 0xBD);

// Sizes are in points, and because WriteSheet sets the resolution to 72, a point is also one unit
// of page coordinates.
QFont SheetFont(double size, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// Each call sets its own font and pen, so callers never have to restore painter state. The text
// sits 3 units inside the box's left and right edges.
void Label(QPainter& p, const QRectF& box, const QString& text, double size, bool bold,
           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(SheetFont(size, bold));
    p.setPen(Ink);
    p.drawText(box.adjusted(3, 0, -3, 0), int(align), text);
}

// The fill defaults to white, so a frame always paints over whatever lies beneath it rather than
// showing through.
void Frame(QPainter& p, const QRectF& box, const QColor& fill = Qt::white) {
    p.setPen(QPen(Rule, 0.6));
    p.setBrush(fill);
    p.drawRect(box);
}

// Only the subtitle depends on doubleTeam. The QR frame is left empty so the layout can fill it.
void DrawTitle(QPainter& p, bool doubleTeam) {
    Label(p, QRectF(PageLeft, 30, 400, 30), QStringLiteral("GAME SHEET"), 20, true);
    Label(p, QRectF(PageLeft, 60, 420, 16),
          doubleTeam ? QStringLiteral("Basketball game statistics - both teams scouted")
                     : QStringLiteral("Basketball game statistics"),
          9, false);
    Frame(p, QRectF(QrLeft, QrTop, QrSize, QrSize));
}

void DrawFields(QPainter& p) {
    // Each box is FieldHeight tall, with its label in 5-point capitals at the top left, which
    // leaves the lower part free for the value; for example, "Season" sits at 340,118 and is 110
    // wide.
    for (const TField& f : Fields) {
        const QRectF box(f.Left, f.Top, f.Width, FieldHeight);
        Frame(p, box);
        Label(p, QRectF(f.Left, f.Top + 1, f.Width, 7), QString::fromLatin1(f.Label).toUpper(), 5,
              false, Qt::AlignLeft | Qt::AlignTop);
    }
}

void DrawScores(QPainter& p, bool doubleTeam) {
    // Score columns start right after the team column: 223 + 6 × 50 = 523, which is exactly
    // PageWidth (559 − 36).
    double x = PageLeft + ScoreTeamWidth;
    Frame(p, QRectF(PageLeft, ScoreTop, ScoreTeamWidth, ScoreHeaderHeight), Shade);
    Label(p, QRectF(PageLeft, ScoreTop, ScoreTeamWidth, ScoreHeaderHeight),
          QStringLiteral("Score by quarter"), 7.5, true);
    for (const char* title : ScoreColumns) {
        Frame(p, QRectF(x, ScoreTop, ScoreColumnWidth, ScoreHeaderHeight), Shade);
        Label(p, QRectF(x, ScoreTop, ScoreColumnWidth, ScoreHeaderHeight),
              QString::fromLatin1(title), 7.5, true, Qt::AlignCenter);
        x += ScoreColumnWidth;
    }
    for (int row = 0; row < 2; ++row) {
        const double top = ScoreTop + ScoreHeaderHeight + row * ScoreRowHeight;
        Frame(p, QRectF(PageLeft, top, ScoreTeamWidth, ScoreRowHeight));
        x = PageLeft + ScoreTeamWidth;
        // Only the last column, the final score, is shaded in the team rows.
        for (size_t c = 0; c < std::size(ScoreColumns); ++c) {
            Frame(p, QRectF(x, top, ScoreColumnWidth, ScoreRowHeight),
                  c + 1 == std::size(ScoreColumns) ? Shade : Qt::white);
            x += ScoreColumnWidth;
        }
        Q_UNUSED(doubleTeam);
    }
}

void DrawTeam(QPainter& p, int team, bool doubleTeam) {
    // The team index (0 or 1) selects both the block's top and the title, and doubleTeam selects
    // which pair of titles is used.
    const double top = TeamTops[team];
    static const char* const Titles[2][2] = {{"OUR TEAM", "OPPONENTS"}, {"TEAM A", "TEAM B"}};
    // The band is filled with Ink, so its text is drawn in white directly instead of through
    // Label, which always uses Ink.
    Frame(p, QRectF(PageLeft, top, PageWidth, BandHeight), Ink);
    p.setPen(Qt::white);
    p.setFont(SheetFont(9, true));
    p.drawText(QRectF(PageLeft + 4, top, 100, BandHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(Titles[doubleTeam ? 1 : 0][team]));
    p.setFont(SheetFont(6.5));
    p.drawText(QRectF(PageLeft + 330, top, 40, BandHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("COACH"));

    double x = PageLeft;
    // Column widths add up to 30 + 203 + 6 × 40 + 50 = 523, so the header row spans PageWidth
    // exactly.
    const double header = top + BandHeight + 4;
    for (const TColumn& c : Columns) {
        Frame(p, QRectF(x, header, c.Width, HeaderHeight), Shade);
        Label(p, QRectF(x, header, c.Width, HeaderHeight), QString::fromLatin1(c.Title), 7.5, true,
              Qt::AlignCenter);
        x += c.Width;
    }
    // The player rows, the team row and the totals row.
    for (int row = 0; row <= PlayerRows + 1; ++row) {
        const double y = header + HeaderHeight + row * RowHeight;
        const bool teamRow = row == PlayerRows;
        const bool totals = row == PlayerRows + 1;
        x = PageLeft;
        for (const TColumn& c : Columns) {
            // Odd rows and the totals row are shaded, and even rows stay white.
            Frame(p, QRectF(x, y, c.Width, RowHeight), totals || row % 2 ? Shade : Qt::white);
            x += c.Width;
        }
        // The name cell is the second column, offset from the margin by the width of the first.
        const QRectF name(PageLeft + Columns[0].Width, y, Columns[1].Width, RowHeight);
        if (teamRow)
            Label(p, name, QStringLiteral("Team"), 7.5, false);
        else if (totals)
            Label(p, name, QStringLiteral("Totals"), 7.5, true);
    }
}

void DrawNotes(QPainter& p) {
    Frame(p, QRectF(PageLeft, NotesTop, PageWidth, NotesHeight));
    Label(p, QRectF(PageLeft, NotesTop + 1, 100, 8), QStringLiteral("NOTES"), 5, false,
          Qt::AlignLeft | Qt::AlignTop);
    // The footer line is placed below the notes box, which ends at 794, and is right-aligned to
    // the page margin.
    Label(p, QRectF(PageLeft, 800, PageWidth, 12), QStringLiteral("Scouted with Courtnote"), 6.5,
          false, Qt::AlignRight | Qt::AlignVCenter);
}

bool WriteSheet(const QString& fileName, bool doubleTeam) {
    QPdfWriter writer(fileName);
    // With one unit per point and zero margins, every Geometry coordinate maps directly to a
    // position measured from the page's top left corner.
    writer.setResolution(72); // one unit a point
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(doubleTeam ? QStringLiteral("Game sheet (both teams)")
                               : QStringLiteral("Game sheet"));
    writer.setCreator(QStringLiteral("Courtnote"));
    QPainter p;
    // If the painter cannot start on the writer, false is returned and the caller reports the file
    // as unwritable.
    if (!p.begin(&writer))
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    DrawTitle(p, doubleTeam);
    DrawFields(p);
    DrawScores(p, doubleTeam);
    DrawTeam(p, 0, doubleTeam);
    DrawTeam(p, 1, doubleTeam);
    DrawNotes(p);
    // The result of end() is returned so that a failure while finishing the PDF is reported as
    // well.
    return p.end();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gamesheet PDF_FOLDER\n");
        return 2;
    }
    // This must happen before QGuiApplication is built; it lets the tool run with no display
    // unless the caller has chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists, so the tool can rerun into the same
    // folder.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "gamesheet: cannot create %s\n", argv[1]);
        return 1;
    }
    // The first pass writes the single-team sheet and the second writes the double-team one, and
    // the first failure stops both.
    for (const bool doubleTeam : {false, true}) {
        const QString name = doubleTeam ? QStringLiteral("GameSheetDoubleTeam.pdf")
                                        : QStringLiteral("GameSheet.pdf");
        if (!WriteSheet(folder.filePath(name), doubleTeam)) {
            std::fprintf(stderr, "gamesheet: cannot write %s\n", qPrintable(folder.filePath(name)));
            return 1;
        }
    }
    return 0;
}
