#pragma once

// The distinct texts of a table in the order of first use, each found again by its
// number. A table of many cells asks for every text, so the table keeps each text's hash
// and compares texts only when their hashes agree.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TTextTable
{
public:
    // The number of the text, which is added when new.
    std::uint32_t Add(const QString &pText);
    const QStringList &Texts() const { return FTexts; }

private:
    struct TSlot
    {
        std::uint32_t Number = 0; // of the text plus one; 0 marks a free slot
        std::uint32_t Hash = 0;
    };

    static std::uint32_t HashOf(const QString &pText);
    TSlot &SlotOf(const QString &pText, std::uint32_t pHash);
    void Grow();

    QStringList FTexts;
    std::vector<TSlot> FSlots; // a power of two, at most half of them used
};
