// Any bytes as what the update server sends: the version text reads strictly (a text
// read gives back the same four numbers when written again, and no version is newer
// than itself or both newer and older), and as a detached signature or a public key
// file nothing verifies but the key's own signature.

#include "shell/update/UpdateSignature.h"
#include "shell/update/UpdateVersion.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// One key for the whole run, with its public PEM and a good signature of the installer.
struct Signer
{
    Signer()
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char *text = nullptr;
        const long length = BIO_get_mem_data(bio, &text);
        publicPem = QByteArray(text, length);
        BIO_free(bio);
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        size_t size = 0;
        EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key);
        EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char *>(installer.constData()),
                       size_t(installer.size()));
        signature.resize(qsizetype(size));
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(installer.constData()), size_t(installer.size()));
        signature.resize(qsizetype(size));
        EVP_MD_CTX_free(context);
    }
    // Whether a PEM text holds this key.
    bool holdsKey(const QByteArray &pem) const
    {
        BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        EVP_PKEY *read = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        const bool same = read && EVP_PKEY_eq(read, key) == 1;
        EVP_PKEY_free(read);
        BIO_free(bio);
        return same;
    }
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    const QByteArray installer = QByteArrayLiteral("installer bytes");
    QByteArray publicPem;
    QByteArray signature;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Signer signer;
    check(VerifyDetachedSignature(signer.installer, signer.signature, signer.publicPem).ok());
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    switch (data[0] % 3) {
    case 0: {
        const QString text = QString::fromUtf8(bytes);
        if (const std::optional<UpdateVersionNumbers> numbers = ParseUpdateVersion(text)) {
            std::uint16_t words[4];
            for (int i = 0; i < 4; ++i) {
                check((*numbers)[size_t(i)] >= 0);
                words[i] = std::uint16_t((*numbers)[size_t(i)]);
            }
            if (std::all_of(numbers->begin(), numbers->end(), [](int n) { return n <= 0xFFFF; }))
                check(ParseUpdateVersion(UpdateVersionText(words)) == numbers);
        }
        const qsizetype half = text.size() / 2;
        const QString latest = text.left(half);
        const QString current = text.mid(half);
        check(!IsNewerVersion(text, text));
        check(!(IsNewerVersion(latest, current) && IsNewerVersion(current, latest)));
        break;
    }
    case 1:
        // A signature that is not the key's own never verifies.
        if (bytes != signer.signature)
            check(!VerifyDetachedSignature(signer.installer, bytes, signer.publicPem).ok());
        break;
    default:
        // Any public key file: refused or a key, never a crash; the installer's
        // signature verifies only with its own key.
        if (VerifyDetachedSignature(signer.installer, signer.signature, bytes).ok())
            check(signer.holdsKey(bytes));
        break;
    }
    return 0;
}
