#pragma once

// Text encodings of files exchanged with Windows programs.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Windows-1252: the five bytes Windows leaves undefined map to the control
// characters of the same number.
QString DecodeWindows1252(QByteArrayView pBytes);
// Characters Windows-1252 cannot hold become "?".
QByteArray EncodeWindows1252(QStringView pText);

// The file's text: UTF-8 when the bytes are valid UTF-8 or start with a UTF-8
// byte-order mark (skipped; invalid bytes after it are replaced); otherwise by a
// UTF-16 byte-order mark, else Windows-1252.
std::optional<QString> DecodeText(const QByteArray &pBytes);
