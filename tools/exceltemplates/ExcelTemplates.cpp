// Zips the XML parts of an Excel template kept in the sources into its .xlsx
// file, through the engine's own writer, so that the template the program
// ships is exactly what the engine reads.
//
//   exceltemplates PARTS_FOLDER OUTPUT_XLSX

#include "platform/xlsx/XlsxPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: exceltemplates PARTS_FOLDER OUTPUT_XLSX\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);
    QStringList names;
    for (QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        names << folder.relativeFilePath(it.next());
    // The content types first, then the package's relationships, as Office writes them.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        auto rank = [](const QString& n) {
            return n == QLatin1String("[Content_Types].xml") ? 0 : n.startsWith("_rels/") ? 1 : 2;
        };
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    TXlsxPackage package;
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "exceltemplates: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        package.Put(name, file.readAll());
    }
    try {
        QSaveFile out(output);
        const QByteArray bytes = WriteXlsxPackage(package);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            std::fprintf(stderr, "exceltemplates: cannot write %s\n", qPrintable(output));
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "exceltemplates: %s\n", e.what());
        return 1;
    }
    return 0;
}
