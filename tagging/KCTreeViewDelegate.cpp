/*
 * Limits in-place caption editing to MaxCaptionLength characters and ignores a blank edit, so the
 * model keeps its previous caption; both rules apply only when the default editor is a QLineEdit.
 */
#include "KCTreeViewDelegate.h"

#include "RWUtils.h"

#include <QLineEdit>

QWidget *TCaptionDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setMaxLength(MaxCaptionLength);
    return editor;
}

void TCaptionDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A category without a caption could not be stored.
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && IsBlank(edit->text()))
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}
