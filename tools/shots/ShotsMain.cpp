// The shots program: renders every shot of every group in each reference
// theme and writes <output>/<theme>/<shot>.png. Run it under a display (Xvfb:
// tools/screenshots.sh); arguments after the output folder keep only the shots
// of those names. With --check it writes no picture: it checks that every text
// of every shot fits its box (TextFit.h), in one theme (they differ in colours
// only), at the program's own font size and at the largest the font page
// offers, prints each fault and fails on any; the test command runs it on the
// offscreen platform. --font-size renders the
// shots at that font size (the pictures go to <output>/<theme>/font-<size>).
//
// With --check-language it writes no picture either: it shows the program's
// windows (the shots LanguageCheckedNames names) in German and in
// Italian and fails on any text of theirs still in English although the
// translation files translate it (LanguageCheck.h).
//
// --language renders them in that language (the pictures go to
// <output>/<theme>/<code>).
//
//   courtnote_shots [--language CODE] [--font-size SIZE] OUTPUT_FOLDER [SHOT...]
//   courtnote_shots --check [SHOT...]
//   courtnote_shots --check-language [SHOT...]

#include "LanguageCheck.h"
#include "Shots.h"
#include "TextFit.h"
#include "model/CNConfig.h"
#include "ui/main/CNMainCommands.h"
#include "ui/main/CNStartup.h"

#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Styles.h"
#include "ui/app/MultiLanguageDefine.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <span>

namespace {

// The groups of shots; a new group adds its table here.
std::vector<TShot> AllShots() {
    using TGroup = std::vector<TShot> (*)();
    const TGroup groups[] = {
        // clang-format off
        IconShots,
        ControlShots,
        FormShots,
        DbEditorShots,
        StartupShots,
        EditorShots,
        CourtShots,
        ButtonEditShots,
        LayoutShots,
        FrameShots,
        DialogShots,
        BlobShots,
        ScoreboardShots,
        GridShots,
        MainShots,
        InputShots,
        AnalysisShots,
        ReportShots,
        ThemeSelectorShots,
        // clang-format on
    };
    std::vector<TShot> shots;
    for (const TGroup group : groups)
        for (TShot& shot : group())
            shots.push_back(std::move(shot));
    return shots;
}

// The program's windows checked in other languages: one shot of each window
// and page (the controls' groups show sample texts of their own, and every
// shot would take too long under the sanitizers).
const char* const LanguageCheckedNames[] = {
    "main-double-team",
    "main-menu-pane-clock-running",
    "main-settings",
    "main-settings-font",
    "main-settings-language",
    "main-settings-colors",
    "main-settings-shooting-map",
    "scoreboard-double-team",
    "court-dialog-team",
    "court-dialog-recording",
    "player-inactive",
    "input-game",
    "input-own-team",
    "input-own-players",
    "input-opponent",
    "input-rules",
    "chronology-all-events",
    "analysis-team",
    "analysis-players",
};

std::vector<TShot> LanguageCheckedShots() {
    using TGroup = std::vector<TShot> (*)();
    const TGroup groups[] = {CourtShots, FrameShots, ScoreboardShots,
                             MainShots,  InputShots, AnalysisShots};
    std::vector<TShot> shots;
    for (const TGroup group : groups)
        for (TShot& shot : group())
            if (std::any_of(std::begin(LanguageCheckedNames), std::end(LanguageCheckedNames),
                            [&shot](const char* name) { return shot.Name == QLatin1String(name); }))
                shots.push_back(std::move(shot));
    return shots;
}

const char* const Themes[] = {"Windows10", "Windows10 BlackPearl"};

// The font sizes the check covers: the program's own (0) and the largest of
// the font page, at which big fonts on small screens clip first.
const int CheckedFontSizes[] = {0, MaxFontSize};

// The program's font at a size of the font page, as the main window applies
// it (the settings' font height and the application's font); 0: as it starts.
void ApplyFontSize(int size, const QFont& programFont, int programFontHeight) {
    GetCNRegistry()->SetFontHeight(size > 0 ? -size : programFontHeight);
    QFont font = programFont;
    if (size > 0)
        font.setPixelSize(size);
    QApplication::setFont(font);
}

QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The windows in German and Italian: each English text of theirs that the
// language translates is a fault. The count of faults, or -1 when a shot failed.
int CheckLanguages(const QStringList& only) {
    const std::vector<TShot> shots = LanguageCheckedShots();
    int checked = 0, failed = 0, faults = 0;
    for (const TAppLanguage language : {mlGerman, mlItalian}) {
        const QString code = AppLanguageCode(language);
        const TTranslatedTexts texts = TTranslatedTexts::Read(ProgramTrxRepositoryPath(), language);
        if (texts.Count() == 0) {
            Err() << "no translations of " << code << " in " << ProgramTrxRepositoryPath() << "\n";
            return -1;
        }
        for (const TShot& shot : shots) {
            if (!only.isEmpty() && !only.contains(shot.Name))
                continue;
            // A shot may set a language of its own and put English back.
            InitTranslation(language);
            try {
                const std::unique_ptr<QWidget> widget = shot.Make();
                widget->show();
                Settle();
                for (const TEnglishText& text : FindEnglishTexts(widget.get(), texts)) {
                    ++faults;
                    QTextStream(stdout) << code << ": " << shot.Name << ": " << text.Widget
                                        << " shows \"" << text.Text << "\" in English\n";
                }
                ++checked;
            } catch (const std::exception& e) {
                ++failed;
                Err() << shot.Name << " (" << code << "): " << e.what() << "\n";
            }
        }
    }
    InitTranslation(mlEnglish);
    Err() << checked << " windows checked, " << failed << " failed, " << faults
          << " texts in English\n";
    return failed > 0 || checked == 0 ? -1 : faults;
}

} // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    StartCourtnote();
    QStringList args = QCoreApplication::arguments().mid(1);
    int renderedFontSize = 0;
    // The shots in another language (a three-letter code): <theme>/<code>/<shot>.png.
    QString renderedLanguage;
    if (args.size() >= 2 && args.first() == QStringLiteral("--language")) {
        renderedLanguage = args[1];
        args = args.mid(2);
    }
    if (args.size() >= 2 && args.first() == QStringLiteral("--font-size")) {
        renderedFontSize = args[1].toInt();
        args = args.mid(2);
    }
    if (args.isEmpty() || renderedFontSize < 0 ||
        (renderedFontSize > 0 && args.first() == QStringLiteral("--check"))) {
        Err() << "usage: courtnote_shots [--language CODE] [--font-size SIZE] OUTPUT_FOLDER "
                 "[SHOT...] | --check "
                 "[SHOT...] | --check-language [SHOT...]\n";
        return 2;
    }
    const bool checkLanguage = args.first() == QStringLiteral("--check-language");
    const bool check = checkLanguage || args.first() == QStringLiteral("--check");
    const QDir output(args.first());
    const QStringList only = args.mid(1);

    // The fonts of the staged program tree, as the program loads them.
    SetProgramFolder(QStringLiteral(COURTNOTE_STAGE_DIR "/bin"));
    try {
        LoadIconFont();
        AddFontFile(QDir(StagedImagesFolder()).filePath(DotMatrixFontFileName));
        CheckIconNames(ProgramIconNames());
    } catch (const Exception& e) {
        // the shots still show what is there: placeholders included
        Err() << e.Message() << "\n";
    }

    // The user's own settings stay out of the shots: a fresh set, in which each
    // theme is the stored one (the main window applies the stored style).
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // The main window gives the program its font: each shot starts from this one.
    const QFont programFont = QApplication::font();
    const int programFontHeight = GetCNRegistry()->FontHeight();
    if (checkLanguage) {
        GetCNRegistry()->SetStyleName(QString::fromLatin1(Themes[0]));
        TStyleManager::SetStyle(QString::fromLatin1(Themes[0]));
        return CheckLanguages(only) == 0 ? 0 : 1;
    }
    std::vector<int> fontSizes{renderedFontSize};
    if (check)
        fontSizes.assign(std::begin(CheckedFontSizes), std::end(CheckedFontSizes));

    const std::vector<TShot> shots = AllShots();
    int written = 0, failed = 0, faults = 0;
    // The themes differ in their colours only (one style, no style sheet), so
    // texts fit alike in every one: the check needs the first.
    const std::span<const char* const> themes(std::begin(Themes), check ? 1 : std::size(Themes));
    for (const char* theme : themes)
        for (const int fontSize : fontSizes) {
            GetCNRegistry()->SetStyleName(QString::fromLatin1(theme));
            TStyleManager::SetStyle(QString::fromLatin1(theme));
            const QString where = fontSize > 0 ? QString::fromLatin1(theme) +
                                                     QStringLiteral(", font %1").arg(fontSize)
                                               : QString::fromLatin1(theme);
            QDir folder(output.filePath(QString::fromLatin1(theme)));
            if (fontSize > 0)
                folder.setPath(folder.filePath(QStringLiteral("font-%1").arg(fontSize)));
            if (!renderedLanguage.isEmpty())
                folder.setPath(folder.filePath(renderedLanguage));
            if (!check && !QDir().mkpath(folder.path())) {
                Err() << "cannot create " << folder.path() << "\n";
                return 1;
            }
            for (const TShot& shot : shots) {
                if (!only.isEmpty() && !only.contains(shot.Name))
                    continue;
                const QString file = folder.filePath(shot.Name + QStringLiteral(".png"));
                ApplyFontSize(fontSize, programFont, programFontHeight);
                TStyleManager::SetStyle(QString::fromLatin1(theme));
                try {
                    if (!renderedLanguage.isEmpty())
                        InitTranslation(CodeToAppLanguage(renderedLanguage));
                    const std::unique_ptr<QWidget> widget = shot.Make();
                    widget->setWindowTitle(shot.Name);
                    widget->show();
                    Settle();
                    if (widget->size().isEmpty())
                        widget->adjustSize();
                    Settle();
                    if (check) {
                        for (const TTextFault& fault : CheckTextsFit(widget.get())) {
                            ++faults;
                            QTextStream(stdout)
                                << where << ": " << DescribeTextFault(shot.Name, fault) << "\n";
                        }
                        ++written;
                        continue;
                    }
                    if (!widget->grab().save(file))
                        throw Exception(QStringLiteral("cannot write %1").arg(file));
                    ++written;
                    QTextStream(stdout) << file << "\n";
                } catch (const std::exception& e) {
                    ++failed;
                    Err() << shot.Name << " (" << where << "): " << e.what() << "\n";
                }
            }
        }
    ApplyFontSize(0, programFont, programFontHeight);
    if (check) {
        Err() << written << " shots checked, " << failed << " failed, " << faults
              << " texts that do not fit\n";
        return failed == 0 && faults == 0 && written > 0 ? 0 : 1;
    }
    if (renderedFontSize == 0 && (only.isEmpty() || only.contains(QStringLiteral("html-pages")))) {
        try {
            for (const QString& page : WriteHtmlPages(output.filePath(QStringLiteral("html")))) {
                ++written;
                QTextStream(stdout) << page << "\n";
            }
        } catch (const std::exception& e) {
            ++failed;
            Err() << "html-pages: " << e.what() << "\n";
        }
    }
    Err() << written << " shots written, " << failed << " failed\n";
    return failed == 0 && written > 0 ? 0 : 1;
}
