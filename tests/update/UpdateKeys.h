#pragma once

// An Ed25519 key pair made for one test, and signatures by it as the server holds them.

#include <QByteArray>

class TUpdateKeys
{
public:
    TUpdateKeys();

    // Base64, as in KC_UPDATE_KEY and kickclock-update.key.
    QByteArray PublicBase64() const { return FPublic.toBase64(); }
    // The line of updatecontrol.xml.sig for the content.
    QByteArray SignatureLine(const QByteArray &pContent) const;

private:
    QByteArray FPublic;
    QByteArray FSecret;
};
