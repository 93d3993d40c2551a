/*
 * Computes digests through OpenSSL, either in one call or over pieces added in order. The running
 * form keeps one flag beside its OpenSSL context: a failed allocation, start or update clears it,
 * and later calls then do nothing more.
 */
#include "Digests.h"

#include <openssl/evp.h>

namespace Digests {

struct Running::Context
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    bool ok = context != nullptr;
    ~Context() { EVP_MD_CTX_free(context); }
};

Running::Running(Kind kind) : m_context(std::make_unique<Context>())
{
    const EVP_MD *method = kind == Kind::Md5 ? EVP_md5() : EVP_sha256();
    m_context->ok = m_context->ok && EVP_DigestInit_ex(m_context->context, method, nullptr) == 1;
}

Running::~Running() = default;

bool Running::add(QByteArrayView bytes)
{
    // An empty piece adds nothing to the digest and just reports the current state.
    if (m_context->ok && !bytes.isEmpty())
        m_context->ok = EVP_DigestUpdate(m_context->context, bytes.data(), size_t(bytes.size())) == 1;
    return m_context->ok;
}

QByteArray Running::result()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!m_context->ok || EVP_DigestFinal_ex(m_context->context, digest, &size) != 1)
        return QByteArray();
    // A finished context takes no more bytes, so a later add answers false and a second result is
    // empty.
    m_context->ok = false;
    return QByteArray(reinterpret_cast<const char *>(digest), qsizetype(size));
}

QByteArray sha256(QByteArrayView bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), size_t(bytes.size()), digest, &size, EVP_sha256(), nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(digest), qsizetype(size));
}

} // namespace Digests
