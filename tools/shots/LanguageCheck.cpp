/*
 * Reads a language's translations from every XML file under the repository's language folder,
 * taking each ROW element's OriginalValue and Translation attributes. For Italian it also adds the
 * built-in message tables. Each pair is split into lines and stored as trimmed shown text in two
 * sets: English originals that differ from their translation, and all translations.
 * FindEnglishTexts then walks a window and its visible children, gathers each widget kind's own
 * texts, and reports every line that is such an original but not also a translation. Read builds
 * the sets once, and later calls only query them.
 */
#include "LanguageCheck.h"
#include "TextFit.h"

#include "controls/QVDbChart.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "model/CNConsts.h"
#include "model/QVInstantMessages.h"
#include "platform/ui/CategoryButtons.h"
#include "ui/analysis/CNChronology.h"
#include "ui/analysis/FAnalisi.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QXmlStreamReader>

namespace {

QString ShownTrimmed(const QString& text) {
    return ShownText(text).trimmed();
}

// "\r\n" is tried before its single characters, so a Windows break gives one split rather than an
// empty line between two texts: "A\r\nB" becomes ["A", "B"].
QStringList Lines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// Gives the class name, then the object name when there is one: "QLabel lbTitle", or just
// "QLabel".
QString NameOf(const QObject* o) {
    const QString name = o->objectName();
    return QString::fromLatin1(o->metaObject()->className()) +
           (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

// Rich text is reduced to plain text so that HTML tags do not stop a match against the plain
// translations.
QString Plain(const QString& text) {
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The texts a widget shows of its own (not the data it lists).
QStringList ShownTexts(QWidget* w) {
    QStringList texts;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A label showing a pixmap shows no text of its own, so it adds nothing.
        if (label->pixmap().isNull())
            texts << Plain(label->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        texts << button->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        texts << group->title();
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                texts << tabs->tabText(i);
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
        // A header with no model adds nothing; otherwise each section that is not hidden gives its
        // display-role title.
        if (header->model())
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    texts << header->model()
                                 ->headerData(i, header->orientation(), Qt::DisplayRole)
                                 .toString();
    } else if (auto* menus = qobject_cast<QMenuBar*>(w)) {
        for (const QAction* menu : menus->actions())
            if (menu->isVisible())
                texts << menu->text();
    } else if (auto* list = qobject_cast<QTreeWidget*>(w)) {
        // a side list of pages; the lists of data are item views of models
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0);
    } else if (auto* categories = qobject_cast<TCategoryButtons*>(w)) {
        for (int i = 0; i < categories->CategoryCount(); ++i)
            texts << categories->Categories(i)->Caption();
    } else if (auto* view = qobject_cast<QChartView*>(w)) {
        if (const QChart* chart = view->chart()) {
            texts << Plain(chart->title());
            for (const QAbstractAxis* axis : chart->axes())
                if (axis->isVisible() && axis->isTitleVisible())
                    texts << Plain(axis->titleText());
            for (const QAbstractSeries* series : chart->series())
                if (series->isVisible())
                    texts << Plain(series->name());
        }
    } else {
        // panels and titles that paint their caption
        const int caption = w->metaObject()->indexOfProperty("Caption");
        // Fallback for any other widget: its "Caption" property, only when that property exists
        // and holds a string.
        if (caption >= 0 && w->metaObject()->property(caption).typeId() == QMetaType::QString)
            texts << w->property("Caption").toString();
    }
    return texts;
}

} // namespace

void TTranslatedTexts::Add(const QString& english, const QString& translation) {
    const QStringList originals = Lines(english);
    const QStringList translations = Lines(translation);
    // Originals and translations are paired line by line. A missing translation line reads as
    // empty and its pair is skipped, and extra translation lines are ignored. With "Home\nAway"
    // and "Casa", only Home/Casa is kept.
    for (qsizetype i = 0; i < originals.size(); ++i) {
        const QString original = ShownTrimmed(originals[i]);
        const QString translated = ShownTrimmed(translations.value(i));
        if (translated.isEmpty())
            continue;
        FTranslations.insert(translated);
        // An original that reads the same as its translation is not recorded as English, but the
        // translation is still kept.
        if (!original.isEmpty() && original != translated)
            FEnglish.insert(original);
    }
}

TTranslatedTexts TTranslatedTexts::Read(const QString& repository, TAppLanguage language) {
    TTranslatedTexts texts;
    // The language code is appended with no separator, so the repository path must already end in
    // one.
    QDirIterator files(repository + AppLanguageCode(language), {QStringLiteral("*.xml")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened is skipped without a report.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("ROW"))
                texts.Add(xml.attributes().value(QLatin1String("OriginalValue")).toString(),
                          xml.attributes().value(QLatin1String("Translation")).toString());
    }
    if (language == mlItalian) {
// Each table row expands to an Add call with its English text first, matching the order of the XML
// rows.
#define CN_ITALIAN(Key, Italian, English)                                                          \
    texts.Add(QStringLiteral(English), QStringLiteral(Italian));
        QVCOMMONMESSAGES_TABLE(CN_ITALIAN)
        QVLIBMESSAGES_TABLE(CN_ITALIAN)
        QVINSTANTMESSAGES_TABLE(CN_ITALIAN)
        CNCONSTS_TABLE(CN_ITALIAN)
        QVDBCHART_TABLE(CN_ITALIAN)
        FCRONOLOGIAPARTITA_TABLE(CN_ITALIAN)
        FANALISI_TABLE(CN_ITALIAN)
#undef CN_ITALIAN
    }
    return texts;
}

bool TTranslatedTexts::IsUntranslated(const QString& shown) const {
    const QString text = ShownTrimmed(shown);
    // A text is reported only if no row of the language has it as a translation, even when another
    // row has it as an English original.
    return FEnglish.contains(text) && !FTranslations.contains(text);
}

std::vector<TEnglishText> FindEnglishTexts(QWidget* top, const TTranslatedTexts& texts) {
    std::vector<TEnglishText> found;
    // Each line is checked on its own, because Add stored translations line by line.
    const auto check = [&](const QObject* o, const QStringList& shown) {
        for (const QString& text : shown)
            for (const QString& line : Lines(text))
                if (texts.IsUntranslated(line))
                    found.push_back({NameOf(o), ShownTrimmed(line)});
    };
    check(top, {top->windowTitle()});
    check(top, ShownTexts(top));
    // isVisibleTo(top) counts a child as visible if top were shown, so the check also works on a
    // window not yet shown.
    for (QWidget* w : top->findChildren<QWidget*>())
        if (w->isVisibleTo(top))
            check(w, ShownTexts(w));
    return found;
}
