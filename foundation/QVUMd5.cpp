/*
 * Computes MD5 digests by passing bytes written to a stream into Qt's MD5 hash, and hashes whole
 * files through that stream. Write tops up a partly filled 64-byte block one byte at a time, hands
 * whole blocks straight to the hash and keeps the tail in the block buffer. Digest adds the
 * buffered tail, takes the result and resets, so one stream can hash several inputs in turn.
 */
#include "foundation/QVUMd5.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

// Files are read in pieces of one mebibyte, so memory use stays the same whatever the file size.
constexpr qint64 FilePiece = 1024 * 1024;

// The 16 digest bytes become 32 upper-case hexadecimal digits.
QString Md5DigestToHex(const TMd5Digest& digest) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()))
            .toHex()
            .toUpper());
}

} // namespace

TQVMd5Stream::TQVMd5Stream() {
    Reset();
}

qint64 TQVMd5Stream::Read(void* /*buffer*/, qint64 /*count*/) {
    return 0;
}

qint64 TQVMd5Stream::Write(const void* buffer, qint64 count) {
    if (count <= 0)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    qint64 at = 0;
    // The current block first, then whole blocks straight from the buffer.
    while (at < count && FByteCount != 0)
        AddByte(bytes[at++]);
    // Example: 150 bytes written with 10 already buffered: 54 go through AddByte and complete a
    // block, one whole block of 64 goes to the hash directly, and the last 32 wait in the block.
    const qint64 blocks = (count - at) / 64;
    if (blocks > 0) {
        FHash.addData(QByteArrayView(bytes + at, blocks * 64));
        FBlockCount += std::uint64_t(blocks);
        at += blocks * 64;
    }
    while (at < count)
        AddByte(bytes[at++]);
    return count;
}

qint64 TQVMd5Stream::Seek(qint64 /*offset*/, TSeekOrigin /*origin*/) {
    return 0;
}

void TQVMd5Stream::SetSize(qint64 /*newSize*/) {}

void TQVMd5Stream::Reset() {
    FHash.reset();
    FBlockCount = 0;
    FByteCount = 0;
}

void TQVMd5Stream::AddByte(std::uint8_t value) {
    FBlock[FByteCount] = value;
    if (++FByteCount == 64) {
        TransformBlock();
        ++FBlockCount;
        FByteCount = 0;
    }
}

void TQVMd5Stream::TransformBlock() {
    FHash.addData(QByteArrayView(FBlock, 64));
}

TMd5Digest TQVMd5Stream::Digest() {
    // The hash pads and appends the length itself.
    FHash.addData(QByteArrayView(FBlock, FByteCount));
    // The digest is copied out before Reset, since the view refers to the hash's own result.
    const QByteArrayView result = FHash.resultView();
    TMd5Digest digest;
    std::copy(result.begin(), result.end(), reinterpret_cast<char*>(digest.data()));
    Reset();
    return digest;
}

QString TQVMd5Stream::DigestString() {
    return Md5DigestToHex(Digest());
}

QString GetFileMD5(const QString& fileName) {
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return QString();
    try {
        TFileStream file(fileName, fmOpenRead);
        TQVMd5Stream md5;
        const auto buffer = std::make_unique<char[]>(FilePiece);
        // An empty file skips the loop and yields the digest of no bytes.
        for (qint64 remaining = file.Size(); remaining > 0;) {
            const qint64 n = std::min(remaining, FilePiece);
            file.ReadBuffer(buffer.get(), n);
            md5.WriteBuffer(buffer.get(), n);
            remaining -= n;
        }
        return Md5DigestToHex(md5.Digest());
    } catch (const Exception& e) {
        // Both kinds of failure come back as an Exception that names the file.
        throw Exception(Format(QStringLiteral("%s (%s)"), {e.Message(), fileName}));
    } catch (const std::exception& e) {
        throw Exception(Format(QStringLiteral("%s (%s)"), {QString::fromUtf8(e.what()), fileName}));
    }
}
