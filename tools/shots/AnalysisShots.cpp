// Screenshots of the events history and the analysis charts over the fixture
// game: all events, a quarter's positive events and the game-flow hover; the
// team and the player page; both with names that read as markup; a long team
// name at 1366 and 1600 pixels wide.

#include "Shots.h"

#include "controls/QVDbChart.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/analysis/CNChronology.h"
#include "ui/analysis/FAnalisi.h"
#include "ui/analysis/FCronologiaPartita.h"

#include <QApplication>
#include <QChart>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// Names that read as markup or mnemonics show as written (markupNames).
bool MarkupNames = false;
// The own team under a name as long as the editor takes (98 characters).
bool LongName = false;
// The dialogs' width and height; none: their own.
QSize ShotSize;

TInstantRef<TCNGame> FixtureGame() {
    auto game = CreateCNObject<TCNGame>();
    game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
    if (MarkupNames) {
        game->Team()->SetDescription(QStringLiteral("R&D <Lions>"));
        game->Opponents()->SetDescription(QStringLiteral("<script>x</script>"));
        game->Team()->GetPlayers(0)->SetDescription(QStringLiteral("Fjord & Co"));
    }
    if (LongName)
        game->Team()->SetDescription(
            QStringLiteral("Associazione Sportiva Dilettantistica Pallacanestro "
                           "Giovanile della Valle del Fiume Azzurro Eagles"));
    return game;
}

template <class F> auto WithMarkupNames(F make) {
    MarkupNames = true;
    auto made = make();
    MarkupNames = false;
    return made;
}

// A long team name, the dialog width pixels wide (a laptop's 1366, a desktop's 1600).
template <class F> auto WithLongName(int width, F make) {
    LongName = true;
    ShotSize = QSize(width, width > 1366 ? 900 : 768);
    auto made = make();
    LongName = false;
    ShotSize = QSize();
    return made;
}

// The dialogs with the game they show; the game goes after them.
class TChronologyShot : public TfmCronologiaPartita {
public:
    TChronologyShot() : game(FixtureGame()) {
        PartitaPath = QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/");
        SetPartita(game.get());
        // Its designed size, or the whole of a smaller screen (it opens maximised).
        const QScreen* screen = QGuiApplication::primaryScreen();
        resize(ShotSize.isValid() ? ShotSize
               : screen           ? screen->availableGeometry().size().boundedTo(QSize(1415, 768))
                                  : QSize(1415, 768));
    }
    TInstantRef<TCNGame> game;
};

class TAnalysisShot : public TfmAnalisi {
public:
    TAnalysisShot() : game(FixtureGame()) {
        SetPartita(game.get());
        SetTeam(game->Team());
        resize(ShotSize.isValid() ? ShotSize : QSize(1200, 700));
    }
    ~TAnalysisShot() override { SetTeam(nullptr); }
    TInstantRef<TCNGame> game;
};

std::unique_ptr<QWidget> Chronology(int quarter, TChronologyKind kind, bool hover) {
    auto form = std::make_unique<TChronologyShot>();
    form->AfterConstruction();
    form->show();
    QApplication::processEvents();
    form->lbQuarters->SetItemIndex(quarter);
    form->rgFiltro->SetItemIndex(kind);
    form->ApplyFilter();
    // The chart's replaced axes go at the next pass of the event loop, which
    // the shots program does not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    if (hover) {
        const QRectF plot = form->dcPoints->chart()->plotArea();
        form->ShowPointsAt(form->dcPoints->mapFromScene(form->dcPoints->chart()->mapToScene(
            QPointF(plot.left() + plot.width() * 0.6, plot.center().y()))));
    }
    return form;
}

std::unique_ptr<QWidget> Analysis(bool players) {
    auto form = std::make_unique<TAnalysisShot>();
    form->AfterConstruction();
    form->show();
    QApplication::processEvents();
    if (players) {
        form->pcAnalisi->SetActivePage(form->tsPlayers);
        form->exPlayers->Next();
    }
    return form;
}

} // namespace

std::vector<TShot> AnalysisShots() {
    std::vector<TShot> shots = {
        {QStringLiteral("chronology-all-events"), [] { return Chronology(0, ckAll, false); }},
        {QStringLiteral("chronology-2t-positive"), [] { return Chronology(1, ckPositive, false); }},
        {QStringLiteral("chronology-hover"), [] { return Chronology(0, ckAll, true); }},
        {QStringLiteral("analysis-team"), [] { return Analysis(false); }},
        {QStringLiteral("analysis-players"), [] { return Analysis(true); }},
        {QStringLiteral("chronology-markup-names"),
         [] { return WithMarkupNames([] { return Chronology(0, ckAll, true); }); }},
        {QStringLiteral("analysis-markup-names"),
         [] { return WithMarkupNames([] { return Analysis(false); }); }},
    };
    for (const int width : {1366, 1600}) {
        const QString size = QString::number(width);
        shots.push_back({"chronology-long-name-hover-" + size, [width] {
                             return WithLongName(width, [] { return Chronology(0, ckAll, true); });
                         }});
        shots.push_back({"analysis-long-name-" + size,
                         [width] { return WithLongName(width, [] { return Analysis(false); }); }});
        shots.push_back({"analysis-long-name-players-" + size,
                         [width] { return WithLongName(width, [] { return Analysis(true); }); }});
    }
    return shots;
}
