// The open-file and colour dialogs of the control library, through the
// scripted dialog service.

#include "controls/QVXForms.h"
#include "support/DialogsTesting.h"

#include <gtest/gtest.h>

TEST(OpenFileDialog, DefaultsFromTheFileNameAndTheMessageTable) {
    TScriptedDialogsScope dialogs;
    dialogs->ChooseFile(QStringLiteral("semifinal"));
    QString fileName = QStringLiteral("/games/2026/final.cngame");
    QString seenByCallback;
    EXPECT_TRUE(OpenFileDialog(fileName, QString(), QString(), [&](TFileDialogRequest& dialog) {
        seenByCallback = dialog.Title;
        dialog.FilterIndex = 2;
    }));

    ASSERT_EQ(dialogs->FileDialogs().size(), 1u);
    const TFileDialogRequest& asked = dialogs->FileDialogs()[0];
    EXPECT_EQ(asked.Kind, TFileDialogKind::Open);
    EXPECT_EQ(asked.Filter, QStringLiteral("All files|*.*"));
    EXPECT_EQ(asked.Title, QStringLiteral("Select the file to open"));
    EXPECT_EQ(seenByCallback, asked.Title);
    EXPECT_EQ(asked.FilterIndex, 2) << "the callback adjusts the dialog before it shows";
    EXPECT_EQ(asked.FileName, QStringLiteral("final.cngame"));
    EXPECT_EQ(asked.InitialDir, QStringLiteral("/games/2026"));
    EXPECT_EQ(asked.DefaultExt, QStringLiteral("cngame"));
    EXPECT_EQ(fileName, QStringLiteral("/games/2026/semifinal.cngame"));
}

TEST(OpenFileDialog, GivenTextsAndCancel) {
    TScriptedDialogsScope dialogs;
    dialogs->CancelFile();
    QString fileName = QStringLiteral("/games/final.cngame");
    EXPECT_FALSE(
        OpenFileDialog(fileName, QStringLiteral("Game"), QStringLiteral("Games|*.cngame")));
    EXPECT_EQ(fileName, QStringLiteral("/games/final.cngame"));
    EXPECT_EQ(dialogs->FileDialogs()[0].Title, QStringLiteral("Game"));
    EXPECT_EQ(dialogs->FileDialogs()[0].Filter, QStringLiteral("Games|*.cngame"));

    // No name yet: nothing proposed, no extension forced.
    dialogs->ChooseFile(QStringLiteral("/pictures/logo"));
    QString none;
    EXPECT_TRUE(OpenFileDialog(none, QString(), QString()));
    EXPECT_EQ(none, QStringLiteral("/pictures/logo"));
    EXPECT_TRUE(dialogs->FileDialogs()[1].FileName.isEmpty());
    EXPECT_TRUE(dialogs->FileDialogs()[1].DefaultExt.isEmpty());
}

TEST(SelectColorDialog, StartsOnTheColourWithTheCustomColours) {
    TScriptedDialogsScope dialogs;
    dialogs->ChooseColor(clOlive);
    dialogs->CancelColor();
    TColor color = clTeal;
    const QStringList custom = {QStringLiteral("ColorA=FF0000"), QStringLiteral("ColorB=zz"),
                                QStringLiteral("ColorC=0000FF")};
    EXPECT_TRUE(SelectColorDialog(color, &custom));
    EXPECT_EQ(color, clOlive);
    EXPECT_EQ(dialogs->ColorDialogs()[0].Color, clTeal);
    EXPECT_EQ(dialogs->ColorDialogs()[0].CustomColors, (std::vector<TColor>{clBlue, clRed}));

    EXPECT_FALSE(SelectColorDialog(color));
    EXPECT_EQ(color, clOlive);
    EXPECT_TRUE(dialogs->ColorDialogs()[1].CustomColors.empty());
}
