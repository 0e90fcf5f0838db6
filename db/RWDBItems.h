#pragma once

// Pairs of record ident and caption read from a table, as dialogs keep them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDatasetItem
{
public:
    QVariant Ident;
    QString Caption;
    QVariant Value = 1;
    bool Selected = false;
    int Tag = 0;
    void *ItemObject = nullptr; // not owned
};

class TDatasetItemList
{
public:
    int Count() const { return int(FItems.size()); }
    TDatasetItem *Items(int pIndex) const { return FItems.at(size_t(pIndex)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    void Clear() { FItems.clear(); }

    TDatasetItem *AddItem(const QVariant &pIdent, const QString &pCaption);
    TDatasetItem *AddItem(const QVariant &pRecordIdent);
    // Hands every caption with its item to pAdd, in order (fills a combo box or list).
    void Assign(const std::function<void(const QString &, TDatasetItem *)> &pAdd) const;
    void ClearSelected();
    // Exact and case-sensitive; the first match or none.
    TDatasetItem *FindItemByCaption(const QString &pCaption) const;
    // Index of the first item holding the ident, -1 when none does.
    int FindItemByIdent(const QVariant &pIdent) const;
    // The same, skipping the listed indices.
    int FindItemByIdent(const QVariant &pIdent, const QList<int> &pIgnore) const;
    int FindItemByObject(const void *pObject) const;
    int ItemCountByCaption(const QString &pCaption) const;
    // Replaces the list's content by the captions in order.
    void GetCaptions(QStringList &pStrings) const;
    int SelectedCount() const;

private:
    std::vector<std::unique_ptr<TDatasetItem>> FItems;
};
