#pragma once

// A program tree in a temporary folder (<root>/bin, <root>/Templates, ...) with
// the user's settings kept beside it, the settings objects created afresh for
// each test and the locale pinned.

#include "model/CNConfig.h"
#include "platform/os/Folders.h"
#include "platform/ui/Application.h"

#include "support/ProcessGuards.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

class SettingsTest : public ::testing::Test {
protected:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(FRoot.isValid());
        FSavedLocale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("it_IT")));
        QDir().mkpath(Bin());
        SetProgramFolder(Bin());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Root("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Root("user"));
        FreeCNSettings();
    }
    void TearDown() override {
        FreeCNSettings();
        SetProgramFolder(QString());
        QLocale::setDefault(FSavedLocale);
    }

    QString Root(const QString& sub = {}) const {
        return sub.isEmpty() ? FRoot.path() : FRoot.path() + QLatin1Char('/') + sub;
    }
    QString Bin() const { return Root("bin"); }

    static QString Fixture(const QString& name) {
        return QStringLiteral(COURTNOTE_FIXTURES_DIR "/settings/") + name;
    }
    void CopyTo(const QString& source, const QString& target) {
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    void UseSettingsFixture() { CopyTo(Fixture("Courtnote.ini"), Bin() + "/Courtnote.ini"); }

    // The user's store as another program would read it.
    std::unique_ptr<QSettings> UserStore() const {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Velmar",
                                           "Courtnote");
    }

private:
    QTemporaryDir FRoot;
    QLocale FSavedLocale;
};
