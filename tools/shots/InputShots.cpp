// Screenshots of the game editor over the fixture game: every page, a roster
// with a player being inserted, the team-file mode, the game page and the
// roster in Italian (their grids' titles translated), and the jersey preview.

#include "Shots.h"

#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/rtl/Guards.h"
#include "ui/app/MultiLanguageDefine.h"
#include "ui/input/FInput.h"
#include "ui/input/FMaglia.h"

#include <QDir>

namespace {

// The editor with the game it edits; the game goes after the editor has let it go.
class TEditorShot : public TfmInput {
public:
    explicit TEditorShot(unsigned pages) : TfmInput(PageSet(pages)) {
        game = CreateCNObject<TCNGame>();
        game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        SetPartita(game.get());
        SetPartitaPath(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model"));
    }
    ~TEditorShot() override { SetPartita(nullptr); }
    TInstantRef<TCNGame> game;
};

std::unique_ptr<QWidget> Editor(TContext page, unsigned pages = GamePageSet,
                                bool inserting = false) {
    auto editor = std::make_unique<TEditorShot>(pages);
    // Scaled and translated once made, as the program makes it.
    editor->AfterConstruction();
    if (pages == TeamFilePageSet)
        editor->SetTeamFile(QDir::tempPath() + QStringLiteral("/shot.cnteam"));
    editor->SelectContext(page);
    if (inserting) {
        editor->game->SetNum_Players_Available(editor->game->Team()->PlayersCount() + 1);
        editor->exPlayers->Insert();
    }
    editor->UpdateActions();
    return editor;
}

// The editor as the Italian program shows it: it translates itself when made.
std::unique_ptr<QWidget> ItalianEditor(TContext page) {
    InitTranslation(mlItalian);
    const TScopeExit english([] { InitTranslation(mlEnglish); });
    return Editor(page);
}

} // namespace

std::vector<TShot> InputShots() {
    return {
        {QStringLiteral("input-game"), [] { return Editor(cxGame); }},
        {QStringLiteral("input-own-team"), [] { return Editor(cxOwnTeam); }},
        {QStringLiteral("input-own-players"), [] { return Editor(cxOwnPlayers); }},
        {QStringLiteral("input-opponent"), [] { return Editor(cxOpponent); }},
        {QStringLiteral("input-opponent-players"), [] { return Editor(cxOppPlayers); }},
        {QStringLiteral("input-rules"), [] { return Editor(cxScoring); }},
        {QStringLiteral("input-inserting-player"),
         [] { return Editor(cxOwnPlayers, GamePageSet, true); }},
        {QStringLiteral("input-team-file"), [] { return Editor(cxOwnTeam, TeamFilePageSet); }},
        {QStringLiteral("input-game-ita"), [] { return ItalianEditor(cxGame); }},
        {QStringLiteral("input-own-players-ita"), [] { return ItalianEditor(cxOwnPlayers); }},
        {QStringLiteral("input-jersey"),
         [] {
             auto preview = std::make_unique<TfmMaglia>();
             preview->SetJersey_Color(clNavy);
             preview->SetNumber_Color(clYellow);
             return std::unique_ptr<QWidget>(std::move(preview));
         }},
    };
}
