#include "reports/QVFopReport.h"

#include "foundation/QSPDFUtils.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVWin32.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/FileOps.h"
#include "platform/os/Process.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/StaleFiles.h"
#include "platform/rtl/StopRequest.h"
#include "platform/xslt/XslTransform.h"
#include "reports/QVXXslUtils.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <climits>
#include <cstdio>

#include <optional>

namespace QVFopReportMessages {
#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("QVFopReport"), QStringLiteral(#Key),           \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
QVFOPREPORT_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE
} // namespace QVFopReportMessages

using namespace QVFopReportMessages;

namespace {

struct TOutputTypeInfo {
    TFopOutputType Type;
    const char* Switch;
    const char* Ext;
};
constexpr TOutputTypeInfo OutputTypes[] = {
    {otPdf, "-pdf", ".pdf"}, {otPcl, "-pcl", ".pcl"}, {otPs, "-ps", ".ps"},
    {otTxt, "-txt", ".txt"}, {otRtf, "-rtf", ".rtf"},
};

const TOutputTypeInfo& InfoOf(TFopOutputType type) {
    for (const TOutputTypeInfo& info : OutputTypes)
        if (info.Type == type)
            return info;
    return OutputTypes[0];
}

// The extension of a file name with its dot (".pdf"), empty when it has none.
QString FileExt(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? fileName.mid(dot) : QString();
}

QString ChangeFileExt(const QString& fileName, const QString& ext) {
    return fileName.left(fileName.size() - FileExt(fileName).size()) + ext;
}

// A file name as the formatter, started in its own folder, must receive it.
QString Absolute(const QString& fileName) {
    return QFileInfo(fileName).absoluteFilePath();
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void Fire(const TQVFopReport::TFopNotifyEvent& event, TQVFopReport* sender) {
    if (event)
        event(sender);
}

std::unique_ptr<TQVFopReport>& GlobalFopReport() {
    static std::unique_ptr<TQVFopReport> component;
    return component;
}

} // namespace

QString FopOutputSwitch(TFopOutputType type) {
    return QString::fromLatin1(InfoOf(type).Switch);
}

QString FopOutputExt(TFopOutputType type) {
    return QString::fromLatin1(InfoOf(type).Ext);
}

QStringList NoNetworkArguments() {
    return {QStringLiteral("--net"), QStringLiteral("--map-root-user"), QStringLiteral("--")};
}

namespace {

// Whether a program can be started in a network namespace of its own (no
// network at all but an unconnected loopback): unprivileged user namespaces
// may be off on this machine. Asked once.
const QString& NoNetworkLauncher() {
    static const QString launcher = [] {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            return QString();
        TProcessStart probe;
        probe.Program = unshare;
        probe.Arguments = NoNetworkArguments() << QStringLiteral("true");
        probe.Output = TProcessOutput::Discard;
        probe.TimeoutMs = 10000;
        return RunProcess(probe) == 0 ? unshare : QString();
    }();
    return launcher;
}

TProcessStart FopProcessStart(const TFopRun& run) {
    TProcessStart start;
    start.Program = run.Program;
    start.Arguments = run.Arguments;
    // The formatter fetches nothing from the network: the formatting objects
    // name only files of the template's and the game's folders, and where
    // the machine allows, it runs with no network to reach.
    if (!NoNetworkLauncher().isEmpty()) {
        start.Program = NoNetworkLauncher();
        start.Arguments = NoNetworkArguments() << run.Program << run.Arguments;
    }
    start.WorkingFolder = run.WorkingFolder;
    start.Output = run.ShowOutput ? TProcessOutput::Forward : TProcessOutput::Discard;
    // A formatter (a JVM) must not outlive the program, nor run on without end.
    start.EndWithParent = true;
    start.TimeoutMs = run.TimeoutMs > 0 ? run.TimeoutMs : INT_MAX;
    return start;
}

} // namespace

int TExecFopRunner::Run(const TFopRun& run) {
    if (run.ShowOutput)
        qInfo().noquote() << run.DisplayCommand;
    const TProcessStart start = FopProcessStart(run);
    std::unique_ptr<TProcessHandle> process = StartProcess(start);
    if (!process)
        return ProcessNotStarted;
    const QDeadlineTimer deadline(run.TimeoutMs > 0 ? qint64(run.TimeoutMs) : -1);
    while (!process->WaitForExit(20)) {
        if (OperationStopped()) {
            process->Kill();
            throw Exception(OperationStoppedText());
        }
        if (deadline.hasExpired()) {
            process->Kill();
            return ProcessTimedOut;
        }
    }
    const int code = process->ExitCode();
    process->KillGroup(); // what the formatter left running ends with it
    return code;
}

TQVFopReport::TQVFopReport(QObject* owner) : QObject(owner) {}

TQVFopReport::~TQVFopReport() = default;

void TQVFopReport::SetFOPPath(const QString& value) {
    FFOPPath = value;
    FFOPPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!FFOPPath.isEmpty() && !FFOPPath.endsWith(QLatin1Char('/')))
        FFOPPath += QLatin1Char('/');
}

void TQVFopReport::SetXSL_FOFile(const QString& value) {
    FXSL_FOFile = value;
    FXMLDataFile.clear();
    FXSLReportFile.clear();
}

void TQVFopReport::SetXMLDataFile(const QString& value) {
    FXMLDataFile = value;
    FXSL_FOFile.clear();
}

void TQVFopReport::SetXSLReportFile(const QString& value) {
    FXSLReportFile = value;
    FXSL_FOFile.clear();
}

void TQVFopReport::SetOutputFile(const QString& value) {
    FOutputFile = value;
    const QString ext = FileExt(value);
    for (const TOutputTypeInfo& info : OutputTypes)
        if (ext.compare(QLatin1String(info.Ext), Qt::CaseInsensitive) == 0)
            FFOPOutputType = info.Type;
}

IFopRunner& TQVFopReport::Runner() const {
    static TExecFopRunner real;
    return FRunner ? *FRunner : real;
}

void TQVFopReport::SetRunner(std::shared_ptr<IFopRunner> runner) {
    FRunner = std::move(runner);
}

QString TQVFopReport::GetOutputFileExt() const {
    return FopOutputExt(FFOPOutputType);
}

QString TQVFopReport::GetOutputFileName() const {
    if (!FOutputFile.isEmpty())
        return FOutputFile;
    if (!FXSL_FOFile.isEmpty())
        return ChangeFileExt(FXSL_FOFile, GetOutputFileExt());
    if (!FXMLDataFile.isEmpty())
        return ChangeFileExt(FXMLDataFile, GetOutputFileExt());
    return {};
}

void TQVFopReport::Build() {
    MakeOutput(false, false);
}

void TQVFopReport::Preview() {
    MakeOutput(true, false);
}

void TQVFopReport::Print() {
    MakeOutput(false, true);
}

void TQVFopReport::PrintToDevice() {
    if (DeviceType == dtFOPPreview)
        Preview();
    else
        Print();
}

void TQVFopReport::ShowOutput() {
    ShowFile(GetOutputFileName());
}

TFopRun TQVFopReport::PrepareRun(const QString& foFile, const QString& outputFile) const {
    TFopRun run;
    // Absolute, as a relative name would be read against the formatter's folder.
    run.Program = Absolute(FFOPPath + FFOPBatch);
    run.WorkingFolder = FFOPPath;
    run.ShowOutput = FDebugMode || FShowCommand;
    run.TimeoutMs = FTimeoutMs;
    const QString debugSwitch = FDebugMode ? QStringLiteral("-d") : QString();
    const QString outputSwitch = FopOutputSwitch(FFOPOutputType);
    if (FDebugMode)
        run.Arguments << debugSwitch;
    run.Arguments << Absolute(foFile) << outputSwitch << Absolute(outputFile);
    run.DisplayCommand = Quoted(FFOPPath + FFOPBatch) + QLatin1Char(' ') + debugSwitch +
                         QLatin1Char(' ') + Quoted(foFile) + QLatin1Char(' ') + outputSwitch +
                         QLatin1Char(' ') + Quoted(outputFile);
    return run;
}

// The formatting objects the formatter is to read: the ready FO file, or the
// data file transformed by the report stylesheet; either way without a
// document type, so that the formatter's parser has no entity to resolve.
QString TQVFopReport::FormattingObjects() const {
    const QString input = FXSL_FOFile.isEmpty() ? FXMLDataFile : FXSL_FOFile;
    QFile file(input);
    if (!QFileInfo(input).isFile() || !file.open(QIODevice::ReadOnly))
        throw Exception(Format(QVLibMessages::FILE_NOT_FOUND(), {input}));
    const QString text = QString::fromUtf8(file.readAll());
    if (!FXSL_FOFile.isEmpty())
        return text;
    TXslRendering local;
    const TXslRendering& rendering = XslRendering() ? *XslRendering() : local;
    return rendering.ApplyXslFileToXml(text, FXSLReportFile, xoFO);
}

namespace {

// What a run leaves beside its files only while it runs: hidden, named after
// the file, the running program and the kind ("/.game.xml.courtnote-4711-a1B2c3.fo").
const QString SideFilePattern =
    QStringLiteral("\\..*\\.courtnote-(\\d+)-[A-Za-z0-9]{6}\\.(fo|pdf|pcl|ps|txt|rtf)");

// A file name reserved beside another, removed on every way out unless taken.
// A program that dies leaves it behind: the next run for the folder removes it.
class TSideFile {
public:
    TSideFile(const QString& besideFile, const QString& suffix) {
        const QFileInfo info(besideFile);
        const QString name = QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + OwnTag() +
                             QStringLiteral("XXXXXX") + suffix;
        QTemporaryFile reserve(info.absolutePath() + name);
        if (!reserve.open()) {
            reserve.setFileTemplate(QDir::tempPath() + name);
            if (!reserve.open())
                throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                        .arg(reserve.fileTemplate(), reserve.errorString()));
        }
        reserve.setAutoRemove(false);
        FName = reserve.fileName();
    }
    ~TSideFile() {
        if (!FName.isEmpty())
            QFile::remove(FName);
    }
    TSideFile(const TSideFile&) = delete;
    TSideFile& operator=(const TSideFile&) = delete;
    const QString& Name() const { return FName; }
    void Write(const QByteArray& bytes) const {
        QFile file(FName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size() || !file.flush())
            throw EWriteError(
                QStringLiteral("Cannot write file \"%1\". %2").arg(FName, file.errorString()));
    }
    // Renames the file over target; false when that fails.
    bool MoveOver(const QString& target) {
        if (::rename(QFile::encodeName(FName).constData(), QFile::encodeName(target).constData()) !=
            0)
            return false;
        FName.clear();
        return true;
    }

private:
    QString FName;
};

} // namespace

namespace {

// The folder a path is in, canonical (links and ".." resolved), even when
// the path itself does not exist yet.
QString CanonicalOf(const QString& path) {
    QFileInfo info(QDir::cleanPath(path));
    QStringList rest;
    while (!info.exists() && !info.isSymLink()) {
        rest.prepend(info.fileName());
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return {};
        info = QFileInfo(parent);
    }
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    return rest.isEmpty() ? canonical : canonical + QLatin1Char('/') + rest.join(QLatin1Char('/'));
}

// The references an attribute's value makes: each url(...) in it, and the
// whole value of an attribute that names a resource.
QStringList ReferencesIn(const QStringView name, const QString& value) {
    static const QRegularExpression url(QStringLiteral("url\\s*\\(\\s*(['\"]?)(.*?)\\1\\s*\\)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QRegularExpressionMatch& m : url.globalMatch(value))
        found << m.captured(2).trimmed();
    static const QStringList resourceNames = {
        QStringLiteral("src"),  QStringLiteral("external-destination"),
        QStringLiteral("href"), QStringLiteral("background-image"),
        QStringLiteral("base"), QStringLiteral("uri")};
    if (found.isEmpty() && resourceNames.contains(name.toString(), Qt::CaseInsensitive))
        found << value.trimmed();
    return found;
}

// Why a reference of the formatting objects is refused; empty when it names
// a file inside one of the folders (or a place inside the document itself).
bool ReferenceAllowed(const QString& reference, const QString& baseFolder,
                      const QStringList& folders) {
    if (reference.isEmpty() || reference.startsWith(QLatin1Char('#')) ||
        SameText(reference, QStringLiteral("none")) ||
        SameText(reference, QStringLiteral("inherit")))
        return true;
    const QUrl url(reference);
    QString path;
    if (url.scheme().size() > 1) {
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 ||
            !url.host().isEmpty())
            return false;
        path = url.toLocalFile();
    } else {
        path = QUrl::fromPercentEncoding(reference.section(QLatin1Char('#'), 0, 0).toUtf8());
        if (QDir::isRelativePath(path))
            path = baseFolder + QLatin1Char('/') + path;
    }
    const QString canonical = CanonicalOf(path);
    if (canonical.isEmpty())
        return false;
    for (const QString& folder : folders)
        if (!folder.isEmpty() && canonical.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

} // namespace

void CheckFormattingObjects(const QByteArray& fo, const QString& baseFolder,
                            const QStringList& folders, const QString& templateName) {
    QStringList canonicalFolders;
    for (const QString& folder : folders)
        canonicalFolders << CanonicalOf(folder);
    const QString base = CanonicalOf(baseFolder);
    const auto refuse = [&](const QString& reference) {
        throw EFopEngineError(
            QStringLiteral("The formatting objects made by \"%1\" refer to \"%2\", outside the "
                           "template's and the game's folders: the report is not made.")
                .arg(templateName, reference));
    };
    QXmlStreamReader reader(fo);
    int inStyle = 0; // depth inside a style sheet of a picture (SVG), which may point anywhere
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (inStyle > 0 || reader.name() == QLatin1String("style"))
                ++inStyle;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                for (const QString& reference :
                     ReferencesIn(attribute.name(), attribute.value().toString()))
                    if (!ReferenceAllowed(reference, base, canonicalFolders))
                        refuse(reference);
            break;
        case QXmlStreamReader::EndElement:
            if (inStyle > 0)
                --inStyle;
            break;
        case QXmlStreamReader::Characters:
            if (inStyle > 0) {
                const QString text = reader.text().toString();
                if (text.contains(QLatin1String("@import"), Qt::CaseInsensitive))
                    refuse(text.trimmed().left(200));
                for (const QString& reference : ReferencesIn(QStringView(), text))
                    if (!ReferenceAllowed(reference, base, canonicalFolders))
                        refuse(reference);
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw EFopEngineError(QStringLiteral("The formatting objects made by \"%1\" are not "
                                             "well-formed: %2")
                                  .arg(templateName, reader.errorString()));
}

void RemoveStaleFopFiles(const QString& folder) {
    RemoveStaleEntries(folder, SideFilePattern);
}

void TQVFopReport::MakeOutput(bool preview, bool print) {
    std::optional<THourglass> hourglass;
    if (FShowProgress)
        hourglass.emplace();
    Fire(BeforeGenerateXML, this);
    Fire(OnGenerateXML, this);
    Fire(BeforeCreatePDF, this);

    if (FFOPPath.isEmpty())
        throw EFopEngineError(NO_FOP_PATH());
    if (FFOPBatch.isEmpty())
        throw EFopEngineError(NO_FOP_BATCH());
    const QString batch = FFOPPath + FFOPBatch;
    if (!QFileInfo(batch).isFile())
        throw EFopEngineError(Format(BATCH_NOT_FOUND(), {batch}));

    const QString output = GetOutputFileName();
    if (output.isEmpty())
        throw EFopEngineError(NO_FILE_FO_XML());
    // The old output is replaced only by a complete new one, and only when it
    // could be deleted (a folder, a read-only file or a locked folder cannot).
    if (!CanReplaceFile(output))
        throw EInOutError(Format(ERR_PDF_BLOCCATO(), {output}));
    if (FXSL_FOFile.isEmpty() && (FXMLDataFile.isEmpty() || FXSLReportFile.isEmpty()))
        throw EFopEngineError(NO_FILE_FO_XML_XSL());

    const QString input = FXSL_FOFile.isEmpty() ? FXMLDataFile : FXSL_FOFile;
    // What a run that died left here goes first.
    for (const QString& folder :
         {QFileInfo(input).absolutePath(), QFileInfo(output).absolutePath(), QDir::tempPath()})
        RemoveStaleFopFiles(folder);
    const QByteArray fo = XmlWithoutDoctype(FormattingObjects());
    TSideFile foFile(input, QStringLiteral(".fo"));
    // The formatter reads every file and address the formatting objects name:
    // only files of the template's and the game's folders are let through.
    const QStringList folders = FXSL_FOFile.isEmpty()
                                    ? QStringList{QFileInfo(FXSLReportFile).absolutePath(),
                                                  QFileInfo(FXMLDataFile).absolutePath()}
                                    : QStringList{QFileInfo(FXSL_FOFile).absolutePath()};
    CheckFormattingObjects(fo, QFileInfo(foFile.Name()).absolutePath(), folders,
                           FXSL_FOFile.isEmpty() ? FXSLReportFile : FXSL_FOFile);
    foFile.Write(fo);
    TSideFile made(output, GetOutputFileExt());
    const TFopRun run = PrepareRun(foFile.Name(), made.Name());
    // The reserved name is the formatter's to create: an empty file left there
    // would pass for its output.
    QFile::remove(made.Name());
    const int result = Runner().Run(run);
    if (result == ProcessTimedOut)
        throw Exception(ERR_FOP() + QStringLiteral(" (\"%1\" was stopped after %2 s)")
                                        .arg(run.Program)
                                        .arg(FTimeoutMs / 1000.0));
    if (result != 0)
        throw Exception(ERR_FOP());
    if (!QFileInfo(made.Name()).isFile())
        throw EFopEngineError(Format(FILE_PDF_NON_GENERATO(), {output}));
    if (!made.MoveOver(output))
        throw EInOutError(Format(ERR_PDF_BLOCCATO(), {output}));
    if (FDeleteXMLAfterCreate && !FXMLDataFile.isEmpty() && QFileInfo::exists(FXMLDataFile))
        QFile::remove(FXMLDataFile);
    Fire(AfterCreatePDF, this);

    if (preview) {
        if (hourglass)
            hourglass->Restore();
        Fire(BeforePreview, this);
        ShowFile(output);
        Fire(AfterPreview, this);
    } else if (print) {
        Fire(BeforePrint, this);
        PrintFile(output);
        Fire(AfterPrint, this);
    }
}

void TQVFopReport::ShowFile(const QString& fileName) {
    if (OnShowDocument)
        OnShowDocument(fileName, FDeletePDFAfterShow);
    else
        ShowPdfFile(fileName);
}

void TQVFopReport::PrintFile(const QString& fileName) {
    if (OnPrintDocument)
        OnPrintDocument(fileName, FDeletePDFAfterPrint);
    else if (PdfConverterAssigned())
        ConvertWithPdfConverter(fileName, FPrinterName, FNumCopies, 0, 0);
    else
        throw EFopEngineError(PRINT_NOT_AVAILABLE());
}

TQVFopReport* QVFopReport() {
    return GlobalFopReport().get();
}

void InitializeQVFopReport() {
    if (!GlobalFopReport())
        GlobalFopReport() = std::make_unique<TQVFopReport>();
    // The desktop's viewer, in the file's folder, unless a module registered first.
    RegisterPdfViewer([](const QString& fileName) { ShellOpenFile(fileName); }, false);
}

void FinalizeQVFopReport() {
    GlobalFopReport().reset();
}
