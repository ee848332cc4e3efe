#pragma once

// Application routines without classes: style colours of the frames, the
// program's folders, shell open and the look of title texts.

#include "platform/gui/Graphics.h"

#include <QString>

// The style's highlight and button-highlight colours (StyledColor).
TColor GetHighlightColor();
TColor GetBtnHighlightColor();
// Called before saving, loading, publishing and office documents; nothing to do here.
void BeforeFileAction();
// The folder of the program file, with a trailing "/".
QString GetExePath();
// The help folder's start page.
QString GetHelpFileName();
// True when help pages are installed: the start page of the language's help
// folder or of the English one exists. Without them Help is disabled.
bool HelpInstalled();
// The page that opens for a context number: the language's page, else the
// English one, else the start page (the language's, else the English one);
// empty when no help is installed.
QString HelpPageOf(int helpContext);
// Opens HelpPageOf(helpContext) with the desktop's browser (through the shell
// opener, which tests replace); with no help installed it says so.
void ShowHelpContext(int helpContext);
QString GetImagesPath();
// Opens the file with the desktop's default application (never a program).
void ShellOpenDocument(const QString& fileName);

// The module's start (made by the program's start-up): registers the desktop's
// PDF viewer, unless a module registered one first.
void InitializeCNScoringLib();
