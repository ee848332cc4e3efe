#include "platform/ui/Fonts.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>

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

// The themes are style sheets; a widget under one still takes its parent's
// font, as the forms' scaling and the frames' "parent font" expect.
TEST(UiFont, AWidgetUnderAStyleSheetTakesItsParentsFont) {
    TestApp();
    QWidget parent;
    parent.setStyleSheet(QStringLiteral("QWidget { background: #202020; }"));
    auto* child = new QLabel(QStringLiteral("OREB"), &parent);
    QFont font = parent.font();
    font.setPixelSize(21);
    parent.setFont(font);
    EXPECT_EQ(QFontInfo(child->font()).pixelSize(), 21);
    child->setFont(QFont()); // "take the parent's font again"
    font.setPixelSize(9);
    parent.setFont(font);
    EXPECT_EQ(QFontInfo(child->font()).pixelSize(), 9);
}
