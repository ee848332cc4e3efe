#pragma once

// MD5 (RFC 1321) as a write-only stream: every byte written goes into the
// digest; reading Digest finishes it and starts over. Qt's hash does the
// arithmetic; the stream gathers the bytes into 64-byte blocks for it.

#include "platform/rtl/Classes.h"

#include <QCryptographicHash>
#include <QString>

#include <array>
#include <cstdint>

using TMd5Digest = std::array<std::uint8_t, 16>;

class TQVMd5Stream : public TStream {
public:
    TQVMd5Stream();

    qint64 Read(void* buffer, qint64 count) override;        // reads nothing
    qint64 Write(const void* buffer, qint64 count) override; // adds every byte
    qint64 Seek(qint64 offset, TSeekOrigin origin) override; // cannot be positioned
    void SetSize(qint64 newSize) override;                   // has no size

    virtual void AddByte(std::uint8_t value);
    // Finishes the digest and resets the stream.
    virtual TMd5Digest Digest();
    // The digest as 32 upper-case hexadecimal digits (also resets).
    virtual QString DigestString();
    virtual void Reset();

protected:
    // Hands the full current block to the hash.
    virtual void TransformBlock();

private:
    QCryptographicHash FHash{QCryptographicHash::Md5};
    std::uint64_t FBlockCount = 0; // complete 64-byte blocks
    int FByteCount = 0;            // bytes in the current block
    std::uint8_t FBlock[64] = {};
};

// Upper-case hexadecimal MD5 of a file's contents; empty when the name is empty
// or the file does not exist. A read error raises Exception "<message> (<file>)".
QString GetFileMD5(const QString& fileName);
