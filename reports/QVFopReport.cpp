#include "reports/QVFopReport.h"

#include "foundation/QSPDFUtils.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVWin32.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/FileOps.h"
#include "platform/os/Process.h"
#include "platform/os/ShellOpen.h"
#include "platform/xslt/XslTransform.h"
#include "reports/QVXXslUtils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

int TExecFopRunner::Run(const TFopRun& run) {
    if (run.ShowOutput)
        qInfo().noquote() << run.DisplayCommand;
    TProcessStart start;
    start.Program = run.Program;
    start.Arguments = run.Arguments;
    start.WorkingFolder = run.WorkingFolder;
    start.Output = run.ShowOutput ? TProcessOutput::Forward : TProcessOutput::Discard;
    // A formatter (a JVM) must not outlive the program, nor run on without end.
    start.EndWithParent = true;
    start.TimeoutMs = run.TimeoutMs;
    return RunProcess(start);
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

// A file name reserved beside another, removed on every way out unless taken.
class TSideFile {
public:
    TSideFile(const QString& besideFile, const QString& suffix) {
        const QFileInfo info(besideFile);
        QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                               QStringLiteral(".XXXXXX") + suffix);
        if (!reserve.open()) {
            reserve.setFileTemplate(QDir::tempPath() + QStringLiteral("/courtnote-XXXXXX") +
                                    suffix);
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

    const QByteArray fo = XmlWithoutDoctype(FormattingObjects());
    TSideFile foFile(FXSL_FOFile.isEmpty() ? FXMLDataFile : FXSL_FOFile, QStringLiteral(".fo"));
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
