/*
 * Tests the paint window through recorders that answer its message boxes and dialogs: the tool
 * bar's actions and sizes, choosing tools and colour, undo by action and by Ctrl+Z, saving, asking
 * before an unsaved drawing is closed, sizing on load, and the snapshot viewer. The fixture
 * declares the message recorder and the save-dialog recorder before the form, so both already
 * exist when the form is built and are destroyed only after it. TSaveChoice returns the next
 * queued file name and also reports the file type the test set, as if the user had picked it. Most
 * cases are driven from small tables, one row per case.
 */
#include "KCPaintControl.h"
#include "KCPaintForm.h"
#include "PaintTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Answers save dialogs with the next queued name and the file type the test chose.
class TSaveChoice : public TDialogRecorder
{
public:
    // Takes the next queued name from the base recorder, then writes Filter into the request's
    // SelectedFilter, so the form reads the test's file type as the user's choice.
    QString SaveFileName(TFileDialogRequest &vRequest) override
    {
        const QString name = TDialogRecorder::SaveFileName(vRequest);
        vRequest.SelectedFilter = Filter;
        return name;
    }

    // File type reported as chosen; left empty it reports none, and the save cases then fall back
    // on the typed extension or on .bmp.
    QString Filter;
};

class PaintForm : public ::testing::Test
{
protected:
    QAction *Action(const char *name) const { return Form.findChild<QAction *>(name); }
    TKCPaintControl *Image() const { return Form.Image(); }

    // Loads a 40 x 30 white picture, queues the name as the dialog's only answer and saves; an
    // empty name stands for a cancelled dialog.
    QString SavePicture(const QString &name)
    {
        Image()->SetPicture(WhitePicture(40, 30));
        Dialogs.FileNames = {name};
        Form.CMSave();
        return name;
    }

    TMessageRecorder Messages;
    TSaveChoice Dialogs;
    TPaintForm Form;
    QTemporaryDir Folder;
};

TEST_F(PaintForm, OffersItsToolsWithCaptionsAndPictures)
{
    // Expected tool bar, left to right; a row with a null Name stands for a separator, and Tool
    // marks the drawing tools that carry the category "Werkzeuge".
    const struct
    {
        const char *Name;
        const char *Caption;
        bool Tool;
    } actions[] = {{"actUndo", "Rückgängig", false}, {nullptr, nullptr, false},          {"actPen", "Stift", true},
                   {"actLine", "Linie", true},       {"actRect", "Rechteck", true},      {"actCircle", "Kreis", true},
                   {nullptr, nullptr, false},        {"actSelectColor", "Farbe", false}, {nullptr, nullptr, false},
                   {"actSave", "Speichern", false}};
    // The form is shown first so the tool bar has laid out its buttons and the sizes read below
    // are real.
    Form.show();
    auto *toolBar = Form.findChild<QToolBar *>("ToolBar1");
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->windowTitle(), "Werkzeuge");
    const QList<QAction *> buttons = toolBar->actions();
    // The counts must match exactly, so a missing or extra action or separator fails here before
    // the rows are compared by index.
    ASSERT_EQ(buttons.size(), std::size(actions));
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto &expected = actions[i];
        if (!expected.Name) {
            EXPECT_TRUE(buttons[i]->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(buttons[i]->objectName(), expected.Name);
        EXPECT_EQ(buttons[i]->text(), expected.Caption) << expected.Name;
        EXPECT_FALSE(buttons[i]->icon().pixmap(32, 32).isNull()) << expected.Name;
        EXPECT_EQ(buttons[i]->property("category").toString(), expected.Tool ? "Werkzeuge" : "") << expected.Name;
        EXPECT_FALSE(buttons[i]->isChecked()) << expected.Name;
        const QWidget *button = toolBar->widgetForAction(buttons[i]);
        EXPECT_EQ(button->height(), 52) << expected.Name;
        EXPECT_GE(button->width(), 62) << expected.Name;
        // A button narrower than its own size hint could not show its whole caption.
        EXPECT_GE(button->width(), button->sizeHint().width()) << expected.Name << ": caption cut short";
    }
    // The pen is the starting tool; draw classes are compared by the address of their factory
    // function.
    EXPECT_EQ(Image()->DrawClass(), &NewDrawTool<TRWDrawPen>);
    EXPECT_FALSE(Action("actUndo")->isEnabled());
}

TEST_F(PaintForm, AtItsSmallestEveryButtonStaysInTheToolBar)
{
    // At its minimum size the form must stay at least 450 wide and exactly 100 high, and every
    // non-separator button must still be visible, so none is hidden for lack of room.
    Form.resize(Form.minimumSize());
    Form.show();
    EXPECT_GE(Form.width(), 450);
    EXPECT_EQ(Form.height(), 100);
    auto *toolBar = Form.findChild<QToolBar *>("ToolBar1");
    for (QAction *action : toolBar->actions()) {
        if (!action->isSeparator()) {
            EXPECT_TRUE(toolBar->widgetForAction(action)->isVisible()) << action->objectName().toStdString();
        }
    }
}

TEST_F(PaintForm, ATriggeredToolIsTheOnlyOneChecked)
{
    const struct
    {
        const char *Name;
        TRWDrawClass Kind;
    } tools[] = {{"actLine", &NewDrawTool<TRWDrawLine>},
                 {"actRect", &NewDrawTool<TRWDrawRect>},
                 {"actCircle", &NewDrawTool<TRWDrawCircle>},
                 {"actPen", &NewDrawTool<TRWDrawPen>},
                 {"actPen", &NewDrawTool<TRWDrawPen>}}; // twice: a checked tool stays checked
    for (const auto &tool : tools) {
        Action(tool.Name)->trigger();
        EXPECT_EQ(Image()->DrawClass(), tool.Kind) << tool.Name;
        // After each trigger, exactly the triggered tool among the four is checked; comparing
        // through QString compares the names' text.
        for (const char *name : {"actPen", "actLine", "actRect", "actCircle"})
            EXPECT_EQ(Action(name)->isChecked(), QString(name) == tool.Name) << tool.Name << " / " << name;
    }
}

TEST_F(PaintForm, TheColourButtonShowsTheChosenColour)
{
    // The colour swatch is read from the middle pixel of the action's 32 x 32 icon; it starts
    // yellow.
    const auto buttonColor = [&] {
        return Action("actSelectColor")->icon().pixmap(32, 32).toImage().pixelColor(16, 16);
    };
    EXPECT_EQ(buttonColor(), QColor(255, 255, 0));
    const QColor green(0, 160, 0);
    // The colour dialog answers green once; the surface takes the colour and the swatch is redrawn
    // in it.
    Dialogs.Colors = {green};
    Action("actSelectColor")->trigger();
    EXPECT_EQ(Image()->Color(), green);
    EXPECT_EQ(buttonColor(), green);
    const QImage frame = Action("actSelectColor")->icon().pixmap(32, 32).toImage();
    // A pixel near the icon's left edge belongs to the grey frame around the swatch, not to the
    // colour.
    EXPECT_EQ(frame.pixelColor(2, 16), QColor(128, 128, 128));

    Action("actSelectColor")->trigger(); // cancelled
    EXPECT_EQ(Image()->Color(), green);
}

TEST_F(PaintForm, UndoActionUndoesTheLastStroke)
{
    // Control and picture are both 200 x 150, so the dragged points land on the same picture
    // points.
    Image()->resize(200, 150);
    Image()->SetPicture(WhitePicture(200, 150));
    DragLeft(Image(), {{10, 10}, {100, 100}});
    ASSERT_TRUE(Action("actUndo")->isEnabled());
    Action("actUndo")->trigger();
    // Undoing the only stroke leaves no non-white pixel and nothing more to undo.
    EXPECT_EQ(CountNonWhite(Image()->Picture()), 0);
    EXPECT_FALSE(Action("actUndo")->isEnabled());
}

TEST_F(PaintForm, SaveAsksInThePicturesFolderAndReportsWhereItSaved)
{
    // Typed name, file type chosen, file expected: "b" with JPEG gives b.jpg, "d" with no type
    // gives d.bmp, while a typed extension such as .jpg or .BMP is kept as written, even against
    // the chosen PNG.
    const struct
    {
        const char *Typed;
        const char *Filter;
        const char *Written;
    } cases[] = {{"a.jpg", "", "a.jpg"},
                 {"b", "JPEG (*.jpg)", "b.jpg"},
                 {"c", "PNG (*.png)", "c.png"},
                 {"d", "", "d.bmp"},
                 {"e.BMP", "PNG (*.png)", "e.BMP"}};
    for (const auto &c : cases) {
        // Both recorders are cleared each round so every case must produce exactly one dialog and
        // one message of its own.
        Messages.Requests.clear();
        Image()->SetPicture(WhitePicture(40, 30));
        Dialogs.FileNames = {Folder.filePath(c.Typed)};
        Dialogs.FileRequests.clear();
        Dialogs.Filter = c.Filter;
        Form.CMSave();
        ASSERT_EQ(Dialogs.FileRequests.size(), 1) << c.Typed;
        const TFileDialogRequest &request = Dialogs.FileRequests.first();
        // The dialog opens in the user's pictures folder, offers the three types with BMP first,
        // and asks before overwriting.
        EXPECT_EQ(request.Dir, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        EXPECT_EQ(request.Filter, "Windows-Bitmap (*.bmp);;JPEG (*.jpg);;PNG (*.png)");
        EXPECT_TRUE(request.ConfirmOverwrite);
        const QString written = Folder.filePath(c.Written);
        EXPECT_TRUE(QFile::exists(written)) << c.Typed;
        ASSERT_EQ(Messages.Requests.size(), 1) << c.Typed;
        EXPECT_EQ(Messages.Requests[0].Kind, TMessageKind::Info);
        // The info message names the full path of the file written, extension included.
        EXPECT_EQ(Messages.Requests[0].Text, "Gespeichert unter " + written + "!");
    }
}

TEST_F(PaintForm, CtrlZUndoesAStroke)
{
    // The form must be shown and exposed for the key sequence to reach its shortcut.
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Image()->resize(200, 150);
    Image()->SetPicture(WhitePicture(200, 150));
    DragLeft(Image(), {{10, 10}, {100, 100}});
    ASSERT_GT(CountNonWhite(Image()->Picture()), 0);
    QTest::keySequence(&Form, QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(CountNonWhite(Image()->Picture()), 0);
}

TEST_F(PaintForm, ClosingAnUnsavedDrawingAsksFirst)
{
    const struct
    {
        const char *Name;
        std::function<void(TPaintForm &)> Close;
    } ways[] = {
        {"Esc", [](TPaintForm &f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"title bar", [](TPaintForm &f) { f.close(); }},
    };
    for (const auto &way : ways) {
        // A fresh form per way of closing; it still answers through the fixture's recorders.
        TPaintForm form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Image()->resize(200, 150);
        form.Image()->SetPicture(WhitePicture(200, 150));
        Messages.Requests.clear();
        DragLeft(form.Image(), {{10, 10}, {100, 100}});
        ASSERT_TRUE(form.Unsaved()) << way.Name;
        // The first answer is No, which must keep the form open; the next round answers Yes and
        // the form must close.
        Messages.QueueAnswers({false});
        way.Close(form);
        ASSERT_EQ(Messages.Requests.size(), 1) << way.Name;
        EXPECT_EQ(Messages.Requests[0].Kind, TMessageKind::Question);
        EXPECT_EQ(Messages.Requests[0].Text, "Die Zeichnung ist nicht gespeichert. Verwerfen?");
        EXPECT_TRUE(form.isVisible()) << way.Name << ": No keeps the drawing";
        Messages.QueueAnswers({true});
        way.Close(form);
        EXPECT_FALSE(form.isVisible()) << way.Name;
    }

    // Nothing to lose: a drawing undone to the picture, or one just saved.
    TPaintForm form;
    form.show();
    form.Image()->resize(200, 150);
    form.Image()->SetPicture(WhitePicture(200, 150));
    DragLeft(form.Image(), {{10, 10}, {100, 100}});
    // Undoing back to the loaded picture leaves nothing unsaved, and saving clears the flag too;
    // Esc then closes without asking.
    form.Image()->Undo();
    EXPECT_FALSE(form.Unsaved());
    DragLeft(form.Image(), {{10, 10}, {100, 100}});
    Dialogs.FileNames = {Folder.filePath("gemalt.png")};
    form.CMSave();
    EXPECT_FALSE(form.Unsaved());
    Messages.Requests.clear();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

TEST_F(PaintForm, SaveOffersAPngNamedAfterTheMatchAndItsClock)
{
    // The suggested name is the match text with the clock's colon turned into a dash; the dialog
    // starts on that name with .png in the pictures folder.
    Form.SetSuggestedName(SnapshotFileName("Bayern - Schalke 2025-09-14", "12:34"));
    Image()->SetPicture(WhitePicture(40, 30));
    Dialogs.FileNames = {Folder.filePath("bild")};
    Dialogs.Filter = "PNG (*.png)";
    Form.CMSave();
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    const TFileDialogRequest &request = Dialogs.FileRequests.first();
    EXPECT_EQ(request.Dir, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               + "/Bayern - Schalke 2025-09-14 12-34.png");
    EXPECT_EQ(request.SelectedFilter, "PNG (*.png)") << "PNG is offered first";
    // The typed "bild" with PNG chosen is written as bild.png.
    EXPECT_TRUE(QFile::exists(Folder.filePath("bild.png")));
}

TEST(SnapshotFileName, KeepsOnlyWhatAFileNameMayHold)
{
    const struct
    {
        const char *Match, *Clock, *Name;
    } cases[] = {
        {"Bayern - Schalke 2025-09-14", "12:34", "Bayern - Schalke 2025-09-14 12-34"},
        {"AC/DC \\ Team?", "1:02:03", "AC-DC - Team- 1-02-03"},
        {"", "45:00", "45-00"},
        {" Heim ", "", "Heim"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SnapshotFileName(c.Match, c.Clock), c.Name) << c.Match;
}

// An unsupported .gif extension and a path into a folder that does not exist are each reported as
// one error and write no file; a cancelled dialog reports nothing.
TEST_F(PaintForm, ASaveThatCannotBeDoneIsReportedAsError)
{
    const struct
    {
        QString Name;
        const char *Says;
    } cases[] = {{Folder.filePath("picture.gif"), "Endung .bmp, .jpg oder .png"},
                 {Folder.filePath("no folder/picture.png"), "kann nicht unter"}};
    for (const auto &c : cases) {
        Messages.Requests.clear();
        SavePicture(c.Name);
        ASSERT_EQ(Messages.Requests.size(), 1) << c.Says;
        EXPECT_EQ(Messages.Requests[0].Kind, TMessageKind::Error);
        EXPECT_TRUE(Messages.Requests[0].Text.contains(c.Says)) << Messages.Requests[0].Text.toStdString();
        EXPECT_FALSE(QFile::exists(c.Name));
    }
    EXPECT_TRUE(QDir(Folder.path()).isEmpty());

    Messages.Requests.clear();
    SavePicture(QString()); // cancelled
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

// A picture that fits makes the form exactly its size plus the image's offset, e.g. 600 + x by 400
// + y for an image at (x, y); one larger than the screen makes the form the screen size less 20 in
// each direction.
TEST_F(PaintForm, LoadingSizesTheWindowToThePictureWithinTheScreen)
{
    const QRect screen = Form.screen()->geometry();
    const struct
    {
        QSize Picture;
        bool Fits;
    } cases[] = {{{600, 400}, true}, {{screen.width() + 100, screen.height() + 100}, false}};
    for (const auto &c : cases) {
        const QString file = Folder.filePath("picture.png");
        ASSERT_TRUE(WhitePicture(c.Picture.width(), c.Picture.height()).save(file));
        ASSERT_TRUE(Form.LoadAsBitmap(file));
        const QPoint offset = Image()->pos();
        EXPECT_GT(offset.y(), 0) << "below the tool bar";
        if (c.Fits) {
            EXPECT_EQ(Form.size(), c.Picture + QSize(offset.x(), offset.y()));
        } else {
            EXPECT_EQ(Form.size(), screen.size() - QSize(20, 20));
        }
    }
    // A missing file fails the load.
    EXPECT_FALSE(Form.LoadAsBitmap(Folder.filePath("missing.png")));
}

// The dialog recorder runs the queued handler instead of the user, which reads the picture, window
// and control offset and closes the window as Rejected. A readable file sizes the window to the
// picture plus the offset; a missing one shows an empty window at 640 x 480.
TEST(ShowSnapshot, ShowsThePictureInAModalWindow)
{
    TMessageRecorder messages;
    TDialogRecorder dialogs;
    QTemporaryDir folder;
    const QString file = folder.filePath("tmp123.tmp");
    ASSERT_TRUE(WhitePicture(600, 400).save(file, "PNG"));
    const struct
    {
        QString File;
        QSize Picture;
        QSize Window;
    } cases[] = {{file, {600, 400}, {0, 0}},                         // window fitted to the picture
                 {folder.filePath("gone.tmp"), {0, 0}, {640, 480}}}; // empty, at its designed size
    for (const auto &c : cases) {
        QSize picture, window, control;
        dialogs.Dialogs = {[&](QDialog &dialog) {
            const TKCPaintControl *image = static_cast<TPaintForm &>(dialog).Image();
            picture = image->Picture().size();
            window = dialog.size();
            control = QSize(image->x(), image->y());
            return int(QDialog::Rejected);
        }};
        QWidget owner;
        ShowSnapshot(&owner, c.File);
        EXPECT_EQ(picture, c.Picture);
        EXPECT_EQ(window, c.Window.isEmpty() ? c.Picture + control : c.Window);
        // Once closed, the owner holds no paint form any more.
        EXPECT_TRUE(owner.findChildren<TPaintForm *>().isEmpty()) << "freed when closed";
    }
    EXPECT_EQ(dialogs.DialogNames, QStringList({"PaintForm", "PaintForm"}));
    EXPECT_TRUE(messages.Requests.isEmpty());
}

// A file holding text instead of an image opens no window; one error names the file by its name
// alone, in quotes.
TEST(ShowSnapshot, ABrokenPictureIsReportedInsteadOfShown)
{
    TMessageRecorder messages;
    TDialogRecorder dialogs;
    QTemporaryDir folder;
    QFile broken(folder.filePath("tmp123.tmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();
    ShowSnapshot(nullptr, broken.fileName());
    EXPECT_TRUE(dialogs.DialogNames.isEmpty());
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(messages.Requests[0].Text.startsWith("Das Bild \"tmp123.tmp\" kann nicht gelesen werden"));
}

} // namespace
