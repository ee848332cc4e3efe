#pragma once

// Process-wide state a test changes for its own time and puts back however it
// ends (a failed ASSERT returns early): environment variables, the folders of
// the user's settings, the mouse position and the current folder. Cases share
// their process, so what one leaves behind decides another's result.

#include <QByteArray>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <QSettings>
#include <QString>

#include <cstring>
#include <ctime>
#include <initializer_list>
#include <vector>

// Environment variables set or removed while the guard lives; each comes back
// as it was, a variable that was not set is removed again. The zone (TZ) is
// read again by the C library at each change.
class TEnvGuard {
public:
    TEnvGuard() = default;
    // Saves the variables only (the test sets them itself).
    explicit TEnvGuard(std::initializer_list<const char*> names) {
        for (const char* name : names)
            Save(name);
    }
    ~TEnvGuard() {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->Had)
                qputenv(it->Name, it->Value);
            else
                qunsetenv(it->Name);
            Changed(it->Name);
        }
    }
    TEnvGuard(const TEnvGuard&) = delete;
    TEnvGuard& operator=(const TEnvGuard&) = delete;

    void Set(const char* name, const QByteArray& value) {
        Save(name);
        qputenv(name, value);
        Changed(name);
    }
    void Set(const char* name, const QString& value) { Set(name, value.toLocal8Bit()); }
    void Unset(const char* name) {
        Save(name);
        qunsetenv(name);
        Changed(name);
    }

private:
    struct TSaved {
        const char* Name;
        bool Had;
        QByteArray Value;
    };
    void Save(const char* name) {
        for (const TSaved& saved : FSaved)
            if (std::strcmp(saved.Name, name) == 0)
                return;
        FSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    static void Changed(const char* name) {
        if (std::strcmp(name, "TZ") == 0)
            tzset();
    }
    std::vector<TSaved> FSaved;
};

// The folder of the user's settings of a format, as QSettings uses it now
// (Qt keeps it without a getter: read back from a store's file name).
inline QString UserSettingsPath(QSettings::Format format) {
    const QSettings probe(format, QSettings::UserScope, QStringLiteral("courtnote-probe"),
                          QStringLiteral("probe"));
    return QFileInfo(QFileInfo(probe.fileName()).path()).path();
}

// The user's settings of both formats in a folder of the test's while the guard
// lives; the folders used before come back after.
class TSettingsPathGuard {
public:
    TSettingsPathGuard()
        : FNative(UserSettingsPath(QSettings::NativeFormat)),
          FIni(UserSettingsPath(QSettings::IniFormat)) {}
    explicit TSettingsPathGuard(const QString& folder) : TSettingsPathGuard() { Set(folder); }
    ~TSettingsPathGuard() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FNative);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FIni);
    }
    TSettingsPathGuard(const TSettingsPathGuard&) = delete;
    TSettingsPathGuard& operator=(const TSettingsPathGuard&) = delete;

    static void Set(const QString& folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }

private:
    QString FNative, FIni;
};

// The mouse goes back where it was: what a pane or a timer does depends on
// the pointer's place.
class TCursorGuard {
public:
    TCursorGuard() : FPos(QCursor::pos()) {}
    ~TCursorGuard() { QCursor::setPos(FPos); }
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    QPoint FPos;
};

// The current folder goes back to the one the test found.
class TCurrentFolderGuard {
public:
    TCurrentFolderGuard() : FFolder(QDir::currentPath()) {}
    explicit TCurrentFolderGuard(const QString& folder) : TCurrentFolderGuard() {
        QDir::setCurrent(folder);
    }
    ~TCurrentFolderGuard() { QDir::setCurrent(FFolder); }
    TCurrentFolderGuard(const TCurrentFolderGuard&) = delete;
    TCurrentFolderGuard& operator=(const TCurrentFolderGuard&) = delete;

private:
    QString FFolder;
};
