/*
 * Tests how CGraphics converts control points into picture points, how rectangles are normalised,
 * and how each draw tool paints on a TRWImage and undoes its shape. The DrawTool fixture gives a
 * 200 x 150 white picture, and Stroke drives a fresh tool through start, moves and end as a mouse
 * drag would, returning the tool so its undo can be checked.
 */
#include "PaintTestSupport.h"
#include "RWImage.h"
#include "RWPaint.h"

#include <gtest/gtest.h>

#include <QList>

#include <memory>

namespace {

// One conversion case: picture and control sizes, scaling mode, the expected factors, and one
// client point with the picture point it must map to.
struct TConversionCase
{
    const char *Name;
    QSize Picture;
    QSize Client;
    bool Proportional;
    double FactorX, FactorY;
    QPoint ClientPoint, PicturePoint;
};

TEST(CGraphics, ConvertsClientPointsToPicturePoints)
{
    // Proportional scaling uses the smaller ratio on both axes: a 400 x 100 picture in 200 x 200
    // has ratios 0.5 and 2, so 0.5 applies and (100, 40) maps to (200, 80). Results round to
    // nearest: 402 / 4 = 100.5 gives 101, and 1 / (2/3) = 1.5 gives 2. A control with no width or
    // height gives factor 0 and point 0.
    const TConversionCase cases[] = {
        {"proportional, same shape", {1280, 720}, {640, 360}, true, 0.5, 0.5, {100, 50}, {200, 100}},
        {"proportional, wider picture: width ratio", {400, 100}, {200, 200}, true, 0.5, 0.5, {100, 40}, {200, 80}},
        {"proportional, taller picture: height ratio", {100, 400}, {200, 200}, true, 0.5, 0.5, {40, 100}, {80, 200}},
        {"proportional, enlarged", {100, 50}, {400, 400}, true, 4.0, 4.0, {402, 198}, {101, 50}},
        {"proportional, rounded to nearest", {300, 300}, {200, 200}, true, 2.0 / 3, 2.0 / 3, {100, 1}, {150, 2}},
        {"stretched: each axis by itself", {400, 100}, {200, 200}, false, 0.5, 2.0, {100, 100}, {200, 50}},
        {"control of no size", {400, 300}, {0, 0}, true, 0.0, 0.0, {10, 10}, {0, 0}},
        {"control of no height", {400, 300}, {200, 0}, true, 0.0, 0.0, {10, 10}, {0, 0}},
        {"empty picture: its own size", {0, 0}, {200, 100}, false, 1.0, 1.0, {10, 20}, {10, 20}},
    };
    for (const TConversionCase &c : cases) {
        TRWImage image;
        image.resize(c.Client);
        image.SetPicture(c.Picture.isEmpty() ? QImage() : WhitePicture(c.Picture.width(), c.Picture.height()));
        image.SetProportional(c.Proportional);
        EXPECT_DOUBLE_EQ(CGraphics::ScaleFactorX(&image), c.FactorX) << c.Name;
        EXPECT_DOUBLE_EQ(CGraphics::ScaleFactorY(&image), c.FactorY) << c.Name;
        EXPECT_EQ(CGraphics::ClientToPicX(&image, c.ClientPoint.x()), c.PicturePoint.x()) << c.Name;
        EXPECT_EQ(CGraphics::ClientToPicY(&image, c.ClientPoint.y()), c.PicturePoint.y()) << c.Name;
    }
    // Without an image the factor is 1 and coordinates pass through unchanged.
    EXPECT_DOUBLE_EQ(CGraphics::ScaleFactorX(nullptr), 1.0);
    EXPECT_DOUBLE_EQ(CGraphics::ProportionalScaleFactor(nullptr), 1.0);
    EXPECT_EQ(CGraphics::ClientToPicY(nullptr, 33), 33);
}

TEST(CGraphics, NormalizeRectSwapsReversedEdges)
{
    QRect rect(QPoint(160, 110), QPoint(40, 30));
    TRWDraw::NormalizeRect(rect);
    EXPECT_EQ(rect, QRect(QPoint(40, 30), QPoint(160, 110)));
    // Here width is 40 - 41 + 1 = 0, and the test expects left and right swapped, so NormalizeRect
    // swaps whenever right lies left of left.
    QRect narrow(QPoint(41, 30), QPoint(40, 31)); // one pixel reversed: Qt's own rule keeps it
    TRWDraw::NormalizeRect(narrow);
    EXPECT_EQ(narrow.left(), 40);
    EXPECT_EQ(narrow.right(), 41);
}

// A 200 x 150 white picture shown at its own size, so client and picture points agree.
class DrawTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Image.resize(200, 150);
        Image.SetPicture(WhitePicture(200, 150));
    }

    // Start, moves, end of one stroke with a new tool of the kind.
    std::unique_ptr<TRWDraw> Stroke(TRWDrawClass pKind, const QList<QPoint> &pPoints)
    {
        // Every point between the first and the last is a move; the last point is both the final
        // move and the end.
        std::unique_ptr<TRWDraw> tool = pKind(&Image);
        tool->SetColor(Ink);
        tool->SetStart(pPoints.first().x(), pPoints.first().y());
        for (qsizetype i = 1; i < pPoints.size(); ++i)
            tool->SetPosition(pPoints[i].x(), pPoints[i].y());
        tool->SetEnd(pPoints.last().x(), pPoints.last().y());
        return tool;
    }

    // Exact colour matches; Ink is a red the white picture never holds.
    bool Inked(QPoint point) const { return Image.Picture().pixelColor(point) == Ink; }
    bool White(QPoint point) const { return Image.Picture().pixelColor(point) == QColor(Qt::white); }

    TRWImage Image;
    const QColor Ink{200, 0, 0};
};

struct TShapeCase
{
    const char *Name;
    TRWDrawClass Kind;
    QList<QPoint> Points;    // start, moves, end
    QList<QPoint> Outline;   // painted
    QList<QPoint> Untouched; // inside the outline or where the rubber band was before
};

// Every tool draws a 4-wide line, so points 7 in from the rectangle's edge stay white, and the
// ellipse touches its box only at the side midpoints. The line's table checks that the rubber band
// drawn to (190, 140) is gone once it ends at (120, 80); shapes dragged up-left must match the
// down-right ones.
TEST_F(DrawTool, EachToolPaintsItsShapeAndUndoRestoresThePicture)
{
    const QImage loaded = Image.Picture();
    const TShapeCase cases[] = {
        {"pen",
         &NewDrawTool<TRWDrawPen>,
         {{20, 20}, {60, 20}, {60, 60}},
         {{40, 20}, {60, 40}, {21, 20}},
         {{40, 40}, {20, 60}}},
        {"line",
         &NewDrawTool<TRWDrawLine>,
         {{20, 20}, {190, 140}, {120, 80}},
         {{20, 20}, {70, 50}, {120, 80}},
         {{20, 80}, {162, 120}, {190, 140}}},
        {"rectangle",
         &NewDrawTool<TRWDrawRect>,
         {{40, 30}, {180, 140}, {160, 110}},
         {{40, 70}, {100, 30}, {160, 70}, {100, 110}},
         {{100, 70}, {47, 70}, {180, 120}, {170, 140}}},
        {"rectangle dragged up-left",
         &NewDrawTool<TRWDrawRect>,
         {{160, 110}, {10, 10}, {40, 30}},
         {{40, 70}, {100, 30}, {160, 70}, {100, 110}},
         {{100, 70}, {10, 70}, {25, 10}}},
        {"ellipse",
         &NewDrawTool<TRWDrawCircle>,
         {{40, 30}, {160, 110}},
         {{40, 70}, {100, 30}, {160, 70}, {100, 110}},
         {{100, 70}, {43, 33}, {157, 107}}},
        {"ellipse dragged up-left",
         &NewDrawTool<TRWDrawCircle>,
         {{160, 110}, {40, 30}},
         {{40, 70}, {100, 30}, {160, 70}, {100, 110}},
         {{100, 70}, {43, 33}, {157, 107}}},
    };
    for (const TShapeCase &c : cases) {
        std::unique_ptr<TRWDraw> tool = Stroke(c.Kind, c.Points);
        for (QPoint point : c.Outline)
            EXPECT_TRUE(Inked(point)) << c.Name << " outline at " << point.x() << "," << point.y();
        for (QPoint point : c.Untouched)
            EXPECT_TRUE(White(point)) << c.Name << " untouched at " << point.x() << "," << point.y();
        // After its end the tool is inactive; one undo restores the loaded picture exactly and
        // leaves nothing more to undo.
        EXPECT_FALSE(tool->Active()) << c.Name;
        ASSERT_TRUE(tool->CanUndo()) << c.Name;
        tool->Undo();
        EXPECT_EQ(Image.Picture(), loaded) << c.Name;
        EXPECT_FALSE(tool->CanUndo()) << c.Name;
    }
}

TEST_F(DrawTool, ShapesAtThePictureEdgeAreUndoneExactly)
{
    const QImage loaded = Image.Picture();
    // Strokes reaching the corner, past the right edge and from negative points; shapes partly
    // outside the picture must still undo to the exact picture.
    const QList<QList<QPoint>> strokes = {
        {{0, 0}, {199, 149}}, {{3, 2}, {250, 10}}, {{-20, -30}, {30, 40}}, {{198, 148}, {150, 100}}};
    for (TRWDrawClass kind : {&NewDrawTool<TRWDrawLine>, &NewDrawTool<TRWDrawRect>, &NewDrawTool<TRWDrawCircle>}) {
        for (const QList<QPoint> &points : strokes) {
            std::unique_ptr<TRWDraw> tool = Stroke(kind, points);
            ASSERT_GT(CountNonWhite(Image.Picture()), 0) << points.first().x();
            tool->Undo();
            ASSERT_EQ(Image.Picture(), loaded) << points.first().x() << "," << points.first().y();
        }
    }
}

TEST_F(DrawTool, AShapeOfNoSizeLeavesNothingToUndo)
{
    const QImage loaded = Image.Picture();
    // A shape whose start and end coincide paints nothing, even after the rubber band was dragged
    // out and back, and leaves nothing to undo.
    const QList<QList<QPoint>> strokes = {{{50, 50}, {50, 50}},             // a click
                                          {{50, 50}, {120, 90}, {50, 50}}}; // dragged out and back to the start
    for (TRWDrawClass kind : {&NewDrawTool<TRWDrawLine>, &NewDrawTool<TRWDrawRect>, &NewDrawTool<TRWDrawCircle>}) {
        for (const QList<QPoint> &points : strokes) {
            std::unique_ptr<TRWDraw> tool = Stroke(kind, points);
            EXPECT_EQ(Image.Picture(), loaded) << points.size();
            EXPECT_FALSE(tool->CanUndo()) << points.size();
        }
    }
}

TEST_F(DrawTool, AStrokeUnderWayCannotBeUndone)
{
    std::unique_ptr<TRWDraw> tool = NewDrawTool<TRWDrawRect>(&Image);
    // No undo while the stroke is under way; the default pen is black and 4 wide.
    tool->SetStart(10, 10);
    tool->SetPosition(50, 50);
    EXPECT_TRUE(tool->Active());
    EXPECT_FALSE(tool->CanUndo());
    tool->SetEnd(50, 50);
    EXPECT_TRUE(tool->CanUndo());
    EXPECT_EQ(tool->Color(), QColor(Qt::black)) << "black until the surface gives its colour";
    EXPECT_EQ(tool->PenWidth(), 4);
}

TEST_F(DrawTool, ScaledPictureIsDrawnAtThePicturePoint)
{
    // A 400 x 300 picture shown proportionally in 200 x 150 has factor 0.5, so the line from
    // client (10, 50) to (90, 50) is drawn from picture (20, 100) to (180, 100): (100, 100) is
    // inked, (50, 50) stays white.
    Image.SetPicture(WhitePicture(400, 300));
    Image.SetProportional(true); // shown at half size in the 200 x 150 control
    std::unique_ptr<TRWDraw> tool = Stroke(&NewDrawTool<TRWDrawLine>, {{10, 50}, {90, 50}});
    EXPECT_TRUE(Inked({100, 100}));
    EXPECT_TRUE(White({50, 50}));
}

} // namespace
