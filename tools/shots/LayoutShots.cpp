// Screenshots of the data-entry panel: the game editor's pages built from their
// layout lines over exposers of the fixture game (game, game specifics, team,
// player, scoring rules), editable and read-only, and the fields-layout dialog.

#include "Shots.h"

#include "controls/FQVXLayoutCampiVCL.h"
#include "controls/QVXCheckLst.h"
#include "controls/QVXLayoutControls.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"

#include <QFile>
#include <QVBoxLayout>

namespace {

// The layout name picks the file: "mePartita" reads layouts/mePartita.txt under the fixtures
// folder, decoded as UTF-8.
QString LayoutLines(const char* name) {
    QFile file(QStringLiteral(COURTNOTE_FIXTURES_DIR "/layouts/%1.txt").arg(QLatin1String(name)));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Layout names a layout file, Subject picks the object from the game that the panel shows, and
// Height is the panel's fixed height.
struct TPanelSpec {
    const char* Layout;
    TInstantObject* (*Subject)(TCNGame& game);
    int Height;
};

// One page: the game, its exposers and sources, and a panel per description.
class TLayoutPage : public QWidget {
public:
    // Each spec gets its own exposer and data source, held in the vectors so they outlive the
    // panel. The height is each panel plus 8, plus 12 overall: the game page is 180+8+130+8+12 =
    // 338.
    TLayoutPage(std::initializer_list<TPanelSpec> panelSpecs, bool readOnly) {
        setAutoFillBackground(true);
        game = CreateCNObject<TCNGame>();
        game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        auto* column = new QVBoxLayout(this);
        int height = 0;
        for (const TPanelSpec& desc : panelSpecs) {
            // emplace_back returns the stored unique_ptr, so dereferencing it gives the new
            // exposer.
            auto& exposer = *exposers.emplace_back(std::make_unique<TQVInstantExposer>());
            auto& source = *sources.emplace_back(std::make_unique<TDataSource>());
            exposer.SetGetDictionaryAttributes(false);
            // The subject is set before Open so the exposer opens on that object.
            exposer.SetSubject(desc.Subject(*game));
            exposer.Open();
            source.SetDataSet(&exposer);
            auto* panel = new TQVXDBMultiEdit(this);
            panel->SetCustomLayout(LayoutLines(desc.Layout));
            panel->SetDataSource(&source);
            panel->SetReadOnly(readOnly);
            panel->setFixedHeight(desc.Height);
            column->addWidget(panel);
            height += desc.Height + 8;
        }
        resize(760, height + 12);
    }
    // Members are destroyed before the QWidget base deletes its children, so without this loop the
    // panels would still hold destroyed data sources.
    ~TLayoutPage() override {
        // The panels go before the exposers they show.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
    }

    TInstantRef<TCNGame> game;
    std::vector<std::unique_ptr<TQVInstantExposer>> exposers;
    std::vector<std::unique_ptr<TDataSource>> sources;
};

TInstantObject* GameOf(TCNGame& game) {
    return &game;
}
TInstantObject* TeamOf(TCNGame& game) {
    return game.Team();
}
TInstantObject* PlayerOf(TCNGame& game) {
    // Takes the first player, so the fixture team needs at least one.
    return game.Team()->GetPlayers(0);
}
TInstantObject* RulesOf(TCNGame& game) {
    return game.Scoring_Rules();
}

std::unique_ptr<QWidget> Page(const char* which, bool readOnly) {
    const QString name = QLatin1String(which);
    if (name == "game")
        return std::make_unique<TLayoutPage>(
            std::initializer_list<TPanelSpec>{{"mePartita", GameOf, 180},
                                              {"meQuarters", GameOf, 130}},
            readOnly);
    if (name == "team")
        return std::make_unique<TLayoutPage>(
            std::initializer_list<TPanelSpec>{{"meSquadra", TeamOf, 230}}, readOnly);
    if (name == "player")
        return std::make_unique<TLayoutPage>(
            std::initializer_list<TPanelSpec>{{"mePlayer", PlayerOf, 200}}, readOnly);
    // Any other name, "rules" included, gives the scoring-rules page.
    return std::make_unique<TLayoutPage>(
        std::initializer_list<TPanelSpec>{{"meScore", RulesOf, 250}}, readOnly);
}

std::unique_ptr<QWidget> FieldsDialog() {
    // The dialog keeps the data set it lists: both go together.
    struct TDialogWithData : TfmQVXLayoutCampi {
        // The source data set and excluded fields must be in place before FillList builds the
        // list. Then the third entry (index 2) is unchecked and the second is made current.
        TDialogWithData() {
            game = CreateCNObject<TCNGame>();
            game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
            exposer.SetGetDictionaryAttributes(false);
            exposer.SetSubject(game->Team());
            exposer.Open();
            FSourceDataSet = &exposer;
            FExcludedFields = QStringLiteral("Players;Id");
            FillList();
            clb->SetChecked(2, false);
            clb->setCurrentRow(1);
            UpdateActions();
        }
        TInstantRef<TCNGame> game;
        TQVInstantExposer exposer;
    };
    return std::make_unique<TDialogWithData>();
}

} // namespace

// Each page gives an editable shot and then a read-only one, so the four pages and the dialog make
// nine shots. The lambdas capture pointers to string literals, which last for the whole program.
std::vector<TShot> LayoutShots() {
    std::vector<TShot> shots;
    for (const char* page : {"game", "team", "player", "rules"}) {
        shots.push_back({QStringLiteral("layout-%1").arg(QLatin1String(page)),
                         [page] { return Page(page, false); }});
        shots.push_back({QStringLiteral("layout-%1-readonly").arg(QLatin1String(page)),
                         [page] { return Page(page, true); }});
    }
    shots.push_back({QStringLiteral("layout-fields-dialog"), FieldsDialog});
    return shots;
}
