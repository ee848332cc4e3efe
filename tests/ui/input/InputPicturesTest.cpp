// The editor's own pictures: the two map types differ, and the shipped logo
// and wallpaper placeholders are the ones the program draws.

#include "support/TestSupport.h"
#include "ui/input/CNInputPictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

namespace {

// Both pictures are drawn at 72×60. Only the size of one is checked, while the comparison requires
// that the two differ in some pixel.
TEST(InputPictures, MapTypesAreDrawnApart) {
    TestApp();
    const QImage pro = MapTypePicture("PRO", QSize(72, 60)).toImage();
    const QImage std = MapTypePicture("STD", QSize(72, 60)).toImage();
    EXPECT_EQ(pro.size(), QSize(72, 60));
    EXPECT_NE(pro, std);
}

// COURTNOTE_WRITE_PLACEHOLDERS=<folder> writes them (resources/Images).
TEST(InputPictures, ShippedPlaceholdersAreTheDrawnOnes) {
    TestApp();
    // When the variable is set, the test writes the drawn pictures into that folder and skips,
    // instead of comparing them with the shipped files.
    const QByteArray target = qgetenv("COURTNOTE_WRITE_PLACEHOLDERS");
    if (!target.isEmpty()) {
        WritePlaceholderPictures(QString::fromLocal8Bit(target));
        GTEST_SKIP() << "placeholders written to " << target.constData();
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The pictures are drawn into a temporary folder, so the shipped files are compared with what
    // the program draws now.
    WritePlaceholderPictures(dir.path());
    for (const auto& [name, size] : {std::pair{"NoImage140X140.jpg", QSize(140, 140)},
                                     std::pair{"NoImage160X120.jpg", QSize(160, 120)}}) {
        const QImage shipped(SourcePath(QStringLiteral("resources/Images/") + name));
        EXPECT_EQ(shipped.size(), size) << name;
        // Both images are converted to RGB32 first, so only pixel values are compared and not the
        // QImage format each file loads into.
        EXPECT_EQ(shipped.convertToFormat(QImage::Format_RGB32),
                  QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32))
            << name;
    }
}

} // namespace
