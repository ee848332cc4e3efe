#pragma once

// Files and folders that a process makes for the time of one operation (the
// formatting objects handed to a formatter, an office's temporary folder and
// pipe) carry the process's id in their names. One left by a process that
// died is removed by the next Courtnote that looks, and never one of a
// process still running (another build of the program, or its tests, may run
// beside this one).

#include <QString>

#include <functional>

// The user's own folder for what Courtnote makes for the time of one
// operation, where no other user can place, swap or remove anything:
// "courtnote" in the user's runtime folder ($XDG_RUNTIME_DIR, used only when
// it is a folder, not a link, of this user with mode 0700), made with mode
// 0700 when missing. Without a usable one, a folder of this process made
// fresh under an unforeseeable name, <QDir::tempPath()>/courtnote-<uid>-<pid>-
// XXXXXX, so that nothing another user made first under a name can stand in
// the way; the first call removes the folders of this user's processes that
// died, with what they left, and an empty one goes when this process ends.
// Raises EInOutError naming the folder it could not make otherwise.
QString PrivateTempFolder();

// "courtnote-<pid>-": the start of the name of what this process leaves
// only while it runs.
QString OwnTag();

// Whether a process of this id runs (one of another user included).
bool IsProcessRunning(qint64 pid);

// Removes from folder (not below it) every entry whose name matches
// pattern, a regular expression over the whole name whose first capture is
// the id of the process that made it, unless that process still runs.
// Folders go with what they hold, a folder of this user's that was left
// without the rights to list or empty it given them. Only what this user
// owns goes, and links go themselves, never what they point at: the walk
// goes from descriptor to descriptor and enters no link, so nothing swapped
// in while it walks leads it elsewhere. Returns how many entries of folder
// went.
int RemoveStaleEntries(const QString& folder, const QString& pattern);

// Removes what stands at path, as RemoveStaleEntries removes an entry: a
// folder with what it holds, a folder of this user's left without the rights
// to be emptied given them first; only what this user owns, and no link
// entered. True when it went.
bool RemoveOwnTree(const QString& path);

// Called with the path of each folder below the given one that the removal is
// about to enter, for tests to change things there. Empty: none.
using TStaleWalkHook = std::function<void(const QString& folder)>;
void SetStaleWalkHookForTests(TStaleWalkHook hook);
