// The shipped translation repository (resources/TrxRepository) is written by the
// engine itself from tools/trx-message-translations.tsv and the list of
// translatable properties below. These tests check the translations against the
// message tables and that the shipped files are byte for byte what the engine
// writes; tools/write-trx-repository.sh runs the writer to refresh them.

#include "controls/FRichEditor.h"
#include "controls/FTextEditor.h"
#include "controls/QVDbChart.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"
#include "model/CNConsts.h"
#include "reports/QVFopReport.h"
#include "ui/analysis/CNChronology.h"
#include "ui/analysis/FAnalisi.h"
#include "ui/reports/FStructureEditorVCL.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

// Index l of this array matches translation column l in the tsv rows and the language written or
// read in each loop over l.
const TAppLanguage Languages[] = {mlGerman, mlSpanish, mlFrench, mlPortuguese};

// One message taken from a table: Section is the name the translator files it under, as spelled in
// AllMessages, with its key and two built-in texts.
struct TMessage {
    QString Section;
    QString Key;
    QString Italian;
    QString English;
};

// Each table macro calls its callback once per message, so the sections are appended in this fixed
// order. Any key repeated across tables would appear twice.
std::vector<TMessage> AllMessages() {
    std::vector<TMessage> messages;
#define CN_COMMON(Key, Italian, English)                                                           \
    messages.push_back({QStringLiteral("QVCommonMessages"), QStringLiteral(#Key),                  \
                        QStringLiteral(Italian), QStringLiteral(English)});
#define CN_LIB(Key, Italian, English)                                                              \
    messages.push_back({QStringLiteral("QVLibMessages"), QStringLiteral(#Key),                     \
                        QStringLiteral(Italian), QStringLiteral(English)});
#define CN_CONSTS(Key, Italian, English)                                                           \
    messages.push_back({QStringLiteral("CNConsts"), QStringLiteral(#Key), QStringLiteral(Italian), \
                        QStringLiteral(English)});
#define CN_TEXT_EDITOR(Key, Italian, English)                                                      \
    messages.push_back({QStringLiteral("FTextEditor"), QStringLiteral(#Key),                       \
                        QStringLiteral(Italian), QStringLiteral(English)});
#define CN_RICH_EDITOR(Key, Italian, English)                                                      \
    messages.push_back({QStringLiteral("FRichEditEditor"), QStringLiteral(#Key),                   \
                        QStringLiteral(Italian), QStringLiteral(English)});
#define CN_CHART(Key, Italian, English)                                                            \
    messages.push_back({QStringLiteral("QVDbChart"), QStringLiteral(#Key),                         \
                        QStringLiteral(Italian), QStringLiteral(English)});
#define CN_FOP_REPORT(Key, Italian, English)                                                       \
    messages.push_back({QStringLiteral("QVFopReport"), QStringLiteral(#Key),                       \
                        QStringLiteral(Italian), QStringLiteral(English)});
#define CN_STRUCT_EDITOR(Key, Italian, English)                                                    \
    messages.push_back({QStringLiteral("FStructureEditorVCL"), QStringLiteral(#Key),               \
                        QStringLiteral(Italian), QStringLiteral(English)});
#define CN_CHRONOLOGY(Key, Italian, English)                                                       \
    messages.push_back({QStringLiteral("FCronologiaPartita"), QStringLiteral(#Key),                \
                        QStringLiteral(Italian), QStringLiteral(English)});
#define CN_ANALYSIS(Key, Italian, English)                                                         \
    messages.push_back({QStringLiteral("FAnalisi"), QStringLiteral(#Key), QStringLiteral(Italian), \
                        QStringLiteral(English)});
    QVCOMMONMESSAGES_TABLE(CN_COMMON)
    QVLIBMESSAGES_TABLE(CN_LIB)
    CNCONSTS_TABLE(CN_CONSTS)
    FTEXTEDITOR_TABLE(CN_TEXT_EDITOR)
    FRICHEDITEDITOR_TABLE(CN_RICH_EDITOR)
    QVDBCHART_TABLE(CN_CHART)
    QVFOPREPORT_TABLE(CN_FOP_REPORT)
    FSTRUCTUREEDITORVCL_TABLE(CN_STRUCT_EDITOR)
    FCRONOLOGIAPARTITA_TABLE(CN_CHRONOLOGY)
    FANALISI_TABLE(CN_ANALYSIS)
#undef CN_COMMON
#undef CN_LIB
#undef CN_CONSTS
#undef CN_TEXT_EDITOR
#undef CN_RICH_EDITOR
#undef CN_CHART
#undef CN_FOP_REPORT
#undef CN_STRUCT_EDITOR
#undef CN_CHRONOLOGY
#undef CN_ANALYSIS
    return messages;
}

// Which property of which component class the form translator translates, and
// how (0 text, 1 string list, 2 label object, 3 list-view columns, 4 status-bar
// panels, 5 grid columns, 6 action bars, 9 categories, 10 toggle captions).
struct TTranslatableProperty {
    const char* ClassName;
    const char* PropertyName;
    int Kind;
};
// The checks on the shipped property list expect one record for each of these entries.
const TTranslatableProperty TranslatableProperties[] = {
    {"TComponent", "Caption", 0},
    {"TComponent", "Hint", 0},
    {"TComponent", "BoundCaption", 0},
    {"TField", "DisplayLabel", 0},
    {"TLabeledEdit", "EditLabel", 2},
    {"TRadioGroup", "Items", 1},
    {"TListBox", "Items", 1},
    {"TComboBox", "Items", 1},
    {"TCheckListBox", "Items", 1},
    {"TTabControl", "Tabs", 1},
    {"TMemo", "Lines", 1},
    {"TRichEdit", "Lines", 1},
    {"TDBNavigator", "Hints", 1},
    {"TListView", "Columns", 3},
    {"TStatusBar", "Panels", 4},
    {"TDBGrid", "Columns", 5},
    {"TActionManager", "ActionBars", 6},
    {"TCategoryButtons", "Categories", 9},
    {"TToggleSwitch", "StateCaptions", 10},
};

// A backslash before r, n or t becomes carriage return, line feed or tab; before any other
// character it yields that character, so "\\" gives a single backslash. A backslash at the very
// end is kept.
QString Unescape(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('r'))
            result += QLatin1Char('\r');
        else if (next == QLatin1Char('n'))
            result += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            result += QLatin1Char('\t');
        else
            result += next;
    }
    return result;
}

// Section + "/" + key -> the four translations in the order of Languages.
std::map<QString, QStringList> ReadTranslations() {
    std::map<QString, QStringList> translations;
    QFile file(QStringLiteral(COURTNOTE_SOURCE_DIR "/tools/trx-message-translations.tsv"));
    // A missing file gives an empty map, so the checks on counts and lookups fail instead of
    // passing.
    if (!file.open(QIODevice::ReadOnly))
        return translations;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A row needs exactly six tab-separated columns: section, key, and the four translations
        // in the order of Languages. Other rows are skipped, and a repeated key keeps its last
        // row.
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() != 6)
            continue;
        QStringList texts;
        for (qsizetype i = 2; i < 6; ++i)
            texts.append(Unescape(columns[i]));
        translations[columns[0] + QLatin1Char('/') + columns[1]] = texts;
    }
    return translations;
}

// Writes the repository into an empty folder the way a maintainer does: the
// engine in update mode collects every message, then the translations go in.
void WriteRepository(const QString& folder) {
    // An absolute root ending in "/" is passed to InitMultiLanguage.
    const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
    const std::vector<TMessage> messages = AllMessages();
    const std::map<QString, QStringList> translations = ReadTranslations();
    // For each language, the engine starts in update mode (true). Asking for every message
    // registers it in its section's cached translator; then each found entry is marked translated
    // and given the tsv text, and every cached section is saved.
    for (int l = 0; l < 4; ++l) {
        InitMultiLanguage(root, Languages[l], true, mlEnglish);
        for (const TMessage& m : messages)
            GetTranslatedMessage(m.Section, m.Key, m.Italian, m.English);
        for (const TMessage& m : messages) {
            TCDSTranslator* translator = GetMessageTranslator()->CachedTranslator(m.Section);
            const auto found = translations.find(m.Section + QLatin1Char('/') + m.Key);
            // A message is skipped when its section has no cached translator, the tsv has no row
            // for it, or FindEntry does not find a "Message" entry for the key. SetStatusValues
            // runs only after a successful FindEntry on the same translator.
            if (!translator || found == translations.end() ||
                !translator->FindEntry(QStringLiteral("Message"), m.Key))
                continue;
            translator->SetStatusValues(tsTradotto, std::nullopt, found->second[l]);
        }
        for (const QString& section : GetMessageTranslator()->CacheList())
            GetMessageTranslator()->CachedTranslator(section)->SaveReformatXMLUTF8(false);
    }
    // The property list is written once, in English update mode, with one appended and posted row
    // per property. The final call resets the language so later tests start clean.
    InitMultiLanguage(root, mlEnglish, true, mlEnglish);
    TCDSTrxPropList* list = GetPropertyList();
    for (const TTranslatableProperty& p : TranslatableProperties) {
        list->Append();
        list->FieldClassName()->SetAsStringValue(QString::fromLatin1(p.ClassName));
        list->FieldPropName()->SetAsStringValue(QString::fromLatin1(p.PropertyName));
        list->FieldTrxKind()->SetAsIntegerValue(p.Kind);
        list->Post();
    }
    list->SaveReformatXMLUTF8(false);
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
}

// The files of the messages and the property list; the form files
// ("<LANG>/Forms") are the windows' own (tests/ui/app/FormFilesTest.cpp).
QStringList FilesBelow(const QString& folder) {
    // Paths are made relative to the folder and sorted, so the two trees compare in the same
    // order. Files whose second path segment is "Forms" are left out.
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (file.section(QLatin1Char('/'), 1, 1) != QLatin1String("Forms"))
            files.append(file);
    }
    files.sort();
    return files;
}

QByteArray Bytes(const QString& fileName) {
    QFile file(fileName);
    // An unreadable file gives an empty array, so a missing shipped file differs from any written
    // file that has content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(TrxRepositoryFiles, EveryMessageHasFourTranslationsKeepingItsPlaceholders) {
    const std::vector<TMessage> messages = AllMessages();
    const std::map<QString, QStringList> translations = ReadTranslations();
    // Equal sizes mean the tsv holds no row beyond the messages, because each map key comes from a
    // distinct section and key.
    EXPECT_EQ(translations.size(), messages.size());
    const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    const QRegularExpression lineBreak(QStringLiteral("\r\n|\n\r"));
    // Collects the text of every match in order, so both the count and the order of placeholders
    // and line breaks must agree with the English text.
    const auto all = [](const QRegularExpression& re, const QString& text) {
        QStringList found;
        for (auto it = re.globalMatch(text); it.hasNext();)
            found.append(it.next().captured());
        return found;
    };
    for (const TMessage& m : messages) {
        const auto found = translations.find(m.Section + QLatin1Char('/') + m.Key);
        ASSERT_NE(found, translations.end()) << m.Key.toStdString();
        for (const QString& text : found->second) {
            EXPECT_FALSE(text.isEmpty()) << m.Key.toStdString();
            EXPECT_EQ(all(placeholder, text), all(placeholder, m.English)) << m.Key.toStdString();
            EXPECT_EQ(all(lineBreak, text), all(lineBreak, m.English)) << m.Key.toStdString();
        }
    }
}

TEST(TrxRepositoryFiles, ShippedFilesAreWhatTheEngineWrites) {
    // When this variable names a folder, the repository is written there and the comparison is
    // skipped; this is how the shipped files are refreshed.
    const QByteArray target = qgetenv("COURTNOTE_WRITE_TRX_REPOSITORY");
    if (!target.isEmpty()) {
        WriteRepository(QString::fromLocal8Bit(target));
        GTEST_SKIP() << "repository written to " << target.constData();
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteRepository(dir.path());
    const QString shipped = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository");
    const QStringList written = FilesBelow(dir.path());
    // One file for each of the ten sections in each of the four languages, plus the property list.
    EXPECT_EQ(written.size(), 1 + 4 * 10);
    // The file lists must match first; then each file must match byte for byte.
    EXPECT_EQ(FilesBelow(shipped), written);
    for (const QString& file : written)
        EXPECT_EQ(Bytes(shipped + QLatin1Char('/') + file),
                  Bytes(dir.path() + QLatin1Char('/') + file))
            << file.toStdString();
}

TEST(TrxRepositoryFiles, ShippedFilesHoldEveryMessageTranslated) {
    const QString shipped = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository/");
    const std::vector<TMessage> messages = AllMessages();
    const std::map<QString, QStringList> translations = ReadTranslations();
    for (int l = 0; l < 4; ++l) {
        // The shipped repository is read without update mode (false), so these lookups leave the
        // files unchanged.
        InitMultiLanguage(shipped, Languages[l], false, mlEnglish);
        for (const TMessage& m : messages)
            EXPECT_EQ(GetTranslatedMessage(m.Section, m.Key, m.Italian, m.English),
                      // the lookup drops trailing blanks and line breaks
                      TrimRight(translations.at(m.Section + QLatin1Char('/') + m.Key)[l]))
                << AppLanguageCode(Languages[l]).toStdString() << " " << m.Key.toStdString();
        // Each cached section is closed before its statistics are read; every message must count
        // as translated, for 100 percent.
        for (const QString& section : GetMessageTranslator()->CacheList()) {
            TCDSTranslator* translator = GetMessageTranslator()->CachedTranslator(section);
            translator->Close();
            translator->ReadStatistics();
            EXPECT_EQ(translator->TotMsgUntranslated(), 0) << section.toStdString();
            EXPECT_EQ(translator->PercTranslated(), 100) << section.toStdString();
        }
    }
    // The property list is read in English; its record count must equal the number of translatable
    // properties.
    InitMultiLanguage(shipped, mlEnglish, false, mlEnglish);
    EXPECT_EQ(GetPropertyList()->RecordCount(), int(std::size(TranslatableProperties)));
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
}
