#pragma once

// The office prints of a game: a LibreOffice document made from a template of
// the catalogue's OpenOffice list. Templates marked as custom are filled here
// (named cells and player ranges of a spreadsheet, user fields and the player
// table of a text); any other Writer template goes through the Writer
// producer, which first generates it from fields the user picks when it is
// missing. The headless office shows nothing: the finished document is
// stored beside the game file, closed, and opened in the user's office program.

#include "platform/rtl/Variants.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TCNGame;
class TCNPlayer;
class TCNTeam;
class TOOoCalc;
class TOOoWriter;
class TOOoWriterDocProducer;
class TQVInstantExposer;

// One named cell of a custom spreadsheet template and what goes into it.
struct TOfficeCellValue {
    QString Name;
    Variant Value; // text, integer, or Empty for a cell to clear
};
// The named cells of the game in the order they are written.
std::vector<TOfficeCellValue> GameSheetCells(const TCNGame* game);
// Minutes (all of them) plus seconds / 100: 65:07 gives 65.07.
double PlayedTimeNumber(TDateTime playedTime);
// The value of a player column titled attribute: Played_Time as a number,
// counts as numbers, any other attribute as its text; raises the persistence
// framework's error for a title that names no attribute of the player.
Variant PlayerColumnValue(const TCNPlayer* player, const QString& attribute);

class TdmStampeOpenOffice : public QObject {
    Q_OBJECT
public:
    // Registers its print as the program's office export; connects to nothing.
    explicit TdmStampeOpenOffice(QObject* owner = nullptr);
    ~TdmStampeOpenOffice() override;

    TOOoCalc* Calc;
    TOOoWriter* Writer;
    TQVInstantExposer* exPartita;
    TOOoWriterDocProducer* OOoWDocProd;

    // The fields chosen for a generated template, kept from one print to the next.
    QStringList& ChosenFields() { return FChosenFields; }
    // The game of the custom print under way; null otherwise.
    TCNGame* Game() const { return FGame; }

    void ExportGameToOpenOffice(TCNGame* game, const QString& gameFileName, int templateIndex);

private:
    void PrintGeneric(TCNGame* game, const QString& templateFile, const QString& output);
    void PrintCustomSheet(const QString& templateFile, const QString& output);
    void FillPlayerRange(const QString& rangeName, const TCNTeam* team);
    void PrintCustomText(const QString& templateFile, const QString& output);

    TCNGame* FGame = nullptr;
    QStringList FChosenFields;
};

// The office export the main window's hidden action runs: set by the data
// module while it lives; empty otherwise.
using TGameOfficeExport =
    std::function<void(TCNGame* game, const QString& gameFileName, int templateIndex)>;
void SetGameOfficeExport(TGameOfficeExport exportRoutine);
const TGameOfficeExport& GameOfficeExport();
// Runs the registered export; raises when no data module registered one.
void ExportGameToOpenOffice(TCNGame* game, const QString& gameFileName, int templateIndex);

// The module's start-up registration name.
inline constexpr const char* StampeOpenOfficeModuleName = "dmStampeOpenOffice";
