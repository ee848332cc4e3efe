// The bit button (glyph side, styled look, picture from its action) and the
// category buttons of the side panes.

#include "controls/QVXButtons.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QToolButton>

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------
// TQVXBitBtn

TEST(QVXBitBtn, LayoutIsTheImageAlignment) {
    // Layout and ImageAlignment are two views of one setting. The default is glyph-left with
    // iaLeft, and setting either one changes the other for each of the four pairs.
    TestApp();
    TQVXBitBtn button;
    EXPECT_EQ(button.Layout(), blGlyphLeft);
    EXPECT_EQ(button.ImageAlignment(), iaLeft);
    const struct {
        TButtonLayout Layout;
        TImageAlignment Alignment;
    } pairs[] = {{blGlyphRight, iaRight},
                 {blGlyphTop, iaTop},
                 {blGlyphBottom, iaBottom},
                 {blGlyphLeft, iaLeft}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.Layout);
        button.SetLayout(pair.Layout);
        EXPECT_EQ(button.ImageAlignment(), pair.Alignment);
        button.SetImageAlignment(pair.Alignment);
        EXPECT_EQ(button.Layout(), pair.Layout);
    }
    // Layout is also readable through QObject::property.
    EXPECT_EQ(button.property("Layout").toInt(), blGlyphLeft) << "published";
}

TEST(QVXBitBtn, CreateStyledSwapsThePlainLookForTheRegisteredDefault) {
    // The registered default appearance is shared by every button, so TRestore resets it when the
    // test ends and leaves no trace for other tests.
    TestApp();
    const struct TRestore {
        ~TRestore() { TQVXBitBtn::ResetDefaultAppearance(); }
    } restore;
    QWidget owner;
    EXPECT_TRUE(TQVXBitBtn::DefaultFamily().isEmpty()) << "empty until registered";

    // Before anything is registered, CreateStyled keeps the family, class and appearance asked for
    // and parents the button to the owner.
    TQVXBitBtn* plain = TQVXBitBtn::CreateStyled(&owner, "Classic", "Windows", "Normal");
    EXPECT_EQ(plain->parent(), &owner);
    EXPECT_EQ(plain->StyleFamily(), "Classic");
    EXPECT_EQ(plain->StyleClass(), "Windows");
    EXPECT_EQ(plain->StyleAppearance(), "Normal");
    EXPECT_FALSE(plain->UsingDefaultAppearance());

    TQVXBitBtn::RegisterDefaultAppearance("Bootstrap", "Primary", "Outline");
    // Once a default is registered, a request for the "Normal" appearance gets the whole
    // registered triple.
    TQVXBitBtn* swapped = TQVXBitBtn::CreateStyled(&owner, "Classic", "Windows", "Normal");
    EXPECT_EQ(swapped->StyleFamily(), "Bootstrap");
    EXPECT_EQ(swapped->StyleClass(), "Primary");
    EXPECT_EQ(swapped->StyleAppearance(), "Outline");
    EXPECT_TRUE(swapped->UsingDefaultAppearance());

    // A request for any other appearance keeps its own family and is not marked as using the
    // default.
    TQVXBitBtn* chosen = TQVXBitBtn::CreateStyled(&owner, "Classic", "Windows", "Outline");
    EXPECT_EQ(chosen->StyleFamily(), "Classic");
    EXPECT_EQ(chosen->StyleAppearance(), "Outline");
    EXPECT_FALSE(chosen->UsingDefaultAppearance());
}

TEST(QVXBitBtn, TakesItsPictureFromTheAction) {
    TestApp();
    QWidget form;
    // Red is image 0 and blue image 1. The action's index 1 should reach the button's icon,
    // checked by the blue centre pixel.
    auto* images = new TImageList(&form);
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    images->Add(red);
    images->Add(blue);
    auto* list = new TActionList(&form);
    list->SetImages(images);
    auto* play = new TAction(&form);
    play->SetCaption("Play");
    play->SetImageIndex(1);
    list->AddAction(play);

    auto* button = new TQVXBitBtn(&form);
    button->SetAction(play);
    EXPECT_EQ(button->Images(), images);
    EXPECT_EQ(button->ImageIndex(), 1);
    EXPECT_EQ(button->Caption(), "Play");
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    // Names: the action takes the button's when it has none.
    auto* pause = new TAction(&form);
    list->AddAction(pause);
    auto* named = new TQVXBitBtn(&form);
    named->SetImageName("player-pause");
    named->SetAction(pause);
    EXPECT_EQ(pause->ImageName(), "player-pause");

    auto* stop = new TAction(&form);
    stop->SetImageName("player-stop");
    list->AddAction(stop);
    auto* other = new TQVXBitBtn(&form);
    other->SetAction(stop);
    EXPECT_EQ(other->ImageName(), "player-stop") << "the button takes the action's name";

    // An action without pictures leaves the button's own.
    auto* bare = new TAction(&form);
    // The bare action has no images and no index, so after Loaded the button keeps its own list
    // and index 0.
    auto* third = new TQVXBitBtn(&form);
    third->SetImages(images);
    third->SetImageIndex(0);
    third->SetAction(bare);
    third->Loaded();
    EXPECT_EQ(third->ImageIndex(), 0);
    EXPECT_EQ(third->Images(), images);
}

// ---------------------------------------------------------------------------
// Category buttons

TEST(QVCategoryButtons, DesignedDefaults) {
    // Designed defaults: 36 by 36 buttons, full size, captions shown with a border only around the
    // caption, no frame, a vertical gradient and no button colours.
    TestApp();
    TQVCategoryButtons buttons;
    EXPECT_STREQ(buttons.metaObject()->className(), "TQVCategoryButtons");
    EXPECT_EQ(buttons.ButtonHeight(), 36);
    EXPECT_EQ(buttons.ButtonWidth(), 36);
    EXPECT_EQ(buttons.ButtonOptions(), boFullSize | boShowCaptions | boCaptionOnlyBorder);
    EXPECT_EQ(buttons.BorderStyle(), 0);
    EXPECT_EQ(buttons.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(buttons.BackgroundGradientDirection(), gdVertical);
    EXPECT_EQ(buttons.RegularButtonColor(), clNone);
    EXPECT_EQ(buttons.SelectedButtonColor(), clNone);
}

TEST(QVCategoryButtons, ActionButtonsFollowAndRunTheirActions) {
    TestApp();
    QWidget form;
    auto* open = new TAction(&form);
    open->SetCaption("Open...");
    open->SetHint("Open saved game...");
    int runs = 0;
    open->OnExecute = [&](TBasicAction*) { ++runs; };
    // An item made from an action takes its text and tooltip from the action's caption and hint.
    // It is ButtonHeight tall, with the text beside the icon and auto-raise on.
    auto* buttons = new TQVCategoryButtons(&form);
    buttons->resize(200, 400);
    TButtonCategory* file = buttons->AddCategory("File");
    TButtonItem* item = file->AddItem(open);
    QList<TButtonItem*> clicked;
    buttons->OnButtonClicked = [&](TCategoryButtons*, TButtonItem* sender) { clicked << sender; };

    QToolButton* button = item->Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Open...");
    EXPECT_EQ(button->toolTip(), "Open saved game...");
    EXPECT_EQ(button->height(), 36);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(button->autoRaise());
    // One click both runs the action and reports the item through OnButtonClicked.
    button->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clicked, QList<TButtonItem*>{item});

    // Later changes to the action's caption and enabled state reach the button and the item's
    // caption.
    open->SetCaption("Apri...");
    open->SetEnabled(false);
    EXPECT_EQ(item->Button()->text(), "Apri...");
    EXPECT_FALSE(item->Button()->isEnabled());
    EXPECT_EQ(item->Caption(), "Apri...");

    // The compact pane shows pictures only.
    buttons->SetButtonOptions(buttons->ButtonOptions() & ~boShowCaptions);
    EXPECT_EQ(item->Button()->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// Items made from text act as a selection. SetSelectedItem checks one, and clicking another moves
// the check there and unchecks the first. Only the real click fires OnButtonClicked, so the count
// is 1.
TEST(QVCategoryButtons, ButtonsWithoutActionsAreSelected) {
    TestApp();
    TQVCategoryButtons buttons;
    TButtonCategory* countries = buttons.AddCategory("Countries");
    TButtonItem* italy = countries->AddItem(QStringLiteral("Italia"));
    TButtonItem* england = countries->AddItem(QStringLiteral("England"));
    int clicks = 0;
    buttons.OnButtonClicked = [&](TCategoryButtons*, TButtonItem*) { ++clicks; };

    buttons.SetSelectedItem(italy);
    EXPECT_TRUE(italy->Button()->isChecked());
    england->Button()->click();
    EXPECT_EQ(buttons.SelectedItem(), england);
    EXPECT_TRUE(england->Button()->isChecked());
    EXPECT_FALSE(italy->Button()->isChecked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(england->Index(), 1);
    EXPECT_EQ(england->Button()->text(), "England");
}

TEST(QVCategoryButtons, HeadingCollapsesItsCategory) {
    TestApp();
    // Headings are the buttons in the content widget that are not QToolButtons. The list is
    // searched again after every click, since collapsing can rebuild the buttons.
    TQVCategoryButtons buttons;
    buttons.resize(200, 300);
    TButtonCategory* settings = buttons.AddCategory("SETTINGS");
    TButtonCategory* game = buttons.AddCategory("Game");
    settings->AddItem(QStringLiteral("Font"));
    game->AddItem(QStringLiteral("Edit..."));
    QList<TButtonCategory*> collapsed;
    // The settings list keeps its category open, as the main window asks.
    buttons.OnCategoryCollapase = [&](TCategoryButtons*, TButtonCategory* category) {
        collapsed << category;
        if (category == settings)
            category->SetCollapsed(false);
    };
    auto headings = [&] {
        QList<QAbstractButton*> found;
        for (QAbstractButton* b : buttons.widget()->findChildren<QAbstractButton*>())
            if (!qobject_cast<QToolButton*>(b))
                found << b;
        return found;
    };
    ASSERT_EQ(headings().size(), 2);
    headings()[1]->click();
    // Sending the posted DeferredDelete events removes the buttons that collapsing scheduled for
    // deletion, so the collapsed item reports a null Button.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(game->Collapsed());
    EXPECT_EQ(game->Items(0)->Button(), nullptr);
    headings()[0]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settings->Collapsed());
    EXPECT_NE(settings->Items(0)->Button(), nullptr);
    EXPECT_EQ(collapsed, (QList<TButtonCategory*>{game, settings}));

    // The translator reaches the captions through the Categories collection.
    QObject* collection = buttons.property("Categories").value<QObject*>();
    ASSERT_NE(collection, nullptr);
    EXPECT_FALSE(collection->isWidgetType());
    ASSERT_EQ(collection->children().size(), 2);
    collection->children()[1]->setProperty("Caption", "Partita");
    EXPECT_EQ(game->Caption(), "Partita");
}
