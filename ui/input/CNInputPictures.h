#pragma once

// Pictures of the game editor drawn by the program: the two shot-map types
// ("PRO": the NBA court, "STD": the standard court) and the placeholders shown
// for a team without logo or wallpaper.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// A half court in the proportions of the map type, lines in the court's colour.
QPixmap MapTypePicture(const QString& mapType, QSize size);

// The placeholder pictures, by their file names in the images folder:
// "NoImage140X140.jpg" (logo) and "NoImage160X120.jpg" (wallpaper).
QImage PlaceholderPicture(QSize size);
// Writes both placeholders into folder (the images folder of a stage) unless
// they are there; raises EWriteError naming a file it cannot write.
void WritePlaceholderPictures(const QString& folder);
