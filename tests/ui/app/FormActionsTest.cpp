// The form-action kit: a table of rows becomes the form's actions in its
// list, each showing the icon of its row although the list (with no images
// of its own) clears what an action had; its buttons follow the action.

#include "platform/ui/ActnList.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/CNFormActions.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

class TKitForm : public QWidget {
public:
    TAction* acOpen = nullptr;
    TAction* acHelp = nullptr;
};

const TFormActionRow<TKitForm> Rows[] = {
    {&TKitForm::acOpen, "acOpen", "Open", "Load from file...", "folder-open", scCtrl | 'A',
     HelpContextGameFiles},
    {&TKitForm::acHelp, "acHelp", nullptr, "Show help", nullptr},
};

TEST(FormActions, ATableBecomesTheFormsActionsWithTheirIconsAndButtons) {
    TestApp();
    TKitForm form;
    auto* list = new TActionList(&form);
    auto* images = new TIconFontImageList(&form, 24);
    CreateFormActions(&form, list, Rows, images);

    ASSERT_NE(form.acOpen, nullptr);
    EXPECT_EQ(form.acOpen->objectName(), "acOpen");
    EXPECT_EQ(form.acOpen->Caption(), "Open");
    EXPECT_EQ(form.acOpen->Hint(), "Load from file...");
    EXPECT_EQ(form.acOpen->ShortCut(), scCtrl | 'A');
    EXPECT_EQ(form.acOpen->HelpContext(), 2000);
    EXPECT_EQ(form.acOpen->ImageName(), "folder-open");
    EXPECT_FALSE(form.acOpen->icon().isNull());
    EXPECT_EQ(images->Count(), 1);
    // A row without caption or icon leaves them empty.
    ASSERT_NE(form.acHelp, nullptr);
    EXPECT_EQ(form.acHelp->Caption(), "");
    EXPECT_TRUE(form.acHelp->icon().isNull());
    EXPECT_EQ(form.acHelp->HelpContext(), 0);
    EXPECT_TRUE(list->ActionsList().contains(form.acOpen));
    EXPECT_TRUE(list->ActionsList().contains(form.acHelp));
    // The list puts the short cut on the form.
    EXPECT_TRUE(form.actions().contains(form.acOpen));

    TSpeedButton* tool = CreateToolButton(&form, "tbOpen", {27, 0, 27, 26}, 20, form.acOpen);
    EXPECT_EQ(tool->objectName(), "tbOpen");
    EXPECT_EQ(tool->geometry(), QRect(27, 0, 27, 26));
    EXPECT_EQ(tool->iconSize(), QSize(20, 20));
    EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonIconOnly);
    TBitBtn* button = CreateActionButton(&form, "bbOpen", {638, 6, 30, 29}, form.acOpen);
    EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(button->TabStop());
    // Both follow their action.
    form.acOpen->SetEnabled(false);
    EXPECT_FALSE(tool->isEnabled());
    EXPECT_FALSE(button->isEnabled());
}

} // namespace
