#pragma once

#include "KCPaintImages.h"

#include <QDialog>

class QAction;
class QToolBar;
class TKCPaintControl;

// The window in which a snapshot is drawn on and saved.
class TPaintForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPaintForm(QWidget *owner = nullptr);
    ~TPaintForm() override;

    // Loads the picture and sizes the window to show it at its own size where the
    // screen allows. Raises ERWError for a file that cannot be decoded.
    bool LoadAsBitmap(const QString &pFileName);
    TKCPaintControl *Image() const { return FImage; }

    void CMSave();

private:
    QAction *CreateAction(const char *name, const QString &caption, int image);
    void CreateToolBar();
    void evSelectDrawingTool(QAction *pSender);
    void evSelectColor();
    void evUndo();
    void UpdateColorButton();

    TPaintImages ActionImages;
    TKCPaintControl *FImage = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QAction *actPen = nullptr;
    QAction *actLine = nullptr;
    QAction *actRect = nullptr;
    QAction *actCircle = nullptr;
    QAction *actSelectColor = nullptr;
    QAction *actUndo = nullptr;
    QAction *actSave = nullptr;
};

// Shows the picture of a snapshot file in a modal paint window owned by pOwner;
// errors are shown, never raised.
void ShowSnapshot(QWidget *pOwner, const QString &pFileName);
