#pragma once

// The library's buttons: the bit button of the styled kind, whose picture may
// sit on any side of its caption and which takes its picture from its action,
// and the category buttons of the program's side panes.

#include "platform/ui/CategoryButtons.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/StdCtrls.h"

#include <QPointer>
#include <QString>

// Where a styled button puts its picture.
enum TImageAlignment { iaLeft, iaRight, iaTop, iaBottom, iaCenter };

class TQVXBitBtn : public TBitBtn {
    Q_OBJECT
    Q_PROPERTY(int Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int ImageAlignment READ ImageAlignment WRITE SetImageAlignment)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QString ImageName READ ImageName WRITE SetImageName)
    Q_PROPERTY(QString StyleFamily READ StyleFamily WRITE SetStyleFamily)
    Q_PROPERTY(QString StyleClass READ StyleClass WRITE SetStyleClass)
    Q_PROPERTY(QString StyleAppearance READ StyleAppearance WRITE SetStyleAppearance)

public:
    explicit TQVXBitBtn(QWidget* owner = nullptr);

    // A button owned by owner with the given look, or with the registered
    // default when the look asked for is exactly "Classic", "Windows", "Normal".
    static TQVXBitBtn* CreateStyled(QWidget* owner, const QString& family,
                                    const QString& styleClass, const QString& appearance);
    // Class-wide: the look CreateStyled gives in place of the plain one.
    static void RegisterDefaultAppearance(const QString& family, const QString& styleClass,
                                          const QString& appearance);
    // Forgets the registered default (tests).
    static void ResetDefaultAppearance();
    static QString DefaultFamily();
    static QString DefaultClass();
    static QString DefaultAppearance();

    // The glyph's side, read and written through the image alignment.
    int Layout() const;
    void SetLayout(int value);
    int ImageAlignment() const { return FImageAlignment; }
    void SetImageAlignment(int value);

    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // Set, it wins over ImageIndex (for lists that know names).
    QString ImageName() const { return FImageName; }
    void SetImageName(const QString& value);

    QString StyleFamily() const { return FStyleFamily; }
    void SetStyleFamily(const QString& value) { FStyleFamily = value; }
    QString StyleClass() const { return FStyleClass; }
    void SetStyleClass(const QString& value) { FStyleClass = value; }
    QString StyleAppearance() const { return FStyleAppearance; }
    void SetStyleAppearance(const QString& value) { FStyleAppearance = value; }
    bool UsingDefaultAppearance() const { return FUsingDefaultAppearance; }

    // Binds the button to an action (null unbinds) and takes its picture.
    void SetAction(TAction* action);
    // After the properties of a form definition are set: a bound button takes
    // its action's picture once more.
    void Loaded() override;

    QSize sizeHint() const override;

protected:
    // The action's images and image index; its image name, or the action gets
    // the button's when it has none.
    virtual void ActionChange();
    void paintEvent(QPaintEvent* event) override;

private:
    int FImageAlignment = iaLeft;
    QPointer<TImageList> FImages;
    int FImageIndex = -1;
    QString FImageName;
    QString FStyleFamily = QStringLiteral("Classic");
    QString FStyleClass = QStringLiteral("Windows");
    QString FStyleAppearance = QStringLiteral("Normal");
    bool FUsingDefaultAppearance = false;
    void UpdateImage();
};

// The category buttons of the program's side panes: a column of 36-pixel
// buttons with captions, a border only under the mouse, no frame and a
// vertical shade behind.
class TQVCategoryButtons : public TCategoryButtons {
    Q_OBJECT

public:
    explicit TQVCategoryButtons(QWidget* parent = nullptr);
};
