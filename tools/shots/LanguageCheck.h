#pragma once

// Whether a window shown in another language still shows English texts of its
// own: a visible text (a label, button, group or tab title, grid title, menu
// title, panel or category caption, chart title, axis title or series name,
// the window's title) that is the English original of one of the language's
// translations, and not itself a translation in that language. Names, numbers
// and texts that read the same in both languages have no such translation, so
// they pass.

#include "foundation/QVMultiLanguage.h"

#include <QSet>
#include <QString>

#include <vector>

class QWidget;

class TTranslatedTexts {
public:
    // The language's translations in the repository folder (its form and
    // message files); for Italian also the built-in Italian texts of the
    // message tables, which its folder does not repeat.
    static TTranslatedTexts Read(const QString& repository, TAppLanguage language);

    // The text, as shown, is an English original the language translates.
    bool IsUntranslated(const QString& shown) const;
    qsizetype Count() const { return FEnglish.size(); }

private:
    QSet<QString> FEnglish;      // originals whose translation differs
    QSet<QString> FTranslations; // every translation of the language
    void Add(const QString& english, const QString& translation);
};

struct TEnglishText {
    QString Widget; // the widget's class and object name
    QString Text;
};

// The English texts shown by top and every widget under it visible in it.
std::vector<TEnglishText> FindEnglishTexts(QWidget* top, const TTranslatedTexts& texts);
