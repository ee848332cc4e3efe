#pragma once

// A program confined to what it needs (Debian's bubblewrap): it sees the
// system's folders read-only, the folders it is given read-only, and writes
// only in the folders it is given for that; nothing else of the machine (the
// user's home, the other users', the folder a document came from) is there
// for it, nor any network, nor the other processes. Started without
// privileges, where the machine allows unprivileged user namespaces, and
// with no capability even when started by the superuser.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TSandbox {
    QStringList ReadOnly;  // shown as they are, unwritable (the program's own folder)
    QStringList Writable;  // shown as they are, writable (its input and output)
    QString WorkingFolder; // where it starts; empty: the first writable folder
    // A descriptor the launcher is handed, where it says how the sandbox
    // goes (TSandboxStatus); -1: none.
    int StatusDescriptor = -1;
};

// The launcher's arguments that start program with its arguments in the
// sandbox, each argument handed on as it is: in new namespaces of every kind,
// with every capability dropped, with the system's folders that are there
// (/usr, /etc, /opt, the fonts' cache, and the links of a merged system:
// /bin, /lib, ...), then the folders given, then its own /dev, /proc and an
// empty /tmp, which no folder given can cover (a folder given below /tmp or
// /dev is shown in the sandbox's own), the parts of /proc that change the
// whole machine (/proc/sys, /proc/sysrq-trigger, /proc/irq, /proc/bus) shown
// read-only, the system's password files shown empty, in a session of its
// own, and ended when the launcher ends.
QStringList SandboxArguments(const TSandbox& sandbox, const QString& program,
                             const QStringList& arguments);

// What the launcher says, on a pipe of its own, of the sandbox it starts for
// one program: the sandbox's first process, held as soon as it is said
// (once it is known to be the launcher's child, so that no process that
// took its number after it is ever taken for it), and whether the program
// was started in it. That first process is the sandbox's init: when it
// ends, the kernel ends everything in the sandbox, and it is gone only once
// they all are, whatever became of the launcher.
class TSandboxStatus {
public:
    // Raises EInOutError when no pipe can be made.
    TSandboxStatus();
    // Closes the pipe and the hold; the sandbox is ended by End only.
    ~TSandboxStatus();
    TSandboxStatus(const TSandboxStatus&) = delete;
    TSandboxStatus& operator=(const TSandboxStatus&) = delete;

    // The end the launcher writes to, for TSandbox::StatusDescriptor and
    // TProcessStart::PassedDescriptor; -1 once the launcher started.
    int Descriptor() const { return FWrite; }
    // The launcher started, as the process of that id: this process's copy
    // of the end it writes to is closed.
    void Launched(qint64 launcher);
    // Reads what the launcher said so far, without waiting.
    void Read();
    // Whether the launcher said it started the program: the sandbox was set
    // up. Read after the launcher's end, false tells a sandbox that could
    // not be set up from a program that failed in it.
    bool ProgramStarted() const { return FProgramStarted; }
    // Ends the sandbox's first process, when one is held, and waits at most
    // waitMs for it to be gone, and with it everything in the sandbox.
    void End(int waitMs);

private:
    void Hold(qint64 pid);

    int FRead = -1;
    int FWrite = -1;
    int FFirstProcess = -1; // a pidfd
    qint64 FLauncher = 0;
    QByteArray FSaid;
    bool FProgramStarted = false;
};

// The launcher (bwrap) when a program can be confined on this machine, else
// empty: it may be missing, or the machine may refuse user namespaces. Asked
// once, by starting a program in an empty sandbox.
const QString& SandboxLauncher();

// Why SandboxLauncher() is empty, for a person ("bwrap is not installed",
// "bwrap cannot start a sandbox here: bwrap: ..."); empty when it is not.
QString SandboxUnavailableReason();

// Tests: the machine taken as unable to start a sandbox, for the reason given
// (SandboxLauncher() empty); empty: as it was probed.
void SetSandboxRefusedForTests(const QString& reason);
