/*
 * Supplies the public key and checks detached Ed25519 signatures with libsodium. TrustedUpdateKey
 * prefers the key file beside the executable; without one it takes the key set by
 * SetMakerUpdateKey, or else the compiled one. Every base64 text goes through DecodeBase64Exactly,
 * so a key or signature of the wrong length turns into an empty array, which the callers treat as
 * no key or no signature.
 */
#include "RWUpdateSignature.h"

#include "RWExceptions.h"
#include "RWProgram.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <optional>

namespace {

// A function-local static, so the override exists from the first call; an empty optional means the
// compiled key is used.
std::optional<QByteArray> &KeyInPlaceOfCompiled()
{
    static std::optional<QByteArray> key;
    return key;
}

// libsodium picks its implementations at initialisation; calling it again is harmless.
void InitSodium()
{
    if (sodium_init() < 0)
        throw ERWError(QStringLiteral("Die Kryptobibliothek libsodium konnte nicht gestartet werden"));
}

} // namespace

QString UpdateKeyFileName()
{
    return ProgramDir() + QStringLiteral("/kickclock-update.key");
}

QByteArray MakerUpdateKey()
{
    return KeyInPlaceOfCompiled().value_or(QByteArrayLiteral(KC_UPDATE_KEY));
}

void SetMakerUpdateKey(const QByteArray &pBase64)
{
    // An empty text resets the override instead of storing it, so an empty value never hides the
    // compiled key.
    if (pBase64.isEmpty())
        KeyInPlaceOfCompiled().reset();
    else
        KeyInPlaceOfCompiled() = pBase64;
}

QByteArray DecodeBase64Exactly(const QByteArray &pText, qsizetype pSize)
{
    // AbortOnBase64DecodingErrors makes a stray character fail instead of being skipped. The size
    // check then holds the exact length: a 32-byte key is 44 base64 characters, a 64-byte
    // signature 88.
    const auto decoded = QByteArray::fromBase64Encoding(pText.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != pSize)
        return {};
    return decoded.decoded;
}

QByteArray TrustedUpdateKey()
{
    QFile keyFile(UpdateKeyFileName());
    // With no key file, an empty or malformed compiled key decodes to empty, which callers treat
    // as having no key.
    if (!QFileInfo::exists(keyFile.fileName()))
        return DecodeBase64Exactly(MakerUpdateKey(), crypto_sign_PUBLICKEYBYTES);
    // A key is one short line; anything longer is no key.
    if (!keyFile.open(QIODevice::ReadOnly))
        throw ERWError(QStringLiteral("Die Schlüsseldatei %1 kann nicht gelesen werden: %2")
                           .arg(keyFile.fileName(), keyFile.errorString()));
    const QByteArray key = DecodeBase64Exactly(keyFile.read(1024), crypto_sign_PUBLICKEYBYTES);
    if (key.isEmpty())
        throw ERWError(
            QStringLiteral("Die Schlüsseldatei %1 enthält keinen gültigen Update-Schlüssel").arg(keyFile.fileName()));
    return key;
}

bool IsValidUpdateSignature(const QByteArray &pMessage, const QByteArray &pSignatureText, const QByteArray &pPublicKey)
{
    InitSodium();
    const QByteArray signature = DecodeBase64Exactly(pSignatureText, crypto_sign_BYTES);
    // Both lengths are checked first because crypto_sign_verify_detached reads fixed lengths
    // through these raw pointers.
    if (signature.isEmpty() || pPublicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // libsodium answers 0 only for a valid signature.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(pMessage.constData()),
                                       static_cast<unsigned long long>(pMessage.size()),
                                       reinterpret_cast<const unsigned char *>(pPublicKey.constData()))
           == 0;
}
