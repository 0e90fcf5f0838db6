#pragma once

// The control file is trusted only with a valid Ed25519 signature of the maker: the
// server holds "updatecontrol.xml.sig" beside it, one line with the base64 text of the
// 64-byte detached signature over the control file's exact bytes.

#include <QByteArray>
#include <QString>

// The file beside the executable whose key (one line, base64 of 32 bytes) takes the
// place of the compiled one; it has the same trust as the executable beside it.
QString UpdateKeyFileName();

// The key compiled in (CMake option KC_UPDATE_KEY, base64); empty when none was given.
QByteArray MakerUpdateKey();
// Puts another key in place of the compiled one (tests and tools); empty restores it.
void SetMakerUpdateKey(const QByteArray &pBase64);

// The 32-byte public key the signature is checked against: the key file's when it
// exists, else the compiled one; empty when there is none. Throws ERWError when the
// key file cannot be read or holds no valid key.
QByteArray TrustedUpdateKey();

// Whether pSignatureText (the .sig file's content) is a valid signature of pMessage by
// pPublicKey (32 raw bytes). Anything malformed answers false.
bool IsValidUpdateSignature(const QByteArray &pMessage, const QByteArray &pSignatureText, const QByteArray &pPublicKey);

// The bytes of a base64 text of exactly pSize bytes (surrounding white space ignored);
// empty when it is anything else.
QByteArray DecodeBase64Exactly(const QByteArray &pText, qsizetype pSize);
