#pragma once

// The program's utility routines: the application's error handler, the output
// naming rule of the exports, the extraction of the sample files, folders of
// the program, colour and font routines of the frames, and the point mapping
// of the shot maps.

#include "model/CNConfig.h"
#include "platform/gui/Graphics.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <exception>

class QObject;
class QWidget;

// ---------------------------------------------------------------------------
// The application's error handler

class TObjError {
public:
    // Beeps and shows the error: the exception's own message with OK (and Help
    // when it carries a help context); an access violation or an exception of
    // unknown kind shows the "unexpected error" text with OK and Abort, and
    // Abort ends the program at once, without the normal close, so that the
    // auto-save copy stays for the next start.
    void ShowError(QObject* sender, std::exception_ptr error);
    void ShowError(QObject* sender, const Exception& error);
};

// The one instance, alive for the whole run. The program's entry routine hands
// it every exception the application catches:
//   app.SetExceptionHandler([](std::exception_ptr e) { ObjError().ShowError(nullptr, e); });
TObjError& ObjError();

// ---------------------------------------------------------------------------
// Files and folders

// <file's folder>/<template name without extension>_<file name with extension ext>:
// "/g/Final.cngame", "Stats.xlsx", "xlsx" give "/g/Stats_Final.xlsx".
QString MakeDerivedFileName(const QString& fileName, const QString& templateName,
                            const QString& extension);
// The setup folder beside the program's folder ("<root>/Setup/").
QString GetSetupPath();
// Extracts "Samples.zip" of the setup folder into folder. Raises when the
// archive is missing or damaged, when an entry would land outside folder
// (".." parts, absolute names, links; nothing is written then), or when a file
// cannot be written.
void ExtractSamples(const QString& folder);
// Opens the file with the desktop's default application.
void OpenWithShell(const QString& fileName);
// The system's default locale as "it-IT", "en-US", ...; empty when it has none.
QString GetUserLocaleName();

// ---------------------------------------------------------------------------
// Frames and colours

// The icon colours of a style: "Windows" highlight text on highlight,
// "Windows10" fixed blue on grey, any other its button text on its button face.
void GetIconColorsForStyle(const QString& styleName, TColor& fontColor, TColor& maskColor);
// Gives an icon-font image list (its "FontColor" and "MaskColor") the colours of
// the user's style.
void UpdateIconColorsForStyle(QObject* imageList);

// ---------------------------------------------------------------------------
// Point mapping between two rectangles (shot positions: court picture <->
// the stored 0..10000 square).

// Maps p from the source rectangle onto the destination rectangle, origin to
// origin, each coordinate scaled by the ratio of the sizes and rounded half to
// even. Rectangles are given by their position and size (QRect(x, y, w, h)).
// A source of zero width (height) maps every X (Y) onto the destination's left
// (top) edge instead of dividing by zero.
QPoint MapPointBetweenRects(const QPoint& p, const QRect& source, const QRect& destination);
