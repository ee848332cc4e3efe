#pragma once

// The exports of the open game that the main window's Report menu starts:
// the HTML page (done here: the game's XML through an XSL template of the
// catalogue, with the shot-map pictures the template asks for), the pictures
// and XML for the XSL-FO report, and the engines of the Excel, PDF and
// LibreOffice documents, reached through hooks so that an engine not built in
// leaves its action disabled instead of the program unbuilt.

#include "model/CNConfig.h"

#include <QString>

#include <functional>
#include <unordered_map>

class QFont;
class TCNGame;
class TCNPlayer;
class TCNTeam;

// One document engine: the game, its file name and the template chosen (0-based,
// in the order of the catalogue's list).
using TGameExport =
    std::function<void(TCNGame* game, const QString& gameFileName, int templateIndex)>;

struct TExportEngines {
    TGameExport Excel;      // ExportGameToExcel by default
    TGameExport Pdf;        // ExportGameToPDF by default
    TGameExport OpenOffice; // empty: the office prints' data module's, while it lives
    // Raises when the PDF engine cannot be used on this machine
    // (CheckPDFEngineAvailable by default); empty: usable as soon as Pdf is set.
    std::function<void()> CheckPdf;
};

// The engines in use, and the setter that returns the ones it replaces (the
// program's start and tests set them).
const TExportEngines& ExportEngines();
TExportEngines SetExportEngines(TExportEngines engines);
// The engine of the office prints: the one set, else the one the office
// prints' data module registered; empty when neither is there.
TGameExport OpenOfficeExportEngine();

// The chooser of a template: the title, the catalogue's list of the kind and
// the help context; the index chosen (from 0) or -1 when cancelled.
int ChooseExportTemplate(TTemplateType kind, int helpContext, const QFont* font);
// The chooser's title for a kind of template.
QString ExportTemplateTitle(TTemplateType kind);

// The description of the template at templateIndex in the chooser's list: what
// the progress window of the export says it is making.
QString ExportTemplateDescription(TTemplateType kind, int templateIndex);

// Runs an export with the progress window shown (operation as its label, a
// running bar; Esc or closing the window stops it) and the stop question
// installed for the engines, which ask it between their steps. The window is
// hidden on every way out. False when the user stopped it: the engine's
// failure is not shown and the old output stays as it was; any other failure
// reaches the caller.
bool RunStoppableExport(const QString& operation, const std::function<void()>& run);

// The shot-map pictures' names of one game: "ShootingMap_" + the game's
// IdFileName + "_" + the team's IdFileName [+ "_" + the player's Id made a
// valid file name] + ".jpg", in the order own team, opponents, own players,
// opponents' players. A name that would not fit the file system (255 bytes),
// or that an earlier one already took (Ids that differ only in characters a
// file name cannot hold), is cut to fit and marked by the Ids it stands for.
// No folder part can come from an Id.
class TShootingMapNames {
public:
    QString Of(const TCNTeam* team) const;
    QString Of(const TCNPlayer* player) const;

private:
    friend TShootingMapNames ShootingMapNames(const TCNGame* game);
    std::unordered_map<const TCNTeam*, QString> FTeams;
    std::unordered_map<const TCNPlayer*, QString> FPlayers;
};
TShootingMapNames ShootingMapNames(const TCNGame* game);
QString TeamShootingMapName(const TCNGame* game, const TCNTeam* team);
QString PlayerShootingMapName(const TCNGame* game, const TCNTeam* team, const TCNPlayer* player);

// An output of an export that is there and cannot be deleted stops the
// export, the old file staying, with a message that says what is in the way
// (CheckReplaceableFile).
void CheckExportTarget(const QString& fileName);

// The team maps into folder: a map per team that uses one, else a copy of the
// team's background (or logo) from gameFolder under the map's name. Esc in the
// progress window shows OPERATION_ABORTED and aborts silently.
void ExportTeamShootingMaps(TCNGame* game, const QString& gameFolder, const QString& folder);
// A map per player of the team into folder, with the same progress and Esc.
void ExportPlayerShootingMaps(TCNGame* game, TCNTeam* team, const QString& folder);

// The HTML page of the game by the HTML template at templateIndex, written
// beside the game file with its pictures and style sheet, then opened.
void ExportGameToHtml(TCNGame* game, const QString& gameFileName, int templateIndex);
// What the XSL-FO report reads: the totals, the team and player maps, and the
// game saved beside its file with the extension ".xml".
void ExportGameForFo(TCNGame* game, const QString& gameFileName, int templateIndex);

// Copies from onto to, replacing it; a copy onto itself is left alone (it
// would empty the file). A missing source raises FILE_NOT_FOUND, a failed copy
// an error naming both files.
void CopyExportFile(const QString& from, const QString& to);
