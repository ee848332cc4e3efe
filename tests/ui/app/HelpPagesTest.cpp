// The shipped help pages: a page for every help context the program uses, in
// English and in Italian, pages that HTML Tidy passes, and pages that stand
// alone: every link resolves inside the help folder, nothing runs and nothing
// is fetched from elsewhere.

#include "support/TimeLimits.h"
#include "ui/app/CNFormActions.h"
#include "ui/input/CNInputRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

const QString SourceDir = QStringLiteral(COURTNOTE_SOURCE_DIR);
const QString HelpDir = SourceDir + QStringLiteral("/resources/Help");
const QStringList Languages{QStringLiteral("ENG"), QStringLiteral("ITA")};

QString ReadText(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The help contexts named in the program's sources (constants and numbers
// given to a form), and those of the game editor's pages.
QSet<int> ContextsUsed() {
    QSet<int> contexts;
    static const QRegularExpression named(
        QStringLiteral(R"re(constexpr\s+int\s+HelpContext\w*\s*=\s*(\d+))re"));
    static const QRegularExpression given(
        QStringLiteral(R"re((?:SetHelpContext\(|"HelpContext",\s*)(\d+)\))re"));
    for (const char* folder : {"model", "controls", "ui"}) {
        QDirIterator it(SourceDir + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString text = ReadText(it.next());
            for (const QRegularExpression* re : {&named, &given})
                for (const auto& m : re->globalMatch(text))
                    contexts << m.captured(1).toInt();
        }
    }
    for (const TInputPage& page : InputPages())
        contexts << page.HelpContext;
    return contexts;
}

QStringList Pages(const QString& language) {
    QStringList pages;
    QDirIterator it(HelpDir + QLatin1Char('/') + language, {QStringLiteral("*.html")}, QDir::Files);
    while (it.hasNext())
        pages << it.next();
    pages.sort();
    return pages;
}

} // namespace

TEST(HelpPages, EveryHelpContextOfTheProgramHasAPageInEachLanguage) {
    const QSet<int> used = ContextsUsed();
    // The source scan itself works: the main window's, an editor page's, a question's.
    for (int known : {HelpContextContents, HelpContextMainWindow, 5100, HelpContextRecovery})
        EXPECT_TRUE(used.contains(known)) << known;
    for (const QString& language : Languages) {
        EXPECT_TRUE(QFileInfo::exists(HelpDir + "/" + language + "/index.html"))
            << language.toStdString();
        for (int context : used)
            EXPECT_TRUE(QFileInfo::exists(HelpDir + "/" + language + "/" +
                                          QString::number(context) + ".html"))
                << language.toStdString() << " " << context;
    }
    // And the languages hold the same pages.
    QStringList names[2];
    for (int i = 0; i < 2; ++i)
        for (const QString& page : Pages(Languages[i]))
            names[i] << QFileInfo(page).fileName();
    EXPECT_EQ(names[0], names[1]);
}

TEST(HelpPages, LinksResolveInsideTheHelpAndNothingRunsOrComesFromElsewhere) {
    static const QRegularExpression link(QStringLiteral(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re"));
    static const QRegularExpression anchor(QStringLiteral(R"re(\bid\s*=\s*"([^"]*)")re"));
    static const QRegularExpression active(
        QStringLiteral(
            R"re(<script|<iframe|<object|<embed|\son\w+\s*=|javascript:|@import|url\()re"),
        QRegularExpression::CaseInsensitiveOption);
    const QString root = QDir(HelpDir).canonicalPath();
    int links = 0;
    for (const QString& language : Languages) {
        const QStringList pages = Pages(language);
        ASSERT_FALSE(pages.isEmpty()) << language.toStdString();
        for (const QString& page : pages) {
            const QString text = ReadText(page);
            const std::string name = QDir(HelpDir).relativeFilePath(page).toStdString();
            EXPECT_FALSE(active.match(text).hasMatch()) << name;
            for (const auto& m : link.globalMatch(text)) {
                ++links;
                const QString target = m.captured(1);
                const std::string shown = name + " -> " + target.toStdString();
                ASSERT_FALSE(target.isEmpty()) << shown;
                // Relative links only: no scheme, no host, no absolute path.
                EXPECT_FALSE(target.contains(QLatin1Char(':')) || target.startsWith('/')) << shown;
                const QString file = target.section(QLatin1Char('#'), 0, 0);
                const QString fragment = target.section(QLatin1Char('#'), 1);
                const QString resolved =
                    file.isEmpty() ? page : QFileInfo(page).dir().filePath(file);
                const QString canonical = QFileInfo(resolved).canonicalFilePath();
                EXPECT_TRUE(!canonical.isEmpty() && canonical.startsWith(root + "/")) << shown;
                if (!fragment.isEmpty() && !canonical.isEmpty()) {
                    QStringList ids;
                    for (const auto& a : anchor.globalMatch(ReadText(canonical)))
                        ids << a.captured(1);
                    EXPECT_TRUE(ids.contains(fragment)) << shown;
                }
            }
        }
    }
    EXPECT_GT(links, 100); // the walk saw the pages' links
}

TEST(HelpPages, TheStyleSheetFetchesNothing) {
    const QString css = ReadText(HelpDir + "/courtnote-help.css");
    ASSERT_FALSE(css.isEmpty());
    EXPECT_FALSE(css.contains("url(") || css.contains("@import"));
}

// HTML Tidy opens each file it is given for writing too, even to report
// only: it reads copies, in a folder of the user's, so that a checkout the
// user may only read is checked as well; they keep their names ("ENG/100.html").
TEST(HelpPages, TidyFindsNoErrorAndNoWarning) {
    const QStringList pages = Pages(Languages[0]) + Pages(Languages[1]);
    ASSERT_FALSE(pages.isEmpty());
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    QStringList names;
    for (const QString& page : pages) {
        const QString name = QDir(HelpDir).relativeFilePath(page);
        ASSERT_TRUE(QDir(copies.path()).mkpath(QFileInfo(name).path()));
        ASSERT_TRUE(QFile::copy(page, copies.filePath(name))) << name.toStdString();
        QFile::setPermissions(copies.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        names << name;
    }
    QProcess tidy;
    tidy.setProcessChannelMode(QProcess::MergedChannels);
    tidy.setWorkingDirectory(copies.path());
    tidy.start(QStringLiteral("tidy"),
               QStringList{QStringLiteral("-q"), QStringLiteral("-e"),
                           QStringLiteral("--gnu-emacs"), QStringLiteral("yes")} +
                   names);
    ASSERT_TRUE(tidy.waitForFinished(HangLimitMs(120000))) << "HTML Tidy did not run";
    const QString output = QString::fromUtf8(tidy.readAll());
    EXPECT_EQ(tidy.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
}
