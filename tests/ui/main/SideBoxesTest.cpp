// The court and bench boxes of the main window with a long team name and a
// full bench: the captions fit their boxes and name the team from its start,
// and no bench row lies under the bench's scroll bar.

#include "MainWindowFixture.h"

#include "platform/ui/StdCtrls.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FrameStack.h"

#include <QScrollBar>

namespace {

// As long as the editor takes: 98 characters.
const QString LongName = QStringLiteral("Associazione Sportiva Dilettantistica Pallacanestro "
                                        "Giovanile della Valle del Fiume Azzurro Eagles");

void ExpectFits(const TLabel* caption, const QString& start, const QString& end) {
    const QString text = caption->Caption();
    EXPECT_TRUE(text.startsWith(start)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(end)) << text.toStdString();
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(text), caption->contentsRect().width())
        << text.toStdString();
}

TEST_F(MainWindowTest, ALongTeamNameFitsTheCourtAndBenchCaptionsFromItsStart) {
    ASSERT_EQ(LongName.size(), 98);
    auto game = NewGame(true);
    game->Team()->SetDescription(LongName);
    Form->SetPartita(std::move(game), QString());
    Form->MostraPartita(Form->PartitaCorrente()->Team(), Form->PartitaCorrente()->Opponents());
    const QString start = LongName.left(20).toUpper();
    const QString ellipsis(QChar(0x2026));
    int shown = 0;
    for (const int width : {1366, 1600}) {
        SCOPED_TRACE(width);
        SetClientWidth(width);
        ExpectFits(Form->stGiocInCampoLeft, start, ellipsis + ": on court");
        ExpectFits(Form->stBenchLeft, start, ellipsis + " Substitutes");
        // The wider window shows more of the name.
        EXPECT_GT(Form->stGiocInCampoLeft->Caption().size(), shown);
        shown = int(Form->stGiocInCampoLeft->Caption().size());
        // The other team's short name shows whole.
        EXPECT_EQ(Form->stGiocInCampoRight->Caption(), "TIGERS: on court");
    }
}

// Every visible bench row of the box: its points box lies inside the
// viewport's width, and the row spans that width.
void ExpectRowsInside(TFrameStackBox* box) {
    const QWidget* viewport = box->viewport();
    const QList<QWidget*> rows = box->VisibleFrames();
    ASSERT_FALSE(rows.isEmpty());
    for (QWidget* frame : rows) {
        const auto* row = qobject_cast<TfmRiserva*>(frame);
        ASSERT_TRUE(row);
        const QRect points(row->stPts->mapTo(viewport, QPoint(0, 0)), row->stPts->size());
        EXPECT_GE(points.left(), 0) << row->objectName().toStdString();
        EXPECT_LE(points.right(), viewport->width() - 1)
            << row->objectName().toStdString() << " " << points.right() << " " << viewport->width();
        EXPECT_EQ(row->width(), viewport->width()) << row->objectName().toStdString();
    }
}

void CheckSixSubstitutes(TfmMain* form, bool doubleTeam, int height) {
    for (const int width : {1366, 1600}) {
        SCOPED_TRACE(width);
        form->setWindowState(Qt::WindowNoState);
        form->resize(form->width() + width - form->paClient->width(), height);
        QCoreApplication::processEvents();
        // Shown on a window of that size, as the program shows a game it opens.
        TCNGame* game = form->PartitaCorrente();
        form->MostraPartita(game->Team(), doubleTeam ? game->Opponents() : nullptr);
        QCoreApplication::processEvents();
        TFrameStackBox* box = doubleTeam ? form->sbBenchLeft : form->paCampoRight;
        ASSERT_EQ(box->VisibleFrames().size(), 6);
        // Six rows do not fit: the scroll bar shows, beside the rows.
        ASSERT_TRUE(box->verticalScrollBar()->isVisible());
        ExpectRowsInside(box);
        // Three of them sent on court: the scroll bar goes and the rows widen again.
        const QList<QWidget*> rows = box->VisibleFrames();
        rows[0]->hide();
        rows[1]->hide();
        rows[2]->hide();
        QCoreApplication::processEvents();
        EXPECT_FALSE(box->verticalScrollBar()->isVisible());
        ExpectRowsInside(box);
        for (QWidget* row : rows)
            row->show();
        QCoreApplication::processEvents();
        ExpectRowsInside(box);
    }
}

TEST_F(MainWindowTest, SixSubstitutesOnTheBenchesBelowStayBesideTheScrollBar) {
    Form->SetPartita(BuildGame(true, 11, 5), QString());
    Form->MostraPartita(Form->PartitaCorrente()->Team(), Form->PartitaCorrente()->Opponents());
    CheckSixSubstitutes(Form.get(), true, 800);
}

TEST_F(MainWindowTest, SixSubstitutesOnTheBenchAtTheRightStayBesideTheScrollBar) {
    Form->SetPartita(BuildGame(false, 11, 5), QString());
    Form->MostraPartita(Form->PartitaCorrente()->Team(), nullptr);
    CheckSixSubstitutes(Form.get(), false, 400);
}

} // namespace
