/*
 * Reads and writes the zip container of an xlsx workbook through libzip. A TXlsxPackage holds its
 * parts as an ordered list of named byte arrays, and Find, Put and Remove work on that list by
 * exact name. ReadXlsxPackage checks each entry's name, duplication, encryption and size against
 * the limits before reading it whole. Any failure throws EXlsxError naming the file and, where
 * known, the part. WriteXlsxPackage deflates each part into an in-memory archive with one fixed
 * timestamp, so the time of writing never enters the bytes, and returns that archive.
 */
#include "platform/xlsx/XlsxPackage.h"

#include <QSet>

#include <zip.h>

#include <ctime>
#include <memory>

namespace {

// These are deleters for unique_ptr. Discarding closes the archive without writing anything.
struct TZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct TZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct TZipSourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
// Holds the zip_error_t for the calls that report through one, and finishes it on every exit,
// including a throw.
struct TZipErrorGuard {
    zip_error_t Error;
    TZipErrorGuard() { zip_error_init(&Error); }
    ~TZipErrorGuard() { zip_error_fini(&Error); }
    QString Text() { return QString::fromLocal8Bit(zip_error_strerror(&Error)); }
};

// An empty part means the failure belongs to the whole file.
[[noreturn]] void Fail(const QString& fileName, const QString& part, const QString& reason) {
    if (part.isEmpty())
        throw EXlsxError(Format("Workbook \"%s\" cannot be read: %s", {fileName, reason}));
    throw EXlsxError(
        Format("Workbook \"%s\" cannot be read: part \"%s\": %s", {fileName, part, reason}));
}

// Part names stay relative and inside the package.
bool IsSafePartName(const QString& name) {
    // Absolute names, backslashes and NULs fail. For example, "xl/../a" fails on its ".." piece,
    // while "xl/a..b" passes.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return false;
    for (const QString& piece : name.split(QLatin1Char('/')))
        if (piece == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

// Searches linearly and returns the first part with the name. Put never adds a second part of the
// same name.
TXlsxPart* TXlsxPackage::Find(const QString& name) {
    for (TXlsxPart& part : Parts)
        if (part.Name == name)
            return &part;
    return nullptr;
}

const TXlsxPart* TXlsxPackage::Find(const QString& name) const {
    return const_cast<TXlsxPackage*>(this)->Find(name);
}

// Replaces the data in place, so the part keeps its position in the order. Otherwise it appends a
// new part.
void TXlsxPackage::Put(const QString& name, const QByteArray& data) {
    if (TXlsxPart* part = Find(name))
        part->Data = data;
    else
        Parts.push_back({name, data});
}

void TXlsxPackage::Remove(const QString& name) {
    // Removes every part with that name; a name that is not there changes nothing.
    std::erase_if(Parts, [&](const TXlsxPart& part) { return part.Name == name; });
}

TXlsxPackage ReadXlsxPackage(const QByteArray& bytes, const QString& fileName,
                             const TXlsxLimits& limits) {
    TZipErrorGuard error;
    std::unique_ptr<zip_source_t, TZipSourceFree> source(
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error.Error));
    if (!source)
        Fail(fileName, {}, error.Text());
    std::unique_ptr<zip_t, TZipDiscard> archive(
        zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error.Error));
    if (!archive)
        Fail(fileName, {}, error.Text());
    // Released only after a successful open, because on failure the source is still this
    // function's to free.
    source.release(); // the archive owns it now

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // A negative count is libzip reporting an error.
    if (count < 0 || count > limits.MaxParts)
        Fail(fileName, {}, Format("%d entries (at most %d)", {count, limits.MaxParts}));

    TXlsxPackage package;
    QSet<QString> names;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Without a name and a size, the checks that follow cannot run.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            Fail(fileName, {}, Format("entry %d is damaged", {i}));
        const QString name = QString::fromUtf8(st.name);
        // Only an empty name ending in a slash is skipped as a folder; such a name with data goes
        // through the checks.
        if (name.endsWith(QLatin1Char('/')) && st.size == 0)
            continue; // a folder entry
        if (!IsSafePartName(name))
            Fail(fileName, name, QStringLiteral("the name leaves the package"));
        // Checked before the other limits, so a repeated name fails even when its size is within
        // them.
        if (names.contains(name))
            Fail(fileName, name, QStringLiteral("the part is there twice"));
        names.insert(name);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            Fail(fileName, name, QStringLiteral("the part is encrypted"));
        if (st.size > zip_uint64_t(limits.MaxPartSize))
            Fail(fileName, name,
                 Format("%d bytes (at most %d)", {qint64(st.size), limits.MaxPartSize}));
        // Sizes are summed before any data is read, so an excess fails before allocation. For
        // example, with a limit of 100, parts of 60 and 50 fail at the second.
        total += qint64(st.size);
        if (total > limits.MaxTotalSize)
            Fail(fileName, name,
                 Format("the parts exceed %d bytes together", {limits.MaxTotalSize}));

        std::unique_ptr<zip_file_t, TZipFileClose> in(
            zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!in)
            Fail(fileName, name, QString::fromLocal8Bit(zip_strerror(archive.get())));
        // Sized from the stated size, so the loop must fill it exactly; a stream that ends early
        // fails rather than leaving bytes uninitialized.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        qint64 done = 0;
        while (done < data.size()) {
            const zip_int64_t n =
                zip_fread(in.get(), data.data() + done, zip_uint64_t(data.size() - done));
            if (n < 0)
                Fail(fileName, name, QString::fromLocal8Bit(zip_file_strerror(in.get())));
            if (n == 0)
                Fail(fileName, name,
                     Format("%d bytes where the archive states %d", {done, qint64(st.size)}));
            done += n;
        }
        // Reading on to the end checks the stored checksum and that nothing follows.
        char extra = 0;
        const zip_int64_t n = zip_fread(in.get(), &extra, 1);
        if (n < 0)
            Fail(fileName, name, QString::fromLocal8Bit(zip_file_strerror(in.get())));
        if (n > 0)
            Fail(fileName, name,
                 Format("more bytes than the archive states (%d)", {qint64(st.size)}));
        package.Parts.push_back({name, data});
    }
    return package;
}

QByteArray WriteXlsxPackage(const TXlsxPackage& package) {
    TZipErrorGuard error;
    std::unique_ptr<zip_source_t, TZipSourceFree> target(
        zip_source_buffer_create(nullptr, 0, 0, &error.Error));
    if (!target)
        throw EXlsxError(Format("Cannot write the workbook: %s", {error.Text()}));
    zip_source_keep(target.get()); // survives the archive's close
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error.Error);
    if (!archive) {
        zip_source_free(target.get()); // the reference kept above
        throw EXlsxError(Format("Cannot write the workbook: %s", {error.Text()}));
    }
    std::unique_ptr<zip_t, TZipDiscard> open(archive);

    // 2000-01-01 12:00 in local time, which is what the entries store.
    std::tm stamp{};
    stamp.tm_year = 100;
    stamp.tm_mday = 1;
    stamp.tm_hour = 12;
    // A value of -1 lets mktime decide daylight saving for the local zone.
    stamp.tm_isdst = -1;
    const time_t mtime = std::mktime(&stamp);

    // After the open, errors come from the archive's own error state.
    auto fail = [&]() {
        throw EXlsxError(Format("Cannot write the workbook: %s",
                                {QString::fromLocal8Bit(zip_strerror(archive))}));
    };
    for (const TXlsxPart& part : package.Parts) {
        zip_source_t* data =
            zip_source_buffer(archive, part.Data.constData(), zip_uint64_t(part.Data.size()), 0);
        if (!data)
            fail();
        const zip_int64_t index =
            zip_file_add(archive, part.Name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes the source only on success, so on failure it is still this
            // function's to free.
            zip_source_free(data);
            fail();
        }
        // Every part is deflated and given the same modification time.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0) != 0)
            fail();
    }
    // The entries are compressed and written into target only here.
    if (zip_close(archive) != 0)
        fail();
    open.release(); // closed

    zip_source_t* src = target.get();
    zip_stat_t st;
    zip_stat_init(&st);
    // The source must be opened before the bytes that the close left in it can be read back.
    if (zip_source_stat(src, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(src) != 0)
        throw EXlsxError(QStringLiteral("Cannot write the workbook: the archive is lost"));
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(src, bytes.data(), st.size);
    zip_source_close(src);
    // A short read would give a truncated archive, so it throws instead.
    if (n != zip_int64_t(st.size))
        throw EXlsxError(QStringLiteral("Cannot write the workbook: the archive is lost"));
    return bytes;
}
