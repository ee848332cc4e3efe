/*
 * Checks the form helpers against worked numbers: controls spread over equal columns of a panel,
 * hidden ones left out on request; colour roles that fill a label's background and pick a readable
 * text colour; and frame fonts scaled with their labels following.
 */
#include "model/settings/SettingsFixture.h"

#include "foundation/QVGraphicUtils.h"
#include "model/CNScoringLib.h"
#include "ui/app/CNFormUtils.h"

#include <QLabel>

TEST_F(SettingsTest, ControlsSpreadOverEqualColumns) {
    QWidget panel;
    panel.resize(300, 100);
    QWidget* c[3];
    for (auto*& w : c) {
        w = new QWidget(&panel);
        w->resize(50, 20);
    }
    // The expected x values fit margin 10 plus column index × 93 plus (93 − 50) / 2 = 21, giving
    // 31, 124 and 217; y is (100 − 20) / 2 = 40.
    CenterControlsInPanel(&panel, 10);
    // column (300 - 20) / 3 = 93
    EXPECT_EQ(c[0]->pos(), QPoint(31, 40));
    EXPECT_EQ(c[1]->pos(), QPoint(124, 40));
    EXPECT_EQ(c[2]->pos(), QPoint(217, 40));

    c[1]->hide();
    // The hidden c[1] is skipped, so two columns of 140 remain: 10 + (140 − 50) / 2 = 55 and 55 +
    // 140 = 195.
    CenterVisibleControlsInPanel(&panel, 10);
    // column 280 / 2 = 140
    EXPECT_EQ(c[0]->pos(), QPoint(55, 40));
    EXPECT_EQ(c[2]->pos(), QPoint(195, 40));

    QWidget empty;
    // An empty panel and a null panel must both return without placing anything or failing.
    CenterControlsInPanel(&empty, 10); // nothing to place
    CenterControlsInPanel(nullptr, 10);
}

TEST_F(SettingsTest, ColourRolesPaintStaticTextsReadably) {
    QLabel label;
    SetColorAttribute(&label, caFoul); // black
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(QColorToTColor(label.palette().color(QPalette::WindowText)),
              GetContrastColor(0, true));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // The score role reads the registry's colour at call time, so it is set first; yellow gets
    // black text.
    GetCNRegistry()->SetScoreColor(RGB(255, 255, 0));
    SetColorAttribute(&label, caScore);
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_TRUE(label.autoFillBackground());
}

TEST_F(SettingsTest, FrameFontsScaleAndLabelsFollow) {
    QWidget parent;
    QFont base = parent.font();
    base.setPixelSize(10);
    parent.setFont(base);
    auto* frame = new QWidget(&parent);
    auto* label = new QLabel("12", frame);
    QFont odd = label->font();
    odd.setPixelSize(30);
    label->setFont(odd);

    // The result is the new pixel size negated. The label had its own 30 px font, yet after the
    // call it holds the frame's 15.
    EXPECT_EQ(ScaleFrameFont(frame, true, 1.5), -15);
    EXPECT_EQ(frame->font().pixelSize(), 15);
    EXPECT_EQ(label->font().pixelSize(), 15);          // takes its frame's font again
    EXPECT_EQ(ScaleFrameFont(frame, false, 1.5), -22); // 10 x 2.25 = 22.5, to even
    EXPECT_EQ(label->font().pixelSize(), 22);

    QLabel title("Title");
    QFont f = title.font();
    f.setPixelSize(20);
    title.setFont(f);
    // 20 px becomes 26, bold, on the highlight colour.
    StyleTitleText(&title);
    EXPECT_EQ(title.font().pixelSize(), 26);
    EXPECT_TRUE(title.font().bold());
    EXPECT_EQ(QColorToTColor(title.palette().color(QPalette::Window)),
              ColorToRGB(GetHighlightColor()));
}
