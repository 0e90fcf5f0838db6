#pragma once

// Writes BIFF records (type, length, body; little-endian) into a byte stream.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

class TBiffRecords
{
public:
    // A record body holds at most this many bytes; longer data goes on in CONTINUE records.
    static constexpr int MaxBody = 8224;

    int Position() const { return FSize; }
    // Room for this many bytes in all, so that a big stream grows in few steps.
    void Reserve(qsizetype pBytes);
    // The stream, padded with zeros to at least pMinSize bytes; the writer is empty after.
    QByteArray Take(int pMinSize = 0);

    // A record written in one piece; its length is filled in by End.
    void Begin(std::uint16_t pType);
    void End();

    void U8(std::uint8_t pValue) { *Grow(1) = char(pValue); }
    void U16(std::uint16_t pValue);
    void U32(std::uint32_t pValue);
    void Bytes(const char *pData, int pSize) { std::memcpy(Grow(pSize), pData, size_t(pSize)); }
    // Characters as one byte each when all fit, else UTF-16; answers the flag byte.
    std::uint8_t Chars(QStringView pText);
    // 8-bit length, flags, characters (sheet and font names).
    void ShortString(const QString &pText);
    // 16-bit length, flags, characters.
    void LongString(const QString &pText);

    void Patch16(int pPosition, std::uint16_t pValue);
    void Patch32(int pPosition, std::uint32_t pValue);

private:
    // Room for pSize more bytes at the end; every field of every cell passes here, so
    // the buffer is enlarged seldom and in big steps rather than appended to.
    char *Grow(int pSize)
    {
        if (FSize + pSize > FData.size())
            Enlarge(pSize);
        char *at = FData.data() + FSize;
        FSize += pSize;
        return at;
    }
    void Enlarge(int pSize);

    QByteArray FData;
    int FSize = 0;
    int FRecordStart = -1;
};

// True when every character of the text fits one byte (Latin-1).
bool IsCompressible(QStringView pText);
