// The team summary names each figure as the player frame does, in every
// language: the same statistic reads the same abbreviation in both.

#include "foundation/QVMultiLanguage.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/FBase.h"
#include "ui/app/MultiLanguageDefine.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiepilogoSquadra.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The summary's caption and the player frame's caption of one figure.
const std::pair<const char*, const char*> SameFigure[] = {
    {"lbShotRow1", "lbOK"}, {"lbShotRow2", "lbKO"}, {"lbShotRow3", "lbPerc"},
    {"lbT1", "lbFT"},       {"lbT2", "lbFG"},       {"lbT3", "lb3P"},
    {"lbOK_OFF", "lbOREB"}, {"lbOK_DEF", "lbDREB"}, {"lbTotal_Rebounds", "lbREB"},
    {"lbOK_ST", "lbSTL"},   {"lbKO_PF", "lbPF"},    {"lbKO_TF", "lbTF"},
    {"lbKO_TO", "lbTOV"},   {"lbKO_BA", "lbBLKA"},  {"lbOK_BS", "lbBLK"},
    {"lbOK_AST", "lbAST"},  {"lbOK_FA", "lbFA"},    {"lbPoints", "lbPTS"},
};

// Each language gets its own pass of the test. English is set up with an empty folder; every other
// language reads from the shipped translation repository.
const TAppLanguage Languages[] = {mlEnglish, mlItalian, mlGerman,
                                  mlSpanish, mlFrench,  mlPortuguese};

// A missing label yields a marker text with its own name. Because the two names of each pair
// always differ, a missing label on either form fails the comparison with a readable value instead
// of dereferencing null.
QString CaptionOf(const QWidget& form, const char* name) {
    const auto* label = form.findChild<TLabel*>(QLatin1String(name));
    return label ? label->Caption() : QStringLiteral("(no %1)").arg(QLatin1String(name));
}

TEST(SummaryCaptions, EveryLanguageNamesAFigureAsThePlayerFrameDoes) {
    TestApp();
    const QString shipped = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository/");
    for (const TAppLanguage language : Languages) {
        SCOPED_TRACE(AppLanguageCode(language).toStdString());
        // The language is set up again before any form of this pass exists, and the translatable
        // classes are registered again, so both forms are built with this language's captions.
        InitMultiLanguage(language == mlEnglish ? QString() : shipped, language, false, mlEnglish);
        RegisterTranslatableClasses();
        // New forms are made on each pass. A form created under the previous language would still
        // show that language's texts.
        const auto summary = CreateForm<TfmRiepilogoSquadra>();
        const auto player = CreateForm<TfmPlayer>();
        // Each pair names one figure on the two forms. The summary's name is streamed with a
        // failure so it shows which figure differs.
        for (const auto& [summaryName, playerName] : SameFigure)
            EXPECT_EQ(CaptionOf(*summary, summaryName), CaptionOf(*player, playerName))
                << summaryName;
    }
    // English is restored after the loop, so later tests in the same process start from the
    // default language.
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
}

} // namespace
