#include "ui/main/CNExports.h"

#include "controls/FQVSelectOption.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVXMessage.h"
#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "model/persistence/InstantClasses.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/FileOps.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "reports/DExportFlexCel.h"
#include "reports/DStampeOpenOffice.h"
#include "reports/DebenuQuickPDF.h"
#include "reports/QVXXslUtils.h"
#include "ui/app/FProgress.h"
#include "ui/court/FMappaTiro.h"

#include <QDir>
#include <QFileInfo>

namespace {

TExportEngines& Engines() {
    static TExportEngines engines{ExportGameToExcel, ExportGameToPDF, {}, CheckPDFEngineAvailable};
    return engines;
}

// The progress window of a map export, hidden on every way out.
class TStoppableProgress {
public:
    TStoppableProgress(const QString& operation, int max) {
        ShowProgress(operation, max, true, 1, 0);
    }
    ~TStoppableProgress() { HideProgress(); }
    TStoppableProgress(const TStoppableProgress&) = delete;
    TStoppableProgress& operator=(const TStoppableProgress&) = delete;

    // One step; Esc pressed: the user is told and the whole export ends.
    static void Step(const QString& description) {
        if (StepProgress(1, description))
            return;
        ShowMessageDlg(OPERATION_ABORTED(), mtInformation, TMsgDlgButtons{mbOK});
        Abort();
    }
};

QString WithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The picture that stands for a team without a map: its background, else its
// logo, taken only as a bare name inside the game's folder; empty when there
// is none or the name would reach elsewhere.
QString TeamPictureFile(const TCNTeam* team, const QString& gameFolder) {
    QString name = team->Background();
    if (name.isEmpty())
        name = team->Logo();
    const QString bare = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (bare.isEmpty() || bare.contains(QLatin1Char('/')) || bare == QLatin1String("..") ||
        bare == QLatin1String("."))
        return QString();
    const QString file = ResolveInsideFolder(bare, gameFolder);
    return QFileInfo(file).isFile() ? file : QString();
}

void ExportTemplateMaps(TCNGame* game, const QString& gameFolder, const QString& folder,
                        TTemplateOptions options) {
    if (options.testFlag(tsTeam))
        ExportTeamShootingMaps(game, gameFolder, folder);
    if (options.testFlag(tsPlayer)) {
        if (game->UseShootingMap())
            ExportPlayerShootingMaps(game, game->Team(), folder);
        if (game->DoubleTeam() && game->UseShootingMap_Opponents())
            ExportPlayerShootingMaps(game, game->Opponents(), folder);
    }
}

void CopyPlaceholderPictures(const QString& folder) {
    for (const char* sex : {"M", "F", "X"}) {
        const QString name = QLatin1String(sex) + QStringLiteral("-NoImage.svg");
        CopyExportFile(GetImagesPath() + name, folder + name);
    }
}

struct TTemplateFiles {
    QString Xsl;
    QString Style;
    TTemplateOptions Options;
};

TTemplateFiles TemplateFiles(TTemplateType kind, int templateIndex, bool doubleTeam) {
    TTemplateFiles files;
    GetCNTemplateList()->GetTemplateFileOptions(kind, templateIndex + 1, doubleTeam, files.Xsl,
                                                files.Style, files.Options);
    return files;
}

void RecalcTeamTotals(TCNGame* game) {
    game->Team()->RecalcTotals();
    game->Opponents()->RecalcTotals();
}

} // namespace

const TExportEngines& ExportEngines() {
    return Engines();
}

TExportEngines SetExportEngines(TExportEngines engines) {
    std::swap(Engines(), engines);
    return engines;
}

TGameExport OpenOfficeExportEngine() {
    return Engines().OpenOffice ? Engines().OpenOffice : TGameExport(GameOfficeExport());
}

QString ExportTemplateTitle(TTemplateType kind) {
    switch (kind) {
    case ttHTML:
        return TITOLO_OPZIONI_HTML();
    case ttExcel:
        return TITOLO_OPZIONI_DOC_EXCEL();
    case ttPDF:
        return TITOLO_OPZIONI_PDF();
    case ttOpenOffice:
        return TITOLO_OPZIONI_DOC_OPENOFFICE();
    case ttFO:
        return TITOLO_OPZIONI_FO();
    }
    return QString();
}

int ChooseExportTemplate(TTemplateType kind, int helpContext, const QFont* font) {
    return SelectOption(GetCNTemplateList()->GetSelectionList(kind), font,
                        ExportTemplateTitle(kind), helpContext, 0);
}

QString TeamShootingMapName(const TCNGame* game, const TCNTeam* team) {
    return QStringLiteral("ShootingMap_") + game->IdFileName() + QLatin1Char('_') +
           team->IdFileName() + QStringLiteral(".jpg");
}

QString PlayerShootingMapName(const TCNGame* game, const TCNTeam* team, const TCNPlayer* player) {
    // Ids are typed by users or read from others' files: the rule of IdFileName.
    return QStringLiteral("ShootingMap_") + game->IdFileName() + QLatin1Char('_') +
           team->IdFileName() + QLatin1Char('_') + MakeValidFileName(player->Id(), u'_', false) +
           QStringLiteral(".jpg");
}

void CopyExportFile(const QString& from, const QString& to) {
    const QFileInfo source(from);
    if (!source.isFile())
        throw Exception(Format(FILE_NOT_FOUND(), {from}));
    // The game saved in the templates or images folder: the file is already there.
    const QFileInfo target(to);
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return;
    if (!CopyFileTo(from, to, true))
        throw Exception(Format(ERR_COPY_FILE(), {from, to}));
}

void ExportTeamShootingMaps(TCNGame* game, const QString& gameFolder, const QString& folder) {
    const TStoppableProgress progress(Format(GENERAZIONE_MAPPE_PARTITA(), {game->Description()}),
                                      2);
    const struct {
        TCNTeam* Team;
        bool UsesMap;
    } teams[] = {{game->Team(), game->UseShootingMap()},
                 {game->Opponents(), game->UseShootingMap_Opponents()}};
    for (const auto& side : teams) {
        TStoppableProgress::Step(Format(GENERAZIONE_MAPPE_SQUADRA(), {side.Team->Description()}));
        const QString name = TeamShootingMapName(game, side.Team);
        if (side.UsesMap) {
            TfmMappaTiro::SaveShootingMapTeam(side.Team, folder, name);
            continue;
        }
        // In place of the map, the team's own picture (a missing one is skipped).
        const QString picture = TeamPictureFile(side.Team, gameFolder);
        if (!picture.isEmpty())
            CopyExportFile(picture, folder + name);
    }
}

void ExportPlayerShootingMaps(TCNGame* game, TCNTeam* team, const QString& folder) {
    const TStoppableProgress progress(Format(GENERAZIONE_MAPPE_SQUADRA(), {team->Description()}),
                                      team->PlayersCount());
    for (int i = 0; i < team->PlayersCount(); ++i) {
        TCNPlayer* player = team->GetPlayers(i);
        TStoppableProgress::Step(Format(GENERAZIONE_MAPPA_GIOCATORE(), {player->Description()}));
        const QString name = PlayerShootingMapName(game, team, player);
        // Never anything but a file of the folder itself.
        if (ResolveInsideFolder(name, folder).isEmpty())
            throw Exception(Format(ERR_COPY_FILE(), {player->Id(), folder + name}));
        TfmMappaTiro::SaveShootingMapPlayer(player, folder, name);
    }
}

void ExportGameToHtml(TCNGame* game, const QString& gameFileName, int templateIndex) {
    const TTemplateFiles files = TemplateFiles(ttHTML, templateIndex, game->DoubleTeam());
    RecalcTeamTotals(game);
    TMemoryStream stream;
    WriteObjectToStream(stream, TInstantStreamFormat::sfXML, *game);
    const QString xml = QString::fromUtf8(stream.Bytes());

    const QString folder = WithSlash(QFileInfo(gameFileName).absolutePath());
    const QString output = MakeDerivedFileName(gameFileName, files.Xsl, QStringLiteral("htm"));
    const THourglass hourglass;
    ExportTemplateMaps(game, folder, folder, files.Options);
    if (files.Options.testFlag(tsPlayer))
        CopyPlaceholderPictures(folder);

    const QString page = XslRendering()->ApplyXslFileToXml(xml, files.Xsl, xoXML);
    WriteFileAtomic(output, page.toUtf8());
    if (!files.Style.isEmpty() && QFileInfo(files.Style).isFile())
        CopyExportFile(files.Style, folder + QFileInfo(files.Style).fileName());
    ShellOpenFile(output);
}

void ExportGameForFo(TCNGame* game, const QString& gameFileName, int templateIndex) {
    const TTemplateFiles files = TemplateFiles(ttFO, templateIndex, game->DoubleTeam());
    RecalcTeamTotals(game);
    const QString folder = WithSlash(QFileInfo(gameFileName).absolutePath());
    const THourglass hourglass;
    ExportTemplateMaps(game, folder, folder, files.Options);
    const QFileInfo info(gameFileName);
    game->SaveToFile(folder + info.completeBaseName() + QStringLiteral(".xml"));
}
