#pragma once

#include <QByteArray>

// Bytes that differ from position to position, so a misplaced range shows.
inline QByteArray PatternBytes(qsizetype size, char seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
    return bytes;
}
