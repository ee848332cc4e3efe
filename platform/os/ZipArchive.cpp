/*
 * Unpacks a zip archive into a folder with libzip, in two passes over its entries. The first pass
 * turns each entry name into a target path under the folder. Before anything is written, it throws
 * EReadError for any name that is absolute, has a drive or a ".." part, is a Unix link, or cleans
 * to a path outside the folder. The second pass makes each target's folder and checks that its
 * real path stays under the folder's real path. It then streams the entry's data through a
 * QSaveFile that takes its place only when committed.
 */
#include "platform/os/ZipArchive.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

struct TZipCloser {
    // zip_discard closes the archive without writing anything back, which fits one opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// A name that stays inside the folder it is extracted to: relative, no ".."
// part, no drive, no backslash tricks.
bool IsSafeEntryName(const QString& name) {
    // Rooted names ("/etc/x", "\x") and names that hold a null character are refused outright.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char('\0')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false; // "C:..."
    // Backslashes count as separators too, so "a\..\b" is refused just like "a/../b". Empty parts
    // left by doubled slashes are skipped.
    const QStringList parts = QString(name)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

bool IsLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return false;
    // For entries made on Unix, the upper 16 bits of the external attributes hold the file's mode.
    // Entries from other systems, or whose attributes cannot be read, are taken as not links.
    const mode_t mode = mode_t(attributes >> 16);
    return S_ISLNK(mode);
}

struct TEntry {
    zip_uint64_t Index;
    QString Target; // full path inside the folder
    bool Folder;
};

} // namespace

void ExtractZipArchive(const QString& archiveName, const QString& folder) {
    int error = 0;
    std::unique_ptr<zip_t, TZipCloser> archive(
        zip_open(QFile::encodeName(archiveName).constData(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw EFOpenError(Format("Cannot open file \"%s\". %s", {archiveName, reason}));
    }

    // Every entry is checked before anything is written: an archive with one
    // entry that would leave the folder writes nothing at all.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    std::vector<TEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = zip_uint64_t(i);
        const char* raw = zip_get_name(archive.get(), index, 0);
        // A missing name becomes empty, which IsSafeEntryName refuses, so the whole archive is
        // refused.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        const QString target = QDir::cleanPath(
            root + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
        // The target is compared cleaned: "a/./b" becomes <root>/a/b and passes, while "./" cleans
        // to the root itself and fails, because the prefix test wants something strictly below
        // root.
        if (!IsSafeEntryName(name) || IsLinkEntry(archive.get(), index) ||
            !target.startsWith(root + QLatin1Char('/')))
            throw EReadError(Format("Archive \"%s\" holds an entry outside its folder: \"%s\"",
                                    {archiveName, name}));
        // A name ending in "/" marks a folder entry, for which only the folder is made.
        entries.push_back({index, target, name.endsWith(QLatin1Char('/'))});
    }

    if (!QDir().mkpath(root))
        throw EFCreateError(Format("Cannot create folder \"%s\"", {root}));
    for (const TEntry& entry : entries) {
        const QString dir = entry.Folder ? entry.Target : QFileInfo(entry.Target).path();
        if (!QDir().mkpath(dir))
            throw EFCreateError(Format("Cannot create folder \"%s\"", {dir}));
        // A link already in the folder must not carry a file out of it.
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        const QString realDir = QFileInfo(dir).canonicalFilePath();
        if (realDir != realRoot && !realDir.startsWith(realRoot + QLatin1Char('/')))
            throw EFCreateError(Format("Cannot create folder \"%s\"", {dir}));
        if (entry.Folder)
            continue;
        // A link standing at the file's own name is refused rather than written at.
        if (QFileInfo(entry.Target).isSymLink())
            throw EFCreateError(Format("Cannot create file \"%s\"", {entry.Target}));

        std::unique_ptr<zip_file_t, TZipFileCloser> in(
            zip_fopen_index(archive.get(), entry.Index, 0));
        if (!in)
            throw EReadError(Format(
                "Cannot read \"%s\" from archive \"%s\". %s",
                {entry.Target, archiveName, QString::fromLocal8Bit(zip_strerror(archive.get()))}));
        // QSaveFile writes to a temporary file and puts it at the target only on commit. If an
        // exception leaves this scope first, the target is left as it was.
        QSaveFile out(entry.Target);
        if (!out.open(QIODevice::WriteOnly))
            throw EFCreateError(
                Format("Cannot create file \"%s\". %s", {entry.Target, out.errorString()}));
        char buffer[65536];
        for (;;) {
            // zip_fread returns how many bytes it read: 0 at the end of the entry's data, and a
            // negative value on error.
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0)
                throw EReadError(Format("Cannot read \"%s\" from archive \"%s\". %s",
                                        {entry.Target, archiveName,
                                         QString::fromLocal8Bit(zip_file_strerror(in.get()))}));
            if (n == 0)
                break;
            if (out.write(buffer, n) != n)
                throw EWriteError(
                    Format("Cannot write file \"%s\". %s", {entry.Target, out.errorString()}));
        }
        if (!out.commit())
            throw EWriteError(
                Format("Cannot write file \"%s\". %s", {entry.Target, out.errorString()}));
    }
}
