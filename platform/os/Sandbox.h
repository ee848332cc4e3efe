#pragma once

// A program confined to what it needs (Debian's bubblewrap): it sees the
// system's folders read-only, the folders it is given read-only, and writes
// only in the folders it is given for that; nothing else of the machine (the
// user's home, the other users', the folder a document came from) is there
// for it, nor any network, nor the other processes. Started without
// privileges, where the machine allows unprivileged user namespaces, and
// with no capability even when started by the superuser.

#include <QString>
#include <QStringList>

struct TSandbox {
    QStringList ReadOnly;  // shown as they are, unwritable (the program's own folder)
    QStringList Writable;  // shown as they are, writable (its input and output)
    QString WorkingFolder; // where it starts; empty: the first writable folder
};

// The launcher's arguments that start program with its arguments in the
// sandbox, each argument handed on as it is: in new namespaces of every kind,
// with every capability dropped, with the system's folders that are there
// (/usr, /etc, /opt, the fonts' cache, and the links of a merged system:
// /bin, /lib, ...), then the folders given, then its own /dev, /proc and an
// empty /tmp, which no folder given can cover (a folder given below /tmp or
// /dev is shown in the sandbox's own), the system's password files shown
// empty, in a session of its own, and ended when the launcher ends.
QStringList SandboxArguments(const TSandbox& sandbox, const QString& program,
                             const QStringList& arguments);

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
