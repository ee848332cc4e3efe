// The score row of the shipped PDF game sheet for every shape of game the
// quarters can take, exported as the program does (ExportGameToPDF) and read
// back with pdftotext. The pages are left as PNG in
// <build>/tests/reports/pdf-merge/ for a person to look at.

#include "reports/DebenuQuickPDF.h"

#include "foundation/QVMultiLanguage.h"
#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/pdf/PDFBaseCheck.h"
#include "support/ProcessGuards.h"
#include "support/ProcessTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <numeric>
#include <vector>

namespace {

// The score rows' words by column, from pdftotext -bbox (points from the top
// left): the title row (176 to 192), our row (192 to 210) and theirs (210 to
// 228); the columns 1st to 4th, the fifth and Final are centred at 284 to 534.
struct TScoreRows {
    QStringList Title, Team, Opponents;
};
constexpr double ColumnCentres[] = {284, 334, 384, 434, 484, 534};

TScoreRows ReadScoreRows(const QString& pdf) {
    const QString html = RunTool(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    static const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                         "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    TScoreRows rows;
    for (QStringList* row : {&rows.Title, &rows.Team, &rows.Opponents})
        *row = QStringList(qsizetype(std::size(ColumnCentres)));
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
        const double x = (m.captured(1).toDouble() + m.captured(3).toDouble()) / 2;
        const double y = (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2;
        QStringList* row = y > 176 && y < 192   ? &rows.Title
                           : y > 192 && y < 210 ? &rows.Team
                           : y > 210 && y < 228 ? &rows.Opponents
                                                : nullptr;
        for (std::size_t c = 0; row && c < std::size(ColumnCentres); ++c)
            if (qAbs(x - ColumnCentres[c]) < 20)
                (*row)[qsizetype(c)] += m.captured(5);
    }
    return rows;
}

struct TShape {
    const char* Name;
    // One letter a quarter, in the game's order: T regular, S extra time.
    const char* Quarters;
    std::vector<int> Team, Opponents; // points scored in each quarter
    // The sheet's columns 1st, 2nd, 3rd, 4th and the fifth: its title and the
    // two rows ("" where the column stays empty).
    QStringList Title, TeamRow, OpponentsRow;
};

class MergePDFQuarterRowTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    TSettingsPathGuard settings;
    TShellOpener savedOpener;

    void SetUp() override {
        TestApp();
        SetTranslateLanguage(mlEnglish);
        settings.Set(folder.filePath("user"));
        SetProgramFolder(StagePath(QStringLiteral("bin")));
        SetPDFBaseCheck({});
        FreeCNSettings();
        savedOpener = SetShellOpener([](const QUrl&) { return true; });
    }
    void TearDown() override {
        SetShellOpener(savedOpener);
        SetPDFBaseCheck({});
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    // A started game of that shape, Lions against Tigers.
    static TInstantRef<TCNGame> Game(const TShape& shape) {
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->Team()->SetDescription(QStringLiteral("Lions"));
        game->Opponents()->SetDescription(QStringLiteral("Tigers"));
        const QString quarters = QString::fromLatin1(shape.Quarters);
        const qsizetype regular = quarters.indexOf(u'S');
        game->SetRegular_quarter_count(int(regular < 0 ? quarters.size() : regular));
        game->SetStatusEnum(spInCorso);
        // A regular quarter after an extra time is one added to a decided game.
        int team = 0, opponents = 0;
        for (qsizetype i = 0; i < quarters.size(); ++i) {
            TCNQuarter* quarter = i == 0 ? game->GetQuarters(0) : game->NewQuarter();
            quarter->SetExtratime(quarters[i] == u'S');
            team += shape.Team[std::size_t(i)];
            opponents += shape.Opponents[std::size_t(i)];
            quarter->SetTeamPoints(team);
            quarter->SetOpponents_Points(opponents);
        }
        game->Team()->SetPoints(team);
        game->Opponents()->SetPoints(opponents);
        return game;
    }
};

const QStringList OT = {"1st", "2nd", "3rd", "4th", "OT"};

const TShape Shapes[] = {
    {"FourQuarters",
     "TTTT",
     {20, 18, 22, 15},
     {17, 21, 19, 16},
     OT,
     {"20", "18", "22", "15", ""},
     {"17", "21", "19", "16", ""}},
    // Lions 11 - Tigers 10 after 8-8 and 10-10.
    {"TwoExtraTimes",
     "TTTTSS",
     {5, 3, 0, 0, 2, 1},
     {2, 2, 2, 2, 2, 0},
     OT,
     {"5", "3", "0", "0", "3"},
     {"2", "2", "2", "2", "2"}},
    {"OneQuarterAndExtraTime",
     "TS",
     {7, 2},
     {7, 1},
     OT,
     {"7", "", "", "", "2"},
     {"7", "", "", "", "1"}},
    {"TwoQuartersAndExtraTime",
     "TTS",
     {10, 8, 4},
     {9, 9, 3},
     OT,
     {"10", "8", "", "", "4"},
     {"9", "9", "", "", "3"}},
    {"TwoHalves", "TT", {30, 35}, {28, 31}, OT, {"30", "35", "", "", ""}, {"28", "31", "", "", ""}},
    {"FiveQuarters",
     "TTTTT",
     {9, 8, 7, 6, 5},
     {8, 8, 8, 8, 2},
     {"1st", "2nd", "3rd", "4th", "5th"},
     {"9", "8", "7", "6", "5"},
     {"8", "8", "8", "8", "2"}},
    {"SixPeriods",
     "TTTTTT",
     {4, 6, 2, 8, 5, 3},
     {6, 4, 6, 2, 1, 1},
     {"1st", "2nd", "3rd", "4th", "5th-6th"},
     {"4", "6", "2", "8", "8"},
     {"6", "4", "6", "2", "2"}},
    // After an extra time the user added a regular quarter to the decided game.
    {"QuarterAddedAfterExtraTime",
     "TTTTST",
     {10, 10, 10, 10, 6, 3},
     {10, 10, 10, 10, 5, 9},
     {"1st", "2nd", "3rd", "4th", "5th+OT"},
     {"10", "10", "10", "10", "9"},
     {"10", "10", "10", "10", "14"}},
};

// A row's cells as one line, for the failure messages.
std::string Line(const QStringList& cells) {
    return cells.join(QStringLiteral(" | ")).toStdString();
}

int Sum(const QStringList& cells) {
    return std::accumulate(cells.begin(), cells.end(), 0,
                           [](int total, const QString& cell) { return total + cell.toInt(); });
}

// Each team's row adds up to its final score, every quarter under its column.
TEST_F(MergePDFQuarterRowTest, TheScoreRowAddsUpToTheFinalScoreForEveryShapeOfGame) {
    for (const TShape& shape : Shapes) {
        SCOPED_TRACE(shape.Name);
        TInstantRef<TCNGame> game = Game(shape);
        const QString gameFile = folder.filePath(QString::fromLatin1(shape.Name) + ".cngame");
        ExportGameToPDF(game.get(), gameFile, 0);
        const QString output =
            folder.filePath(QStringLiteral("GameSheet_%1.pdf").arg(QLatin1String(shape.Name)));
        const TScoreRows rows = ReadScoreRows(output);
        const int team = game->Team()->Points(), opponents = game->Opponents()->Points();
        EXPECT_EQ(Line(rows.Title), Line(shape.Title + QStringList{"Final"}));
        EXPECT_EQ(Line(rows.Team), Line(shape.TeamRow + QStringList{QString::number(team)}));
        EXPECT_EQ(Line(rows.Opponents),
                  Line(shape.OpponentsRow + QStringList{QString::number(opponents)}));
        EXPECT_EQ(Sum(rows.Team.mid(0, 5)), team);
        EXPECT_EQ(Sum(rows.Opponents.mid(0, 5)), opponents);
        // For a person to look at.
        const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/pdf-merge");
        QDir().mkpath(png);
        RunTool(QStringLiteral("pdftoppm"),
                {"-r", "80", "-png", "-singlefile", output,
                 png + QStringLiteral("/QuarterRow_") + QLatin1String(shape.Name)});
    }
}

// Working the row out is no change of the game: exporting does not make it
// ask to be saved.
TEST_F(MergePDFQuarterRowTest, WorkingOutTheRowLeavesTheGameUnchanged) {
    TInstantRef<TCNGame> game = Game(Shapes[1]);
    game->Unchanged();
    ASSERT_FALSE(game->IsChanged());
    game->RecalcScoreColumns();
    EXPECT_FALSE(game->IsChanged());
    EXPECT_EQ(game->Team()->ScoreColumn(ScoreQuarterColumns), QStringLiteral("3"));
    // Nor is it written to the file.
    game->SaveToFile(folder.filePath("saved.cngame"));
    QFile saved(folder.filePath("saved.cngame"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_FALSE(bytes.contains("Overtime_"));
    EXPECT_FALSE(bytes.contains("Quarter1_Points"));
}

} // namespace
