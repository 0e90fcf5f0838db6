#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <memory>

class QPainter;
class TRWImage;

// Converts between client coordinates of an image control and coordinates of the
// picture it shows. The picture starts at the control's top-left corner.
class CGraphics
{
public:
    // 1.0 without image or picture.
    static double ScaleFactorX(const TRWImage *pImage);
    static double ScaleFactorY(const TRWImage *pImage);
    // The factor at which the whole picture fits into the client area.
    static double ProportionalScaleFactor(const TRWImage *pImage);
    // 0 when the factor is 0 (a control of no size).
    static int ClientToPicX(const TRWImage *pImage, int pX);
    static int ClientToPicY(const TRWImage *pImage, int pY);
};

// One drawing operation on the picture of an image control. It keeps the part of the
// picture it painted over, so that the operation can be undone.
class TRWDraw : public CGraphics
{
public:
    explicit TRWDraw(TRWImage *pImage);
    virtual ~TRWDraw();
    TRWDraw(const TRWDraw &) = delete;
    TRWDraw &operator=(const TRWDraw &) = delete;

    virtual void Draw() {}
    virtual void SetStart(int pX, int pY);
    virtual void SetPosition(int pX, int pY);
    virtual void SetEnd(int pX, int pY);

    bool CanUndo() const;
    void Undo();

    bool Active() const { return FActive; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor &value) { FColor = value; }
    int PenWidth() const { return FPenWidth; }

    int ClientToPicX(int pX) const { return CGraphics::ClientToPicX(FImage, pX); }
    int ClientToPicY(int pY) const { return CGraphics::ClientToPicY(FImage, pY); }
    QPoint ClientToPic(int pX, int pY) const { return {ClientToPicX(pX), ClientToPicY(pY)}; }

    // Swaps the edges of a rectangle given by its corners so that left <= right and
    // top <= bottom.
    static void NormalizeRect(QRect &vRect);

protected:
    TRWImage *Image() const { return FImage; }
    void SetupCanvas(QPainter &pPainter) const;
    // Keeps the picture area under R (picture coordinates, corners) plus the pen's width.
    void SaveBackground(QRect pRect);
    void RestoreBackground();
    void FreeBackground();
    bool HasBackground() const { return !FBackground.isNull(); }

private:
    bool FActive = false;
    TRWImage *FImage; // not owned
    QColor FColor = Qt::black;
    int FPenWidth = 4;
    int FBackgroundX = -1;
    int FBackgroundY = -1;
    QImage FBackground;
};

// The way to create a tool of a chosen kind for an image control.
using TRWDrawClass = std::unique_ptr<TRWDraw> (*)(TRWImage *pImage);

template <class TTool>
std::unique_ptr<TRWDraw> NewDrawTool(TRWImage *pImage)
{
    return std::make_unique<TTool>(pImage);
}

// Freehand polyline.
class TRWDrawPen : public TRWDraw
{
public:
    using TRWDraw::TRWDraw;
    void SetStart(int pX, int pY) override;
    void SetPosition(int pX, int pY) override;

private:
    QPoint FLast;
};

// A shape between the start point and the current point, redrawn as the mouse moves.
class TRWDrawObject : public TRWDraw
{
public:
    using TRWDraw::TRWDraw;
    void SetStart(int pX, int pY) override;
    void SetPosition(int pX, int pY) override;
    void Draw() override;

protected:
    // Paints the shape from the first corner of R (the start) to its second (the
    // current point); R is not normalised.
    virtual void DrawShape(QPainter &pPainter, const QRect &pRect) const = 0;
    // The start and current point in picture coordinates, as corners.
    QRect FRect;
};

class TRWDrawLine : public TRWDrawObject
{
public:
    using TRWDrawObject::TRWDrawObject;

protected:
    void DrawShape(QPainter &pPainter, const QRect &pRect) const override;
};

class TRWDrawRect : public TRWDrawObject
{
public:
    using TRWDrawObject::TRWDrawObject;

protected:
    void DrawShape(QPainter &pPainter, const QRect &pRect) const override;
};

class TRWDrawCircle : public TRWDrawObject
{
public:
    using TRWDrawObject::TRWDrawObject;

protected:
    void DrawShape(QPainter &pPainter, const QRect &pRect) const override;
};
