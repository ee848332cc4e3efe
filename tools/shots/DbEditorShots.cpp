// Screenshots of the data-aware editors on exposers of the fixture game: the
// team's texts and its Sex combo, numbers of a player, the game's switches,
// each in browse, edit, read-only and required states.

#include "Shots.h"

#include "controls/QVDBNumberBox.h"
#include "controls/QVXCheckLst.h"
#include "controls/QVXCurrencyEdit.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXTypes.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/db/DBClient.h"
#include "platform/ui/Styles.h"

#include <QApplication>

#include <vector>

namespace {

// Browse leaves the exposers as opened. Edit and Required put them in edit mode and focus the
// weight editor. ReadOnly and Required also recolour editors that have a bound label.
enum class TEditorState { Browse, Edit, ReadOnly, Required };

// The form owns the game, the exposers and the sources with its editors.
class TGalleryForm : public QWidget {
public:
    TGalleryForm() {
        setAutoFillBackground(true);
        resize(760, 380);
        // The game is loaded before anything is exposed, because Expose opens each exposer on its
        // subject at once, and the team and player come from the loaded game.
        game = CreateCNObject<TCNGame>();
        game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        Expose(exGame, dsGame, game.get());
        Expose(exTeam, dsTeam, game->Team());
        Expose(exPlayer, dsPlayer, game->Team()->GetPlayers(0));
        // This is an in-memory table of sex codes for the lookup combo, with a one-character Code
        // as key and a Text to show. The field definitions must exist before CreateDataSet builds
        // the table.
        sexes.FieldDefs().Add("Code", ftString, 1);
        sexes.FieldDefs().Add("Text", ftString, 10);
        sexes.CreateDataSet();
        sexes.AppendRecord({Variant("M"), Variant("Male")});
        sexes.AppendRecord({Variant("F"), Variant("Female")});
        sexes.AppendRecord({Variant("X"), Variant("Mixed")});
        dsSexes.SetDataSet(&sexes);
    }
    // Members are destroyed after this body but before ~QWidget deletes the children. Without this
    // loop, the editors would still exist after the sources and exposers they are bound to.
    ~TGalleryForm() override {
        // The editors go before the data sets they show.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
    }

    // These are public so Gallery can bind editors to them. Members are destroyed in reverse
    // order, so game, declared first, goes last, after the exposers that show its objects.
    TInstantRef<TCNGame> game;
    TQVInstantExposer exGame, exTeam, exPlayer;
    TDataSource dsGame, dsTeam, dsPlayer, dsSexes;
    TClientDataSet sexes;

private:
    // Opens the exposer on the subject before the source is pointed at it, so the bound editors
    // find an open data set.
    static void Expose(TQVInstantExposer& exposer, TDataSource& source, TInstantObject* subject) {
        exposer.SetGetDictionaryAttributes(false);
        exposer.SetSubject(subject);
        exposer.Open();
        source.SetDataSet(&exposer);
    }
};

// Binds an editor to a field of a source and places it. The caption is set only when the type has
// SetBoundCaption and a caption is given; the check boxes and radio group pass none and set their
// own. The editor comes back with its own type, so callers can keep configuring it.
template <class T>
T* Bind(T* editor, TDataSource& source, const char* field, int x, int y, int width, int height,
        const char* caption = nullptr) {
    editor->SetDataSource(&source);
    editor->SetDataField(QString::fromLatin1(field));
    editor->SetBounds(x, y, width, height);
    if constexpr (requires { editor->SetBoundCaption(QString()); })
        if (caption)
            editor->SetBoundCaption(QString::fromLatin1(caption));
    return editor;
}

std::unique_ptr<QWidget> Gallery(TEditorState state) {
    auto form = std::make_unique<TGalleryForm>();
    QWidget* f = form.get();
    TGalleryForm& g = *form;
    std::vector<QWidget*> editors;

    editors.push_back(Bind(new TQVXDBEdit(f), g.dsTeam, "Description", 20, 30, 220, 24, "Team"));
    editors.push_back(Bind(new TQVXDBEdit(f), g.dsTeam, "Coach", 260, 30, 220, 24, "Coach"));
    // Items are what the user sees and Values are what is stored in the field, position for
    // position: choosing "Female" writes "F".
    auto* sex = Bind(new TQVXDBComboBox(f), g.dsTeam, "Sex", 500, 30, 120, 24, "Sex");
    sex->SetStyle(csDropDownList);
    sex->SetItems({"Male", "Female", "Mixed"});
    sex->SetValues({"M", "F", "X"});
    editors.push_back(sex);
    auto* lookup =
        Bind(new TQVXDBLookupComboBox(f), g.dsTeam, "Sex", 640, 30, 100, 24, "Sex (lookup)");
    // The lookup shows the Text of the sexes row whose Code matches the team's Sex field.
    lookup->SetListSource(&g.dsSexes);
    lookup->SetKeyField("Code");
    lookup->SetListField("Text");
    editors.push_back(lookup);

    editors.push_back(
        Bind(new TQVXDBEdit(f), g.dsPlayer, "PlayerSurname", 20, 90, 220, 24, "Surname"));
    editors.push_back(
        Bind(new TQVDBNumberBox(f), g.dsPlayer, "Number", 260, 90, 100, 24, "Number"));
    editors.push_back(
        Bind(new TQVDBNumberBox(f), g.dsPlayer, "Height", 380, 90, 100, 24, "Height"));
    auto* weight =
        Bind(new TQVXDBCurrencyEdit(f), g.dsPlayer, "Weight", 500, 90, 120, 24, "Weight");
    editors.push_back(weight);
    // The fee edit is not bound to any field and is not in editors. Read-only handling for it is
    // done separately below.
    auto* price = new TQVXCurrencyEdit(f);
    price->SetBounds(640, 90, 100, 24);
    price->SetBoundCaption(QStringLiteral("Fee"));
    price->SetSigla(QStringLiteral("EUR"));
    price->SetTextAsFloat(1250);

    editors.push_back(Bind(new TQVXDBMemo(f), g.dsGame, "Place", 20, 150, 220, 90, "Place (memo)"));
    editors.push_back(Bind(new TQVXDBRichEdit(f), g.dsGame, "Description", 260, 150, 220, 90,
                           "Description (rich)"));
    // The image has no data source, so it shows empty. It is still in editors, so it takes the
    // state's look.
    auto* logo = new TQVXDBImage(f);
    logo->SetBounds(500, 150, 120, 90);
    logo->SetBoundCaption(QStringLiteral("Picture (none)"));
    editors.push_back(logo);

    auto* doubleTeam = Bind(new TQVXDBCheckBox(f), g.dsGame, "DoubleTeam", 20, 270, 200, 20);
    doubleTeam->SetCaption(QStringLiteral("Double team"));
    editors.push_back(doubleTeam);
    auto* map = Bind(new TQVXDBCheckBox(f), g.dsGame, "UseShootingMap_Opponents", 20, 295, 200, 20);
    map->SetCaption(QStringLiteral("Shot map of the opponents"));
    editors.push_back(map);
    auto* radio = Bind(new TQVXDBRadioGroup(f), g.dsTeam, "Sex", 260, 260, 220, 100);
    radio->SetCaption(QStringLiteral("Sex"));
    radio->SetItems({"Male", "Female", "Mixed"});
    radio->SetValues({"M", "F", "X"});
    editors.push_back(radio);

    auto* checks = new TQVXCheckListBox(f);
    checks->SetBounds(500, 270, 240, 90);
    checks->SetBoundCaption(QStringLiteral("Statistics shown"));
    for (const char* item : {"Points", "Rebounds", "Assists", "Fouls"})
        checks->AddItem(QString::fromLatin1(item));
    checks->SetChecked(0, true);
    checks->SetChecked(2, true);

    // GetThemeAttributes fills theme for the active style. The read-only and required colours come
    // from it.
    TQVThemeAttribute* theme = nullptr;
    GetThemeAttributes(TStyleManager::ActiveStyleName(), theme);
    for (QWidget* editor : editors) {
        switch (state) {
        case TEditorState::Edit:
            break;
        case TEditorState::ReadOnly:
            // Editors of different types are set through Qt properties by name. The colour goes
            // only to those that declare a BoundLabel property.
            editor->setProperty("ReadOnly", true);
            if (editor->metaObject()->indexOfProperty("BoundLabel") >= 0)
                editor->setProperty("Color", int(theme->EditReadonlyColor));
            break;
        case TEditorState::Required:
            if (editor->metaObject()->indexOfProperty("BoundLabel") >= 0)
                editor->setProperty("Color", int(theme->EditRequiredColor));
            break;
        case TEditorState::Browse:
            break;
        }
    }
    // The check list and the fee edit are outside editors, so they are made read-only and
    // recoloured here directly.
    if (state == TEditorState::ReadOnly) {
        checks->SetReadOnly(true);
        checks->SetColor(theme->EditReadonlyColor);
        price->setReadOnly(true);
        price->SetColor(theme->EditReadonlyColor);
    }
    // Editing the team, player and game exposers lets the bound editors show their edit look. The
    // FocusIn sent to weight paints its focus colour even though the window is not active.
    if (state == TEditorState::Edit || state == TEditorState::Required) {
        g.exTeam.Edit();
        g.exPlayer.Edit();
        g.exGame.Edit();
        weight->setFocus();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(weight, &in);
    }
    return form;
}

} // namespace

// One shot per editor state, each built as a fresh gallery.
std::vector<TShot> DbEditorShots() {
    return {
        {QStringLiteral("db-editors-browse"), [] { return Gallery(TEditorState::Browse); }},
        {QStringLiteral("db-editors-edit"), [] { return Gallery(TEditorState::Edit); }},
        {QStringLiteral("db-editors-read-only"), [] { return Gallery(TEditorState::ReadOnly); }},
        {QStringLiteral("db-editors-required"), [] { return Gallery(TEditorState::Required); }},
    };
}
