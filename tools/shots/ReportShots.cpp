// Screenshots of the structure editor on the fixture game, as the office
// prints show it: the game's exposer with every detail field, the game's node
// selected, and the own team's players with some fields chosen.

#include "Shots.h"

#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/reports/FStructureEditorVCL.h"

#include <QApplication>
#include <QTreeWidgetItem>

namespace {

// The editor with the game and the exposer it shows; they go after it.
class TStructEditorShot : public TfmStructEditor {
public:
    TStructEditorShot() : game(CreateCNObject<TCNGame>()) {
        game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        exPartita.setObjectName(QStringLiteral("exPartita"));
        exPartita.SetObjectClassName(QStringLiteral("TCNGame"));
        exPartita.SetFieldOptions(foThorough | foRecurseNesting);
        exPartita.IncludeFieldOptions()->SetAllDetailFields(true);
        exPartita.SetGetDictionaryAttributes(false);
        exPartita.SetSubject(game.get());
    }
    ~TStructEditorShot() override {
        // The tree lets go of the exposer's nested data sets before they go.
        tv->clear();
    }
    TInstantRef<TCNGame> game;
    TQVInstantExposer exPartita;
};

QTreeWidgetItem* Node(TfmStructEditor& form, const QString& text) {
    const auto found = form.tv->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void Tick(TfmStructEditor& form, const QStringList& fields) {
    const QStringList items = form.lbFields->Items();
    for (const QString& field : fields)
        form.SetFieldChecked(int(items.indexOf(field)), true);
}

std::unique_ptr<QWidget> StructEditor(bool players) {
    auto form = std::make_unique<TStructEditorShot>();
    form->AfterConstruction();
    form->SetUp(&form->exPartita, true, QStringLiteral("/tmp/GameStats.ott"), {},
                {QStringLiteral("TCNGame.Description"), QStringLiteral("TCNGame.Place")});
    form->show();
    form->resize(1280, 720);
    QApplication::processEvents();
    if (QTreeWidgetItem* node = Node(*form, QStringLiteral("TCNGame.Team.Players"))) {
        node->setExpanded(true);
        Tick(*form, {QStringLiteral("Number"), QStringLiteral("PlayerSurname"),
                     QStringLiteral("PlayerName"), QStringLiteral("Points")});
        if (!players)
            form->tv->setCurrentItem(form->tv->topLevelItem(0));
    }
    return form;
}

} // namespace

std::vector<TShot> ReportShots() {
    return {
        {QStringLiteral("struct-editor-game"), [] { return StructEditor(false); }},
        {QStringLiteral("struct-editor-players"), [] { return StructEditor(true); }},
    };
}
