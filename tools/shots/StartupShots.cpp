// The windows of the start: the splash, the program's About dialog and the
// progress window (running over a range, stoppable; and as a marquee).

#include "Shots.h"

#include "foundation/QVLibMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/FAboutCNScoring.h"
#include "ui/app/FProgress.h"
#include "ui/app/FSplash.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace {

std::unique_ptr<QWidget> Progress(bool marquee) {
    auto form = CreateForm<TfmProgressForm>();
    // The ranged form can be stopped; the marquee form cannot.
    form->SetCanStop(!marquee);
    if (marquee) {
        form->lbOperazione->SetCaption("Saving the game");
        // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
        // fraction.
        form->pb->setRange(0, 0);
    } else {
        form->lbOperazione->SetCaption("Exporting the shot maps");
        // At range 0 to 12 and value 5, the bar stands at 5/12, about 42 %.
        form->pb->setRange(0, 12);
        form->pb->setValue(5);
        // The description is long, so the text-fit check tests how the label holds it.
        form->lbDescrizione->SetCaption("Player 5 of 12: Marco Rossi, shooting map of the "
                                        "whole game with every made and missed shot");
    }
    return form;
}

} // namespace

std::vector<TShot> StartupShots() {
    return {
        {"splash",
         [] {
             // Each shot sets the name itself, because a run may make only this shot.
             QCoreApplication::setApplicationName("Courtnote");
             // The table's makers return std::unique_ptr<QWidget>, so the form's pointer is
             // released into one.
             return std::unique_ptr<QWidget>(CreateForm<TfmSplash>().release());
         }},
        {"about",
         [] {
             QCoreApplication::setApplicationName("Courtnote");
             auto about = CreateForm<TfmAboutCNScoring>();
             // The version numbers are fixed, so the picture does not change from build to build.
             about->lbVersion->SetCaption(
                 Format(STR_VERSION(), {TVarRec(6), TVarRec(3), TVarRec(0), TVarRec(0)}));
             about->lbAppName->SetCaption(QCoreApplication::applicationName());
             // Any existing file shows the licence button.
             about->FLicenseFile = QCoreApplication::applicationFilePath();
             return std::unique_ptr<QWidget>(about.release());
         }},
        {"progress", [] { return Progress(false); }},
        {"progress-marquee", [] { return Progress(true); }},
    };
}
