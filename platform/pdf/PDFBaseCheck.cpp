#include "platform/pdf/PDFBaseCheck.h"

#include "platform/pdf/PDFLibrary.h"

#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/rtl/StopRequest.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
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

// The check program's verdict, as an error (0: the base can be used).
int RunCheck(const QString& fileName, const TPDFBaseCheck& settings) {
    TProcessStart start;
    start.Program = settings.Program.isEmpty()
                        ? ProgramFolder() + QStringLiteral("/courtnote-pdfcheck")
                        : settings.Program;
    start.Arguments = {fileName, QString::number(settings.MemoryMB),
                       QString::number(settings.CpuSeconds), QString::number(CheckStackKB())};
    // What the library says about a hostile file is of no use to the user.
    start.Output = TProcessOutput::Discard;
    start.EndWithParent = true;
    start.TimeoutMs = settings.WallMs; // a process group of its own, killed as one
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<TProcessHandle> process = StartProcess(start);
    if (!process)
        return pdfErrCheckUnavailable;
    while (!process->WaitForExit(20)) {
        if (OperationStopped()) {
            process->Kill();
            return pdfErrStopped;
        }
        if (clock.elapsed() > settings.WallMs) {
            process->Kill();
            return pdfErrBaseTooSlow;
        }
    }
    const int code = process->ExitCode();
    process->KillGroup();
    if (code == 0)
        return pdfErrNone;
    for (const auto& e : ExitErrors)
        if (e.Exit == code)
            return e.Error;
    return pdfErrBaseCrashed;
}

} // namespace

TPDFBaseCheck SetPDFBaseCheck(const TPDFBaseCheck& check) {
    TPDFBaseCheck previous = State().Settings;
    State().Settings = check;
    State().Passed.clear();
    return previous;
}

int CheckBasePDF(const QByteArray& bytes) {
    TCheckState& state = State();
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (state.Passed.contains(hash))
        return pdfErrNone;
    // The program reads a private copy: the bytes it tries are the bytes loaded
    // here, whatever happens to the file meanwhile. The copy goes with this scope.
    QTemporaryFile copy(TempFolder() + QStringLiteral("courtnote-base-XXXXXX.pdf"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return pdfErrCheckUnavailable;
    copy.close();
    const int refused = RunCheck(copy.fileName(), state.Settings);
    if (refused == pdfErrNone)
        state.Passed.insert(hash);
    return refused;
}

int PDFCheckExitCode(int error) {
    if (error == pdfErrNone)
        return 0;
    for (const auto& e : ExitErrors)
        if (e.Error == error)
            return e.Exit;
    return pdfCheckDamaged;
}
