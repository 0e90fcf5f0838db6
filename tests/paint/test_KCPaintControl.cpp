/*
 * Tests the paint control: drawing with mouse strokes, an undo history tied to a QAction, tool and
 * colour choice, and loading and saving picture files. The fixture shows a 200 by 150 white
 * picture at its own size with the pen tool. Strokes are sent as synthetic mouse events, and the
 * picture is checked pixel by pixel. File tests work in a temporary folder and check formats by
 * content, not by extension.
 */
#include "KCPaintControl.h"
#include "PaintTestSupport.h"
#include "RWExceptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// A 200 x 150 white picture shown at its own size, with the pen and an undo action.
class PaintControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Control.resize(200, 150);
        Control.SetPicture(WhitePicture(200, 150));
        Control.SetDrawClass(&NewDrawTool<TRWDrawPen>);
        Control.SetUndoAction(&UndoAction);
    }

    QColor PixelAt(QPoint point) const { return Control.Picture().pixelColor(point); }

    TMessageRecorder Messages;
    QAction UndoAction;
    // Control is declared last and destroyed first, before the undo action it was given.
    TKCPaintControl Control;
};

TEST_F(PaintControl, StartsYellowWithUndoDisabled)
{
    TKCPaintControl fresh;
    // A new control starts with yellow and no tool. The fixture's undo action stays disabled while
    // the history is empty.
    EXPECT_EQ(fresh.Color(), QColor(255, 255, 0));
    EXPECT_EQ(fresh.DrawClass(), nullptr);
    EXPECT_FALSE(UndoAction.isEnabled());
}

// Each stroke crosses the earlier ones, so undo must restore the exact earlier picture, not just
// erase its own pixels.
TEST_F(PaintControl, StrokesAreUndoneOneByOneInReverseOrder)
{
    QList<QImage> before;
    const struct
    {
        TRWDrawClass Kind;
        QPoint From, To;
    } strokes[] = {
        {&NewDrawTool<TRWDrawPen>, {10, 10}, {150, 120}},
        {&NewDrawTool<TRWDrawRect>, {30, 20}, {140, 110}},   // crosses the pen stroke
        {&NewDrawTool<TRWDrawCircle>, {60, 40}, {190, 140}}, // crosses both
    };
    for (const auto &stroke : strokes) {
        before.append(Control.Picture());
        Control.SetDrawClass(stroke.Kind);
        // Each drag runs through the midpoint to the end point.
        DragLeft(&Control, {stroke.From, (stroke.From + stroke.To) / 2, stroke.To});
        EXPECT_TRUE(UndoAction.isEnabled());
    }
    ASSERT_EQ(Control.HistoryCount(), 3);
    while (!before.isEmpty()) {
        Control.Undo();
        ASSERT_EQ(Control.Picture(), before.takeLast()) << "after undo, strokes left: " << Control.HistoryCount();
    }
    EXPECT_FALSE(UndoAction.isEnabled());
    Control.Undo(); // nothing left: harmless
    EXPECT_EQ(Control.HistoryCount(), 0);
}

TEST_F(PaintControl, AClickWithAShapeToolAddsNothing)
{
    // A fresh control for each tool and starting state keeps histories apart. A single-point drag
    // must add no picture and no history entry, and must leave the undo state as it was.
    for (TRWDrawClass kind : {&NewDrawTool<TRWDrawLine>, &NewDrawTool<TRWDrawRect>, &NewDrawTool<TRWDrawCircle>}) {
        for (const bool undoBefore : {false, true}) {
            TKCPaintControl control;
            QAction undo;
            control.resize(200, 150);
            control.SetPicture(WhitePicture(200, 150));
            control.SetUndoAction(&undo);
            if (undoBefore) {
                control.SetDrawClass(&NewDrawTool<TRWDrawPen>);
                DragLeft(&control, {{5, 5}, {20, 5}});
            }
            const QImage picture = control.Picture();
            control.SetDrawClass(kind);
            DragLeft(&control, {{50, 50}});
            EXPECT_EQ(control.Picture(), picture);
            EXPECT_EQ(control.HistoryCount(), undoBefore ? 1 : 0);
            EXPECT_EQ(undo.isEnabled(), undoBefore);
        }
    }
}

TEST_F(PaintControl, OnlyTheLeftButtonWithoutModifiersDraws)
{
    // A right-button drag draws nothing and adds no history entry.
    SendMouse(&Control, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    SendMouse(&Control, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::RightButton);
    SendMouse(&Control, QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(CountNonWhite(Control.Picture()), 0);
    EXPECT_EQ(Control.HistoryCount(), 0);

    SendMouse(&Control, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&Control, QEvent::MouseMove, {100, 10}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    SendMouse(&Control, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(CountNonWhite(Control.Picture()), 0) << "moves with another button or a key draw nothing";
    // The skipped moves did not advance the stroke, so the line runs from (10, 10) to (10, 100)
    // and covers (10, 50).
    SendMouse(&Control, QEvent::MouseMove, {10, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(PixelAt({10, 50}), Control.Color());

    // Releasing the right button ends the stroke started with the left one.
    SendMouse(&Control, QEvent::MouseButtonRelease, {10, 100}, Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(Control.HistoryCount(), 1);
    // Had the stroke continued, the segment from (10, 100) to (100, 140) would pass through its
    // midpoint (55, 120).
    SendMouse(&Control, QEvent::MouseMove, {100, 140}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(PixelAt({55, 120}), QColor(Qt::white)) << "no stroke under way any more";
}

TEST_F(PaintControl, ACurrentToolTakesTheNewColourButKeepsItsKind)
{
    Control.SetDrawClass(&NewDrawTool<TRWDrawRect>);
    // The single click leaves the rectangle tool as the current tool, so the next stroke keeps
    // that kind.
    DragLeft(&Control, {{50, 50}}); // leaves nothing: the rectangle tool stays current
    const QColor red(255, 0, 0);
    Control.SetColor(red);
    Control.SetDrawClass(&NewDrawTool<TRWDrawLine>);
    DragLeft(&Control, {{20, 20}, {120, 100}});
    // (20, 60) lies on the left edge of the rectangle from (20, 20) to (120, 100). (70, 60) lies
    // on the diagonal a line would draw.
    EXPECT_EQ(PixelAt({20, 60}), red) << "drawn as a rectangle in the new colour";
    EXPECT_EQ(PixelAt({70, 60}), QColor(Qt::white)) << "not a line";

    // Once the stroke ends, the newly chosen line tool takes effect.
    DragLeft(&Control, {{20, 130}, {180, 130}});
    EXPECT_EQ(PixelAt({100, 130}), red) << "the next stroke is a line";
    EXPECT_EQ(PixelAt({100, 110}), QColor(Qt::white));
}

class PictureFiles : public PaintControl
{
protected:
    QString FilePath(const QString &name) const { return Folder.filePath(name); }

    // A picture with a colour in every quarter, so that a wrong decoding shows.
    static QImage Quarters()
    {
        QImage picture = WhitePicture(64, 48);
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixelColor(x, y, colors[(y >= 24) * 2 + (x >= 32)]);
        return picture;
    }

    QTemporaryDir Folder;
};

TEST_F(PictureFiles, LoadRecognisesTheFormatFromTheContent)
{
    const struct
    {
        const char *Format;
        const char *FileName;
    } cases[] = {{"PNG", "snapshot.tmp"}, {"PNG", "picture.jpg"}, {"JPEG", "picture.bmp"}, {"BMP", "picture"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(Quarters().save(FilePath(c.FileName), c.Format)) << c.FileName;
        TKCPaintControl control;
        ASSERT_TRUE(control.LoadAsBitmap(FilePath(c.FileName))) << c.FileName;
        EXPECT_EQ(control.Picture().size(), QSize(64, 48)) << c.FileName;
        EXPECT_TRUE(control.Proportional()) << c.FileName;
        const QColor blue = control.Picture().pixelColor(10, 40);
        // Loose bounds allow for JPEG's lossy colours around the blue quarter.
        EXPECT_LT(blue.red() + blue.green(), 40) << c.FileName;
        EXPECT_GT(blue.blue(), 215) << c.FileName;
        QFile::remove(FilePath(c.FileName));
    }
}

TEST_F(PictureFiles, LoadOfAMissingOrBrokenFileKeepsThePicture)
{
    const QImage picture = Control.Picture();
    // A missing file and a folder return false without an exception.
    EXPECT_FALSE(Control.LoadAsBitmap(FilePath("missing.png")));
    EXPECT_FALSE(Control.LoadAsBitmap(Folder.path())) << "a folder is no picture";

    QFile broken(FilePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n but nothing more");
    broken.close();
    // A file that cannot be decoded raises ERWError instead; the picture and proportional flag
    // stay as before.
    EXPECT_THROW(Control.LoadAsBitmap(broken.fileName()), ERWError);
    EXPECT_EQ(Control.Picture(), picture);
    EXPECT_FALSE(Control.Proportional());
}

TEST_F(PictureFiles, SaveAsWritesTheTypeOfTheExtension)
{
    Control.SetPicture(Quarters());
    const struct
    {
        const char *FileName;
        QByteArray Format;
        bool Lossless;
    } cases[] = {{"a.bmp", "bmp", true}, {"b.jpg", "jpeg", false}, {"c.JPG", "jpeg", false},
                 {"d.Bmp", "bmp", true}, {"e.png", "png", true},   {"f.PNG", "png", true}};
    for (const auto &c : cases) {
        ASSERT_TRUE(Control.SaveAs(FilePath(c.FileName))) << c.FileName;
        QImageReader reader(FilePath(c.FileName));
        // The written format is read from the content, not the name.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), c.Format) << c.FileName;
        const QImage read = reader.read();
        ASSERT_EQ(read.size(), QSize(64, 48)) << c.FileName;
        if (c.Lossless)
            EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), Control.Picture()) << c.FileName;
        else
            EXPECT_GT(read.pixelColor(10, 10).red(), 200) << c.FileName;
    }
}

TEST_F(PictureFiles, SaveAsWithAnotherExtensionWritesNothing)
{
    // Only the bmp, jpg and png extensions are accepted. "x.jpeg", a double extension, a bare name
    // and "jpg" without a dot must write no file.
    for (const char *name : {"x.gif", "x.jpeg", "x.bmp.txt", "x", "jpg"}) {
        EXPECT_FALSE(Control.SaveAs(FilePath(name))) << name;
        EXPECT_TRUE(QDir(Folder.path()).isEmpty()) << name;
    }
}

TEST_F(PictureFiles, AFailedSaveRaisesAndKeepsTheOldFile)
{
    const QString target = FilePath("kept.bmp");
    ASSERT_TRUE(WhitePicture(4, 4).save(target));
    QFile oldFile(target);
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
    const QByteArray oldContent = oldFile.readAll();
    oldFile.close();

    // A full disk: the process may not write more than 4 KB into any file.
    Control.SetPicture(WhitePicture(400, 300));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // When a write crosses RLIMIT_FSIZE, the process gets SIGXFSZ, which by default ends it.
    // Ignoring the signal makes the write fail instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        Control.SaveAs(target);
    } catch (const ERWError &) {
        raised = true;
    }
    // The limit and handler are restored before any check, so a failing check cannot leave them in
    // place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(raised);
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(oldFile.readAll(), oldContent);
    // Besides the old file keeping its content, the folder must hold no other file.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"kept.bmp"}) << "no half-written file left";

    // A path in a folder that does not exist, and a control without a picture, must both raise
    // ERWError.
    EXPECT_THROW(Control.SaveAs(FilePath("no folder/picture.png")), ERWError);
    TKCPaintControl empty;
    EXPECT_THROW(empty.SaveAs(target), ERWError) << "no picture to save";
}

} // namespace
