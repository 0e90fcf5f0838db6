#include "RWBiffRecords.h"

#include <QtEndian>

#include <cstring>

void TBiffRecords::Begin(std::uint16_t pType)
{
    FRecordStart = Position();
    U16(pType);
    U16(0);
}

void TBiffRecords::End()
{
    Patch16(FRecordStart + 2, std::uint16_t(Position() - FRecordStart - 4));
    FRecordStart = -1;
}

void TBiffRecords::Record(std::uint16_t pType, const QByteArray &pBody)
{
    U16(pType);
    U16(std::uint16_t(pBody.size()));
    FData.append(pBody);
}

void TBiffRecords::U16(std::uint16_t pValue)
{
    char bytes[2];
    qToLittleEndian(pValue, bytes);
    FData.append(bytes, 2);
}

void TBiffRecords::U32(std::uint32_t pValue)
{
    char bytes[4];
    qToLittleEndian(pValue, bytes);
    FData.append(bytes, 4);
}

void TBiffRecords::F64(double pValue)
{
    std::uint64_t bits;
    std::memcpy(&bits, &pValue, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    FData.append(bytes, 8);
}

std::uint8_t TBiffRecords::Chars(const QString &pText)
{
    if (IsCompressible(pText)) {
        FData.append(pText.toLatin1());
        return 0;
    }
    for (const QChar c : pText)
        U16(c.unicode());
    return 1;
}

void TBiffRecords::ShortString(const QString &pText)
{
    U8(std::uint8_t(pText.size()));
    const int flagAt = Position();
    U8(0);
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

bool IsCompressible(const QString &pText)
{
    for (const QChar c : pText)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}
