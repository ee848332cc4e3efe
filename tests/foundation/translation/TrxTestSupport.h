#pragma once

// Helpers of the translation tests: a scratch repository folder, translation
// files written through the engine's own classes, and the engine reset to the
// state the other tests expect (English, no repository).

#include "foundation/QVMultiLanguage.h"
#include "foundation/QVTrxClientDataSet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace trxtest {

struct TMessageEntry {
    QString Key;
    QString Original;
    QString Translation;
    QString Status;
};

inline QString UnitFileName(const QString& repository, TAppLanguage language,
                            const QString& section) {
    return repository + AppLanguageCode(language) + QStringLiteral("/Units/") + section +
           QStringLiteral(".xml");
}

// Writes a message file of the repository with the given entries.
inline void WriteUnitFile(const QString& repository, TAppLanguage language, const QString& section,
                          const std::vector<TMessageEntry>& entries) {
    const QString fileName = UnitFileName(repository, language, section);
    QFile::remove(fileName);
    TCDSTranslator translator(nullptr, language, fileName);
    translator.OpenCDS();
    for (const TMessageEntry& entry : entries) {
        translator.Append();
        translator.TypeField()->SetAsStringValue(QStringLiteral("M"));
        translator.CompNameField()->SetAsStringValue(QStringLiteral("Message"));
        translator.PropNameField()->SetAsStringValue(entry.Key);
        translator.OrigValueField()->SetAsStringValue(entry.Original);
        translator.TrxField()->SetAsStringValue(entry.Translation);
        translator.StatusField()->SetAsStringValue(entry.Status);
        translator.DeletedField()->SetAsBooleanValue(false);
        translator.Post();
    }
    translator.SaveReformatXMLUTF8(true);
}

inline QByteArray ReadFileBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline void WriteFileBytes(const QString& fileName, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Back to the state every other test runs in.
inline void ResetEngine() {
    InitMultiLanguage(QString(), mlEnglish, false, mlEnglish);
}

} // namespace trxtest
