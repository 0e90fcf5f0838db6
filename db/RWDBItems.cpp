/*
 * Keeps an owning, ordered list of dataset items, each with an ident, a caption, a selection flag
 * and an object pointer. Lookups are linear and return the first match, either as a pointer or as
 * an index with -1 for none. Idents compare by value through SameIdent, so numeric and text forms
 * of the same key match.
 */
#include "RWDBItems.h"

namespace {

// Idents compare by value: 7 and 7.0 and "7" are the same record.
bool SameIdent(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false;
    bool okB = false;
    const qlonglong numberA = a.toLongLong(&okA);
    const qlonglong numberB = b.toLongLong(&okB);
    // When both convert to integers they compare as numbers: 7 and "07" are equal.
    if (okA && okB)
        return numberA == numberB;
    // Otherwise they compare as exact, case-sensitive text.
    return a.toString() == b.toString();
}

} // namespace

TDatasetItem *TDatasetItemList::AddItem(const QVariant &pIdent, const QString &pCaption)
{
    auto item = std::make_unique<TDatasetItem>();
    item->Ident = pIdent;
    item->Caption = pCaption;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TDatasetItem *TDatasetItemList::AddItem(const QVariant &pRecordIdent)
{
    return AddItem(pRecordIdent, QString());
}

void TDatasetItemList::Assign(const std::function<void(const QString &, TDatasetItem *)> &pAdd) const
{
    // The callback receives items in list order, each with its caption.
    for (const auto &item : FItems)
        pAdd(item->Caption, item.get());
}

void TDatasetItemList::ClearSelected()
{
    for (const auto &item : FItems)
        item->Selected = false;
}

TDatasetItem *TDatasetItemList::FindItemByCaption(const QString &pCaption) const
{
    for (const auto &item : FItems) {
        // Captions compare exactly and with case.
        if (item->Caption == pCaption)
            return item.get();
    }
    return nullptr;
}

int TDatasetItemList::FindItemByIdent(const QVariant &pIdent) const
{
    return FindItemByIdent(pIdent, {});
}

int TDatasetItemList::FindItemByIdent(const QVariant &pIdent, const QList<int> &pIgnore) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        // pIgnore holds indices to skip; passing the index of the first hit finds a second item
        // with the same ident.
        if (!pIgnore.contains(int(i)) && SameIdent(FItems[i]->Ident, pIdent))
            return int(i);
    }
    return -1;
}

int TDatasetItemList::FindItemByObject(const void *pObject) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        // Only pointer identity counts here.
        if (FItems[i]->ItemObject == pObject)
            return int(i);
    }
    return -1;
}

int TDatasetItemList::ItemCountByCaption(const QString &pCaption) const
{
    return int(std::count_if(FItems.begin(), FItems.end(),
                             [&pCaption](const auto &item) { return item->Caption == pCaption; }));
}

void TDatasetItemList::GetCaptions(QStringList &pStrings) const
{
    // The output list is emptied first, so it holds exactly one caption per item, duplicates
    // included.
    pStrings.clear();
    for (const auto &item : FItems)
        pStrings.append(item->Caption);
}

int TDatasetItemList::SelectedCount() const
{
    return int(std::count_if(FItems.begin(), FItems.end(), [](const auto &item) { return item->Selected; }));
}
