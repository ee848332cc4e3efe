#pragma once

// Application routines without classes: style colours of the frames, the
// program's folders, shell open and the look of title texts.

#include "platform/ui/Graphics.h"

#include <QString>

class QWidget;

// The style's highlight and button-highlight colours (StyledColor).
TColor GetHighlightColor();
TColor GetBtnHighlightColor();
// Called before saving, loading, publishing and office documents; nothing to do here.
void BeforeFileAction();
// The folder of the program file, with a trailing "/".
QString GetExePath();
// The help folder's start page.
QString GetHelpFileName();
// Opens the help page of a context number (the start page when it has none).
void ShowHelpContext(int helpContext);
QString GetImagesPath();
// Opens the file with the desktop's default application (never a program).
void ShellOpenDocument(const QString& fileName);
// Background := the highlight colour, text := the highlight-text colour, font
// 1.3 times as high and bold.
void StyleTitleText(QWidget* staticText);
// The frame and every label it owns take their parent's font.
void SetLabelsParentFont(QWidget* frame);
// Background and text colour of a static text (its "Color" property when it has one).
void SetWidgetColors(QWidget* widget, TColor background, TColor textColor);
