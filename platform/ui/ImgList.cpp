/*
 * Keeps pictures of one size in a list, scaling every added or replaced picture to Width x Height,
 * and emits Change after each edit that alters the list. A new size drops all pictures. Reads with
 * an index out of range give a null pixmap or icon, and Draw greys a disabled picture through
 * QIcon's disabled mode.
 */
#include "platform/ui/ImgList.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TImageList::TImageList(QObject* owner) : QObject(owner) {}

void TImageList::SetWidth(int value) {
    SetSize(value, FHeight);
}
void TImageList::SetHeight(int value) {
    SetSize(FWidth, value);
}

// Each side is at least 1, so SetSize(0, 24) on a 16x16 list gives 1x24 and empties it; the same
// size returns early with no signal.
void TImageList::SetSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == FWidth && height == FHeight)
        return;
    FWidth = width;
    FHeight = height;
    FImages.clear();
    emit Change();
}

// The aspect ratio is not kept: a 32x16 picture in a 16x16 list is squeezed to 16x16.
QPixmap TImageList::Fit(const QPixmap& image) const {
    if (image.width() == FWidth && image.height() == FHeight)
        return image;
    return image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int TImageList::Add(const QPixmap& image) {
    FImages << Fit(image);
    emit Change();
    return FImages.size() - 1;
}

int TImageList::AddMasked(const QImage& image, const QColor& maskColor) {
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // Only red, green and blue are compared, so a pixel 0x80FF00FF matches the mask 0xFF00FF
    // whatever its alpha, and becomes 0, fully transparent.
    const QRgb key = maskColor.rgb() & 0xFFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return Add(QPixmap::fromImage(masked));
}

// An index out of range is ignored and emits nothing.
void TImageList::Delete(int index) {
    if (index < 0 || index >= FImages.size())
        return;
    FImages.removeAt(index);
    emit Change();
}

void TImageList::Clear() {
    // Clearing an empty list emits nothing.
    if (FImages.isEmpty())
        return;
    FImages.clear();
    emit Change();
}

void TImageList::Replace(int index, const QPixmap& image) {
    if (index < 0 || index >= FImages.size())
        return;
    FImages[index] = Fit(image);
    emit Change();
}

QPixmap TImageList::GetBitmap(int index) const {
    return index >= 0 && index < FImages.size() ? FImages[index] : QPixmap();
}

QIcon TImageList::GetIcon(int index) const {
    const QPixmap pixmap = GetBitmap(index);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

int TImageList::IndexOfName(const QString&) const {
    return -1;
}

void TImageList::Draw(QPainter& painter, int x, int y, int index, bool enabled) const {
    const QPixmap pixmap = GetBitmap(index);
    if (pixmap.isNull())
        return;
    if (enabled) {
        painter.drawPixmap(x, y, pixmap);
        return;
    }
    // The style's disabled mode of the icon gives the greyed picture.
    const QIcon icon(pixmap);
    painter.drawPixmap(x, y, icon.pixmap(pixmap.size(), QIcon::Disabled));
}
