/*
 * Makes a fresh Ed25519 key pair with libsodium when constructed, and signs content with its
 * secret key as a detached signature, returned as Base64 followed by a newline.
 */
#include "UpdateKeys.h"

#include <sodium.h>

#include <stdexcept>

TUpdateKeys::TUpdateKeys() : FPublic(crypto_sign_PUBLICKEYBYTES, '\0'), FSecret(crypto_sign_SECRETKEYBYTES, '\0')
{
    // libsodium must be initialised before the key pair is made; if that fails, the constructor
    // throws and no keys exist.
    if (sodium_init() < 0)
        throw std::runtime_error("sodium_init failed");
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(FPublic.data()),
                        reinterpret_cast<unsigned char *>(FSecret.data()));
}

QByteArray TUpdateKeys::SignatureLine(const QByteArray &pContent) const
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(pContent.constData()),
                         static_cast<unsigned long long>(pContent.size()),
                         reinterpret_cast<const unsigned char *>(FSecret.constData()));
    return signature.toBase64() + '\n';
}
