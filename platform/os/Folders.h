#pragma once

// Folders of the machine as the program names them: its own folder in the
// staged tree, the temporary folder, and the Windows special folders (by CSIDL
// number) that settings and fields refer to, mapped onto XDG.

#include <QString>

// The folder of the program file (<root>/bin in the staged tree), without a
// trailing "/". Tests point it elsewhere with SetProgramFolder.
QString ProgramFolder();
// An empty folder restores the folder of the running program.
void SetProgramFolder(const QString& folder);

// The temporary folder, with a trailing "/".
QString TempFolder();

// The Linux folder that stands for a Windows special folder (CSIDL number),
// without a trailing "/"; empty for a folder with no meaning here (virtual
// folders, Internet Explorer's folders) and for an XDG user folder that the
// user disabled by setting it to the home folder.
QString SpecialFolder(int csidl);
