/*
 * Builds a BIFF byte stream in one growing buffer: Begin writes a record's type and a zero length,
 * the body goes in through U8, U16, U32, Bytes and the string writers, and End patches the length.
 * Every writer takes its room from Grow, which hands out a pointer at the write position. Take
 * hands the finished stream back and resets the writer.
 */
#include "RWBiffRecords.h"

#include <QtEndian>

#include <algorithm>
#include <utility>

void TBiffRecords::Reserve(qsizetype pBytes)
{
    if (pBytes > FData.size())
        FData.resize(pBytes);
}

void TBiffRecords::Enlarge(int pSize)
{
    // Doubles the buffer, or grows it to the needed size plus 4096 if that is more: from empty,
    // Grow(2) gives max(0, 0 + 2 + 4096) = 4098 bytes.
    FData.resize(std::max<qsizetype>(FData.size() * 2, qsizetype(FSize) + pSize + 4096));
}

QByteArray TBiffRecords::Take(int pMinSize)
{
    // The buffer is usually larger than what was written. Example: 100 bytes written and pMinSize
    // 4096 give 100 bytes plus 3996 zero bytes.
    FData.truncate(FSize);
    if (FSize < pMinSize)
        FData.append(pMinSize - FSize, '\0');
    FSize = 0;
    FRecordStart = -1;
    return std::exchange(FData, QByteArray());
}

void TBiffRecords::Begin(std::uint16_t pType)
{
    FRecordStart = Position();
    U16(pType);
    U16(0);
}

void TBiffRecords::End()
{
    // Example: Begin at 10 writes 4 header bytes and a 6-byte body follows, so Position is 20 and
    // 20 - 10 - 4 = 6 goes into offset 12.
    Patch16(FRecordStart + 2, std::uint16_t(Position() - FRecordStart - 4));
    FRecordStart = -1;
}

void TBiffRecords::U16(std::uint16_t pValue)
{
    qToLittleEndian(pValue, Grow(2));
}

void TBiffRecords::U32(std::uint32_t pValue)
{
    qToLittleEndian(pValue, Grow(4));
}

std::uint8_t TBiffRecords::Chars(QStringView pText)
{
    const int count = int(pText.size());
    if (IsCompressible(pText)) {
        char *out = Grow(count);
        for (const QChar c : pText)
            *out++ = char(c.unicode());
        return 0;
    }
    char *out = Grow(2 * count);
    for (const QChar c : pText) {
        qToLittleEndian(c.unicode(), out);
        out += 2;
    }
    return 1;
}

void TBiffRecords::ShortString(const QString &pText)
{
    U8(std::uint8_t(pText.size()));
    const int flagAt = Position();
    U8(0);
    // The flag is written through an index after Chars because Chars may enlarge and move the
    // buffer; a pointer taken earlier would no longer be valid.
    FData[flagAt] = char(Chars(pText));
}

void TBiffRecords::LongString(const QString &pText)
{
    U16(std::uint16_t(pText.size()));
    const int flagAt = Position();
    U8(0);
    FData[flagAt] = char(Chars(pText));
}

void TBiffRecords::Patch16(int pPosition, std::uint16_t pValue)
{
    qToLittleEndian(pValue, FData.data() + pPosition);
}

void TBiffRecords::Patch32(int pPosition, std::uint32_t pValue)
{
    qToLittleEndian(pValue, FData.data() + pPosition);
}

bool IsCompressible(QStringView pText)
{
    return std::all_of(pText.begin(), pText.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}
