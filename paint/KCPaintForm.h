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
    // The name the save dialog offers, without folder and extension.
    QString SuggestedName() const { return FSuggestedName; }
    void SetSuggestedName(const QString &pValue) { FSuggestedName = pValue; }
    // A drawing that was changed since it was shown or saved.
    bool Unsaved() const;

    void CMSave();
    // Esc and the title bar ask before a drawing that is not saved is lost.
    void reject() override;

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
    QString FSuggestedName;
    int FSavedChanges = 0; // the picture's change count when it was shown or saved
};

// Shows the picture of a snapshot file in a modal paint window owned by pOwner;
// errors are shown, never raised. pSuggestedName is the name the save dialog offers.
void ShowSnapshot(QWidget *pOwner, const QString &pFileName, const QString &pSuggestedName = QString());
// A file name of the match and its clock: characters no file name may hold become "-".
QString SnapshotFileName(const QString &pMatch, const QString &pClock);
