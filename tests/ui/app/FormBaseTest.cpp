// The form and frame bases: one translation level per definition level, base
// first; translation once construction is over; frames sharing the file of
// their design name; scaling to the monitor's density.

#include "StartupFixture.h"

#include "platform/ui/StdCtrls.h"
#include "ui/app/FBase.h"
#include "ui/app/FFrameBase.h"

#include <QWidget>

namespace {

// A form with one label at fixed design bounds, used to watch translation levels and scaling;
// noTranslate turns translation off for this form.
class TfmProbe : public TfmBase {
public:
    explicit TfmProbe(bool noTranslate = false) {
        SetCaption("Probe");
        lbName = new TLabel(this);
        lbName->setObjectName("lbName");
        lbName->SetCaption("Name");
        lbName->SetAutoSize(false);
        lbName->SetBounds(40, 80, 100, 20);
        // Set before ReadState, so it is in place once construction ends and translation runs; the
        // test at 233 shows true leaves both captions in English.
        NoTranslateForm = noTranslate;
        // Registers the derived level "fmProbe" after the base's "fmBase"; LevelNames reads them
        // in that order.
        ReadState("fmProbe");
    }
    TLabel* lbName;
};

// A frame whose design name "fmPlayer" is shared by every instance on one owner, whatever object
// name each instance ends up with.
class TfrProbe : public TfrBase {
public:
    explicit TfrProbe(QWidget* parent) : TfrBase(parent) {
        lbName = new TLabel(this);
        lbName->setObjectName("lbName");
        lbName->SetCaption("Player");
        ReadState("fmPlayer");
    }
    TLabel* lbName;
};

// Lists the translator's levels in registration order, base first.
QStringList LevelNames(TFormTranslator* translator) {
    QStringList names;
    for (const auto& level : translator->GetFormList())
        names << level.Name;
    return names;
}

using FormBaseTest = StartupTest;

// Both an English program and a missing repository must leave the translator without levels and
// refuse AddForm with -1. The file list taken before and after proves that no file under the
// repository is created or changed.
TEST_F(FormBaseTest, EnglishOrNoRepositoryRegistersNoLevelAndOpensNoFile) {
    WriteFormFile("DEU", "fmProbe", {{"lbName", "Caption", "Name", "Name (DE)"}});
    WriteFormFile("ENG", "fmProbe", {{"lbName", "Caption", "Name", "Should not be read"}});
    const QStringList before = FilesBelow(Repository());
    const struct {
        const char* Case;
        QString Repository;
        TAppLanguage Language;
    } cases[] = {{"English", Repository(), mlEnglish}, {"no repository", QString(), mlGerman}};
    for (const auto& c : cases) {
        InitMultiLanguage(c.Repository, c.Language, false, mlEnglish);
        auto form = CreateForm<TfmProbe>();
        EXPECT_TRUE(form->FormTranslator()->GetFormList().empty()) << c.Case;
        EXPECT_EQ(form->FormTranslator()->AddForm(form.get(), "fmProbe"), -1) << c.Case;
        EXPECT_EQ(form->lbName->Caption(), "Name") << c.Case;
        EXPECT_EQ(form->DesignNames(), QStringList({"fmBase", "fmProbe"})) << c.Case;
    }
    // Compares the whole file list, so even an empty file created on a lookup would fail here.
    EXPECT_EQ(FilesBelow(Repository()), before);
}

TEST_F(FormBaseTest, EachLevelHasItsFileAndTranslationRunsAfterConstruction) {
    WriteFormFile("DEU", "fmBase", {{"Self", "Caption", "Probe", "Probe (Basis)"}});
    WriteFormFile("DEU", "fmProbe", {{"lbName", "Caption", "Name", "Name (DE)"}});
    InitMultiLanguage(Repository(), mlGerman, false, mlEnglish);

    // Constructed only: the levels are known, nothing is translated yet.
    TfmProbe bare;
    // A form built directly has its levels registered but no translation yet; CreateForm is what
    // runs the translation after the constructor.
    EXPECT_EQ(LevelNames(bare.FormTranslator()), QStringList({"fmBase", "fmProbe"}));
    EXPECT_EQ(bare.lbName->Caption(), "Name");

    auto form = CreateForm<TfmProbe>();
    EXPECT_EQ(form->objectName(), "fmProbe");
    // The base level's entry reaches the derived form; the derived level's its own.
    EXPECT_EQ(form->Caption(), "Probe (Basis)");
    EXPECT_EQ(form->lbName->Caption(), "Name (DE)");

    // Passing true sets NoTranslateForm, so both captions keep their design English.
    auto untranslated = CreateForm<TfmProbe>(true);
    EXPECT_EQ(untranslated->Caption(), "Probe");
    EXPECT_EQ(untranslated->lbName->Caption(), "Name");
}

TEST_F(FormBaseTest, FrameInstancesOfOneOwnerShareTheFileOfTheirDesignName) {
    WriteFormFile("DEU", "fmPlayer", {{"lbName", "Caption", "Player", "Spieler"}});
    InitMultiLanguage(Repository(), mlGerman, false, mlEnglish);
    QWidget owner;
    // Three frames on one owner get the object names fmPlayer, fmPlayer_1 and fmPlayer_2, yet each
    // one reads the file of the design name.
    TfrProbe* first = CreateOwned<TfrProbe>(&owner);
    TfrProbe* second = CreateOwned<TfrProbe>(&owner);
    TfrProbe* third = CreateOwned<TfrProbe>(&owner);

    EXPECT_EQ(first->objectName(), "fmPlayer");
    EXPECT_EQ(second->objectName(), "fmPlayer_1");
    EXPECT_EQ(third->objectName(), "fmPlayer_2");
    for (TfrProbe* frame : {first, second, third}) {
        EXPECT_EQ(LevelNames(frame->FormTranslator()), QStringList({"frBase", "fmPlayer"}));
        EXPECT_EQ(frame->lbName->Caption(), "Spieler") << frame->objectName().toStdString();
    }
    // The frame base's design values.
    EXPECT_EQ(first->size(), QSize(320, 240));
    EXPECT_EQ(first->font().family(), "Verdana");
    EXPECT_EQ(first->font().pixelSize(), 11);
}

// ScaledPPI is 96 × density rounded: 1366 px gives 0.7115 and 96 × 0.7115 = 68.3, so 68. The case
// 3840 at 192 has density 2 / 2 = 1, so 96. The case 2560 gives 96 × 1.333 = 128.
TEST_F(FormBaseTest, FormsScaleToTheMonitorsDensity) {
    const struct {
        int Width;
        int PPI;
        int ScaledPPI;
        QSize Client;
    } cases[] = {
        {1920, 96, 96, {365, 231}},  // as designed
        {1366, 96, 68, {259, 164}},  // density 0.7115
        {3840, 192, 96, {365, 231}}, // twice as dense and twice as wide: the same
        {2560, 96, 128, {487, 308}},
    };
    for (const auto& c : cases) {
        SetMonitorScaleSource(FixedMonitor(c.Width, c.PPI));
        auto form = CreateForm<TfmProbe>();
        // Width relative to 1920 divided by PPI relative to 96.
        const double density = (c.Width / 1920.0) / (c.PPI / 96.0);
        EXPECT_EQ(MonitorScaledPPI(96, density), c.ScaledPPI) << c.Width;
        EXPECT_DOUBLE_EQ(form->DPIScale(), c.PPI / 96.0) << c.Width;
        EXPECT_DOUBLE_EQ(form->WidthScale(), c.Width / 1920.0) << c.Width;
        EXPECT_DOUBLE_EQ(form->MonitorDensity(), density) << c.Width;
        EXPECT_EQ(form->CurrentPPI(), c.ScaledPPI) << c.Width;
        EXPECT_EQ(form->size(), c.Client) << c.Width;
    }
    // Backs the 0.7115 written beside the second case.
    EXPECT_NEAR((1366 / 1920.0), 0.7115, 0.0001);
}

// A form scaled down on one monitor is scaled up from its current size on the next. The label's
// design rect (40, 80, 100, 20) times 68/96 rounds to (28, 57, 71, 14), and going back to 96
// restores the design rect exactly.
TEST_F(FormBaseTest, AnotherMonitorScalesTheFormAgainFromWhereItIs) {
    SetMonitorScaleSource(FixedMonitor(1366, 96));
    auto form = CreateForm<TfmProbe>();
    const QRect label = form->lbName->geometry();
    EXPECT_EQ(form->CurrentPPI(), 68);

    SetMonitorScaleSource(FixedMonitor(1920, 96));
    form->ScaleForPPI(96);
    EXPECT_EQ(form->CurrentPPI(), 96);
    // Allows 1 px, since rescaling from the already rounded 68-PPI size can land one pixel off
    // 365.
    EXPECT_NEAR(form->width(), 365, 1);
    EXPECT_EQ(label, QRect(28, 57, 71, 14));
    EXPECT_EQ(form->lbName->geometry(), QRect(40, 80, 100, 20));

    // The same monitor again changes nothing.
    const QSize size = form->size();
    // A second call with the PPI already current must not rescale again.
    form->ScaleForPPI(96);
    EXPECT_EQ(form->size(), size);
}

} // namespace
