#pragma once

#include <QStyledItemDelegate>

// Edits a category caption in place: at most as long as the stored column allows,
// and a blank caption keeps the old one.
class TCaptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int MaxCaptionLength = 80;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
