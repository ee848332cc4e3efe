// What offices and formatters of a Courtnote that died leave in the user's
// private temporary folder and the office's pipes are removed by the next
// one, and nothing of a Courtnote that runs or of another user.

#include "platform/office/UnoOffice.h"
#include "platform/os/Process.h"
#include "platform/os/StaleFiles.h"
#include "support/ProcessTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A socket file at path; listening while the object lives when listen is
// true, else left behind as an ended office leaves it.
class TSocketFile {
public:
    TSocketFile(const QString& path, bool listen) : FFd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        FBound = ::bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 (!listen || ::listen(FFd, 1) == 0);
        if (!listen) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TSocketFile() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TSocketFile(const TSocketFile&) = delete;
    TSocketFile& operator=(const TSocketFile&) = delete;
    bool Bound() const { return FBound; }

private:
    int FFd;
    bool FBound = false;
};

} // namespace

TEST(StaleFiles, OnlyARunningProcessKeepsWhatItNamed) {
    TProcessStart start;
    start.Program = QStringLiteral("sleep");
    start.Arguments = {QStringLiteral("30")};
    std::unique_ptr<TProcessHandle> other = StartProcess(start);
    ASSERT_TRUE(other);
    const struct {
        const char* Name;
        qint64 Pid;
        bool Live;
    } cases[] = {
        {"this program", qint64(::getpid()), true},
        {"a process that ended", EndedPid(), false},
        {"another program that runs", other->ProcessId(), true},
        {"no process", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProcessRunning(c.Pid), c.Live) << c.Name;

    // In a folder: only what an ended process named goes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pattern = QStringLiteral("x-(\\d+)\\.tmp");
    const QString gone = dir.filePath(QStringLiteral("x-%1.tmp").arg(cases[1].Pid));
    const QString kept[] = {dir.filePath(QStringLiteral("x-%1.tmp").arg(cases[2].Pid)),
                            dir.filePath(QStringLiteral("x-%1.tmp").arg(::getpid())),
                            dir.filePath(QStringLiteral("y-%1.tmp").arg(cases[1].Pid))};
    for (const QString& name : {gone, kept[0], kept[1], kept[2]}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(RemoveStaleEntries(dir.path(), pattern), 1);
    EXPECT_FALSE(QFile::exists(gone));
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    other->Kill();
    EXPECT_EQ(OwnTag(), QStringLiteral("courtnote-%1-").arg(::getpid()));
}

TEST(OfficeLeftovers, TheNextStartRemovesWhatADeadOfficeLeft) {
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    const QString temp = PrivateTempFolder();
    const QString pipes = QStringLiteral("/tmp/OSL_PIPE_%1_").arg(::getuid());
    const QString uuid = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString deadFolder = temp + QStringLiteral("/courtnote-%1-office-aB3dE5").arg(ended);
    const QString liveFolder = temp + QLatin1Char('/') + OwnTag() + QStringLiteral("office-aB3dE5");
    const QString deadPipe = pipes + QStringLiteral("courtnote-%1-").arg(ended) + uuid;
    const QString livePipe = pipes + OwnTag() + uuid;
    ASSERT_TRUE(QDir().mkpath(deadFolder + QStringLiteral("/lu1234abcd.tmp")));
    ASSERT_TRUE(QDir().mkpath(liveFolder));
    // One of the pattern in the shared temporary folder may be anyone's: it stays.
    const QString shared =
        QDir::tempPath() + QStringLiteral("/courtnote-%1-office-aB3dE5").arg(ended);
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/kept")));
    // The pipe of an office of the profile, named as the office names it.
    const QString profile = QStringLiteral("/tmp/xslfo/prof");
    const QString profilePipe =
        pipes + QStringLiteral("SingleOfficeIPC_292611bc33fb133e2d759e6368b748e1");
    {
        const TSocketFile dead(deadPipe, false), live(livePipe, false);
        const TSocketFile profileDead(profilePipe, false);
        ASSERT_TRUE(dead.Bound() && live.Bound() && profileDead.Bound());
    }
    RemoveOfficeLeftovers(profile);
    EXPECT_FALSE(QFile::exists(deadFolder));
    EXPECT_FALSE(QFile::exists(deadPipe));
    EXPECT_FALSE(QFile::exists(profilePipe));
    EXPECT_TRUE(QFile::exists(liveFolder));
    EXPECT_TRUE(QFile::exists(livePipe));
    EXPECT_TRUE(QFile::exists(shared + QStringLiteral("/kept")));
    QDir(shared).removeRecursively();

    // The profile's pipe while an office listens on it stays.
    {
        const TSocketFile listening(profilePipe, true);
        ASSERT_TRUE(listening.Bound());
        RemoveOfficeLeftovers(profile);
        EXPECT_TRUE(QFile::exists(profilePipe));
    }
    QFile::remove(profilePipe);
    QFile::remove(livePipe);
    QDir(liveFolder).removeRecursively();
}
