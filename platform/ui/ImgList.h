#pragma once

// The image list component: pictures of one size (Width x Height) reached by
// index, as buttons, actions, menus and views show them.

#include "platform/gui/Graphics.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

class QPainter;

class TImageList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Count READ Count)
public:
    explicit TImageList(QObject* owner = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A new size empties the list (its pictures were of the old size).
    void SetWidth(int value);
    void SetHeight(int value);
    void SetSize(int width, int height);
    int Count() const { return FImages.size(); }

    // Adds a picture scaled to the list's size; returns its index.
    int Add(const QPixmap& image);
    // Adds a picture whose pixels of maskColor become transparent; returns its index.
    int AddMasked(const QImage& image, const QColor& maskColor);
    void Delete(int index);
    void Clear();
    void Replace(int index, const QPixmap& image);

    // An empty pixmap for an index out of range.
    QPixmap GetBitmap(int index) const;
    QIcon GetIcon(int index) const;
    // The index of a picture by name; -1 here (lists of named pictures override it).
    virtual int IndexOfName(const QString& name) const;

    // Draws the picture at (x, y); a disabled one greyed.
    void Draw(QPainter& painter, int x, int y, int index, bool enabled = true) const;

signals:
    // After pictures were added, replaced, deleted or the size changed.
    void Change();

private:
    int FWidth = 16;
    int FHeight = 16;
    QList<QPixmap> FImages;
    QPixmap Fit(const QPixmap& image) const;
};
