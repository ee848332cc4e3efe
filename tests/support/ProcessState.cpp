/*
 * Takes a snapshot of process-wide state at the start of each test and another at its end, and
 * fails the test with one line per difference. TProcessState reads every value in its member
 * initializers, so a default-constructed one is a snapshot of the moment. Differences turns two
 * snapshots into readable text. Restore writes the earlier snapshot back, so the next case starts
 * from it and the leak is charged to this case alone. TProcessStateWatch ties these to the test
 * framework's start and end events.
 */
#include "support/ProcessState.h"

#include "support/ProcessGuards.h"

#include "foundation/QVMultiLanguage.h"
#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Styles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFont>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QWidget>

#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

// Each entry is split at its first '=', so "A=b=c" gives name "A" and value "b=c". An entry
// without '=' maps to an empty value, and a repeated name keeps the later entry.
std::map<std::string, std::string> Environment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        variables[text.substr(0, equals)] =
            equals == std::string::npos ? std::string() : text.substr(equals + 1);
    }
    return variables;
}

// The umask can only be read by setting it, so 022 is set for a moment and the old mask is put
// straight back.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Only these fields are compared, as text. Restore writes back the whole FormatValues struct.
QStringList FormatSettingsText() {
    const TFormatSettings& fs = FormatSettings();
    return {fs.DecimalSeparator,      fs.ThousandSeparator,
            fs.DateSeparator,         fs.TimeSeparator,
            fs.ShortDateFormat,       fs.LongDateFormat,
            fs.ShortTimeFormat,       fs.LongTimeFormat,
            fs.CurrencyString,        fs.ShortMonthNames.join(','),
            fs.LongDayNames.join(',')};
}

// The label is the class name and the object name, e.g. QDialog "confirm". Windows sharing both
// count as one window when compared.
QString WindowLabel(const QWidget* widget) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// Sorted so the order Qt lists top-level widgets in does not matter. Hidden windows are not
// counted.
QStringList VisibleWindows() {
    QStringList windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            windows << WindowLabel(widget);
    windows.sort();
    return windows;
}

struct TProcessState {
    std::map<std::string, std::string> Env = Environment();
    QString Cwd = QDir::currentPath();
    mode_t Umask = CurrentUmask();
    QString Temp = QDir::tempPath();
    QString SettingsNative = UserSettingsPath(QSettings::NativeFormat);
    QString SettingsIni = UserSettingsPath(QSettings::IniFormat);
    QString Program = ProgramFolder();
    QStringList Names{QCoreApplication::applicationName(), QCoreApplication::organizationName(),
                      QCoreApplication::organizationDomain(),
                      QCoreApplication::applicationVersion()};
    QString Locale = QLocale().name();
    TAppLanguage Language = GetTranslateLanguage();
    QStringList Formats = FormatSettingsText();
    // Kept beside Formats because the text form is compared while the struct is what Restore sets;
    // FontValue and Font pair up the same way.
    TFormatSettings FormatValues = FormatSettings();
    QString Style = TStyleManager::ActiveStyleName();
    bool StyleServices = TStyleManager::Enabled();
    QFont FontValue = QApplication::font();
    QString Font = FontValue.toString();
    QPoint Cursor = QCursor::pos();
    // A single flag for all four kinds, so only a grab that appears during the case is reported,
    // not one that ends or is replaced.
    bool Grabbed = QWidget::mouseGrabber() || QWidget::keyboardGrabber() ||
                   QApplication::activePopupWidget() || QApplication::activeModalWidget();
    QStringList Windows = VisibleWindows();
};

// What differs between the state before a case and after it.
QStringList Differences(const TProcessState& before, const TProcessState& after) {
    QStringList found;
    // Removed and changed variables come from before's entries; the loop after it finds the ones
    // the case added.
    for (const auto& [name, value] : before.Env) {
        const auto now = after.Env.find(name);
        if (now == after.Env.end())
            found << QStringLiteral("the variable %1 removed").arg(QString::fromStdString(name));
        else if (now->second != value)
            found << QStringLiteral("the variable %1 changed from \"%2\" to \"%3\"")
                         .arg(QString::fromStdString(name), QString::fromStdString(value),
                              QString::fromStdString(now->second));
    }
    for (const auto& [name, value] : after.Env)
        if (!before.Env.count(name))
            found << QStringLiteral("the variable %1 set to \"%2\"")
                         .arg(QString::fromStdString(name), QString::fromStdString(value));
    // Generic in its arguments so one check serves strings, lists, mode_t, bool, QPoint and the
    // language; each type needs only operator!=.
    const auto compare = [&found](const char* what, const auto& was, const auto& is) {
        if (was != is)
            found << QStringLiteral("%1 changed").arg(QLatin1String(what));
    };
    compare("the current folder", before.Cwd, after.Cwd);
    compare("the umask", before.Umask, after.Umask);
    compare("the temporary folder", before.Temp, after.Temp);
    compare("the folder of the native settings", before.SettingsNative, after.SettingsNative);
    compare("the folder of the ini settings", before.SettingsIni, after.SettingsIni);
    compare("the program folder", before.Program, after.Program);
    compare("the program's names", before.Names, after.Names);
    compare("the default locale", before.Locale, after.Locale);
    compare("the language of the texts", before.Language, after.Language);
    compare("the format settings", before.Formats, after.Formats);
    compare("the style", before.Style, after.Style);
    compare("the style services", before.StyleServices, after.StyleServices);
    compare("the program's font", before.Font, after.Font);
    compare("the mouse position", before.Cursor, after.Cursor);
    if (!before.Grabbed && after.Grabbed)
        found << QStringLiteral("a grab, popup or modal window left active");
    for (const QString& window : after.Windows)
        if (!before.Windows.contains(window))
            found << QStringLiteral("the window %1 left open").arg(window);
    return found;
}

// Puts back all that the check compares, so that the cases after it start
// from the state they expect.
void Restore(const TProcessState& before) {
    // Variables the case added are removed first, then removed or changed ones are set back.
    // Unchanged ones are not touched.
    const auto now = Environment();
    for (const auto& [name, value] : now)
        if (!before.Env.count(name))
            ::unsetenv(name.c_str());
    for (const auto& [name, value] : before.Env) {
        const auto it = now.find(name);
        if (it == now.end() || it->second != value)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Called whatever changed, so the C library reads TZ again if it was among the variables.
    tzset();
    QDir::setCurrent(before.Cwd);
    ::umask(before.Umask);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, before.SettingsNative);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, before.SettingsIni);
    // An empty folder is tried first; the saved path is set explicitly only when ProgramFolder()
    // still differs after that.
    if (ProgramFolder() != before.Program) {
        SetProgramFolder(QString());
        if (ProgramFolder() != before.Program)
            SetProgramFolder(before.Program);
    }
    // The indices follow the order Names is built in: application name, organization, domain,
    // version.
    QCoreApplication::setApplicationName(before.Names[0]);
    QCoreApplication::setOrganizationName(before.Names[1]);
    QCoreApplication::setOrganizationDomain(before.Names[2]);
    QCoreApplication::setApplicationVersion(before.Names[3]);
    QCursor::setPos(before.Cursor);
    QLocale::setDefault(QLocale(before.Locale));
    SetTranslateLanguage(before.Language);
    SetFormatSettings(before.FormatValues);
    // Style services are set before the style, and each is changed only when it differs from the
    // snapshot.
    if (TStyleManager::Enabled() != before.StyleServices)
        TStyleManager::SetEnabled(before.StyleServices);
    if (TStyleManager::ActiveStyleName() != before.Style)
        TStyleManager::SetStyle(before.Style);
    if (QApplication::font() != before.FontValue)
        QApplication::setFont(before.FontValue);
    // Grabs go with their windows; a window the case left open is hidden.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    // Windows the case left visible are hidden, not deleted, and are matched to the snapshot by
    // label.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !before.Windows.contains(WindowLabel(widget)))
            widget->hide();
}

class TProcessStateWatch : public ::testing::EmptyTestEventListener {
    // A fresh snapshot replaces the previous case's at every start.
    void OnTestStart(const ::testing::TestInfo&) override { FBefore = TProcessState(); }
    // Called before the result printer's (end events go to listeners in reverse
    // order), so that the failure is the case's own.
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Windows closed with deleteLater() are gone once their events are sent.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The snapshot is taken only after deferred deletions run, so windows already on their way
        // out are not reported.
        const QStringList found = Differences(FBefore, TProcessState());
        if (found.isEmpty())
            return;
        ADD_FAILURE() << "The case leaves the process changed for the cases after it: "
                      << found.join(QStringLiteral("; ")).toStdString();
        // Runs only when something differed, so a clean case leaves the process untouched.
        Restore(FBefore);
    }
    TProcessState FBefore;
};

} // namespace

// The listener list takes ownership of the watch.
void WatchProcessState() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TProcessStateWatch);
}
