#include "ui/main/CNExports.h"

#include "controls/FQVSelectOption.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "foundation/QVWin32.h"
#include "foundation/QVXMessage.h"
#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "model/persistence/InstantClasses.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/FileOps.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/StaleFiles.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/StopRequest.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "platform/xslt/XslTransform.h"
#include "reports/DExportFlexCel.h"
#include "reports/DStampeOpenOffice.h"
#include "reports/DebenuQuickPDF.h"
#include "reports/QVXXslUtils.h"
#include "ui/app/FProgress.h"
#include "ui/court/FMappaTiro.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TExportEngines& Engines() {
    static TExportEngines engines{ExportGameToExcel, ExportGameToPDF, {}, CheckPDFEngineAvailable};
    return engines;
}

// The progress window of a map export, hidden on every way out; within an
// export that shows its own, that one's running bar comes back instead.
class TStoppableProgress {
public:
    TStoppableProgress(const QString& operation, int max)
        : FNested(ProgressForm() != nullptr),
          FOuter(FNested ? ProgressForm()->lbOperazione->Caption() : QString()) {
        ShowProgress(operation, max, true, 1, 0);
    }
    ~TStoppableProgress() {
        if (!FNested) {
            HideProgress();
            return;
        }
        // An Esc read during the last step stops the export that goes on.
        const TfmProgressForm* form = ProgressForm();
        const bool stopped = form && !form->ActiveProgress;
        ShowProgress(FOuter, -1, true, 0, 0);
        if (stopped && ProgressForm())
            ProgressForm()->ActiveProgress = false;
    }
    TStoppableProgress(const TStoppableProgress&) = delete;
    TStoppableProgress& operator=(const TStoppableProgress&) = delete;

    // One step; Esc pressed: the user is told, and the whole export ends.
    static void Step(const QString& description) {
        if (!StepProgress(1, description)) {
            ShowMessageDlg(OPERATION_ABORTED(), mtInformation, TMsgDlgButtons{mbOK});
            Abort();
        }
    }

private:
    const bool FNested;
    const QString FOuter;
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

// What an export left beside its output while it ran: hidden, named after
// the running program (".courtnote-4711-a1B2c3.export").
const QString StagedPicturePattern = QStringLiteral("\\.courtnote-(\\d+)-[A-Za-z0-9]{6}\\.export");

// The pictures of one export, written under hidden names in the output folder
// and put in place together once the page (or the data) they belong to has
// been written, so that an export stopped or failed halfway leaves the old
// output whole. What was not put in place goes on every way out; what a
// program that died left, the next export into the folder removes.
class TStagedPictures {
public:
    explicit TStagedPictures(const QString& folder) : FFolder(folder) {
        RemoveStaleEntries(FFolder, StagedPicturePattern);
    }
    ~TStagedPictures() {
        for (const TPicture& picture : FPictures)
            QFile::remove(picture.Hidden);
    }
    TStagedPictures(const TStagedPictures&) = delete;
    TStagedPictures& operator=(const TStagedPictures&) = delete;

    const QString& Folder() const { return FFolder; }
    // Whether this export writes the picture of that name.
    bool Has(const QString& name) const {
        return std::any_of(FPictures.begin(), FPictures.end(),
                           [&](const TPicture& picture) { return picture.Name == FFolder + name; });
    }

    // The hidden file the picture of that name is to be written to; an old
    // picture there that cannot be replaced stops the export first.
    QString Stage(const QString& name) {
        const QString target = FFolder + name;
        CheckExportTarget(target);
        // Made as the picture itself would be (the umask, or the old
        // picture's mode), which the writers then keep. A link at the name is
        // replaced, not written through: the new picture is a file of its
        // own, and takes nothing of what the link pointed at.
        struct stat old;
        const bool replaces =
            ::lstat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode);
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            const QString hidden =
                QLatin1Char('.') + OwnTag() + RandomNameLetters(6) + QStringLiteral(".export");
            const int fd = ::open(QFile::encodeName(FFolder + hidden).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                error = errno;
                continue;
            }
            if (replaces)
                ::fchmod(fd, old.st_mode & 07777);
            ::close(fd);
            FPictures.push_back({FFolder + hidden, target});
            return hidden;
        }
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(target, QString::fromLocal8Bit(std::strerror(error))));
    }
    // A copy of from as the picture of that name (none when it is that file).
    void StageCopy(const QString& from, const QString& name) {
        const QFileInfo target(FFolder + name);
        if (target.exists() && QFileInfo(from).canonicalFilePath() == target.canonicalFilePath())
            return;
        CopyExportFile(from, FFolder + Stage(name));
    }
    // Puts every picture in place of its old one.
    void Commit() {
        while (!FPictures.empty()) {
            const TPicture& picture = FPictures.front();
            if (::rename(QFile::encodeName(picture.Hidden).constData(),
                         QFile::encodeName(picture.Name).constData()) != 0)
                throw EWriteError(
                    QStringLiteral("Cannot replace file \"%1\". %2")
                        .arg(picture.Name, QString::fromLocal8Bit(std::strerror(errno))));
            FPictures.erase(FPictures.begin());
        }
        // The renames last only once the folder is on disk.
        SyncFolder(FFolder);
    }

private:
    struct TPicture {
        QString Hidden;
        QString Name;
    };
    const QString FFolder;
    std::vector<TPicture> FPictures;
};

void StageTeamShootingMaps(TCNGame* game, const QString& gameFolder, TStagedPictures& pictures) {
    const TShootingMapNames names = ShootingMapNames(game);
    const TStoppableProgress progress(Format(GENERAZIONE_MAPPE_PARTITA(), {game->Description()}),
                                      2);
    const struct {
        TCNTeam* Team;
        bool UsesMap;
    } teams[] = {{game->Team(), game->UseShootingMap()},
                 {game->Opponents(), game->UseShootingMap_Opponents()}};
    for (const auto& side : teams) {
        TStoppableProgress::Step(Format(GENERAZIONE_MAPPE_SQUADRA(), {side.Team->Description()}));
        const QString name = names.Of(side.Team);
        if (side.UsesMap) {
            TfmMappaTiro::SaveShootingMapTeam(side.Team, pictures.Folder(), pictures.Stage(name));
            continue;
        }
        // In place of the map, the team's own picture (a missing one is skipped).
        const QString picture = TeamPictureFile(side.Team, gameFolder);
        if (!picture.isEmpty())
            pictures.StageCopy(picture, name);
    }
}

void StagePlayerShootingMaps(TCNGame* game, TCNTeam* team, TStagedPictures& pictures) {
    const TShootingMapNames names = ShootingMapNames(game);
    const TStoppableProgress progress(Format(GENERAZIONE_MAPPE_SQUADRA(), {team->Description()}),
                                      team->PlayersCount());
    for (int i = 0; i < team->PlayersCount(); ++i) {
        TCNPlayer* player = team->GetPlayers(i);
        TStoppableProgress::Step(Format(GENERAZIONE_MAPPA_GIOCATORE(), {player->Description()}));
        // A bare name (no folder part can come from an Id); an old file or link
        // of that name is replaced, never written through.
        TfmMappaTiro::SaveShootingMapPlayer(player, pictures.Folder(),
                                            pictures.Stage(names.Of(player)));
    }
}

void StageTemplateMaps(TCNGame* game, const QString& gameFolder, TTemplateOptions options,
                       TStagedPictures& pictures) {
    if (options.testFlag(tsTeam))
        StageTeamShootingMaps(game, gameFolder, pictures);
    if (options.testFlag(tsPlayer)) {
        if (game->UseShootingMap())
            StagePlayerShootingMaps(game, game->Team(), pictures);
        if (game->DoubleTeam() && game->UseShootingMap_Opponents())
            StagePlayerShootingMaps(game, game->Opponents(), pictures);
    }
}

void StagePlaceholderPictures(TStagedPictures& pictures) {
    for (const char* sex : {"M", "F", "X"}) {
        const QString name = QLatin1String(sex) + QStringLiteral("-NoImage.svg");
        pictures.StageCopy(GetImagesPath() + name, name);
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

// The text without the characters XML 1.0 forbids (control characters other
// than tab and line breaks, U+FFFE, U+FFFF, a lone surrogate): a name may hold
// them, and the page is made without them.
QString WithoutForbiddenXmlChars(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += text[i];
            result += text[++i];
            continue;
        }
        const bool forbidden = (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
                               c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c);
        if (!forbidden)
            result += QChar(c);
    }
    return result;
}

// The picture a player's Picture names: a bare name of a file in the page's
// folder, else nothing (a folder part, an address or a missing file).
QString PlayerPictureFile(const TCNPlayer* player, const QString& folder) {
    const QString name = player->Picture();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return QString();
    // A name the page's XML could not hold is no picture of the page either.
    if (WithoutForbiddenXmlChars(name) != name)
        return QString();
    const QString file = ResolveInsideFolder(name, folder);
    return !file.isEmpty() && QFileInfo(file).isFile() ? name : QString();
}

// What the page's template reads: the game's XML without forbidden
// characters, and in each team and player the names of its pictures in the
// page's folder, as written by this export (or an earlier one):
// ShootingMapFile (the shot map, or the team's picture) and PictureFile (the
// player's photo). A picture that is not there is not named.
QString PageXml(const QString& gameXml, const TCNGame* game, const QString& folder,
                const TStagedPictures& pictures) {
    const TShootingMapNames names = ShootingMapNames(game);
    auto present = [&folder, &pictures](const QString& name) {
        return pictures.Has(name) || QFileInfo(folder + name).isFile() ? name : QString();
    };
    QXmlStreamReader reader(WithoutForbiddenXmlChars(gameXml));
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    QStringList path;              // names of the open elements
    const TCNTeam* team = nullptr; // the team whose element is open
    int playerIndex = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument(QStringLiteral("1.0"));
            break;
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            if (name == QLatin1String("TCNTeam") && path.size() == 2 &&
                path[0] == QLatin1String("TCNGame")) {
                team = path[1] == QLatin1String("Team")        ? game->Team()
                       : path[1] == QLatin1String("Opponents") ? game->Opponents()
                                                               : nullptr;
                playerIndex = 0;
            }
            path << name;
            writer.writeStartElement(name);
            writer.writeAttributes(reader.attributes());
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QString name = path.takeLast();
            if (team && name == QLatin1String("TCNPlayer") && path.size() == 4 &&
                path[3] == QLatin1String("Players")) {
                if (playerIndex < team->PlayersCount()) {
                    const TCNPlayer* player = team->GetPlayers(playerIndex);
                    writer.writeTextElement(QStringLiteral("ShootingMapFile"),
                                            present(names.Of(player)));
                    writer.writeTextElement(QStringLiteral("PictureFile"),
                                            PlayerPictureFile(player, folder));
                }
                ++playerIndex;
            } else if (team && name == QLatin1String("TCNTeam") && path.size() == 2) {
                writer.writeTextElement(QStringLiteral("ShootingMapFile"), present(names.Of(team)));
                team = nullptr;
            }
            writer.writeEndElement();
            break;
        }
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                              reader.processingInstructionData().toString());
            break;
        default:
            break;
        }
    }
    // The program's own stream: a fault here is the program's, named as such.
    if (reader.hasError())
        throw EXslDataError(QStringLiteral("The game's XML, line %1: %2")
                                .arg(reader.lineNumber())
                                .arg(reader.errorString()));
    writer.writeEndDocument();
    return QString::fromUtf8(bytes);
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

QString ExportTemplateDescription(TTemplateType kind, int templateIndex) {
    return GetCNTemplateList()
        ->GetSelectionList(kind)
        .split(QStringLiteral("\r\n"))
        .value(templateIndex);
}

bool RunStoppableExport(const QString& operation, const std::function<void()>& run) {
    ShowProgress(operation, -1, true, 0, 0);
    const TScopeExit hide([] { HideProgress(); });
    // The export reads input between its steps: the other windows take none
    // meanwhile, so nothing starts it again or closes the game under it. (Set
    // before the window is first painted; a map export inside reuses it.)
    if (TfmProgressForm* form = ProgressForm()) {
        form->hide();
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
    }
    // Shown and painted before the export's first step.
    StepProgress(0);
    // Asked by the engines between their steps: reads the pending input (an
    // Esc, the window's closing) and keeps the windows painted.
    const TStopRequestScope stop([] {
        StepProgress(0);
        const TfmProgressForm* form = ProgressForm();
        return form && !form->ActiveProgress;
    });
    try {
        run();
    } catch (...) {
        if (stop.Stopped())
            return false;
        throw;
    }
    return true;
}

QString TeamShootingMapName(const TCNGame* game, const TCNTeam* team) {
    return ShootingMapNames(game).Of(team);
}

QString PlayerShootingMapName(const TCNGame* game, const TCNTeam* /*team*/,
                              const TCNPlayer* player) {
    return ShootingMapNames(game).Of(player);
}

namespace {

// An Id as a part of a file name: the rule of IdFileName, and no control
// character either.
QString FileNamePart(const QString& id) {
    QString part = MakeValidFileName(id, u'_', false);
    for (QChar& c : part)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    return part;
}

} // namespace

QString TShootingMapNames::Of(const TCNTeam* team) const {
    const auto found = FTeams.find(team);
    return found != FTeams.end() ? found->second : QString();
}

QString TShootingMapNames::Of(const TCNPlayer* player) const {
    const auto found = FPlayers.find(player);
    return found != FPlayers.end() ? found->second : QString();
}

TShootingMapNames ShootingMapNames(const TCNGame* game) {
    TShootingMapNames names;
    QSet<QString> taken;
    // The rule's name when it fits and is free; else the rule's name cut to fit
    // and marked by the Ids it stands for, which keeps it apart.
    auto name = [&taken](const QString& stem, const QStringList& ids) {
        const QString ext = QStringLiteral(".jpg");
        QString result = stem + ext;
        if (result.toUtf8().size() > MaxFileNameBytes || taken.contains(result)) {
            const QString mark =
                QLatin1Char('~') +
                QString::fromLatin1(QCryptographicHash::hash(ids.join(QChar(0)).toUtf8(),
                                                             QCryptographicHash::Sha256)
                                        .toHex()
                                        .left(12));
            const QString start = CutToUtf8Bytes(stem, MaxFileNameBytes - 24);
            result = start + mark + ext;
            for (int n = 2; taken.contains(result); ++n)
                result = start + mark + QLatin1Char('-') + QString::number(n) + ext;
        }
        taken.insert(result);
        return result;
    };
    // IdFileName keeps its stored attribute current, as the maps' names always did.
    game->IdFileName();
    const QString gamePart = QStringLiteral("ShootingMap_") + FileNamePart(game->Id());
    TCNTeam* teams[] = {game->Team(), game->Opponents()};
    for (const TCNTeam* team : teams) {
        team->IdFileName();
        names.FTeams[team] =
            name(gamePart + QLatin1Char('_') + FileNamePart(team->Id()), {game->Id(), team->Id()});
    }
    for (const TCNTeam* team : teams)
        for (int i = 0; i < team->PlayersCount(); ++i) {
            const TCNPlayer* player = team->GetPlayers(i);
            names.FPlayers[player] = name(gamePart + QLatin1Char('_') + FileNamePart(team->Id()) +
                                              QLatin1Char('_') + FileNamePart(player->Id()),
                                          {game->Id(), team->Id(), player->Id()});
        }
    return names;
}

void CheckExportTarget(const QString& fileName) {
    CheckReplaceableFile(fileName);
}

void CopyExportFile(const QString& from, const QString& to) {
    const QFileInfo source(from);
    if (!source.isFile())
        throw Exception(Format(FILE_NOT_FOUND(), {from}));
    // The game saved in the templates or images folder: the file is already there.
    const QFileInfo target(to);
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return;
    CheckExportTarget(to);
    if (!CopyFileTo(from, to, true))
        throw Exception(Format(ERR_COPY_FILE(), {from, to}));
}

void ExportTeamShootingMaps(TCNGame* game, const QString& gameFolder, const QString& folder) {
    TStagedPictures pictures(WithSlash(folder));
    StageTeamShootingMaps(game, gameFolder, pictures);
    pictures.Commit();
}

void ExportPlayerShootingMaps(TCNGame* game, TCNTeam* team, const QString& folder) {
    TStagedPictures pictures(WithSlash(folder));
    StagePlayerShootingMaps(game, team, pictures);
    pictures.Commit();
}

void ExportGameToHtml(TCNGame* game, const QString& gameFileName, int templateIndex) {
    const TTemplateFiles files = TemplateFiles(ttHTML, templateIndex, game->DoubleTeam());
    RecalcTeamTotals(game);
    TMemoryStream stream;
    WriteObjectToStream(stream, TInstantStreamFormat::sfXML, *game);

    const QString folder = WithSlash(QFileInfo(gameFileName).absolutePath());
    const QString output = MakeDerivedFileName(gameFileName, files.Xsl, QStringLiteral("htm"));
    CheckExportTarget(output);
    const THourglass hourglass;
    // The page and its pictures are one output: the pictures take their
    // names only once the page is written.
    TStagedPictures pictures(folder);
    StageTemplateMaps(game, folder, files.Options, pictures);
    if (files.Options.testFlag(tsPlayer))
        StagePlaceholderPictures(pictures);

    const QString xml = PageXml(QString::fromUtf8(stream.Bytes()), game, folder, pictures);
    const QString page = XslRendering()->ApplyXslFileToXml(xml, files.Xsl, xoXML);
    CheckExportTarget(output);
    WriteFileAtomic(output, page.toUtf8());
    pictures.Commit();
    if (!files.Style.isEmpty() && QFileInfo(files.Style).isFile())
        CopyExportFile(files.Style, folder + QFileInfo(files.Style).fileName());
    ShellOpenFile(output);
}

void ExportGameForFo(TCNGame* game, const QString& gameFileName, int templateIndex) {
    const TTemplateFiles files = TemplateFiles(ttFO, templateIndex, game->DoubleTeam());
    RecalcTeamTotals(game);
    const QString folder = WithSlash(QFileInfo(gameFileName).absolutePath());
    const THourglass hourglass;
    TStagedPictures pictures(folder);
    StageTemplateMaps(game, folder, files.Options, pictures);
    const QFileInfo info(gameFileName);
    game->SaveToFile(folder + info.completeBaseName() + QStringLiteral(".xml"));
    pictures.Commit();
}
