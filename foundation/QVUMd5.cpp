#include "foundation/QVUMd5.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

constexpr std::uint32_t RotateLeft(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Sines table of RFC 1321.
constexpr std::uint32_t T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Shifts of the four passes.
constexpr int S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr qint64 FilePiece = 1024 * 1024;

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
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (qint64 i = 0; i < count; ++i)
        AddByte(bytes[i]);
    return count > 0 ? count : 0;
}

qint64 TQVMd5Stream::Seek(qint64 /*offset*/, TSeekOrigin /*origin*/) {
    return 0;
}

void TQVMd5Stream::SetSize(qint64 /*newSize*/) {}

void TQVMd5Stream::Reset() {
    FBlockCount = 0;
    FByteCount = 0;
    std::fill(std::begin(FBlock), std::end(FBlock), 0u);
    FA = 0x67452301;
    FB = 0xefcdab89;
    FC = 0x98badcfe;
    FD = 0x10325476;
}

void TQVMd5Stream::AddByte(std::uint8_t value) {
    FBlock[FByteCount / 4] |= std::uint32_t(value) << (8 * (FByteCount % 4));
    if (++FByteCount == 64) {
        TransformBlock();
        ++FBlockCount;
        FByteCount = 0;
        std::fill(std::begin(FBlock), std::end(FBlock), 0u);
    }
}

void TQVMd5Stream::TransformBlock() {
    std::uint32_t a = FA, b = FB, c = FC, d = FD;
    for (int i = 0; i < 64; ++i) {
        const int pass = i / 16;
        std::uint32_t f = 0;
        int k = 0;
        switch (pass) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const std::uint32_t rotated = b + RotateLeft(a + f + FBlock[k] + T[i], S[pass][i % 4]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    FA += a;
    FB += b;
    FC += c;
    FD += d;
}

TMd5Digest TQVMd5Stream::Digest() {
    const std::uint64_t bits = FBlockCount * 512u + std::uint64_t(FByteCount) * 8u;
    AddByte(0x80);
    if (FByteCount > 56)
        for (int i = 0; i < 8; ++i)
            AddByte(0);
    while (FByteCount != 56)
        AddByte(0);
    for (int i = 0; i < 8; ++i)
        AddByte(static_cast<std::uint8_t>(bits >> (8 * i)));

    TMd5Digest digest;
    const std::uint32_t words[4] = {FA, FB, FC, FD};
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i)
            digest[4 * w + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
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
        for (qint64 remaining = file.Size(); remaining > 0;) {
            const qint64 n = std::min(remaining, FilePiece);
            file.ReadBuffer(buffer.get(), n);
            md5.WriteBuffer(buffer.get(), n);
            remaining -= n;
        }
        return Md5DigestToHex(md5.Digest());
    } catch (const Exception& e) {
        throw Exception(Format(QStringLiteral("%s (%s)"), {e.Message(), fileName}));
    } catch (const std::exception& e) {
        throw Exception(Format(QStringLiteral("%s (%s)"), {QString::fromUtf8(e.what()), fileName}));
    }
}
