#pragma once

#include "RWImage.h"
#include "RWPaint.h"

#include <QPointer>

#include <memory>
#include <vector>

class QAction;

// The drawing surface: the picture with the current tool, the strokes that can be
// undone and the window's undo action kept in step with them.
class TKCPaintControl : public TRWImage
{
    Q_OBJECT

public:
    explicit TKCPaintControl(QWidget *parent = nullptr);
    ~TKCPaintControl() override;

    // False when the file does not exist. The format is recognised from the content;
    // a file that cannot be decoded raises ERWError and leaves the picture as it was.
    bool LoadAsBitmap(const QString &pFileName);
    // The extension decides the format (.bmp, .jpg, .png, any case); false for any
    // other, and nothing is written. A failed write raises ERWError; an existing file
    // is replaced only by a completely written one.
    bool SaveAs(const QString &pFileName) const;

    void Undo();
    int HistoryCount() const { return static_cast<int>(FHistory.size()); }
    // Counts every stroke kept and every stroke undone: the picture changed when it moved.
    int ChangeCount() const { return FChangeCount; }

    QColor Color() const { return FColor; }
    void SetColor(const QColor &value);
    TRWDrawClass DrawClass() const { return FDrawClass; }
    // A tool already made keeps its kind; the next new one is of this kind.
    void SetDrawClass(TRWDrawClass value) { FDrawClass = value; }
    void SetUndoAction(QAction *value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void EnsureDrawTool();
    void PushHistory();
    void UpdateUndoAction();

    QColor FColor{255, 255, 0};
    TRWDrawClass FDrawClass = nullptr;
    QPointer<QAction> FActUndo;
    std::vector<std::unique_ptr<TRWDraw>> FHistory; // oldest first
    std::unique_ptr<TRWDraw> FDrawTool;             // freed before the history
    int FChangeCount = 0;
};
