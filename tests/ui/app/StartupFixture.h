/*
 * Builds the surroundings that tests of the program's start run in. SetUp makes a program tree
 * inside a temporary folder and points the program folder and both user-scope settings paths at
 * it. It then installs a fixed monitor and scripted dialogs, and opens guards for the style and
 * the application font. TearDown resets the guards first, puts back the application name and
 * language, and empties every hook the test may have set. Between the two, a test writes the
 * settings file and translated form files with the helpers, starts the program, and can list what
 * it left on disk with FilesBelow.
 */
#pragma once

// A program tree in a temporary folder (<root>/bin with its settings file,
// <root>/TrxRepository with the shipped list of translatable properties), the
// user's settings beside it, a fixed 1920-pixel monitor at 96 pixels per inch
// and scripted dialogs; everything the start changes is put back afterwards.

#include "foundation/QVMultiLanguage.h"
#include "model/CNConfig.h"
#include "platform/os/Folders.h"
#include "platform/ui/Application.h"
#include "ui/app/FBase.h"
#include "ui/app/FSplash.h"

#include "controls/QVXLayoutControls.h"

#include "support/DialogsTesting.h"
#include "support/ProcessGuards.h"
#include "support/StyleGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>
#include <vector>

// A monitor of that width and pixels per inch, as GetMonitorScale reports it.
inline TMonitorScaleSource FixedMonitor(int width, int ppi) {
    // Captured by value so the lambda keeps width and ppi after FixedMonitor returns; the widget
    // is ignored. Width 1366 at 120 ppi gives dpi 1.25, widthFactor about 0.711 and ratio about
    // 0.569, while the 1920 at 96 of SetUp gives 1.0 for all three.
    return [=](QWidget*, double& dpi, double& widthFactor, double& ratio) {
        dpi = ppi / 96.0;
        widthFactor = width / 1920.0;
        ratio = widthFactor / dpi;
    };
}

// One translated property of a form; the four texts go into the row's attributes exactly as given.
struct TFormFileRow {
    const char* Component;
    const char* Property;
    const char* Original;
    const char* Translation;
};

class StartupTest : public ::testing::Test {
protected:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    void SetUp() override {
        TestApp();
        // A fatal failure here ends SetUp, so no global state is changed for a test whose folder
        // could not be made.
        ASSERT_TRUE(FRoot.isValid());
        QDir().mkpath(Bin());
        QDir().mkpath(Repository());
        // QFile::copy never overwrites, but each test gets a new temporary folder, so the
        // destination is always free.
        QFile::copy(SourcePath("resources/TrxRepository/TrxDefine.xml"),
                    Repository() + "TrxDefine.xml");
        // The main window loads the fonts of the images folder.
        QDir().mkpath(Root("Images"));
        for (const char* font : {"5x7-dot-matrix.ttf", "Material Design Icons Desktop.ttf"})
            QFile::copy(StagePath(QString("Images/") + font), Root("Images/") + font);
        SetProgramFolder(Bin());
        // Both the native and the INI format are redirected, so user settings in either format end
        // up under <root>/user.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Root("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Root("user"));
        // Called after the folders change and again in TearDown, so each test starts and ends with
        // the settings freed.
        FreeCNSettings();
        SetMonitorScaleSource(FixedMonitor(1920, 96));
        // Built here rather than with the fixture, so the scripted dialogs live exactly from SetUp
        // to TearDown.
        FDialogs.emplace();
        FAppName = QCoreApplication::applicationName();
        // The main window puts the user's style and font on the whole program.
        FStyle.emplace();
        FAppFont.emplace();
    }
    void TearDown() override {
        // The guards made last in SetUp are undone first, before the layout defaults and the
        // dialogs.
        FAppFont.reset();
        FStyle.reset();
        ResetLayoutControlsDefaults();
        FDialogs.reset();
        QCoreApplication::setApplicationName(FAppName);
        InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
        SetMonitorScaleSource({});
        SetVersionReader({});
        TestApp().SetExceptionHandler({});
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    // Root() is the folder itself with no trailing slash; Root("bin") is "<tmp>/bin".
    QString Root(const QString& sub = {}) const {
        return sub.isEmpty() ? FRoot.path() : FRoot.path() + QLatin1Char('/') + sub;
    }
    QString Bin() const { return Root("bin"); }
    // Ends with a slash so names can be appended directly, unlike Bin, to which WriteSettings adds
    // "/".
    QString Repository() const { return Root("TrxRepository/"); }

    // Courtnote.ini with one country whose language is code (none: no setting).
    void WriteSettings(const QString& code) {
        QFile f(Bin() + "/Courtnote.ini");
        // ASSERT in a void helper only returns from it; the test goes on unless it checks
        // HasFatalFailure.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text = "[General]\r\nProductWebSite=www.example.org/courtnote\r\n"
                       "[Countries]\r\nTST=Test\r\n[Country_TST]\r\n";
        // An empty code leaves the country section without AppLanguage, so the start finds no
        // language setting.
        if (!code.isEmpty())
            text += "AppLanguage=" + code + "\r\n";
        f.write(text.toUtf8());
        f.close();
        // Selects the one country the file lists, after the file is closed so its contents are
        // complete.
        GetCNRegistry()->SetCountry("TST");
    }

    // A form file of the repository, written as a translator would leave it.
    void WriteFormFile(const QString& language, const QString& form,
                       const std::vector<TFormFileRow>& rows) {
        // WriteFormFile("X", "fmMain", rows) writes <root>/TrxRepository/X/Forms/fmMain.xml.
        const QString folder = Repository() + language + "/Forms/";
        QDir().mkpath(folder);
        QString xml =
            "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">"
            "<METADATA><FIELDS>"
            "<FIELD attrname=\"Type\" fieldtype=\"string.uni\" WIDTH=\"4\" required=\"true\"/>"
            "<FIELD attrname=\"ComponentName\" fieldtype=\"string.uni\" WIDTH=\"200\" "
            "required=\"true\"/>"
            "<FIELD attrname=\"PropertyName\" fieldtype=\"string.uni\" WIDTH=\"200\" "
            "required=\"true\"/>"
            "<FIELD attrname=\"OriginalValue\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\" "
            "required=\"true\"/>"
            "<FIELD attrname=\"Translation\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>"
            "<FIELD attrname=\"Status\" fieldtype=\"string.uni\" WIDTH=\"2\" required=\"true\"/>"
            "<FIELD attrname=\"Deleted\" fieldtype=\"boolean\" required=\"true\"/>"
            "<FIELD attrname=\"ClassName\" fieldtype=\"string.uni\" WIDTH=\"100\"/>"
            "<FIELD attrname=\"OriginalStr\" fieldtype=\"string.uni\" WIDTH=\"500\"/>"
            "<FIELD attrname=\"TranslationStr\" fieldtype=\"string.uni\" WIDTH=\"500\"/>"
            "</FIELDS><PARAMS/></METADATA><ROWDATA>";
        // Each row sets only Type, ComponentName, PropertyName, OriginalValue, Translation, Status
        // and Deleted; the other declared fields are left out.
        for (const TFormFileRow& r : rows)
            xml +=
                QString("<ROW Type=\"F\" ComponentName=\"%1\" PropertyName=\"%2\" "
                        "OriginalValue=\"%3\" Translation=\"%4\" Status=\"*\" Deleted=\"FALSE\"/>")
                    .arg(r.Component, r.Property, r.Original, r.Translation);
        xml += "</ROWDATA></DATAPACKET>\n";
        QFile f(folder + form + ".xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml.toUtf8());
    }

    // Recurses into subfolders and returns paths relative to folder, joined with "/": a.txt beside
    // sub/b.txt gives "a.txt" and "sub/b.txt". Folders are not listed themselves, so an empty one
    // adds nothing, and hidden entries are skipped because QDir::Hidden is not asked for.
    QStringList FilesBelow(const QString& folder) const {
        QStringList files;
        for (const QFileInfo& info :
             QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (info.isDir())
                for (const QString& f : FilesBelow(info.filePath()))
                    files << info.fileName() + "/" + f;
            else
                files << info.fileName();
        }
        return files;
    }

    // Valid only between SetUp and TearDown, while the optional holds a scope.
    TScriptedDialogs& Dialogs() { return **FDialogs; }

private:
    // Removes itself and everything below it when the fixture is destroyed.
    QTemporaryDir FRoot;
    std::optional<TScriptedDialogsScope> FDialogs;
    std::optional<TStyleGuard> FStyle;
    std::optional<TAppFontGuard> FAppFont;
    QString FAppName;
};
