#pragma once

// Writes BIFF records (type, length, body; little-endian) into a byte stream.

#include <QByteArray>
#include <QString>

#include <cstdint>

class TBiffRecords
{
public:
    // A record body holds at most this many bytes; longer data goes on in CONTINUE records.
    static constexpr int MaxBody = 8224;

    QByteArray &Data() { return FData; }
    int Position() const { return int(FData.size()); }

    // A record written in one piece; its length is filled in by End.
    void Begin(std::uint16_t pType);
    void End();
    void Record(std::uint16_t pType, const QByteArray &pBody);

    void U8(std::uint8_t pValue) { FData.append(char(pValue)); }
    void U16(std::uint16_t pValue);
    void U32(std::uint32_t pValue);
    void F64(double pValue);
    void Bytes(const char *pData, int pSize) { FData.append(pData, pSize); }
    // Characters as one byte each when all fit, else UTF-16; answers the flag byte.
    std::uint8_t Chars(const QString &pText);
    // 8-bit length, flags, characters (sheet and font names).
    void ShortString(const QString &pText);
    // 16-bit length, flags, characters.
    void LongString(const QString &pText);

    void Patch16(int pPosition, std::uint16_t pValue);
    void Patch32(int pPosition, std::uint32_t pValue);

private:
    QByteArray FData;
    int FRecordStart = -1;
};

// True when every character of the text fits one byte (Latin-1).
bool IsCompressible(const QString &pText);
