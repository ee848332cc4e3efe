#include "reports/QVFopReport.h"

#include "foundation/QSPDFUtils.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVWin32.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/ShellOpen.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    std::unique_ptr<TProcessHandle> handle;
    return ExecAndWait(run.Program, run.Arguments, run.ShowOutput ? SW_SHOWNORMAL : SW_HIDE, true,
                       false, handle, run.WorkingFolder);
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

TFopRun TQVFopReport::PrepareRun(const QString& outputFile) const {
    TFopRun run;
    // Absolute, as a relative name would be read against the formatter's folder.
    run.Program = Absolute(FFOPPath + FFOPBatch);
    run.WorkingFolder = FFOPPath;
    run.ShowOutput = FDebugMode || FShowCommand;
    const QString debugSwitch = FDebugMode ? QStringLiteral("-d") : QString();
    const QString outputSwitch = FopOutputSwitch(FFOPOutputType);
    const QString outputArgument = outputSwitch + QLatin1Char(' ') + Quoted(outputFile);
    QString designed;
    if (FDebugMode)
        run.Arguments << debugSwitch;
    if (!FXSL_FOFile.isEmpty()) {
        run.Arguments << Absolute(FXSL_FOFile);
        designed = debugSwitch + QLatin1Char(' ') + Quoted(FXSL_FOFile);
    } else {
        run.Arguments << QStringLiteral("-xsl") << Absolute(FXSLReportFile)
                      << QStringLiteral("-xml") << Absolute(FXMLDataFile);
        designed = debugSwitch + QStringLiteral(" -xsl ") + Quoted(FXSLReportFile) +
                   QStringLiteral(" -xml ") + Quoted(FXMLDataFile);
    }
    run.Arguments << outputSwitch << Absolute(outputFile);
    run.DisplayCommand = Quoted(FFOPPath + FFOPBatch) + QLatin1Char(' ') + designed +
                         QLatin1Char(' ') + outputArgument;
    return run;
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
    if (QFileInfo::exists(output) && !QFile::remove(output))
        throw EInOutError(Format(ERR_PDF_BLOCCATO(), {output}));
    if (FXSL_FOFile.isEmpty() && (FXMLDataFile.isEmpty() || FXSLReportFile.isEmpty()))
        throw EFopEngineError(NO_FILE_FO_XML_XSL());

    if (Runner().Run(PrepareRun(output)) != 0)
        throw Exception(ERR_FOP());
    if (!QFileInfo::exists(output))
        throw EFopEngineError(Format(FILE_PDF_NON_GENERATO(), {output}));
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
