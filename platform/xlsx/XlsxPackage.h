#pragma once

// The zip container of an .xlsx workbook, read and written in memory. The
// reader takes files from outside (templates the user may have edited or been
// sent): every size is checked against what the archive says and against caps,
// and every error names the workbook and the part.

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <vector>

COURTNOTE_EXCEPTION(EXlsxError, Exception)

struct TXlsxPart {
    QString Name; // as in the archive: "xl/workbook.xml"
    QByteArray Data;
};

// The parts in archive order.
class TXlsxPackage {
public:
    std::vector<TXlsxPart> Parts;

    // The part of that name (exact, as zip names are), or null.
    TXlsxPart* Find(const QString& name);
    const TXlsxPart* Find(const QString& name) const;
    // Adds a part at the end, or replaces the data of the part of that name.
    void Put(const QString& name, const QByteArray& data);
    void Remove(const QString& name);
};

// Limits of the reader: a workbook beyond them is refused, not read.
struct TXlsxLimits {
    qint64 MaxParts = 4096;
    qint64 MaxPartSize = 64ll << 20;   // uncompressed bytes of one part
    qint64 MaxTotalSize = 256ll << 20; // uncompressed bytes of all parts
    // What filling a template may add: a small template can ask for far more
    // through its bands (a wide band, many records) and its tags.
    qint64 MaxAddedCells = 500000;    // cells, rows and merged ranges of the band copies
    qint64 MaxAddedText = 64ll << 20; // characters of the texts the tags make
    // Bytes of sheet XML the band copies add (rows, cells, formulas; each copy
    // as large as the band's rows), and the texts of shared formulas written
    // out in each of their cells where rows move under them (one long formula
    // given to a column): a few cells with long formulas cost what many plain
    // ones do, since every copied formula is read and rewritten, at some
    // tenths of a second and tens of megabytes of memory per megabyte.
    // 16 MB keeps the worst fill to seconds and well under a gigabyte; the
    // shipped templates add a few kilobytes per record.
    qint64 MaxAddedBytes = 16ll << 20;
    // Bytes of the workbook the bands walk: each band that adds rows walks the
    // sheets, charts and names once to move what lies below it, so a few
    // bands over a large workbook cost what many over a small one do.
    qint64 MaxBandWork = 256ll << 20;
};

// Reads every part of the archive. Raises EXlsxError naming the workbook
// (fileName) and, where one is concerned, the part: not a zip archive, a
// damaged or encrypted entry, a part over the caps, a size that differs from
// what the archive states, a duplicate or unsafe name.
TXlsxPackage ReadXlsxPackage(const QByteArray& bytes, const QString& fileName,
                             const TXlsxLimits& limits = {});

// The archive of the parts, in their order, deflated, with a fixed time stamp
// so that the same parts give the same bytes.
QByteArray WriteXlsxPackage(const TXlsxPackage& package);
