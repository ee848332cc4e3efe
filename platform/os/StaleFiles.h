#pragma once

// Files and folders that a process makes for the time of one operation (the
// formatting objects handed to a formatter, an office's temporary folder and
// pipe) carry the process's id in their names. One left by a process that
// died is removed by the next Courtnote that looks, and never one of a
// Courtnote still running.

#include <QString>

// "courtnote-<pid>-": the start of the name of what this process leaves
// only while it runs.
QString OwnTag();

// Whether pid is a running Courtnote (the same program file as this one).
// A process whose program cannot be read counts as running.
bool IsLiveCourtnote(qint64 pid);

// Removes from folder (not below it) every entry whose name matches
// pattern, a regular expression over the whole name whose first capture is
// the id of the process that made it, unless that process is a live
// Courtnote. Folders go with what they hold. Returns how many went.
int RemoveStaleEntries(const QString& folder, const QString& pattern);
