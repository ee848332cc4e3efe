#include "platform/ui/Fonts.h"

#include "platform/ui/Styles.h"
#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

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

// Under every theme a widget takes its parent's font, as the forms' scaling
// and the frames' "parent font" expect: when the parent's font changes, and
// when the widget is made after the change (a panel's editors, made when its
// data opens). Under a style sheet neither held, and with Qt's style-sheet
// propagation only the first did.
TEST(UiFont, UnderEveryThemeAWidgetTakesItsParentsFont) {
    TestApp();
    TStyleGuard guard;
    for (const char* theme : {"Windows", "Windows10", "Windows10 BlackPearl"}) {
        TStyleManager::SetStyle(QString::fromLatin1(theme));
        QWidget parent;
        auto* child = new QLabel(QStringLiteral("OREB"), &parent);
        QFont font = parent.font();
        font.setPixelSize(21);
        parent.setFont(font);
        EXPECT_EQ(QFontInfo(child->font()).pixelSize(), 21) << theme;
        auto* later = new QLineEdit(&parent);
        EXPECT_EQ(QFontInfo(later->font()).pixelSize(), 21) << theme;
        child->setFont(QFont()); // "take the parent's font again"
        font.setPixelSize(9);
        parent.setFont(font);
        EXPECT_EQ(QFontInfo(child->font()).pixelSize(), 9) << theme;
        EXPECT_EQ(QFontInfo(later->font()).pixelSize(), 9) << theme;
    }
}
