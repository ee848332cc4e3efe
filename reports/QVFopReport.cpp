#include "reports/QVFopReport.h"

#include "foundation/QSPDFUtils.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVWin32.h"
#include "platform/gui/Hourglass.h"
#include "platform/os/FileOps.h"
#include "platform/os/Process.h"
#include "platform/os/Sandbox.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/StaleFiles.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/StopRequest.h"
#include "platform/xslt/XmlEncoding.h"
#include "platform/xslt/XslTransform.h"
#include "reports/FopCss.h"
#include "reports/QVXXslUtils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What the formatter sees in its sandbox besides the system: its own folder
// and its program's (a link may lead there from elsewhere), read-only, and
// the run folder.
TSandbox FopSandbox(const TFopRun& run) {
    TSandbox sandbox;
    sandbox.WorkingFolder = QDir::cleanPath(QFileInfo(run.WorkingFolder).absoluteFilePath());
    for (const QString& folder :
         {sandbox.WorkingFolder,
          QFileInfo(QFileInfo(run.Program).canonicalFilePath()).absolutePath()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !sandbox.ReadOnly.contains(folder))
            sandbox.ReadOnly << folder;
    if (!run.RunFolder.isEmpty())
        sandbox.Writable << run.RunFolder;
    return sandbox;
}

std::atomic<bool>& FallbackSaid() {
    static std::atomic<bool> said{false};
    return said;
}

// Once a run of the program, on the error output: the formatter runs
// without its sandbox, why, and what then keeps it from the user's files.
void SayTheFallbackOnce(bool noNetwork) {
    if (FallbackSaid().exchange(true))
        return;
    qWarning().noquote() << QStringLiteral(
                                "Courtnote: the XSL-FO formatter runs without its sandbox "
                                "(%1): the check of its formatting objects alone keeps it "
                                "from the user's files%2.")
                                .arg(SandboxUnavailableReason(),
                                     noNetwork ? QStringLiteral(", and it has no network")
                                               : QStringLiteral(", and it can reach the network"));
}

// What the formatter's error output keeps in the sandbox: its start, which
// says why it failed; the rest is read and dropped.
constexpr qsizetype KeptErrorBytes = 1 << 20;

// How long the end of a run waits for its sandbox to be gone: the kernel ends
// its processes in milliseconds, but one stuck in the kernel (a file system
// that does not answer) is not waited for without end.
constexpr int SandboxEndMs = 5000;

// status: made when the formatter is put in the sandbox, to hear from its
// launcher.
TProcessStart FopProcessStart(const TFopRun& run, std::optional<TSandboxStatus>& status) {
    TProcessStart start;
    start.Program = run.Program;
    start.Arguments = run.Arguments;
    // The formatter reads only what the check handed it: the formatting
    // objects name only copies in the run folder, and where the machine
    // allows, that folder is all it sees of the user's files, so that a
    // reference the check read otherwise than the formatter reads nothing.
    // Else, where the machine allows that, it has no network to reach.
    if (!SandboxLauncher().isEmpty()) {
        status.emplace();
        TSandbox sandbox = FopSandbox(run);
        sandbox.StatusDescriptor = status->Descriptor();
        start.Program = SandboxLauncher();
        start.Arguments = SandboxArguments(sandbox, run.Program, run.Arguments);
        start.PassedDescriptor = status->Descriptor();
        // When the launcher fails to set the sandbox up, its reason is all
        // the user can act on: the error output is kept, its start only.
        start.ErrorKeptBytes = KeptErrorBytes;
    } else if (!NoNetworkLauncher().isEmpty()) {
        SayTheFallbackOnce(true);
        start.Program = NoNetworkLauncher();
        start.Arguments = NoNetworkArguments() << run.Program << run.Arguments;
    } else {
        SayTheFallbackOnce(false);
    }
    start.WorkingFolder = run.WorkingFolder;
    start.Output = run.ShowOutput ? TProcessOutput::Forward : TProcessOutput::Discard;
    // A formatter (a JVM) must not outlive the program, nor run on without end.
    start.EndWithParent = true;
    start.TimeoutMs = run.TimeoutMs > 0 ? run.TimeoutMs : INT_MAX;
    return start;
}

} // namespace

void ResetFopSandboxNoteForTests() {
    FallbackSaid() = false;
}

int TExecFopRunner::Run(const TFopRun& run) {
    if (run.ShowOutput)
        qInfo().noquote() << run.DisplayCommand;
    std::optional<TSandboxStatus> status;
    const TProcessStart start = FopProcessStart(run, status);
    std::unique_ptr<TProcessHandle> process = StartProcess(start);
    if (!process)
        return ProcessNotStarted;
    // Nothing the run started runs once it returns, however it ends: the
    // launcher and what it left in its group end with it, and the sandbox,
    // in a session and namespaces of its own, with its first process, held
    // as soon as the launcher names it.
    if (status)
        status->Launched(process->ProcessId());
    const TScopeExit endSandbox([&status] {
        if (status)
            status->End(SandboxEndMs);
    });
    const int code = process->WaitForExitUnlessStopped(run.TimeoutMs, [&status] {
        if (status)
            status->Read();
    });
    if (status)
        status->Read();
    const QByteArray& said = process->ErrorOutput();
    if (run.ShowOutput)
        std::fwrite(said.constData(), 1, size_t(said.size()), stderr);
    if (code == ProcessStopped)
        throw Exception(OperationStoppedText());
    // A launcher that failed without starting the formatter could not set
    // its sandbox up: said in the launcher's name, with its reason. What the
    // formatter itself says, whatever it looks like, is the formatter's.
    if (status && !status->ProgramStarted() && code > 0) {
        const QString reason =
            QString::fromLocal8Bit(said).section(QLatin1Char('\n'), 0, 0).trimmed();
        throw EFopEngineError(
            ERR_FOP() + QStringLiteral(": the sandbox could not start it (%1)")
                            .arg(!reason.isEmpty() ? reason : QStringLiteral("no reason given")));
    }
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
    run.RunFolder = QFileInfo(Absolute(foFile)).absolutePath();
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

// What a run leaves only while it runs: hidden, named after the file, the
// running program and the kind. The output is made beside its file
// ("/.game.pdf.courtnote-4711-a1B2c3.pdf"); the formatting objects and the
// copies of what they name go into a folder of the user's private temporary
// folder ("/.game.xml.courtnote-4711-a1B2c3.fo/").
const QString SideFilePattern =
    QStringLiteral("\\..*\\.courtnote-(\\d+)-[A-Za-z0-9]{6}\\.(fo|pdf|pcl|ps|txt|rtf)");

// The file's name is cut, on a character's end, where the whole would pass
// the file systems' limit, as a lock file's is.
QString SideName(const QString& besideFile, const QString& suffix) {
    const QString tail = QLatin1Char('.') + OwnTag() + QStringLiteral("XXXXXX") + suffix;
    const int room = MaxFileNameBytes - 1 - int(QFile::encodeName(tail).size());
    return QStringLiteral("/.") + CutToUtf8Bytes(QFileInfo(besideFile).fileName(), room) + tail;
}

// What the system says of an error number.
QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file name reserved beside another, removed on every way out unless taken.
// A program that dies leaves it behind: the next run for the folder removes it.
class TSideFile {
public:
    TSideFile(const QString& besideFile, const QString& suffix) {
        const QString name = SideName(besideFile, suffix);
        QTemporaryFile reserve(QFileInfo(besideFile).absolutePath() + name);
        if (!reserve.open()) {
            reserve.setFileTemplate(PrivateTempFolder() + name);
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

// A folder of the user's private temporary folder for one run, named after
// the input, removed with what it holds on every way out.
class TRunFolder {
public:
    explicit TRunFolder(const QString& input) {
        const QString name = PrivateTempFolder() + SideName(input, QStringLiteral(".fo"));
        const qsizetype random = name.lastIndexOf(QStringLiteral("XXXXXX"));
        for (int attempt = 0; attempt < 100 && FPath.isEmpty(); ++attempt) {
            QString path = name;
            path.replace(random, 6, RandomNameLetters(6));
            if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
                FPath = path;
            else if (errno != EEXIST)
                break;
        }
        if (FPath.isEmpty())
            throw EFCreateError(QStringLiteral("Cannot create folder \"%1\". %2")
                                    .arg(name, SystemErrorText(errno)));
    }
    // What the formatter left in it goes too, a folder it left without
    // rights included: the folder holds the game's data.
    ~TRunFolder() { RemoveOwnTree(FPath); }
    TRunFolder(const TRunFolder&) = delete;
    TRunFolder& operator=(const TRunFolder&) = delete;
    const QString& Path() const { return FPath; }

private:
    QString FPath;
};

void WriteNewFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes) != bytes.size() || !file.flush())
        throw EWriteError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

// Copies the formatter's output into a new file, a piece at a time (an output
// may be large). The output is the regular file the formatter left at its
// name, opened as it stands: a link there (to a file the sandbox hid from the
// formatter, say), a pipe or a folder is no output, and false is returned.
// Errors name the file and the system's reason (a full disk).
bool CopyRunOutput(const QString& from, const QString& to) {
    const int source =
        ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0 && (errno == ENOENT || errno == ELOOP || errno == ENXIO))
        return false;
    const auto fail = [](const char* what, const QString& file, int error) {
        const QString text = QStringLiteral("Cannot %1 file \"%2\". %3")
                                 .arg(QLatin1String(what), file, SystemErrorText(error));
        if (*what == 'r')
            throw EReadError(text);
        throw EWriteError(text);
    };
    if (source < 0)
        fail("read", from, errno);
    const TScopeExit closeSource([source] { ::close(source); });
    struct stat info;
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    int target =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (target < 0)
        fail("write", to, errno);
    const TScopeExit closeTarget([&target] {
        if (target >= 0)
            ::close(target);
    });
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("read", from, errno);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(target, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                fail("write", to, errno);
            done += put;
        }
    }
    const int closed = ::close(target);
    target = -1;
    if (closed != 0)
        fail("write", to, errno);
    return true;
}

// The absolute path as the system reads it: a link is followed where it
// stands, before a later ".." goes up from it ("link/.." is the folder the
// link's target is in), as a name read lexically would not. What does not
// exist is kept as written. Empty when links loop.
QString ResolvedPath(const QString& absolute) {
    QStringList pending = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList done; // free of links
    int links = 0;
    bool missing = false;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!done.isEmpty())
                done.removeLast();
            continue;
        }
        done << part;
        if (missing)
            continue;
        const QByteArray path = QFile::encodeName(QLatin1Char('/') + done.join(QLatin1Char('/')));
        struct stat info;
        if (::lstat(path.constData(), &info) != 0) {
            missing = true;
        } else if (S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            const ssize_t size = ::readlink(path.constData(), target, sizeof target);
            if (++links > 40 || size <= 0 || size_t(size) >= sizeof target)
                return {};
            const QString text = QFile::decodeName(QByteArray(target, size));
            done.removeLast();
            if (text.startsWith(QLatin1Char('/')))
                done.clear();
            pending = text.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
        } else if (!S_ISDIR(info.st_mode) && !pending.isEmpty()) {
            missing = true;
        }
    }
    return QLatin1Char('/') + done.join(QLatin1Char('/'));
}

// The content of a checked file, read through a descriptor that is that very
// file: a link put in its place, or in place of a folder on its way, since
// the check is not followed. Nothing when it is no longer such a file. A
// file larger than maxBytes goes to tooLarge() with its size, read no
// further than past the bound.
template <typename TooLarge>
std::optional<QByteArray> ReadCheckedFile(const QString& path, qint64 maxBytes,
                                          const TooLarge& tooLarge) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const TScopeExit closeFd([fd] { ::close(fd); });
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    char opened[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(link.constData(), opened, sizeof opened);
    if (size <= 0 || size_t(size) >= sizeof opened ||
        QFile::decodeName(QByteArray(opened, size)) != path)
        return std::nullopt;
    if (info.st_size > maxBytes)
        tooLarge(qint64(info.st_size));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly))
        return std::nullopt;
    // It may have grown since.
    QByteArray content = file.read(maxBytes + 1);
    if (content.size() > maxBytes)
        tooLarge(std::max(qint64(content.size()), file.size()));
    return content;
}

// A place inside the document itself, or no place at all.
bool InDocument(const QString& reference) {
    return reference.isEmpty() || reference.startsWith(QLatin1Char('#')) ||
           SameText(reference, QStringLiteral("none")) ||
           SameText(reference, QStringLiteral("inherit"));
}

// A text as a message shows it: a control character as its picture
// ("\u240D"), and one that is not seen, or that turns the text's direction
// (C1 controls, the line and paragraph separators, the direction embeddings
// and isolates), as its code ("<U+2028>").
QString Visible(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20)
            shown += QChar(char16_t(0x2400 + code));
        else if (code == 0x7f)
            shown += QChar(char16_t(0x2421));
        else if ((code >= 0x80 && code <= 0x9f) || code == 0x2028 || code == 0x2029 ||
                 (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069))
            shown += QStringLiteral("<U+%1>").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

// A text as a message names it: visibly, cut after 200 characters.
QString Named(const QString& text) {
    return Visible(text.size() > 200 ? text.left(200) + QChar(0x2026) : text);
}

// What the check refuses whatever it names, each said as the refusal says
// it: a text of CSS it cannot vouch for, a base, an element with more
// attributes than a report needs (a reader checks each against all before
// it), an inclusion of another document (the formatter performs XInclude),
// an element in a style sheet, an entity reference.
enum class THeld { None, Hidden, Escaped, Import, Base, Attributes, Include, StyleElement, Entity };

// The most attributes an element of the formatting objects or of a picture
// may have: no report needs hundreds.
constexpr int MaxFopAttributes = 256;

struct THeldText {
    THeld Kind;
    const char* Said; // %1: what is refused, as written
};
constexpr THeldText HeldTexts[] = {
    {THeld::Hidden, "a comment or a string that holds a url( or an @import, \"%1\", which a reader "
                    "that ended it elsewhere would fetch"},
    {THeld::Escaped, "a url( or an @import spelled with escapes, \"%1\""},
    {THeld::Import, "an @import of a style sheet, \"%1\", which no report needs"},
    {THeld::Base, "a base, xml:base=\"%1\", which no report needs"},
    {THeld::Attributes, "an element with more than %2 attributes, <%1>"},
    {THeld::Include, "an inclusion of another document, <%1>"},
    {THeld::StyleElement, "an element in a style sheet, <%1>"},
    {THeld::Entity, "an entity reference, \"%1\""},
};

// What is held, as a refusal says it ("an @import of a style sheet, ...").
QString HeldText(THeld kind, const QString& what) {
    for (const THeldText& held : HeldTexts)
        if (held.Kind == kind)
            return QString::fromLatin1(held.Said)
                .replace(QLatin1String("%2"), QString::number(MaxFopAttributes))
                .arg(Named(what));
    return Named(what);
}

// The refusal of formatting objects that hold what is refused whatever it names.
QString FormattingObjectsHolding(const QString& templateName, THeld held, const QString& what) {
    return QStringLiteral("The formatting objects made by \"%1\" hold %2: the report is not made.")
        .arg(templateName, HeldText(held, what));
}

THeld HeldOf(TCssRefusal refusal) {
    switch (refusal) {
    case TCssRefusal::Hidden:
        return THeld::Hidden;
    case TCssRefusal::Escaped:
        return THeld::Escaped;
    case TCssRefusal::Import:
        return THeld::Import;
    case TCssRefusal::None:
        break;
    }
    return THeld::None;
}

// A reference inside a text, and where it stands. Broken: one that is not
// read the same way by everyone (the formatter reads a url(...) up to its
// last ")", CSS up to its first). Held: not a reference, but what the text
// holds that is refused whatever it names.
struct TReference {
    qsizetype Start = 0;
    qsizetype End = 0;
    QString Text;
    bool InUrl = false;
    bool Broken = false;
    THeld Held = THeld::None;
};

// The references a reading of CSS found: its url(...)s, or what it refused.
QList<TReference> ReferencesOf(const TCssReading& css) {
    if (css.Refusal != TCssRefusal::None)
        return {TReference{0, 0, css.Refused, false, false, HeldOf(css.Refusal)}};
    QList<TReference> found;
    found.reserve(css.Urls.size());
    for (const TCssUrl& url : css.Urls)
        found << TReference{url.Start, url.End, url.Text, true, url.Broken};
    return found;
}

// Attributes whose whole value names a resource, and the one of them whose
// resource the formatter does not read (a link).
const QStringList ResourceNames = {QStringLiteral("src"), QStringLiteral("external-destination"),
                                   QStringLiteral("href"), QStringLiteral("background-image"),
                                   QStringLiteral("uri")};
bool ResourceNotRead(QStringView name) {
    return name.compare(QLatin1String("external-destination"), Qt::CaseInsensitive) == 0;
}

// The references an attribute's value makes, read as CSS (any attribute
// may be: style, fill, filter, ...): each url(...) in it, or what it holds
// that is refused; and an attribute that names a resource holds one
// reference, a url(...) with nothing but blanks around it or a value with
// no url( at all. A base (xml:base), against which the picture's reader
// would read the others, and read the file it names, is refused whatever it
// names: no report needs one.
QList<TReference> ReferencesIn(QStringView name, const QString& value) {
    const QString whole = value.trimmed();
    if (name.compare(QLatin1String("base"), Qt::CaseInsensitive) == 0)
        return {TReference{0, value.size(), whole, false, false, THeld::Base}};
    QList<TReference> urls = ReferencesOf(ReadCss(value));
    if (!urls.isEmpty() && urls.back().Held != THeld::None)
        return urls;
    if (!ResourceNames.contains(name.toString(), Qt::CaseInsensitive))
        return urls;
    if (urls.isEmpty())
        return {TReference{0, value.size(), whole, false, false}};
    if (urls.size() == 1 && value.mid(urls[0].Start, urls[0].End - urls[0].Start) == whole)
        return urls;
    return {TReference{0, value.size(), whole, false, true}};
}

// The local part of a qualified name ("svg:style" -> "style").
QStringView LocalName(QStringView qualified) {
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

bool IsNamespaceDeclaration(QStringView qualified) {
    return qualified == QLatin1String("xmlns") || qualified.startsWith(QLatin1String("xmlns:"));
}

// The style sheet a reference of an xml-stylesheet instruction names (its
// href), or the whole instruction.
QString StylesheetInstructionReference(const QString& data) {
    static const QRegularExpression href(
        QStringLiteral("(?:^|\\s)href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    const QRegularExpressionMatch match = href.match(data);
    if (!match.hasMatch())
        return QStringLiteral("<?xml-stylesheet ") + data + QStringLiteral("?>");
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

// The first element with more than MaxFopAttributes attributes, by its
// name, or empty: read from the text as XML is written (comments, CDATA
// sections, instructions and a document type passed over; a quoted value
// may hold ">"), before any parser, each of which checks an attribute
// against all before it. at(i) gives the i-th character as ASCII.
template <typename At> QString CrowdedElement(qsizetype size, const At& at) {
    const auto startsAt = [&](qsizetype i, const char* word) {
        for (qsizetype k = 0; word[k]; ++k)
            if (i + k >= size || at(i + k) != word[k])
                return false;
        return true;
    };
    // Past the next word from i, or the end.
    const auto past = [&](qsizetype i, const char* word) {
        for (; i < size; ++i)
            if (startsAt(i, word))
                return i + qsizetype(std::strlen(word));
        return size;
    };
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    qsizetype i = 0;
    while (i < size) {
        if (at(i) != '<') {
            ++i;
        } else if (startsAt(i, "<!--")) {
            i = past(i + 4, "-->");
        } else if (startsAt(i, "<![CDATA[")) {
            i = past(i + 9, "]]>");
        } else if (startsAt(i, "<?")) {
            i = past(i + 2, "?>");
        } else if (startsAt(i, "<!")) {
            // A document type, to its ">" past its internal subset.
            char quote = 0;
            int depth = 0;
            for (++i; i < size; ++i) {
                const char c = at(i);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (startsAt(i, "<!--")) {
                    i = past(i + 4, "-->") - 1;
                } else if (startsAt(i, "<?")) {
                    i = past(i + 2, "?>") - 1;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[' || c == ']') {
                    depth += c == '[' ? 1 : -1;
                } else if (c == '>' && depth <= 0) {
                    break;
                }
            }
            ++i;
        } else {
            // A tag: its name, then an attribute for each "=" outside the
            // quoted values, to its ">".
            qsizetype j = i + 1;
            while (j < size && !isBlank(at(j)) && at(j) != '>' && at(j) != '/')
                ++j;
            const qsizetype nameEnd = j;
            int count = 0;
            char quote = 0;
            for (; j < size; ++j) {
                const char c = at(j);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=' && ++count > MaxFopAttributes) {
                    QString name;
                    for (qsizetype k = i + 1; k < nameEnd && name.size() < 100; ++k)
                        name += QLatin1Char(at(k));
                    return name;
                } else if (c == '>') {
                    break;
                }
            }
            i = j + 1;
        }
    }
    return {};
}

QString CrowdedElement(QStringView xml) {
    return CrowdedElement(xml.size(), [&](qsizetype i) {
        const char16_t c = xml[i].unicode();
        return c < 0x80 ? char(c) : 'x';
    });
}

// The characters of IBM037 (EBCDIC) that the reading of tags needs, as ASCII.
const std::array<char, 256>& EbcdicAsAscii() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> ascii;
        ascii.fill('x');
        const auto put = [&](int from, const char* characters) {
            for (int k = 0; characters[k]; ++k)
                ascii[size_t(from + k)] = characters[k];
        };
        put(0x05, "\t");
        put(0x0D, "\r");
        put(0x15, "\n");
        put(0x25, "\n");
        put(0x40, " ");
        put(0x4B, ".<");
        put(0x5A, "!");
        put(0x60, "-/");
        put(0x6B, ",%_>?");
        put(0x7A, ":#@'=\"");
        put(0x81, "abcdefghi");
        put(0x91, "jklmnopqr");
        put(0xA2, "stuvwxyz");
        put(0xAD, "[");
        put(0xBA, "[]");
        put(0xBD, "]");
        put(0xC1, "ABCDEFGHI");
        put(0xD1, "JKLMNOPQR");
        put(0xE2, "STUVWXYZ");
        put(0xF0, "0123456789");
        return ascii;
    }();
    return table;
}

// The same of a picture's bytes, in the encoding its start tells as XML's
// readers tell it: UTF-32 or UTF-16 by their byte order mark or a "<" so
// written, EBCDIC by "<?xm" so written, else a byte a character (UTF-8 and
// the other encodings that write ASCII as ASCII).
QString CrowdedElement(const QByteArray& xml) {
    const struct {
        QByteArrayView Start;
        QStringConverter::Encoding Encoding;
    } wide[] = {
        {QByteArrayView("\0\0\xFE\xFF", 4), QStringConverter::Utf32BE},
        {QByteArrayView("\0\0\0<", 4), QStringConverter::Utf32BE},
        {QByteArrayView("\xFF\xFE\0\0", 4), QStringConverter::Utf32LE},
        {QByteArrayView("<\0\0\0", 4), QStringConverter::Utf32LE},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
        {QByteArrayView("\0<", 2), QStringConverter::Utf16BE},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {QByteArrayView("<\0", 2), QStringConverter::Utf16LE},
    };
    for (const auto& encoding : wide)
        if (xml.startsWith(encoding.Start)) {
            QStringDecoder decode(encoding.Encoding);
            return CrowdedElement(QStringView(QString(decode(xml))));
        }
    if (xml.startsWith(QByteArrayView("\x4C\x6F\xA7\x94", 4))) {
        const std::array<char, 256>& ascii = EbcdicAsAscii();
        return CrowdedElement(xml.size(), [&](qsizetype i) { return ascii[uchar(xml[i])]; });
    }
    return CrowdedElement(xml.size(), [&](qsizetype i) {
        const char c = xml[i];
        return uchar(c) < 0x80 ? c : 'x';
    });
}

// Reads the references of an XML document: of every attribute, and of the
// text of style sheets (pictures of SVG carry them). A style sheet is read
// as its reader reads it: all its text and CDATA joined, without XML or CSS
// comments, and holds nothing else; an xml-stylesheet instruction (a style
// sheet read from elsewhere) is refused. each() gets the references with
// the text they stand in, and returns that text as it is to be written
// (what a reference named changed to). Writes the document to out on the
// way, a style sheet's text as it was checked. Raises EFopEngineError,
// notWellFormed and the parser's words, when it is not well-formed.
template <typename Each>
void ForEachReference(const QByteArray& xml, QXmlStreamWriter* out, const QString& notWellFormed,
                      const Each& each) {
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    // The text of the style sheet being read, and whether any of it was CDATA.
    struct TStyleText {
        QString Text;
        bool Cdata = false;
    };
    std::optional<TStyleText> style;
    const auto refuse = [&](THeld held, const QString& what) {
        each(QStringView(), QString(), {TReference{0, 0, what, false, held == THeld::None, held}});
    };
    if (const QString crowded = CrowdedElement(xml); !crowded.isEmpty())
        refuse(THeld::Attributes, crowded);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (out)
                out->writeStartDocument();
            break;
        case QXmlStreamReader::StartElement:
            if (style)
                refuse(THeld::StyleElement, reader.qualifiedName().toString());
            // The formatter performs XInclude, in its input and its pictures
            // alike: no report needs it, nor has such an element otherwise.
            if (LocalName(reader.qualifiedName()) == QLatin1String("include"))
                refuse(THeld::Include, reader.qualifiedName().toString());
            if (LocalName(reader.qualifiedName()) == QLatin1String("style"))
                style.emplace();
            if (out)
                out->writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                QString value = attribute.value().toString();
                if (!IsNamespaceDeclaration(attribute.qualifiedName())) {
                    const QStringView name = LocalName(attribute.qualifiedName());
                    value = each(name, value, ReferencesIn(name, value));
                }
                if (out)
                    out->writeAttribute(attribute.qualifiedName().toString(), value);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (style) {
                QString css;
                const QList<TReference> references = ReferencesOf(ReadStyleSheet(style->Text, css));
                const QString text = each(QStringView(), css, references);
                if (out && style->Cdata)
                    out->writeCDATA(text);
                else if (out && !text.isEmpty())
                    out->writeCharacters(text);
                style.reset();
            }
            if (out)
                out->writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (style) {
                style->Text += reader.text();
                style->Cdata = style->Cdata || reader.isCDATA();
            } else if (out && reader.isCDATA()) {
                out->writeCDATA(reader.text().toString());
            } else if (out) {
                out->writeCharacters(reader.text().toString());
            }
            break;
        case QXmlStreamReader::Comment:
            if (out && !style)
                out->writeComment(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (reader.processingInstructionTarget().compare(QLatin1String("xml-stylesheet"),
                                                             Qt::CaseInsensitive) == 0)
                refuse(THeld::None, StylesheetInstructionReference(
                                        reader.processingInstructionData().toString()));
            if (out && !style)
                out->writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            refuse(THeld::Entity, QLatin1Char('&') + reader.name().toString() + QLatin1Char(';'));
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw EFopEngineError(notWellFormed + QStringLiteral(": ") + reader.errorString());
    if (out)
        out->writeEndDocument();
}

// A file URL the formatter reads as it stands, in a url(...) or a value:
// every character of the path but the unreserved ones and "/" escaped.
QString SafeFileUrl(const QString& path) {
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// What a reference names after its "#", as written; empty for none.
QString FragmentOf(const QString& reference) {
    const qsizetype hash = reference.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : reference.mid(hash + 1);
}

// Whether a fragment can follow a copy's URL as it stands, in an unquoted
// url(...) or a value: the formatter does not decode "%XX" in one, so it
// goes unchanged, and holds nothing that ends or breaks a url(...) (a ")",
// a blank, a quote, a "(" or a backslash).
bool IsWritableFragment(QStringView fragment) {
    static const QLatin1StringView marks("-._~:@!$&*+,;=/?%");
    return std::all_of(fragment.begin(), fragment.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               marks.contains(c);
    });
}

// The pictures of pixels the formatter reads, known by their first bytes,
// none of which can start XML in any encoding: they refer to nothing outside
// themselves. Anything else may be XML, and is read as such.
constexpr QByteArrayView RasterMagics[] = {
    QByteArrayView("\x89PNG\r\n\x1A\n", 8), // PNG
    QByteArrayView("\xFF\xD8\xFF", 3),      // JPEG
    QByteArrayView("GIF87a", 6),
    QByteArrayView("GIF89a", 6),
    QByteArrayView("II*\0", 4), // TIFF, Intel order
    QByteArrayView("MM\0*", 4), // TIFF, Motorola order
    QByteArrayView("BM", 2),    // BMP
};

// A picture of pixels, or a colour profile (ICC), whose mark "acsp" stands
// at its byte 36: it refers to nothing either.
bool IsKnownRaster(const QByteArray& content) {
    return std::any_of(std::begin(RasterMagics), std::end(RasterMagics),
                       [&](QByteArrayView magic) { return content.startsWith(magic); }) ||
           content.mid(36, 4) == "acsp";
}

// Whether a document of XML is a picture of SVG: its root element svg, in
// SVG's namespace. root: that element's name as written.
bool IsSvgDocument(const QByteArray& xml, QString& root) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            root = reader.qualifiedName().toString();
            return reader.name() == QLatin1String("svg") &&
                   reader.namespaceUri() == QLatin1String("http://www.w3.org/2000/svg");
        }
    return false;
}

bool IsCompressed(const QByteArray& content) {
    return content.startsWith("\x1F\x8B");
}

// Whether the XML has a document type; an entity of it read from elsewhere
// goes to refuse().
template <typename Refuse> bool HasDocumentType(const QByteArray& xml, const Refuse& refuse) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            for (const QXmlStreamEntityDeclaration& entity : reader.entityDeclarations())
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    refuse(entity.systemId().isEmpty() ? entity.publicId().toString()
                                                       : entity.systemId().toString());
            return true;
        }
        if (token == QXmlStreamReader::StartElement)
            return false;
    }
    return false;
}

// A size in megabytes with a tenth, rounded up, so that a size past a bound
// never reads as the bound.
QString MegabytesUp(qint64 bytes) {
    return QString::number(std::ceil(double(bytes) * 10 / (1024 * 1024)) / 10, 'f', 1);
}

// Checks each reference of the formatting objects and hands the formatter
// a copy of every file they read, made in the run's folder.
class TReferenceCopier {
public:
    TReferenceCopier(const TFopReferences& allowed, const QString& runFolder,
                     const QString& templateName)
        : FBase(allowed.BaseFolder), FGameFolder(ResolvedPath(QFileInfo(FBase).absoluteFilePath())),
          FRunFolder(runFolder), FTemplateName(templateName) {
        for (const QString& folder : allowed.TemplateFolders)
            if (!folder.isEmpty())
                FTemplateFolders << ResolvedPath(QFileInfo(folder).absoluteFilePath());
        // A file the export wrote, where it stands: a link of that name
        // leads anywhere else.
        for (const QString& file : allowed.GameFiles) {
            const QFileInfo info(file);
            FGameFiles << ResolvedPath(info.absolutePath()) + QLatin1Char('/') + info.fileName();
        }
    }

    // The text with each reference it makes replaced by its copy's.
    // The references are taken in order, the first refused ending the
    // check, and the text is written once, from its start.
    QString Replaced(QStringView name, const QString& text, const QList<TReference>& references) {
        QString result;
        qsizetype written = 0; // the text up to here is in result
        for (const TReference& reference : references) {
            if (reference.Held != THeld::None)
                throw EFopEngineError(
                    FormattingObjectsHolding(FTemplateName, reference.Held, reference.Text));
            if (reference.Broken)
                Refuse(reference.Text);
            if (InDocument(reference.Text))
                continue;
            const QString resolved = Resolved(reference.Text);
            if (resolved.isEmpty() || !Allowed(resolved))
                Refuse(reference.Text);
            if (ResourceNotRead(name))
                continue;
            const QString fragment = FragmentOf(reference.Text);
            if (!IsWritableFragment(fragment))
                throw EFopEngineError(
                    QStringLiteral("The formatting objects made by \"%1\" refer to \"%2\", whose "
                                   "fragment \"%3\" a url() cannot carry as it stands: the report "
                                   "is not made.")
                        .arg(FTemplateName, Named(reference.Text), Named(fragment)));
            QString copy = SafeFileUrl(CopyOf(resolved, reference.Text));
            if (!fragment.isEmpty())
                copy += QLatin1Char('#') + fragment;
            if (reference.InUrl)
                copy = QStringLiteral("url(") + copy + QLatin1Char(')');
            result += QStringView(text).mid(written, reference.Start - written);
            result += copy;
            written = reference.End;
            FChanged = true;
        }
        if (written == 0)
            return text;
        result += QStringView(text).mid(written);
        return result;
    }

    bool Changed() const { return FChanged; }

private:
    [[noreturn]] void Refuse(const QString& reference) const {
        throw EFopEngineError(
            QStringLiteral("The formatting objects made by \"%1\" refer to \"%2\", outside the "
                           "template's and the game's folders: the report is not made.")
                .arg(FTemplateName, Named(reference)));
    }

    // The path a reference names as the system reads it, links followed;
    // empty when it names no local file. Known once per reference.
    QString Resolved(const QString& reference) {
        const auto known = FResolved.constFind(reference);
        if (known != FResolved.constEnd())
            return *known;
        const QString path = LocalPath(reference);
        const QString resolved = path.isEmpty() ? QString() : ResolvedPath(path);
        FResolved.insert(reference, resolved);
        return resolved;
    }

    // The absolute path a reference names; empty when it names no local file.
    QString LocalPath(const QString& reference) const {
        const QUrl url(reference);
        if (url.scheme().size() > 1) {
            if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 ||
                !url.host().isEmpty())
                return {};
            return url.toLocalFile();
        }
        QString path =
            QUrl::fromPercentEncoding(reference.section(QLatin1Char('#'), 0, 0).toUtf8());
        if (QDir::isRelativePath(path))
            path = FBase + QLatin1Char('/') + path;
        return path;
    }

    // A file below a template's folder that is not hidden, nor in a hidden
    // folder; or one the export wrote, not hidden either.
    bool Allowed(const QString& resolved) const {
        if (QFileInfo(resolved).fileName().startsWith(QLatin1Char('.')))
            return false;
        if (FGameFiles.contains(resolved))
            return !HiddenBelow(FGameFolder, resolved);
        for (const QString& folder : FTemplateFolders)
            if (!folder.isEmpty() && resolved.startsWith(folder + QLatin1Char('/')) &&
                !HiddenBelow(folder, resolved))
                return true;
        return false;
    }

    // Whether the path goes through a hidden folder below folder.
    static bool HiddenBelow(const QString& folder, const QString& path) {
        if (!path.startsWith(folder + QLatin1Char('/')))
            return false;
        const QStringList parts =
            path.mid(folder.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return std::any_of(parts.begin(), parts.end(),
                           [](const QString& part) { return part.startsWith(QLatin1Char('.')); });
    }

    // The copy of a checked file, made once; a file missing (or no longer
    // the file checked) gets a name that names nothing, as the original did.
    QString CopyOf(const QString& resolved, const QString& reference) {
        const auto known = FCopies.constFind(resolved);
        if (known != FCopies.constEnd())
            return *known;
        // The user may stop the check between the pictures it reads.
        if (OperationStopped())
            throw Exception(OperationStoppedText());
        static const QRegularExpression plainExt(QStringLiteral("^\\.[A-Za-z0-9]{1,8}$"));
        QString ext = FileExt(resolved);
        if (!plainExt.match(ext).hasMatch())
            ext.clear();
        const QString copy =
            FRunFolder + QLatin1Char('/') + QString::number(FCopies.size() + 1) + ext;
        FCopies.insert(resolved, copy);
        // Read no further than either bound lets it.
        const qint64 room = std::min(MaxFopPictureBytes, MaxFopPicturesBytes - FPicturesBytes);
        std::optional<QByteArray> content = ReadCheckedFile(resolved, room, [&](qint64 size) {
            if (size > MaxFopPictureBytes)
                throw EFopEngineError(
                    QStringLiteral("The picture \"%1\" named by the formatting objects made by "
                                   "\"%2\" is %3 MB, more than the %4 MB a report's picture may "
                                   "have: the report is not made.")
                        .arg(Named(reference), FTemplateName, MegabytesUp(size),
                             QString::number(MaxFopPictureBytes / (1024 * 1024))));
            RefusePictures(reference, FPicturesBytes + size);
        });
        if (!content)
            return copy;
        const qint64 read = content->size();
        if (IsCompressed(*content))
            RefusePicture(reference, reference);
        if (!IsKnownRaster(*content)) {
            if (const QString crowded = CrowdedElement(*content); !crowded.isEmpty())
                RefusePictureHolding(reference, THeld::Attributes, crowded);
            // The picture's parser is given the text checked, as UTF-8
            // whatever the encoding it was written in.
            try {
                content = XmlAsUtf8(*content);
            } catch (const EXslDataError& e) {
                throw EFopEngineError(
                    QStringLiteral("The picture \"%1\" named by the formatting objects made by "
                                   "\"%2\" is neither a PNG, JPEG, GIF, TIFF or BMP picture nor "
                                   "XML that can be read (%3): the report is not made.")
                        .arg(Named(reference), FTemplateName, e.Message()));
            }
            // What the picture's parser reads carries no document type either.
            if (HasDocumentType(*content,
                                [&](const QString& entity) { RefusePicture(reference, entity); }))
                content = XmlWithoutDoctype(QString::fromUtf8(*content));
            // The formatter takes any XML for a picture of its kind; a
            // document of another kind (the user's data) is no picture.
            QString root;
            if (!IsSvgDocument(*content, root))
                throw EFopEngineError(
                    QStringLiteral("The picture \"%1\" named by the formatting objects made by "
                                   "\"%2\" is XML but no picture of SVG (its root is <%3>): the "
                                   "report is not made.")
                        .arg(Named(reference), FTemplateName, Named(root)));
            ForEachReference(
                *content, nullptr,
                QStringLiteral("The picture \"%1\" named by the formatting objects made by "
                               "\"%2\" is not well-formed")
                    .arg(reference, FTemplateName),
                [&](QStringView, const QString& text, const QList<TReference>& references) {
                    for (const TReference& inner : references) {
                        if (inner.Held != THeld::None)
                            RefusePictureHolding(reference, inner.Held, inner.Text);
                        if (inner.Broken || !InDocument(inner.Text))
                            RefusePicture(reference, inner.Text);
                    }
                    return text;
                });
        }
        // What is copied counts, as the copies take the room (a picture of
        // XML written again may grow), never less than what was read; but
        // not the declaration put before it, so that the bound holds two
        // pictures of the largest kind.
        static const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        const qint64 copied =
            content->size() - (content->startsWith(declaration) ? declaration.size() : 0);
        FPicturesBytes += std::max(read, copied);
        if (FPicturesBytes > MaxFopPicturesBytes)
            RefusePictures(reference, FPicturesBytes);
        WriteNewFile(copy, *content);
        return copy;
    }

    [[noreturn]] void RefusePictures(const QString& picture, qint64 total) const {
        throw EFopEngineError(
            QStringLiteral("The pictures named by the formatting objects made by \"%1\" would "
                           "add up to %2 MB with \"%3\", more than the %4 MB a report's pictures "
                           "may have together: the report is not made.")
                .arg(FTemplateName, MegabytesUp(total), Named(picture),
                     QString::number(MaxFopPicturesBytes / (1024 * 1024))));
    }

    [[noreturn]] void RefusePictureHolding(const QString& picture, THeld held,
                                           const QString& what) const {
        throw EFopEngineError(QStringLiteral("The picture \"%1\" named by the formatting objects "
                                             "made by \"%2\" holds %3: the report is not made.")
                                  .arg(Named(picture), FTemplateName, HeldText(held, what)));
    }

    [[noreturn]] void RefusePicture(const QString& picture, const QString& reference) const {
        throw EFopEngineError(QStringLiteral("The picture \"%1\" named by the formatting objects "
                                             "made by \"%2\" refers to \"%3\", outside itself: "
                                             "the report is not made.")
                                  .arg(Named(picture), FTemplateName, Named(reference)));
    }

    QString FBase;
    QString FGameFolder;
    QString FRunFolder;
    QString FTemplateName;
    QStringList FTemplateFolders;
    QStringList FGameFiles;
    QHash<QString, QString> FCopies;
    QHash<QString, QString> FResolved;
    qint64 FPicturesBytes = 0; // the pictures' bytes so far, as copied
    bool FChanged = false;
};

} // namespace

QByteArray PrivateFormattingObjects(const QByteArray& fo, const TFopReferences& allowed,
                                    const QString& runFolder, const QString& templateName) {
    TReferenceCopier copier(allowed, runFolder, templateName);
    QByteArray rewritten;
    QXmlStreamWriter writer(&rewritten);
    ForEachReference(
        fo, &writer,
        QStringLiteral("The formatting objects made by \"%1\" are not well-formed")
            .arg(templateName),
        [&](QStringView name, const QString& text, const QList<TReference>& references) {
            return copier.Replaced(name, text, references);
        });
    // Untouched, the formatting objects go as they are.
    return copier.Changed() ? rewritten : fo;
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
    CheckFormatterFolders(batch, input, output);

    // What a run that died left goes first.
    const QString privateFolder = PrivateTempFolder();
    for (const QString& folder :
         {QFileInfo(input).absolutePath(), QFileInfo(output).absolutePath(), privateFolder})
        RemoveStaleFopFiles(folder);
    const QString templateName = FXSL_FOFile.isEmpty() ? FXSLReportFile : FXSL_FOFile;
    const QString formattingObjects = FormattingObjects();
    // Counted before any parser reads them: each checks an attribute
    // against all before it.
    if (const QString crowded = CrowdedElement(formattingObjects); !crowded.isEmpty())
        throw EFopEngineError(FormattingObjectsHolding(templateName, THeld::Attributes, crowded));
    const QByteArray fo = XmlWithoutDoctype(formattingObjects);
    // The formatter reads every file and address the formatting objects name:
    // only files of the template's folder and those the export wrote are let
    // through, and the formatter reads copies of them, made here, so that
    // nothing put in their place after the check reaches it.
    TFopReferences allowed;
    allowed.BaseFolder = QFileInfo(input).absolutePath();
    if (FXSL_FOFile.isEmpty())
        allowed.TemplateFolders << QFileInfo(FXSLReportFile).absolutePath();
    allowed.GameFiles = FExportedFiles;
    const TRunFolder runFolder(input);
    const QByteArray given = PrivateFormattingObjects(fo, allowed, runFolder.Path(), templateName);
    const QString foName = ChangeFileExt(QFileInfo(input).fileName(), QString());
    const QString foFile = runFolder.Path() + QLatin1Char('/') +
                           CutToUtf8Bytes(foName, MaxFileNameBytes - 3) + QStringLiteral(".fo");
    WriteNewFile(foFile, given);
    // The formatter writes in the run folder, the only one it may write in;
    // its output is then copied beside the old one and put in its place
    // whole. Copies of what the formatting objects name have numbers for
    // names, and the formatting objects keep their extension.
    const QString runOutput = runFolder.Path() + QStringLiteral("/output") + GetOutputFileExt();
    TSideFile made(output, GetOutputFileExt());
    const TFopRun run = PrepareRun(foFile, runOutput);
    const int result = Runner().Run(run);
    if (result == ProcessTimedOut)
        throw Exception(ERR_FOP() + QStringLiteral(" (\"%1\" was stopped after %2 s)")
                                        .arg(run.Program)
                                        .arg(FTimeoutMs / 1000.0));
    if (result != 0)
        throw Exception(ERR_FOP());
    // The name reserved is made again, as new files are, for the copy.
    QFile::remove(made.Name());
    if (!CopyRunOutput(runOutput, made.Name()))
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

// The sandbox shows the formatter its folder and its program's whole: never
// one that holds what the formatter is to be kept from.
void TQVFopReport::CheckFormatterFolders(const QString& batch, const QString& input,
                                         const QString& output) const {
    const auto canonical = [](const QString& path) {
        const QString found = QFileInfo(path).canonicalFilePath();
        return found.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : found;
    };
    const struct {
        QString Folder;
        const char* Said;
    } kept[] = {
        {canonical(QDir::homePath()), "holds the home folder \"%1\""},
        {canonical(QFileInfo(input).absolutePath()), "holds the game's folder \"%1\""},
        {canonical(QFileInfo(output).absolutePath()), "holds the output's folder \"%1\""},
        {canonical(PrivateTempFolder()), "holds the folder \"%1\" where its runs are made"},
    };
    for (const QString& shown : {canonical(FFOPPath), QFileInfo(canonical(batch)).absolutePath()}) {
        QString why;
        if (shown == QLatin1String("/"))
            why = QStringLiteral("is the root of all the machine's files");
        for (const auto& each : kept)
            if (why.isEmpty() &&
                (each.Folder == shown || each.Folder.startsWith(shown + QLatin1Char('/'))))
                why = QString::fromLatin1(each.Said).arg(each.Folder);
        if (!why.isEmpty())
            throw EFopEngineError(
                QStringLiteral("The formatter's folder \"%1\" %2, which the formatter would "
                               "see whole: the report is not made. Choose a folder that holds "
                               "the formatter alone.")
                    .arg(shown, why));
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
