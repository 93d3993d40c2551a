#pragma once

// Digests of bytes through OpenSSL, which uses the processor's SHA and AES instructions:
// several times the speed of QCryptographicHash on camera photos and card databases.
// The digests are the standard ones, byte for byte.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace Digests {

// The 32-byte SHA-256 of the bytes; empty when OpenSSL fails.
QByteArray sha256(QByteArrayView bytes);

// A digest taken over bytes handed in pieces.
class Running
{
public:
    enum class Kind { Md5, Sha256 };
    explicit Running(Kind kind);
    ~Running();
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    // False once OpenSSL failed; the result is then empty.
    bool add(QByteArrayView bytes);
    QByteArray result();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace Digests
