#pragma once

// The XSL-FO report engine: a component that makes a PDF, PCL, PostScript,
// plain-text or RTF file by running an external XSL-FO formatter (Apache FOP's
// "fop" by default) on a ready XSL-FO file, or on an XML data file with an XSL
// report stylesheet, and then shows or prints the result. The formatter is
// started as a program with its arguments, never through a shell, and is
// given only formatting objects: a stylesheet is applied by our own XSL
// rendering (which can run no program and read no file outside its folder),
// and what the formatter reads carries no document type, so it resolves no
// entity. The formatting objects may name files of the template's folder and
// those the export wrote only, and the formatter reads copies of them made in
// a run folder of the user's private temporary folder, where it also writes
// its output. Where the machine allows it, it runs in a sandbox that shows it
// only the system's folders, its own folder and that run folder, with no
// network and no capability; else with no network where the machine allows
// that, the program saying once on its error output that the formatter runs
// without its sandbox, and why. Its own folder is never one that holds the
// user's home, the game's folder or the runs' folder. It runs with
// a time limit, can be stopped by the user, and ends with the program. One
// component lives for the whole run, made by the program's start with its
// show-PDF hook.

#include "platform/rtl/SysUtils.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// X(key, Italian text, English text)
// clang-format off
#define QVFOPREPORT_TABLE(X) \
    X(FILE_PDF_NON_GENERATO, "Errore. Impossibile generare il file di preview della stampa: %s", "Error. Cannot create file for print preview: %s") \
    X(ERR_PDF_BLOCCATO, "Errore. Impossibile generare il file %s: probabilmente è aperto", "Error. Cannot create file %s: probably is already opened") \
    X(GENERAZIONE_FILE, "Generazione del file %s in corso...", "Creating file \"%s\" ...") \
    X(STAMPA_FILE, "Generazione e stampa file \"%s\" in corso...", "Generating and printing file \"%s\" ...") \
    X(NO_FILE_FO_XML, "Non è stato specificato il file FO o il file XML", "FO file or XML file not specified") \
    X(NO_FILE_FO_XML_XSL, "Non è stato specificato il file FO oppure i file XML e XSL", "FO file or XML file or XSL file not specified") \
    X(NO_FOP_PATH, "Non è stata specificata la directory contenente il programma FOP.", "FOP engine folder not specified.") \
    X(NO_FOP_BATCH, "Non è stato specificato il comando per eseguire il programma FOP.", "FOP engine command not specified.") \
    X(PRINT_NOT_AVAILABLE, "La stampa diretta in PDF non è ancora disponibile", "PDF direct printing is not allowed") \
    X(ERR_FOP, "Errore in esecuzione motore di creazione PDF (FOP)", "Error in PDF creator engine execution (FOP)") \
    X(BATCH_NOT_FOUND, "File Batch \"%s\" di avvio del motore FOP non trovato.", "Batch Files \"%s\" for starting FOP Engine not found.")
// clang-format on

// One routine per key, in the section "QVFopReport".
namespace QVFopReportMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
QVFOPREPORT_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace QVFopReportMessages

COURTNOTE_EXCEPTION(EFopEngineError, Exception)

enum TFopOutputType { otPdf, otPcl, otPs, otTxt, otRtf };
enum TFopDuplexType { fdNone, fdHorizontal, fdVertical };
enum TFopDeviceType { dtFOPPreview, dtFOPPrinter };

// The formatter's switch of an output type ("-pdf") and its extension (".pdf").
QString FopOutputSwitch(TFopOutputType type);
QString FopOutputExt(TFopOutputType type);

// One run of the formatter.
struct TFopRun {
    QString Program;         // the formatter's command: FOPPath + FOPBatch
    QStringList Arguments;   // each handed over as it is
    QString WorkingFolder;   // FOPPath
    QString RunFolder;       // the formatting objects, the copies of what they name, the output
    bool ShowOutput = false; // DebugMode or ShowCommand: the formatter's output is shown
    QString DisplayCommand;  // the whole command as one line, only to be read by a person
    int TimeoutMs = 0;       // stopped (with what it started) when still running after it
};

// Runs the formatter and waits for its end.
class IFopRunner {
public:
    virtual ~IFopRunner() = default;
    // The exit code; anything but 0 (a program that did not start included) is
    // a failure; ProcessTimedOut when it was stopped at its time limit.
    virtual int Run(const TFopRun& run) = 0;
};

// The real runner: the formatter in its folder, in a process group of its own
// that is killed at the time limit, and killed too when the program dies.
// Where the machine allows it, the formatter runs in a sandbox (no network)
// that shows it the system's folders and its own (WorkingFolder and the
// program's folder) read-only and the run folder writable, and nothing else;
// where it does not, with no network where that is allowed, else as it is,
// which is said once a run of the program on its error output. A sandbox
// that cannot be set up for the run (the launcher says the formatter was
// never started) raises EFopEngineError with the launcher's reason; a
// formatter that fails in it fails as its own, whatever it says. It returns
// only once everything it started has ended, at the time limit, on a stop
// and on a failure alike: the sandbox too, which the launcher's end leaves to
// the kernel. With ShowOutput it first prints the command line, and the
// formatter's output is forwarded (its error output, in the sandbox, after
// its end, its first megabyte only, the rest dropped as it comes); without
// it that output is dropped.
class TExecFopRunner : public IFopRunner {
public:
    int Run(const TFopRun& run) override;
};

// Tests: the note that the formatter runs without its sandbox not yet said.
void ResetFopSandboxNoteForTests();

// The arguments of "unshare" before a program, that start it in a network
// namespace of its own (no network to reach, not even this machine's): the
// real runner starts the formatter so where no sandbox can start but the
// machine allows this.
QStringList NoNetworkArguments();

// The largest picture the formatting objects may name: 32 MB. A picture as
// large as a page, A4 at 300 dpi and uncompressed, is 26 MB; a picture of
// XML is read here into a tree many times its size.
constexpr qint64 MaxFopPictureBytes = 32 * 1024 * 1024;
// What the pictures of one report may add up to: 64 MB, two pictures of
// the largest kind. Their copies take as much room.
constexpr qint64 MaxFopPicturesBytes = 64 * 1024 * 1024;

// The files formatting objects may name: any below a template's folder, and
// of the game's folder only the ones the export wrote; never a hidden one
// (nor one in a hidden folder), and never by a link that leads elsewhere.
struct TFopReferences {
    QString BaseFolder;          // where relative references are read against
    QStringList TemplateFolders; // the report stylesheet's folder
    QStringList GameFiles;       // what the export wrote beside the game's data
};

// The formatting objects as the formatter is to read them: every reference
// they make (pictures, fonts, colour profiles, links, url(...) in any
// attribute or style sheet, wherever it stands) is checked, in order, at a
// cost that grows with the text whatever its shape, and every file they
// have read is a copy made in runFolder, checked as it was copied, so that
// nothing put in its place afterwards reaches the formatter; a fragment
// follows its copy's URL as written. The first reference that is not a
// local file allowed, or that one reader could take for another (a
// url(...) with more after its ")", or broken), or whose fragment could end
// its url(...), raises EFopEngineError naming it and templateName (the
// characters not seen shown by their pictures or codes); so does what is
// refused whatever it names, said as what it is (a url( or an @import in a
// comment or a string or spelled with escapes, an @import, a base, an
// XInclude, an element of more than 256 attributes), a picture of XML that
// is no SVG or that refers to anything outside itself, and a picture larger
// than MaxFopPictureBytes or one that takes the pictures past
// MaxFopPicturesBytes together (as copied, less the declaration a picture
// of XML is given), refused before it is read (or before its copy is made,
// for a copy that grew). A file missing gets a copy's name that names
// nothing. The user may stop it between the pictures it reads.
QByteArray PrivateFormattingObjects(const QByteArray& fo, const TFopReferences& allowed,
                                    const QString& runFolder, const QString& templateName);

// Removes what runs that died left in folder (hidden formatting objects,
// folders of copies and outputs named after a process that no longer runs):
// the user's private temporary folder, and the folders beside the files.
void RemoveStaleFopFiles(const QString& folder);

class TQVFopReport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FOPPath READ FOPPath WRITE SetFOPPath)
    Q_PROPERTY(QString FOPBatch READ FOPBatch WRITE SetFOPBatch)
    Q_PROPERTY(QString XSL_FOFile READ XSL_FOFile WRITE SetXSL_FOFile)
    Q_PROPERTY(QString XMLDataFile READ XMLDataFile WRITE SetXMLDataFile)
    Q_PROPERTY(QString XSLReportFile READ XSLReportFile WRITE SetXSLReportFile)
    Q_PROPERTY(QString OutputFile READ OutputFile WRITE SetOutputFile)
    Q_PROPERTY(QStringList ExportedFiles READ ExportedFiles WRITE SetExportedFiles)
    Q_PROPERTY(bool DebugMode MEMBER FDebugMode)
    Q_PROPERTY(bool ShowCommand MEMBER FShowCommand)
    Q_PROPERTY(bool ShowProgress MEMBER FShowProgress)
    Q_PROPERTY(bool DeleteXMLAfterCreate MEMBER FDeleteXMLAfterCreate)
    Q_PROPERTY(bool DeletePDFAfterShow MEMBER FDeletePDFAfterShow)
    Q_PROPERTY(bool DeletePDFAfterPrint MEMBER FDeletePDFAfterPrint)
    Q_PROPERTY(QString PrinterName MEMBER FPrinterName)
    Q_PROPERTY(int NumCopies MEMBER FNumCopies)
    Q_PROPERTY(bool Collation MEMBER FCollation)
    Q_PROPERTY(int PageFrom MEMBER FPageFrom)
    Q_PROPERTY(int PageTo MEMBER FPageTo)

public:
    using TFopNotifyEvent = std::function<void(TQVFopReport* Sender)>;
    // A replacement of the built-in show or print: the output file and the
    // component's delete-after flag.
    using TDocumentEvent = std::function<void(const QString& OutputFile, bool DeleteAfterShow)>;

    explicit TQVFopReport(QObject* owner = nullptr);
    ~TQVFopReport() override;

    // The formatter's folder, kept with a trailing "/" ("\" read as "/");
    // empty stays empty.
    const QString& FOPPath() const { return FFOPPath; }
    void SetFOPPath(const QString& value);
    // The formatter's command inside FOPPath: a program or a script with a shebang.
    const QString& FOPBatch() const { return FFOPBatch; }
    void SetFOPBatch(const QString& value) { FFOPBatch = value; }
    // A ready XSL-FO input; setting it clears XMLDataFile and XSLReportFile.
    const QString& XSL_FOFile() const { return FXSL_FOFile; }
    void SetXSL_FOFile(const QString& value);
    // XML data and the stylesheet that makes XSL-FO of it; each clears XSL_FOFile.
    const QString& XMLDataFile() const { return FXMLDataFile; }
    void SetXMLDataFile(const QString& value);
    const QString& XSLReportFile() const { return FXSLReportFile; }
    void SetXSLReportFile(const QString& value);
    // Setting it also sets FOPOutputType when its extension is one of the five.
    const QString& OutputFile() const { return FOutputFile; }
    void SetOutputFile(const QString& value);
    // The files the export wrote beside the game's data (its pictures): the
    // only files of the game's folder, or of a ready FO file's folder, that
    // the formatting objects may name.
    const QStringList& ExportedFiles() const { return FExportedFiles; }
    void SetExportedFiles(const QStringList& value) { FExportedFiles = value; }
    TFopOutputType FOPOutputType() const { return FFOPOutputType; }
    void SetFOPOutputType(TFopOutputType value) { FFOPOutputType = value; }
    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool value) { FDebugMode = value; }
    bool ShowCommand() const { return FShowCommand; }
    void SetShowCommand(bool value) { FShowCommand = value; }
    bool ShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool value) { FShowProgress = value; }
    bool DeleteXMLAfterCreate() const { return FDeleteXMLAfterCreate; }
    void SetDeleteXMLAfterCreate(bool value) { FDeleteXMLAfterCreate = value; }
    bool DeletePDFAfterShow() const { return FDeletePDFAfterShow; }
    void SetDeletePDFAfterShow(bool value) { FDeletePDFAfterShow = value; }
    bool DeletePDFAfterPrint() const { return FDeletePDFAfterPrint; }
    void SetDeletePDFAfterPrint(bool value) { FDeletePDFAfterPrint = value; }
    const QString& PrinterName() const { return FPrinterName; }
    void SetPrinterName(const QString& value) { FPrinterName = value; }
    int NumCopies() const { return FNumCopies; }
    void SetNumCopies(int value) { FNumCopies = value; }
    // Print settings kept for the handlers; the component passes none of them.
    bool Collation() const { return FCollation; }
    void SetCollation(bool value) { FCollation = value; }
    TFopDuplexType Duplex() const { return FDuplex; }
    void SetDuplex(TFopDuplexType value) { FDuplex = value; }
    int PageFrom() const { return FPageFrom; }
    void SetPageFrom(int value) { FPageFrom = value; }
    int PageTo() const { return FPageTo; }
    void SetPageTo(int value) { FPageTo = value; }

    // The formatter's time limit in milliseconds (5 minutes unless set).
    int TimeoutMs() const { return FTimeoutMs; }
    void SetTimeoutMs(int value) { FTimeoutMs = value; }

    // What runs the formatter: the real runner unless one is set (tests).
    IFopRunner& Runner() const;
    void SetRunner(std::shared_ptr<IFopRunner> runner);

    TFopNotifyEvent BeforeGenerateXML;
    TFopNotifyEvent OnGenerateXML; // where the caller writes XMLDataFile
    TFopNotifyEvent BeforeCreatePDF;
    TFopNotifyEvent AfterCreatePDF;
    TFopNotifyEvent BeforePreview;
    TFopNotifyEvent AfterPreview;
    TFopNotifyEvent BeforePrint;
    TFopNotifyEvent AfterPrint;
    TDocumentEvent OnShowDocument;
    TDocumentEvent OnPrintDocument;

    // What PrintToDevice does.
    TFopDeviceType DeviceType = dtFOPPreview;

    // Makes the output file; then shows it, or prints it.
    void Build();
    void Preview();
    void Print();
    void PrintToDevice();
    // Shows the current output file without making it.
    void ShowOutput();
    // OutputFile when set; else XSL_FOFile, else XMLDataFile, with the
    // extension of FOPOutputType; else empty.
    QString GetOutputFileName() const;
    QString GetOutputFileExt() const;

private:
    void MakeOutput(bool preview, bool print);
    TFopRun PrepareRun(const QString& foFile, const QString& outputFile) const;
    QString FormattingObjects() const;
    void CheckFormatterFolders(const QString& batch, const QString& input,
                               const QString& output) const;
    void ShowFile(const QString& fileName);
    void PrintFile(const QString& fileName);

    QString FFOPPath;
    QString FFOPBatch = QStringLiteral("fop");
    QString FXSL_FOFile;
    QString FXMLDataFile;
    QString FXSLReportFile;
    QString FOutputFile;
    QStringList FExportedFiles;
    TFopOutputType FFOPOutputType = otPdf;
    bool FDebugMode = false;
    bool FShowCommand = false;
    bool FShowProgress = true;
    bool FDeleteXMLAfterCreate = false;
    bool FDeletePDFAfterShow = false;
    bool FDeletePDFAfterPrint = false;
    QString FPrinterName;
    int FNumCopies = 1;
    bool FCollation = false;
    TFopDuplexType FDuplex = fdNone;
    int FPageFrom = 0;
    int FPageTo = 0;
    int FTimeoutMs = 5 * 60 * 1000;
    std::shared_ptr<IFopRunner> FRunner;
};

// The program's component; null before the start and after the end.
TQVFopReport* QVFopReport();
// Makes the component (once) and registers, without forcing, a show-PDF hook
// that opens the file with the desktop's default application.
void InitializeQVFopReport();
void FinalizeQVFopReport();
