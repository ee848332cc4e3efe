// The form translator's engine: level names, when files are made and opened,
// and the errors of a file that cannot be read.

#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"
#include "foundation/translation/TrxTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace trxtest;

namespace {

// The engine alone: its translators handle no property kind.
class TPlainFormTranslator : public TFormTranslator {
public:
    using TFormTranslator::TFormTranslator;

protected:
    // Each level's translator is built for the given language and file, with this form translator
    // as first argument; the level test checks that it becomes the translator's parent.
    TCDSTranslator* CreateTranslator(const QString& FileName, TAppLanguage Language) override {
        return TCDSTranslator::CreateCDSTranslator(this, Language, FileName);
    }
};

// Each test gets its own temporary repository, removed with the fixture, and TearDown resets the
// engine so no language or cache state reaches the next test.
class FormTranslator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // The trailing separator lets the engine join repository, language code and folder by
        // plain concatenation, as the expected file names below assume.
        FRepository = FDir.path() + QLatin1Char('/');
    }
    void TearDown() override { ResetEngine(); }

    QTemporaryDir FDir;
    QString FRepository;
};

} // namespace

// Only a final underscore followed by one or more digits is cut, and only when a base name
// precedes it: fm_Player_1 loses _1 but keeps its inner underscore, while _x, a bare _ or _1x stay
// whole.
TEST(FormTranslatorNames, RemoveNumericSuffix) {
    const struct {
        const char* Name;
        const char* Expected;
    } cases[] = {
        {"fmPlayer_3", "fmPlayer"},
        {"fmPlayer_12", "fmPlayer"},
        {"fm_Player_1", "fm_Player"},
        {"fmPlayer", "fmPlayer"},
        {"fmPlayer_x", "fmPlayer_x"},
        {"fmPlayer_", "fmPlayer_"},
        {"fmPlayer_1x", "fmPlayer_1x"},
        // Nothing but a suffix: no base name to share, so the name stays.
        {"_1", "_1"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveNumericSuffix(QString::fromLatin1(c.Name)), QString::fromLatin1(c.Expected))
            << c.Name;

    // ReversePos counts from 1 and gives 0 when absent: in a_b_c the last underscore is the fourth
    // character, and in abab the last ab starts at the third.
    EXPECT_EQ(ReversePos(QStringLiteral("_"), QStringLiteral("a_b_c")), 4);
    EXPECT_EQ(ReversePos(QStringLiteral("_"), QStringLiteral("abc")), 0);
    EXPECT_EQ(ReversePos(QStringLiteral("ab"), QStringLiteral("abab")), 3);
}

TEST_F(FormTranslator, NoLevelsWithoutAnActiveTranslation) {
    // English is the design language; a language without a repository has nothing to read.
    for (const auto& [repository, language] :
         {std::pair{FRepository, mlEnglish}, std::pair{QString(), mlGerman}}) {
        InitMultiLanguage(repository, language, false, mlEnglish);
        QObject form;
        auto* translator = new TPlainFormTranslator(&form);
        // A result of -1 means no level was added, so the translation that follows walks an empty
        // list.
        EXPECT_EQ(translator->AddForm(&form, QStringLiteral("fmMain")), -1);
        EXPECT_TRUE(translator->GetFormList().empty());
        translator->DoFormTranslation(); // nothing to do, nothing raised
    }
}

TEST_F(FormTranslator, OneFilePerLevelNamedWithoutItsSuffix) {
    for (TAppLanguage language : {mlGerman, mlItalian}) {
        InitMultiLanguage(FRepository, language, false, mlEnglish);
        QObject form;
        auto* translator = new TPlainFormTranslator(&form);
        // AddForm returns the index of the level a name falls into: fmPlayer_1 opens level 1 named
        // fmPlayer, and both fmPlayer and FMPLAYER_2 land on that same level, so the match ignores
        // case as well as the suffix.
        EXPECT_EQ(translator->AddForm(&form, QStringLiteral("frBase")), 0);
        EXPECT_EQ(translator->AddForm(&form, QStringLiteral("fmPlayer_1")), 1);
        EXPECT_EQ(translator->AddForm(&form, QStringLiteral("fmPlayer")), 1);
        EXPECT_EQ(translator->AddForm(&form, QStringLiteral("FMPLAYER_2")), 1);

        const auto& levels = translator->GetFormList();
        ASSERT_EQ(levels.size(), 2u);
        const QString code = AppLanguageCode(language);
        EXPECT_EQ(levels[0].Name, QStringLiteral("frBase"));
        EXPECT_EQ(levels[1].Name, QStringLiteral("fmPlayer"));
        // The level's file is the repository, the language code, the Forms folder and the level
        // name with an xml extension.
        EXPECT_EQ(levels[1].Translator->FileName(),
                  FRepository + code + QStringLiteral("/Forms/fmPlayer.xml"));
        EXPECT_EQ(levels[1].Translator->parent(), translator);
        EXPECT_FALSE(levels[1].Translator->Active()) << "files open at the first translation";

        // Missing files translate nothing and are not created.
        translator->DoFormTranslation();
        // After the translation, the first translator is open even though its file is missing; the
        // second level points back to the first, and the first points to no earlier level.
        EXPECT_TRUE(levels[0].Translator->Active());
        EXPECT_EQ(levels[1].Translator->FInheritedTranslator, levels[0].Translator);
        EXPECT_EQ(levels[0].Translator->FInheritedTranslator, nullptr);
        EXPECT_FALSE(QFileInfo::exists(levels[1].Translator->FileName()));
    }
}

TEST_F(FormTranslator, UnreadableFileRaisesNamingIt) {
    InitMultiLanguage(FRepository, mlGerman, false, mlEnglish);
    const QString fileName = FRepository + QStringLiteral("DEU/Forms/fmBroken.xml");
    // The packet is cut off inside ROWDATA, so it cannot be parsed.
    WriteFileBytes(fileName, QByteArrayLiteral("<?xml version=\"1.0\"?>\n<DATAPACKET><ROWDATA>"));
    QObject form;
    auto* translator = new TPlainFormTranslator(&form);
    translator->AddForm(&form, QStringLiteral("fmBroken"));
    try {
        translator->DoFormTranslation();
        // Reaching this line means the call raised nothing, which counts as a failure.
        ADD_FAILURE() << "a broken file was read";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(fileName)) << e.Message().toStdString();
    }
    // The bytes are unchanged after the failed read, so the broken file is not rewritten.
    EXPECT_EQ(ReadFileBytes(fileName),
              QByteArrayLiteral("<?xml version=\"1.0\"?>\n<DATAPACKET><ROWDATA>"));
}

TEST_F(FormTranslator, ClassesByDesignName) {
    InitMultiLanguage(FRepository, mlGerman, false, mlEnglish);
    TCDSTrxPropList* list = GetPropertyList();
    // The root of every component needs no registration; unknown names match nothing.
    EXPECT_EQ(FindTrxClass(list, QStringLiteral("TComponent")), &QObject::staticMetaObject);
    EXPECT_EQ(FindTrxClass(list, QStringLiteral("TNoSuchClass")), nullptr);
    // The registry stores the class key in upper case.
    EXPECT_TRUE(list->ClassRegistry().contains(QStringLiteral("TCOMPONENT")));

    EXPECT_TRUE(
        InheritsTrxClass(&TCDSTranslator::staticMetaObject, &TTrxClientDataSet::staticMetaObject));
    EXPECT_FALSE(
        InheritsTrxClass(&TTrxClientDataSet::staticMetaObject, &TCDSTranslator::staticMetaObject));
    // InheritsTrxClass asks whether the first class derives from the second: the translator
    // descends from the data set and both from QObject, never the reverse, and a null base gives
    // false.
    EXPECT_TRUE(InheritsTrxClass(&TCDSTranslator::staticMetaObject, &QObject::staticMetaObject));
    EXPECT_FALSE(InheritsTrxClass(&TCDSTranslator::staticMetaObject, nullptr));
}
