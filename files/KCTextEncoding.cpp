/*
 * Converts between file bytes and text. DecodeText tries strict UTF-8 first, then byte-order
 * marks, and falls back to Windows-1252. Windows-1252 decoding and encoding share one table for
 * the bytes 0x80..0x9F, and every other byte equals its code point.
 */
#include "KCTextEncoding.h"

#include <QList>
#include <QStringDecoder>

#include <array>

namespace {

// Characters of the bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char16_t, 32> Windows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr bool IsHighRange(char32_t c)
{
    return c >= 0x80 && c <= 0x9F;
}

// Code points below 0x100 outside 0x80..0x9F are the same byte. The others are looked up in the
// table, where the index plus 0x80 is the byte, and a character not found there becomes "?".
char EncodeChar(char32_t c)
{
    if (c < 0x100 && !IsHighRange(c))
        return static_cast<char>(c);
    for (size_t i = 0; i < Windows1252High.size(); ++i)
        if (Windows1252High[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

bool StartsWith(const QByteArray &pBytes, std::initializer_list<unsigned char> pMark)
{
    // This size check comes first, so a file shorter than the mark, such as one of a single byte,
    // is never indexed past its end.
    if (pBytes.size() < static_cast<qsizetype>(pMark.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char c : pMark)
        if (static_cast<unsigned char>(pBytes[i++]) != c)
            return false;
    return true;
}

std::optional<QString> DecodeStrict(QStringConverter::Encoding pEncoding, const QByteArray &pBytes)
{
    // Stateless makes this single call cover all the bytes, so hasError reflects the whole input.
    QStringDecoder decoder(pEncoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(pBytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString DecodeWindows1252(QByteArrayView pBytes)
{
    QString text(pBytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : pBytes) {
        const auto c = static_cast<unsigned char>(byte);
        *out++ = QChar(IsHighRange(c) ? Windows1252High[c - 0x80] : char16_t(c));
    }
    return text;
}

QByteArray EncodeWindows1252(QStringView pText)
{
    QByteArray bytes;
    bytes.reserve(pText.size());
    // toUcs4 joins surrogate pairs, so a character outside the BMP gives one "?" byte, not two.
    for (const char32_t c : pText.toUcs4())
        bytes.append(EncodeChar(c));
    return bytes;
}

std::optional<QString> DecodeText(const QByteArray &pBytes)
{
    if (auto text = DecodeStrict(QStringConverter::Utf8, pBytes))
        return text;
    // The mark promises UTF-8: a stray bad byte becomes a replacement character
    // rather than turning the whole file into Windows-1252 or refusing it.
    if (StartsWith(pBytes, {0xEF, 0xBB, 0xBF}))
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless).decode(pBytes);
    // 0xFF and 0xFE never occur in valid UTF-8, so a file with a UTF-16 mark always fails the
    // strict attempt and reaches these checks.
    if (StartsWith(pBytes, {0xFF, 0xFE}))
        return QStringDecoder(QStringConverter::Utf16LE).decode(pBytes);
    if (StartsWith(pBytes, {0xFE, 0xFF}))
        return QStringDecoder(QStringConverter::Utf16BE).decode(pBytes);
    return DecodeWindows1252(pBytes);
}
