/*
 * Stores distinct texts in a QStringList and finds them through an open-addressing hash table with
 * linear probing, whose slots hold a text's number plus one and its hash.
 */
#include "RWTextTable.h"

#include <QHash>

#include <algorithm>

std::uint32_t TTextTable::Add(const QString &pText)
{
    // The table grows before more than half the slots are used, so probing always meets a free
    // slot; the first Add on an empty table grows it to 64.
    if (2 * (size_t(FTexts.size()) + 1) > FSlots.size())
        Grow();
    const std::uint32_t hash = HashOf(pText);
    TSlot &slot = SlotOf(pText, hash);
    if (slot.Number == 0) {
        FTexts.append(pText);
        slot = {std::uint32_t(FTexts.size()), hash};
    }
    return slot.Number - 1;
}

std::uint32_t TTextTable::HashOf(const QString &pText)
{
    const size_t hash = qHash(pText, 0);
    return std::uint32_t(hash ^ (hash >> 32));
}

// The slot holding the text, or the free one where it belongs.
TTextTable::TSlot &TTextTable::SlotOf(const QString &pText, std::uint32_t pHash)
{
    const size_t mask = FSlots.size() - 1;
    for (size_t i = pHash & mask;; i = (i + 1) & mask) {
        TSlot &slot = FSlots[i];
        if (slot.Number == 0 || (slot.Hash == pHash && FTexts.at(slot.Number - 1) == pText))
            return slot;
    }
}

void TTextTable::Grow()
{
    // Entries move by their stored hash, so no text is hashed again.
    std::vector<TSlot> old(std::max<size_t>(64, 2 * FSlots.size()));
    old.swap(FSlots);
    const size_t mask = FSlots.size() - 1;
    for (const TSlot &slot : old) {
        if (slot.Number == 0)
            continue;
        size_t i = slot.Hash & mask;
        while (FSlots[i].Number != 0)
            i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}
