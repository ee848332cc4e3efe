// The shipped Excel templates filled with the fixture game and opened by a
// real spreadsheet engine (LibreOffice Calc, headless): what it shows after
// recalculating is what a user would see.

#include "ExportFixture.h"

#include "platform/xlsx/XlsxPackage.h"
#include "reports/DExportFlexCel.h"
#include "support/TimeLimits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using ExcelInOffice = ExportTest;

// The workbook's first sheet as CSV rows, converted by soffice with its own
// profile and a pinned locale.
QList<QStringList> ConvertToCsv(const QString& workbook, const QString& folder) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        ADD_FAILURE() << "soffice is not installed (libreoffice-calc-nogui)";
        return {};
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("LANG", "C.UTF-8");
    env.insert("HOME", folder);
    process.setProcessEnvironment(env);
    process.start(soffice,
                  {"--headless", "--norestore",
                   "-env:UserInstallation=" + QUrl::fromLocalFile(folder + "/profile").toString(),
                   "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", folder,
                   workbook});
    if (!process.waitForFinished(HangLimitMs(240000)) || process.exitCode() != 0) {
        ADD_FAILURE() << "soffice failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QFile csv(folder + "/" + QFileInfo(workbook).completeBaseName() + ".csv");
    if (!csv.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no CSV from soffice";
        return {};
    }
    QList<QStringList> rows;
    for (const QByteArray& line : csv.readAll().split('\n')) {
        // The templates hold no commas or quotes inside cells.
        rows << QString::fromUtf8(line).remove('"').remove('\r').split(',');
    }
    return rows;
}

int FindRow(const QList<QStringList>& rows, const QString& first, int from = 0) {
    for (int i = from; i < rows.size(); ++i)
        if (!rows[i].isEmpty() && rows[i][0] == first)
            return i;
    return -1;
}

// The box score of a team: a player's row, the team's own row and the
// totals row, which is the sum of the rows above it. The team's row holds
// the team rebounds, which the team's REB counts; the bench technicals stand
// beside the box, not in its TF, which counts the players' technicals as the
// team's shot map does. So the totals are the team's own figures.
void CheckBox(const QList<QStringList>& rows, int header, TCNTeam* team) {
    ASSERT_GE(header, 0);
    // Both on each side, so that no zero passes for them.
    ASSERT_GT(team->FoulsCount(), 0);
    ASSERT_GT(team->Tot_TeamRebs(), 0);
    EXPECT_EQ(rows[header].value(0), team->Description());
    EXPECT_EQ(rows[header].value(11), "Bench technicals");
    EXPECT_EQ(rows[header].value(14), QString::number(team->FoulsCount()));
    EXPECT_EQ(rows[header + 1].value(13), "REB");
    EXPECT_EQ(rows[header + 1].value(18), "PF");
    EXPECT_EQ(rows[header + 1].value(19), "TF");
    int fouls = 0, technicals = 0, rebounds = 0;
    for (int i = 0; i < team->PlayersCount(); ++i) {
        TCNPlayer* p = team->GetPlayers(i);
        const QStringList& row = rows.value(header + 2 + i);
        EXPECT_EQ(row.value(0), QString::number(p->Number()));
        EXPECT_EQ(row.value(1), p->PlayerSurname());
        EXPECT_EQ(row.value(3), PlayedTimeStr(p->Played_Time()));
        EXPECT_EQ(row.value(4), QString::number(p->Total_Points()))
            << p->PlayerSurname().toStdString();
        EXPECT_EQ(row.value(13), QString::number(p->Total_Rebounds()));
        EXPECT_EQ(row.value(18), QString::number(p->Counter(scKO_PF)));
        EXPECT_EQ(row.value(19), QString::number(p->Counter(scKO_TF)));
        fouls += p->Counter(scKO_PF);
        technicals += p->Counter(scKO_TF);
        rebounds += p->Total_Rebounds();
    }
    const QStringList& own = rows.value(header + 2 + team->PlayersCount());
    EXPECT_EQ(own.value(0), "Team");
    EXPECT_EQ(own.value(13), QString::number(team->Tot_TeamRebs()));
    EXPECT_EQ(own.value(18), "");
    EXPECT_EQ(own.value(19), "");
    const QStringList& totals = rows.value(header + 3 + team->PlayersCount());
    EXPECT_EQ(totals.value(0), "Totals");
    EXPECT_EQ(totals.value(4), QString::number(team->Points())); // summed by the engine
    EXPECT_EQ(totals.value(13), QString::number(team->Total_Rebounds()));
    EXPECT_EQ(team->Total_Rebounds(), rebounds + team->Tot_TeamRebs());
    EXPECT_EQ(totals.value(18), QString::number(team->Counter(scKO_PF)));
    EXPECT_EQ(totals.value(19), QString::number(team->Counter(scKO_TF)));
    EXPECT_EQ(team->Counter(scKO_PF), fouls);
    EXPECT_EQ(team->Counter(scKO_TF), technicals);
}

void CheckQuarters(const QList<QStringList>& rows, TCNGame* game) {
    const int header = FindRow(rows, "Quarters");
    ASSERT_GE(header, 0);
    int own = 0, opp = 0, ownFouls = 0, oppFouls = 0;
    for (int q = 0; q < game->QuartersCount(); ++q) {
        const TCNQuarter* quarter = game->GetQuarters(q);
        const QStringList& row = rows.value(header + 2 + q);
        EXPECT_EQ(row.value(0), QString::number(quarter->Number()));
        EXPECT_EQ(row.value(2), QString::number(quarter->Team_Partial_Points()));
        EXPECT_EQ(row.value(3), QString::number(quarter->Opponents_Partial_Points()));
        own += quarter->Team_Partial_Points();
        opp += quarter->Opponents_Partial_Points();
        ownFouls += quarter->Team_Fouls();
        oppFouls += quarter->Opponents_Fouls();
    }
    // A quarter's fouls are all of a side's fouls in it, technicals included.
    EXPECT_EQ(rows.value(header + 1).value(6), "Fouls");
    EXPECT_EQ(rows.value(header + 1).value(7), "Opp");
    const QStringList& totals = rows.value(header + 2 + game->QuartersCount());
    EXPECT_EQ(totals.value(0), "Totals");
    EXPECT_EQ(totals.value(2), QString::number(own));
    EXPECT_EQ(totals.value(3), QString::number(opp));
    EXPECT_EQ(totals.value(6), QString::number(ownFouls));
    EXPECT_EQ(totals.value(7), QString::number(oppFouls));
}

TEST_F(ExcelInOffice, BothShippedTemplatesShowTheGameAsRecorded) {
    Game->Team()->AddFoul(); // the fixture's bench technicals are all the opponents'
    for (bool doubleTeam : {true, false}) {
        SCOPED_TRACE(doubleTeam ? "double team" : "single team");
        Game->SetDoubleTeam(doubleTeam);
        ExportGameToExcel(Game.get(), GameFile(), 0);
        const QString workbook = Root(doubleTeam ? "games/GameStatsDoubleTeam_final.xlsx"
                                                 : "games/GameStats_final.xlsx");
        ASSERT_TRUE(QFile::exists(workbook));
        QTemporaryDir folder;
        const QList<QStringList> rows = ConvertToCsv(workbook, folder.path());
        ASSERT_FALSE(rows.isEmpty());
        const QString title = rows[0].value(0);
        EXPECT_TRUE(title.startsWith(Game->Team()->Description() + " " +
                                     QString::number(Game->Team()->Points())))
            << title.toStdString();
        EXPECT_TRUE(title.endsWith(Game->Opponents()->Description())) << title.toStdString();
        EXPECT_EQ(rows.value(1).value(2), Game->Season());
        const int own = FindRow(rows, Game->Team()->Description(), 2);
        CheckBox(rows, own, Game->Team());
        if (doubleTeam)
            CheckBox(rows, FindRow(rows, Game->Opponents()->Description(), own + 1),
                     Game->Opponents());
        else
            EXPECT_EQ(FindRow(rows, Game->Opponents()->Description(), own + 1), -1);
        CheckQuarters(rows, Game.get());
        for (const QStringList& row : rows)
            EXPECT_FALSE(row.join(',').contains("Team fouls")) << row.join(',').toStdString();
    }
}

TEST_F(ExcelInOffice, ANameMergedOverTwoColumnsShowsOnEveryPlayerRow) {
    // The shipped template with each player's surname merged over the
    // surname and name columns.
    const QString box = Root("Templates/Other/Box.xlsx");
    TXlsxPackage package = ReadXlsxPackage(ReadAll(box), box);
    TXlsxPart* sheet = package.Find("xl/worksheets/sheet1.xml");
    ASSERT_NE(sheet, nullptr);
    const QByteArray name = QRegularExpression("<c r=\"C8\"[^>]*>.*?</c>")
                                .match(QString::fromUtf8(sheet->Data))
                                .captured(0)
                                .toUtf8();
    ASSERT_FALSE(name.isEmpty());
    sheet->Data.replace(name, "<c r=\"C8\" s=\"6\"/>");
    sheet->Data.replace("</mergeCells>", "<mergeCell ref=\"B8:C8\"/></mergeCells>");
    QFile file(box);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WriteXlsxPackage(package));
    file.close();

    Game->SetDoubleTeam(true);
    ExportGameToExcel(Game.get(), GameFile(), 1);
    QTemporaryDir folder;
    const QList<QStringList> rows = ConvertToCsv(Root("games/Box_final.xlsx"), folder.path());
    const int header = FindRow(rows, Game->Team()->Description(), 2);
    ASSERT_GE(header, 0);
    for (int i = 0; i < Game->Team()->PlayersCount(); ++i) {
        const QStringList& row = rows.value(header + 2 + i);
        EXPECT_EQ(row.value(1), Game->Team()->GetPlayers(i)->PlayerSurname()) << i;
        EXPECT_EQ(row.value(2), "") << i;
    }
    EXPECT_EQ(rows.value(header + 2 + Game->Team()->PlayersCount()).value(0), "Team");
}

} // namespace
