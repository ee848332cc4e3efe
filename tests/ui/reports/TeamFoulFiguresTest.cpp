// One game with every kind of foul, and the figures that the team's shot map,
// the Excel workbook and the office prints show of it: each side's PF, TF and
// REB agree, and each column counts what its heading says.

#include "../court/CourtFixture.h"

#include "model/CNScoringLib.h"
#include "model/QVInstantPresentation.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/StdCtrls.h"
#include "platform/xlsx/XlsxPackage.h"
#include "platform/xlsx/XlsxRefs.h"
#include "platform/xlsx/XlsxTemplate.h"
#include "reports/DExportFlexCel.h"
#include "reports/DStampeOpenOffice.h"
#include "reports/FlexCelReport.h"
#include "reports/OOoComponents.h"
#include "support/GameBuilder.h"
#include "support/OfficeTesting.h"
#include "ui/court/FRiepilogoSquadra.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <map>

namespace {

// The cells of a filled workbook's first sheet: texts resolved, formulas kept.
class TSheetCells {
public:
    explicit TSheetCells(const QByteArray& workbook) {
        const TXlsxPackage package = ReadXlsxPackage(workbook, QStringLiteral("test.xlsx"));
        const QString strings =
            QString::fromUtf8(package.Find(QStringLiteral("xl/sharedStrings.xml"))->Data);
        QStringList texts;
        static const QRegularExpression item(QStringLiteral("<si><t[^>]*>(.*?)</t></si>"));
        for (const auto& m : item.globalMatch(strings))
            texts << m.captured(1);
        const QString sheet =
            QString::fromUtf8(package.Find(QStringLiteral("xl/worksheets/sheet1.xml"))->Data);
        static const QRegularExpression cell(
            QStringLiteral("<c r=\"([A-Z]+\\d+)\"([^>]*?)(?:/>|>(.*?)</c>)"));
        static const QRegularExpression value(QStringLiteral("<v>(.*?)</v>"));
        static const QRegularExpression formula(QStringLiteral("<f>(.*?)</f>"));
        for (const auto& m : cell.globalMatch(sheet)) {
            TCellRef at;
            ParseCellRef(m.captured(1), at);
            const QString v = value.match(m.captured(3)).captured(1);
            TCell& c = FCells[{at.Row, at.Col}];
            c.Formula = formula.match(m.captured(3)).captured(1);
            c.Text = m.captured(2).contains(QLatin1String("t=\"s\"")) ? texts.value(v.toInt()) : v;
        }
    }
    QString Text(int row, int col) const {
        const auto it = FCells.find({row, col});
        return it == FCells.end() ? QString() : it->second.Text;
    }
    // The first row from `from` on whose column `col` reads `text`; 0 when none.
    int FindRow(int col, const QString& text, int from = 1) const {
        for (const auto& [at, c] : FCells)
            if (at.first >= from && at.second == col && c.Text == text)
                return at.first;
        return 0;
    }
    int FindColumn(int row, const QString& text) const {
        for (const auto& [at, c] : FCells)
            if (at.first == row && c.Text == text)
                return at.second;
        return 0;
    }
    // A totals cell as the spreadsheet works it out: "SUM(X1:X9)" of the
    // numbers in its column.
    int Sum(int row, int col) const {
        const auto it = FCells.find({row, col});
        if (it == FCells.end())
            return -1;
        static const QRegularExpression sum(QStringLiteral("^SUM\\(([A-Z]+\\d+):([A-Z]+\\d+)\\)$"));
        const auto m = sum.match(it->second.Formula);
        if (!m.hasMatch())
            return -1;
        TCellRef first, last;
        ParseCellRef(m.captured(1), first);
        ParseCellRef(m.captured(2), last);
        int total = 0;
        for (int r = first.Row; r <= last.Row; ++r)
            total += Text(r, first.Col).toInt();
        return total;
    }

private:
    struct TCell {
        QString Text;
        QString Formula;
    };
    std::map<std::pair<int, int>, TCell> FCells;
};

// A shipped LibreOffice template as the recording office holds it: its named
// ranges, the cells' texts (the headings) and the comments that name the
// attribute each player column shows.
std::shared_ptr<TFakeDocumentData> ShippedSheet(const QString& name) {
    auto data = std::make_shared<TFakeDocumentData>();
    data->Kind = QStringLiteral("scalc");
    QFile file(SourcePath(QStringLiteral("resources/OfficeTemplates/%1/content.xml").arg(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    int row = 0, nextRow = 0, col = 0, cellCol = 0;
    bool inAnnotation = false;
    QString note, text;
    static const QRegularExpression area(
        QStringLiteral("^\\$?\\w+\\.\\$?([A-Z]+)\\$?(\\d+)(?::\\.\\$?([A-Z]+)\\$?(\\d+))?$"));
    while (!xml.atEnd()) {
        xml.readNext();
        const auto repeated = [&xml](const char* attribute) {
            const int n = xml.attributes().value(QLatin1String(attribute)).toInt();
            return n > 0 ? n : 1;
        };
        if (xml.isStartElement()) {
            if (xml.name() == u"table-row") {
                row = nextRow;
                nextRow = row + repeated("table:number-rows-repeated");
                col = 0;
            } else if (xml.name() == u"table-cell" || xml.name() == u"covered-table-cell") {
                cellCol = col;
                col += repeated("table:number-columns-repeated");
                text.clear();
            } else if (xml.name() == u"annotation") {
                inAnnotation = true;
                note.clear();
            } else if (xml.name() == u"p") {
                (inAnnotation ? note : text) +=
                    xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.name() == u"named-range") {
                const auto m = area.match(
                    xml.attributes().value(QLatin1String("table:cell-range-address")).toString());
                EXPECT_TRUE(m.hasMatch());
                TCellRef first, last;
                ParseCellRef(m.captured(1) + m.captured(2), first);
                last = first;
                if (m.hasCaptured(3))
                    ParseCellRef(m.captured(3) + m.captured(4), last);
                data->NamedRanges[xml.attributes().value(QLatin1String("table:name")).toString()] =
                    {QStringLiteral("Sheet1"), first.Col - 1, first.Row - 1, last.Col - 1,
                     last.Row - 1};
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"annotation") {
                inAnnotation = false;
                data->Cell(CellName(cellCol, row)).Annotation = note;
            } else if (xml.name() == u"table-cell" && !text.isEmpty()) {
                data->Cell(CellName(cellCol, row)).Formula = text;
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return data;
}

// The sum of a player range's column under that heading: the rows the print
// filled, one a player.
int RangeSum(TFakeDocumentData& data, const QString& range, const QString& heading, int players) {
    const TFakeNamedRange& r = data.NamedRanges.at(range);
    for (int col = r.Left; col <= r.Right; ++col)
        if (data.Cell(CellName(col, r.Top)).Formula == heading) {
            int total = 0;
            for (int row = r.Top + 1; row <= r.Top + players; ++row)
                total += data.Cell(CellName(col, row)).Formula.toInt();
            return total;
        }
    ADD_FAILURE() << "no column " << heading.toStdString() << " in " << range.toStdString();
    return -1;
}

const QString UserField = QStringLiteral("com.sun.star.text.FieldMaster.User.TCNGame.");

class TeamFoulFigures : public CourtFixture {
protected:
    void SetUp() override {
        CourtFixture::SetUp();
        MakeGame();
        FGame->SetDoubleTeam(true);
        FGame->Opponents()->SetDescription("Away");
        for (const char* name : {"Verdi", "Neri"})
            AddTestPlayer(FGame->Opponents(), name, "Bea", name);
    }
};

TEST_F(TeamFoulFigures, TheShotMapTheWorkbookAndTheOfficePrintsCountEveryFoulAlike) {
    // Every kind of foul on both sides: personal and technical fouls of
    // players, bench technicals and fouls drawn; and player and team rebounds.
    TCNTeam* home = FGame->Team();
    TCNTeam* away = FGame->Opponents();
    home->GetPlayers(0)->SetCounter(scKO_PF, 2);
    home->GetPlayers(1)->SetCounter(scKO_TF, 1);
    home->GetPlayers(1)->SetCounter(scOK_FA, 3);
    home->GetPlayers(0)->SetCounter(scOK_DEF, 4);
    home->AddFoulNow();
    home->AddTeamRebNow();
    away->GetPlayers(0)->SetCounter(scKO_PF, 1);
    away->GetPlayers(0)->SetCounter(scKO_TF, 1);
    away->GetPlayers(1)->SetCounter(scKO_PF, 3);
    away->GetPlayers(1)->SetCounter(scOK_OFF, 2);
    away->AddFoulNow();
    away->AddFoulNow();
    away->AddTeamRebNow();
    away->AddTeamRebNow();

    struct TSide {
        TCNTeam* Team;
        int PF, TF, REB, Bench;
        int TeamREB;       // the rebounds of REB no player is credited with
        const char* Range; // the side's players in the office's spreadsheet
        const char* Name;  // and in the game's data set
    } const sides[] = {{home, 2, 1, 4 + 1, 1, 1, "TeamDetailRows", "Team."},
                       {away, 4, 1, 2 + 2, 2, 2, "OpponentsDetailRows", "Opponents."}};

    // The workbook, filled from the export's tables into the shipped template.
    home->RecalcTotals();
    away->RecalcTotals();
    TdmExportFlexCel module;
    module.Bind(FGame.get());
    std::vector<TXlsxTable> tables;
    for (int t = 0; t < ExportTableCount; ++t)
        tables.push_back(
            XlsxTableOfDataSet(ExportTableName(TExportTable(t)), module.Exposer(TExportTable(t))));
    QFile file(StagePath("Templates/Excel/GameStatsDoubleTeam.xlsx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TSheetCells sheet(FillXlsxTemplate(file.readAll(), file.fileName(), tables));

    // The office prints, on the recording office: the shipped spreadsheet of a
    // game of both teams (the players' rows), and a Writer print of the teams'
    // own figures from the game's data set.
    const QDir root(FRoot.path());
    ASSERT_TRUE(root.mkpath("Templates/USA/OpenOffice") && root.mkpath("games"));
    {
        QFile list(root.filePath("Templates/USA/TemplateList.ini"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[OpenOffice]\n1=OOO_GameStats\n2=OOO_Totals\n\n"
                   "[OOO_GameStats]\nDesc=Game statistics\n"
                   "FileName={Template}\\OpenOffice\\GameStats.ots\n"
                   "FileNameDoubleTeam={Template}\\OpenOffice\\GameStatsDoubleTeam.ots\n"
                   "CustomProducer=1\n\n"
                   "[OOO_Totals]\nDesc=Totals\nFileName={Template}\\OpenOffice\\Totals.ott\n"
                   "FileNameDoubleTeam={Template}\\OpenOffice\\Totals.ott\nCustomProducer=0\n");
    }
    FreeCNSettings();
    const auto templateFile = [&root](const char* name) {
        return root.filePath(QStringLiteral("Templates/USA/OpenOffice/") + QLatin1String(name));
    };
    for (const char* name : {"GameStatsDoubleTeam.ots", "Totals.ott"}) {
        QFile placeholder(templateFile(name)); // the office reads its own copy
        ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    }
    auto suite = std::make_unique<TRecordingOfficeSuite>();
    suite->WriteStoredFiles = true;
    const std::shared_ptr<TFakeDocumentData> printedSheet = ShippedSheet("GameStatsDoubleTeam");
    suite->Documents[OOoFileNameToURL(templateFile("GameStatsDoubleTeam.ots"))] = printedSheet;
    auto printedTotals = std::make_shared<TFakeDocumentData>();
    for (const TSide& side : sides)
        for (const char* figure : {"KO_PF", "KO_TF", "Total_Rebounds"})
            printedTotals->Masters.push_back(
                {UserField + QLatin1String(side.Name) + QLatin1String(figure), QString()});
    suite->Documents[OOoFileNameToURL(templateFile("Totals.ott"))] = printedTotals;
    std::unique_ptr<IOfficeSuite> savedSuite = SetOOoSuite(std::move(suite));
    const TScopeExit restoreSuite([&savedSuite] { SetOOoSuite(std::move(savedSuite)); });
    const TShellOpener savedOpener = SetShellOpener([](const QUrl&) { return true; });
    const TScopeExit restoreOpener([savedOpener] { SetShellOpener(savedOpener); });
    {
        TdmStampeOpenOffice prints;
        const QString gameFile = root.filePath("games/fouls.cngame");
        prints.ExportGameToOpenOffice(FGame.get(), gameFile, 0);
        prints.ExportGameToOpenOffice(FGame.get(), gameFile, 1);
    }

    QWidget parent;
    int from = 1;
    for (const TSide& side : sides) {
        SCOPED_TRACE(side.Team->Description().toStdString());
        // The team's shot map shows the team's summary.
        TfmRiepilogoSquadra* map = TfmRiepilogoSquadra::CreateForSquadra(side.Team, &parent);
        map->Assign(side.Team);
        QHash<QString, QString> shown;
        for (const TStaticText* box : map->ValueBoxes())
            shown.insert(box->objectName(), box->Caption());

        // The workbook's box score of the team: its totals row sums the
        // players' rows and the team's own row.
        const int title = sheet.FindRow(1, side.Team->Description(), from);
        ASSERT_GT(title, 0);
        const int header = title + 1;
        const int totals = sheet.FindRow(1, QStringLiteral("Totals"), header);
        ASSERT_GT(totals, 0);
        from = totals + 1;
        EXPECT_EQ(sheet.Text(header + 1 + side.Team->PlayersCount(), 1), "Team");

        const struct {
            const char* Heading;
            const char* MapBox;
            int Expected;
        } figures[] = {{"PF", "KO_PF", side.PF},
                       {"TF", "KO_TF", side.TF},
                       {"REB", "Total_Rebounds", side.REB}};
        for (const auto& figure : figures) {
            SCOPED_TRACE(figure.Heading);
            const int col = sheet.FindColumn(header, QLatin1String(figure.Heading));
            ASSERT_GT(col, 0);
            EXPECT_EQ(shown.value(QLatin1String(figure.MapBox)), QString::number(figure.Expected));
            EXPECT_EQ(sheet.Sum(totals, col), figure.Expected);
        }
        // The office prints: the team's own figures, and the players' rows of
        // the spreadsheet, which has no row for the team and no column for
        // technical fouls (a technical is no personal foul).
        for (const auto& figure : figures) {
            const TFakeFieldMaster* printed = printedTotals->Master(
                UserField + QLatin1String(side.Name) + QLatin1String(figure.MapBox));
            ASSERT_NE(printed, nullptr) << figure.Heading;
            EXPECT_EQ(printed->Content, QString::number(figure.Expected)) << figure.Heading;
        }
        const int players = side.Team->PlayersCount();
        EXPECT_EQ(RangeSum(*printedSheet, side.Range, "PF", players), side.PF);
        EXPECT_EQ(RangeSum(*printedSheet, side.Range, "OR", players) +
                      RangeSum(*printedSheet, side.Range, "DR", players),
                  side.REB - side.TeamREB);

        // The bench technicals stand beside the box, in a cell of their own.
        const int bench = sheet.FindColumn(title, QStringLiteral("Bench technicals"));
        ASSERT_GT(bench, 0);
        EXPECT_EQ(sheet.Text(title, bench + 3), QString::number(side.Bench));
    }

    // The quarters' foul columns hold all of a side's fouls, technicals
    // included, and say so.
    const int quarters = sheet.FindRow(1, QStringLiteral("Quarters"));
    ASSERT_GT(quarters, 0);
    const int header = quarters + 1;
    const int own = sheet.FindColumn(header, QStringLiteral("Fouls"));
    ASSERT_GT(own, 0);
    EXPECT_EQ(sheet.FindColumn(header, QStringLiteral("PF")), 0);
    EXPECT_EQ(sheet.Text(header, own + 1), "Opp");
    const int totals = sheet.FindRow(1, QStringLiteral("Totals"), header);
    EXPECT_EQ(sheet.Sum(totals, own), sides[0].PF + sides[0].TF);
    EXPECT_EQ(sheet.Sum(totals, own + 1), sides[1].PF + sides[1].TF);
}

} // namespace
