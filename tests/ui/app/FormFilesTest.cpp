// The shipped form files (resources/TrxRepository/<LANG>/Forms) are written by
// the translation engine itself: each translated form is created in update
// mode, which records its design texts level by level, then the translations
// of tools/trx-form-translations.tsv go in. These tests check that the shipped
// files are byte for byte what the engine writes and that the forms read them;
// tools/write-trx-repository.sh runs the writer to refresh them.

#include "controls/QVXButtons.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXLayoutBase.h"
#include "controls/QVXLayoutControls.h"
#include "controls/QVXTypes.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"
#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "ui/analysis/FAnalisi.h"
#include "ui/analysis/FCronologiaPartita.h"
#include "ui/app/FBase.h"
#include "ui/app/FProgress.h"
#include "ui/app/FSplash.h"
#include "ui/app/MultiLanguageDefine.h"
#include "ui/court/FMappaTiro.h"
#include "ui/court/FPlayer.h"
#include "ui/court/FRiepilogoSquadra.h"
#include "ui/court/FRiserva.h"
#include "ui/court/FTabellone.h"
#include "ui/input/FInput.h"
#include "ui/main/FMainModern.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace {

// The order here is the order of the five translation columns in the TSV: Languages[l] reads
// column 3 + l.
const TAppLanguage Languages[] = {mlItalian, mlGerman, mlSpanish, mlFrench, mlPortuguese};

// A form or frame made for its translation files, with its translator.
struct TTranslated {
    // Owns the form; Translator comes from that form and is only used while Form lives.
    std::unique_ptr<QWidget> Form;
    TFormTranslatorVCL* Translator;
};
// Builds the form through CreateForm, so it is translated after construction, then keeps its
// translator before the pointer is moved into the base-class holder.
template <class F> TTranslated MakeTranslated() {
    std::unique_ptr<F> form = CreateForm<F>();
    TFormTranslatorVCL* translator = form->FormTranslator();
    return {std::move(form), translator};
}

// The program's forms and frames that translate themselves; a new one adds its line.
const std::function<TTranslated()> TranslatedForms[] = {
    MakeTranslated<TfmSplash>,
    MakeTranslated<TfmProgressForm>,
    MakeTranslated<TfmMappaTiro>,
    MakeTranslated<TfmRiepilogoSquadra>,
    // Player frame, bench row and inactive-player dialog.
    MakeTranslated<TfmPlayer>,
    MakeTranslated<TfmRiserva>,
    MakeTranslated<TfmPlayerInactive>,
    MakeTranslated<TfmTabellone>,
    MakeTranslated<TfmCronologiaPartita>,
    MakeTranslated<TfmAnalisi>,
    // The main window loads its fonts from the program tree.
    [] {
        // The main window loads fonts from the staged program tree. Settings are freed before
        // construction so the staged ones are read, and freed again after it; the guards restore
        // the style and font when the lambda returns.
        SetProgramFolder(StagePath("bin"));
        FreeCNSettings();
        const TStyleGuard style;
        const TAppFontGuard font;
        TTranslated made = MakeTranslated<TfmMain>();
        FreeCNSettings();
        SetProgramFolder(QString());
        return made;
    },
    [] {
        // The input form needs its page set, so it is built with make_unique instead of through
        // MakeTranslated.
        auto form = std::make_unique<TfmInput>(PageSet(GamePageSet));
        TFormTranslatorVCL* translator = form->FormTranslator();
        return TTranslated{std::move(form), translator};
    },
};

// Undoes the TSV escapes: \r, \n and \t become control characters, and any other escaped character
// stands for itself, so "\\" gives one backslash. A lone backslash at the end is kept. Example:
// a\nb gives a, a newline, then b.
QString Unescape(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const QChar next = text[++i];
        result += next == 'r'   ? QChar('\r')
                  : next == 'n' ? QChar('\n')
                  : next == 't' ? QChar('\t')
                                : next;
    }
    return result;
}

// form/component/property -> the translations in the order of Languages.
std::map<QString, QStringList> ReadTranslations() {
    // Keyed by "form/component/property". A repeated key keeps its last row, because map
    // assignment overwrites the earlier one.
    std::map<QString, QStringList> translations;
    QFile file(SourcePath("tools/trx-form-translations.tsv"));
    // Only EXPECT here: an unopened file reads as empty, so the map comes back empty and the
    // lookups that need rows fail in the tests.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Blank lines and lines starting with # are skipped.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList columns = line.split('\t');
        // A row must have 8 tab-separated columns: 3 key parts, then one text per language. A row
        // with any other count is reported and skipped, so that columns[3..7] never reads out of
        // range.
        EXPECT_EQ(columns.size(), 8) << line.toStdString();
        if (columns.size() != 8)
            continue;
        QStringList texts;
        for (qsizetype i = 3; i < 8; ++i)
            texts << Unescape(columns[i]);
        translations[columns[0] + '/' + columns[1] + '/' + columns[2]] = texts;
    }
    return translations;
}

// Writes the form files of every language into root (which holds TrxDefine.xml).
void WriteFormFiles(const QString& root) {
    // Read once for all languages; texts[l] below picks the column of the language being written.
    const std::map<QString, QStringList> translations = ReadTranslations();
    for (int l = 0; l < int(std::size(Languages)); ++l) {
        // Opens the repository with the third argument true, unlike the reading tests, then
        // creates every translated form in that language.
        InitMultiLanguage(root, Languages[l], true, mlEnglish);
        // Repeated after each InitMultiLanguage, before any form is made in the new language.
        RegisterTranslatableClasses();
        for (const auto& make : TranslatedForms) {
            // Lives only for this iteration; each level's translator is used and saved before the
            // form is destroyed.
            const TTranslated made = make();
            for (const auto& level : made.Translator->GetFormList()) {
                TCDSTranslator* translator = level.Translator;
                // Every row is tried against every level. Only rows whose form part is this
                // level's name and whose entry the level's translator finds are marked translated;
                // rows for other forms are ignored.
                for (const auto& [key, texts] : translations) {
                    const QStringList parts = key.split('/');
                    if (parts[0] == level.Name && translator->FindEntry(parts[1], parts[2]))
                        translator->SetStatusValues(tsTradotto, std::nullopt, texts[l]);
                }
                // Writes the level's file. A base level shared by several forms is saved once for
                // each form that has it.
                translator->SaveReformatXMLUTF8(false);
            }
        }
    }
    // Back to English with no repository, so later tests do not inherit the last language.
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
}

// The form files below a repository, as "<LANG>/Forms/<form>.xml".
QStringList FormFilesBelow(const QString& folder) {
    QStringList files;
    // Walks every file below the folder; the relative path's second part selects only the Forms
    // folders, such as DEU/Forms/fmPlayer.xml.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (file.section('/', 1, 1) == "Forms")
            files << file;
    }
    // Sorted so the shipped and written lists compare regardless of the order in which directories
    // are walked.
    files.sort();
    return files;
}

QByteArray Bytes(const QString& fileName) {
    QFile file(fileName);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends in a slash, so relative names such as "ITA/Forms/x.xml" append directly.
const QString Shipped = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository/");

TEST(TrxFormFiles, ShippedFormFilesAreWhatTheEngineWrites) {
    // With this variable set, the test writes the files into the named folder instead of checking
    // them, then skips; this is the refresh path.
    const QByteArray target = qgetenv("COURTNOTE_WRITE_TRX_FORMS");
    if (!target.isEmpty()) {
        WriteFormFiles(QString::fromLocal8Bit(target) + '/');
        GTEST_SKIP() << "form files written to " << target.constData();
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The writer needs TrxDefine.xml in the root it writes into, so the shipped one is copied into
    // the empty temporary folder.
    ASSERT_TRUE(QFile::copy(Shipped + "TrxDefine.xml", dir.filePath("TrxDefine.xml")));
    WriteFormFiles(dir.path() + '/');
    const QStringList written = FormFilesBelow(dir.path());
    // Spot checks over every language and several forms, so that the list comparison below cannot
    // pass with both lists empty.
    EXPECT_TRUE(written.contains("ITA/Forms/fmSplash.xml"));
    EXPECT_TRUE(written.contains("PTG/Forms/fmProgressForm.xml"));
    EXPECT_TRUE(written.contains("DEU/Forms/fmPlayer.xml"));
    EXPECT_TRUE(written.contains("ESP/Forms/fmRiserva.xml"));
    EXPECT_TRUE(written.contains("FRA/Forms/fmPlayerInactive.xml"));
    EXPECT_TRUE(written.contains("DEU/Forms/fmInput.xml"));
    EXPECT_TRUE(written.contains("ESP/Forms/fmCronologiaPartita.xml"));
    EXPECT_TRUE(written.contains("PTG/Forms/fmAnalisi.xml"));
    // Same set of files first, then the same bytes in each one: an extra or missing file fails
    // even when the common files match.
    EXPECT_EQ(FormFilesBelow(Shipped), written);
    for (const QString& file : written)
        EXPECT_EQ(Bytes(Shipped + file), Bytes(dir.filePath(file))) << file.toStdString();
}

TEST(TrxFormFiles, EveryLanguageTranslatesEveryDesignTextOfTheShippedForms) {
    const std::map<QString, QStringList> translations = ReadTranslations();
    for (int l = 0; l < int(std::size(Languages)); ++l) {
        // Reads the shipped repository with the third argument false, so nothing is written back.
        InitMultiLanguage(Shipped, Languages[l], false, mlEnglish);
        RegisterTranslatableClasses();
        for (const auto& make : TranslatedForms) {
            const TTranslated made = make();
            for (const auto& level : made.Translator->GetFormList()) {
                TCDSTranslator* translator = level.Translator;
                // Loads the counts before TotMsgUntranslated is read; any design text without a
                // translation in this language fails under its level's name.
                translator->ReadStatistics();
                EXPECT_EQ(translator->TotMsgUntranslated(), 0) << level.Name.toStdString();
            }
        }
        // The progress window's design caption, as the form reads it.
        const auto progress = CreateForm<TfmProgressForm>();
        // The caption must come from the file as the form reads it. at throws for a missing key,
        // which fails the test instead of comparing against an empty string.
        EXPECT_EQ(progress->Caption(), translations.at("fmProgressForm/Self/Caption")[l])
            << AppLanguageCode(Languages[l]).toStdString();
        // The shot-map dialog's buttons show their actions' translated captions.
        const auto map = CreateForm<TfmMappaTiro>();
        // The button's text comes from its action, so the action's translated caption must reach
        // it.
        EXPECT_EQ(map->OKButton->text(),
                  translations.at("fmMappaTiro/ConfermaTiroAction/Caption")[l])
            << AppLanguageCode(Languages[l]).toStdString();
        const auto inactive = CreateForm<TfmPlayerInactive>();
        EXPECT_EQ(inactive->Caption(), translations.at("fmPlayerInactive/Self/Caption")[l]);
        // A second player frame on one owner ("fmPlayer_1") reads the same file.
        QWidget owner;
        // The first frame takes the plain name, so the second one is the suffixed instance whose
        // lookup is checked.
        CreateOwned<TfmPlayer>(&owner);
        const TfmPlayer* second = CreateOwned<TfmPlayer>(&owner);
        EXPECT_EQ(second->objectName(), "fmPlayer_1");
        EXPECT_EQ(second->acEsce->Hint(), translations.at("fmPlayer/acEsce/Hint")[l]);
    }
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
}

// The game editor's grids show their column titles in the program's language:
// the roster's short titles from the grid's own translation, the others from
// their fields', also once the grids show a game.
TEST(TrxFormFiles, TheEditorsGridsShowTranslatedTitles) {
    const std::map<QString, QStringList> translations = ReadTranslations();
    auto game = CreateCNObject<TCNGame>();
    game->LoadFromFile(FixturePath("model/fixture.cngame"));
    // Finds the first column bound to the field and returns its title. A missing column yields a
    // marker text that matches no translation, so it fails visibly.
    const auto title = [](TDBGrid* grid, const char* field) {
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns()[i]->FieldName() == QLatin1String(field))
                return grid->Columns()[i]->Title().Caption();
        return QStringLiteral("(no column)");
    };
    for (int l = 0; l < int(std::size(Languages)); ++l) {
        SCOPED_TRACE(AppLanguageCode(Languages[l]).toStdString());
        InitMultiLanguage(Shipped, Languages[l], false, mlEnglish);
        RegisterTranslatableClasses();
        const auto form = CreateForm<TfmInput>(PageSet(GamePageSet));
        // The titles are checked once a game is shown, after the context switch, not only as
        // designed.
        form->SetPartita(game.get());
        form->SelectContext(cxOwnPlayers);
        // The grid's columns are stored as one text split into lines. value returns an empty
        // string for an index past the end, so a short list fails the comparison instead of
        // crashing.
        const QStringList roster =
            translations.at("fmInput/dgPlayers/Columns")[l].split(QStringLiteral("\r\n"));
        EXPECT_EQ(title(form->dgPlayers, "PER_T1"), roster.value(8));
        EXPECT_EQ(title(form->dgPlayers, "PER_T2"), roster.value(11));
        EXPECT_EQ(title(form->dgPlayers, "PER_T3"), roster.value(14));
        EXPECT_EQ(title(form->dgPlayers, "Description"),
                  translations.at("fmInput/exPlayersDescription/DisplayLabel")[l]);
        EXPECT_EQ(title(form->dgQuarters, "Description"),
                  translations.at("fmInput/exQuartersDescription/DisplayLabel")[l]);
        // The game outlives the loop while the form does not, so the game is detached before the
        // form is destroyed and reused in the next language.
        form->SetPartita(nullptr);
    }
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
}

// Every caption of the editor's data-entry panels is its field's translated
// display label, in every language: the fields the set gives a label of its
// own included.
TEST(TrxFormFiles, TheEditorsPanelsShowTranslatedCaptions) {
    const std::map<QString, QStringList> translations = ReadTranslations();
    auto game = CreateCNObject<TCNGame>();
    game->LoadFromFile(FixturePath("model/fixture.cngame"));
    for (int l = 0; l < int(std::size(Languages)); ++l) {
        SCOPED_TRACE(AppLanguageCode(Languages[l]).toStdString());
        InitMultiLanguage(Shipped, Languages[l], false, mlEnglish);
        RegisterTranslatableClasses();
        const auto form = CreateForm<TfmInput>(PageSet(GamePageSet));
        form->SetPartita(game.get());
        int checked = 0;
        for (const TQVXDBMultiEdit* panel : {form->mePartita, form->meQuarters, form->meSquadra,
                                             form->meOpponents, form->mePlayer, form->meScore}) {
            // The data set's object name is prefixed to the field name to form the TSV component,
            // as in fmInput/<dataset><field>/DisplayLabel.
            const QString exposer = panel->DataSource()->DataSet()->objectName();
            for (int i = 0; i < panel->EditControlCount(); ++i) {
                QWidget* control = panel->GetEditControl(i);
                const QString field = GetDataField(control);
                const TField* f = panel->DataSource()->DataSet()->FindField(field);
                // A field that is missing or hidden shows no caption, so it is left unchecked.
                if (!f || !f->Visible()) // hidden: no caption shown
                    continue;
                const auto* box = qobject_cast<QCheckBox*>(control);
                const TQVXBoundLabel* label = GetBoundLabel(control);
                // A check box carries its caption as its own text, other controls through their
                // bound label; a control with neither compares as empty.
                const QString shown = box ? box->text() : label ? label->text() : QString();
                const auto row = translations.find("fmInput/" + exposer + field + "/DisplayLabel");
                // ASSERT stops the test at a field with no TSV row, before row->second is read.
                ASSERT_NE(row, translations.end()) << (exposer + field).toStdString();
                EXPECT_EQ(shown, row->second[l]) << (exposer + field).toStdString();
                ++checked;
            }
        }
        // Guards against the loops checking nothing, for example when panels expose no controls.
        EXPECT_GT(checked, 60);
        form->SetPartita(nullptr);
    }
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
}

} // namespace
