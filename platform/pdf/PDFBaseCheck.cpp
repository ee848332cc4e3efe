#include "platform/pdf/PDFBaseCheck.h"

#include "platform/pdf/PDFLibrary.h"

#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/os/StaleFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <sys/resource.h>

namespace {

struct TCheckState {
    TPDFBaseCheck Settings;
    QSet<QByteArray> Passed; // SHA-256 of the bases that passed
};

TCheckState& State() {
    static TCheckState state;
    return state;
}

// How an exit code of the check program reads as an error, both ways.
constexpr struct {
    int Exit;
    int Error;
} ExitErrors[] = {
    {pdfCheckDamaged, pdfErrDamagedFile},        {pdfCheckResources, pdfErrBaseResources},
    {pdfCheckMemory, pdfErrBaseTooLarge},        {pdfCheckTime, pdfErrBaseTooSlow},
    {pdfCheckUnreadable, pdfErrCannotOpenInput},
};

// The stack the check program reads with: half of what this process's main
// thread may take, so that a base it read without trouble loads here too.
int CheckStackKB() {
    constexpr rlim_t Fallback = 8 * 1024 * 1024;
    rlimit limit{};
    rlim_t stack = Fallback;
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        stack = limit.rlim_cur;
    return int(std::clamp<rlim_t>(stack / 2, 256 * 1024, 4 * 1024 * 1024) / 1024);
}

struct TVerdict {
    int Error = pdfErrNone;
    QString Text; // for a check that could not be made: what went wrong, naming what
};

TVerdict CannotCheck(int error, const QString& what) {
    return {error, QStringLiteral("The base PDF cannot be checked: ") + what};
}

// A folder that refuses the copy is at fault, not the base: it leads the text.
TVerdict FolderRefused(const QString& folder, const QString& what) {
    TVerdict verdict = CannotCheck(pdfErrCheckFolder, what);
    verdict.Text = Format(QStringLiteral("Error on folder \"%s\": %s"),
                          {QDir::toNativeSeparators(folder), verdict.Text});
    return verdict;
}

// The temporary folder the private one is made in when the user has no
// runtime folder: TMPDIR as the system reads it, or as named when it names
// no folder (Qt gives the folder's canonical path, empty then).
QString TempFolder() {
    const QString temp = QDir::tempPath();
    if (!temp.isEmpty())
        return temp;
    const QString named = qEnvironmentVariable("TMPDIR");
    return named.isEmpty() ? QStringLiteral("/tmp") : named;
}

// The check program's verdict on the copy.
TVerdict RunCheck(const QString& fileName, const TPDFBaseCheck& settings) {
    TProcessStart start;
    start.Program = settings.Program.isEmpty()
                        ? ProgramFolder() + QStringLiteral("/courtnote-pdfcheck")
                        : settings.Program;
    start.Arguments = {fileName, QString::number(settings.MemoryMB),
                       QString::number(settings.CpuSeconds), QString::number(CheckStackKB()),
                       QString::number(settings.TrialMs)};
    // What the library says about a hostile file is of no use to the user.
    start.Output = TProcessOutput::Discard;
    start.EndWithParent = true;
    start.TimeoutMs = settings.WallMs; // a process group of its own, killed as one
    const std::unique_ptr<TProcessHandle> process = StartProcess(start);
    const QString program = QDir::toNativeSeparators(start.Program);
    if (!process)
        return CannotCheck(
            pdfErrCheckUnavailable,
            Format(QStringLiteral("the program \"%s\" cannot be started"), {program}));
    switch (const int code = process->WaitForExitUnlessStopped(settings.WallMs)) {
    case 0:
        return {};
    case ProcessStopped:
        return {pdfErrStopped, {}};
    case ProcessTimedOut:
        return {pdfErrBaseTooSlow, {}};
    case pdfCheckThreads:
        return CannotCheck(
            pdfErrCheckFailed,
            Format(QStringLiteral("the program \"%s\" cannot start its threads (the system "
                                  "allows no more of them, or too little memory)"),
                   {program}));
    case pdfCheckUsage:
        return CannotCheck(pdfErrCheckFailed,
                           Format(QStringLiteral("the program \"%s\" is not the one of this "
                                                 "Courtnote (it refused its arguments)"),
                                  {program}));
    default:
        for (const auto& e : ExitErrors)
            if (e.Exit == code)
                return {e.Error, {}};
        return {pdfErrBaseCrashed, {}};
    }
}

// What a check of a Courtnote that died left: "courtnote-<pid>-base-XXXXXX.pdf".
const QString CopyPattern = QStringLiteral("courtnote-(\\d+)-base-[A-Za-z0-9]{6}\\.pdf");

TVerdict Check(const QByteArray& bytes, const TPDFBaseCheck& settings) {
    if (bytes.size() > MaxBasePDFBytes)
        return {pdfErrBaseFileTooLarge, {}};
    QString folder;
    try {
        folder = PrivateTempFolder();
    } catch (const Exception& e) {
        return FolderRefused(TempFolder(), e.Message());
    }
    RemoveStaleEntries(folder, CopyPattern);
    // The program reads a private copy: the bytes it tries are the bytes loaded
    // here, whatever happens to the file meanwhile. The copy goes with this scope.
    QTemporaryFile copy(QDir(folder).filePath(OwnTag() + QStringLiteral("base-XXXXXX.pdf")));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return FolderRefused(folder,
                             Format(QStringLiteral("its copy cannot be written to the "
                                                   "folder \"%s\" (%s)"),
                                    {QDir::toNativeSeparators(folder), copy.errorString()}));
    copy.close();
    return RunCheck(copy.fileName(), settings);
}

} // namespace

TPDFBaseCheck SetPDFBaseCheck(const TPDFBaseCheck& check) {
    TPDFBaseCheck previous = State().Settings;
    State().Settings = check;
    State().Passed.clear();
    return previous;
}

int CheckBasePDF(const QByteArray& bytes, QString* text) {
    TCheckState& state = State();
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (state.Passed.contains(hash))
        return pdfErrNone;
    const TVerdict verdict = Check(bytes, state.Settings);
    if (verdict.Error == pdfErrNone)
        state.Passed.insert(hash);
    if (text)
        *text = verdict.Text;
    return verdict.Error;
}

int PDFCheckExitCode(int error) {
    if (error == pdfErrNone)
        return 0;
    for (const auto& e : ExitErrors)
        if (e.Error == error)
            return e.Exit;
    return pdfCheckDamaged;
}
