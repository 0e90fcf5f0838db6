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

// The file's text: UTF-8 when the bytes are valid UTF-8 (a UTF-8 byte-order mark
// is skipped); otherwise by a UTF-16 byte-order mark, else Windows-1252.
// None when a UTF-8 byte-order mark is followed by invalid UTF-8.
std::optional<QString> DecodeText(const QByteArray &pBytes);
