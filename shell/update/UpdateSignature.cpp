/*
 * Checks a detached signature over a version line followed by an installer's bytes, and produces
 * the same byte sequence for signing. SignedVersionLine supplies the leading line to both
 * directions, so a change there alters what is signed and what is verified together. The overloads
 * funnel into the last one, which feeds a digest block by block and reports the outcome as a
 * Status.
 */
#include "UpdateSignature.h"

#include "UpdateVersion.h"

#include <QBuffer>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// Takes the oldest entry off OpenSSL's error queue, so a second call gives the next one.
QString lastOpenSslError()
{
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

QByteArray SignedVersionLine(const QString &version)
{
    return version.toUtf8() + '\n';
}

// Reads from the device's current position without rewinding, so the installer must be open and at
// its start. On false the sink may already hold part of the bytes.
bool WriteSignedBytes(const QString &version, QIODevice &installer,
                      const std::function<bool(const QByteArray &)> &sink)
{
    if (!ParseUpdateVersion(version) || version.contains(QLatin1Char('\n')))
        return false;
    if (!sink(SignedVersionLine(version)))
        return false;
    while (!installer.atEnd()) {
        const QByteArray block = installer.read(1 << 20);
        // An empty block before the end means a failed read; without this test the loop could spin
        // forever.
        if (block.isEmpty() || !sink(block))
            return false;
    }
    return true;
}

Status VerifyInstallerSignature(const QString &version, QIODevice &installer, const QByteArray &signature,
                                const QByteArray &publicKeyPem)
{
    if (!ParseUpdateVersion(version) || version.contains(QLatin1Char('\n')))
        return Status::failure(QStringLiteral("%1 is not an update version").arg(version));
    return VerifyDetachedSignature(SignedVersionLine(version), installer, signature, publicKeyPem);
}

Status VerifyDetachedSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKeyPem)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return VerifyDetachedSignature(QByteArray(), buffer, signature, publicKeyPem);
}

Status VerifyDetachedSignature(const QByteArray &prefix, QIODevice &data, const QByteArray &signature,
                               const QByteArray &publicKeyPem)
{
    if (signature.isEmpty())
        return Status::failure(QStringLiteral("the signature is empty"));
    // The BIO reads the caller's bytes in place, so publicKeyPem must stay unchanged while it is
    // in use.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())),
                                                  &BIO_free);
    if (!bio)
        return Status::failure(lastOpenSslError());
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                            &EVP_PKEY_free);
    if (!key)
        return Status::failure(QStringLiteral("the public key cannot be read: ") + lastOpenSslError());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return Status::failure(lastOpenSslError());
    const auto update = [&](const QByteArray &block) {
        return EVP_DigestVerifyUpdate(context.get(), block.constData(), size_t(block.size())) == 1;
    };
    // The prefix must enter the digest before the device's data, in the order of signing; an empty
    // prefix adds nothing.
    bool ok = update(prefix);
    while (ok && !data.atEnd()) {
        const QByteArray block = data.read(1 << 20);
        if (block.isEmpty())
            return Status::failure(QStringLiteral("the download cannot be read: ") + data.errorString());
        ok = update(block);
    }
    if (!ok)
        return Status::failure(lastOpenSslError());
    const int verified = EVP_DigestVerifyFinal(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                               size_t(signature.size()));
    // OpenSSL gives 1 for a match, 0 for a mismatch and other values for errors; whatever is not 1
    // is refused. The queue is emptied so that a later failure does not report this one's error.
    if (verified != 1) {
        ERR_clear_error();
        return Status::failure(QStringLiteral("the signature does not match"));
    }
    return Status::success();
}
