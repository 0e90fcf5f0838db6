#pragma once

#include "KCFileHandler.h"

class QWidget;

// The file choices of the tag-list file handler, through the program's dialog seam.
class TKickclockFileDialogs : public IKickclockFileDialogs
{
public:
    // The dialogs belong to pParent's window; not owned.
    explicit TKickclockFileDialogs(QWidget *pParent);

    QString SelectOpenFile(const QString &pFolder) override;
    QString SelectSaveFile(const QString &pFolder) override;

private:
    QWidget *FParent;
};
