#include "platform/ui/Fonts.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>

// Every family the design names for its texts is drawn in the UI font, and so
// is every widget that keeps the application's font. Without the mapping
// "Segoe UI" fell back to a wider face and clipped the designed captions.
TEST(UiFont, DesignedFamiliesAreDrawnInTheUiFont) {
    TestApp();
    UseUiFont();
    for (const QString& family : DesignedUiFamilies()) {
        QFont font(family);
        font.setPixelSize(13);
        EXPECT_EQ(QFontInfo(font).family(), UiFontFamily) << family.toStdString();
        font.setBold(true);
        EXPECT_EQ(QFontInfo(font).family(), UiFontFamily) << family.toStdString();
    }
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), UiFontFamily);
}
