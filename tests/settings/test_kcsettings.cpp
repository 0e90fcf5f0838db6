/*
 * Tests the program's settings object against a temporary program folder. They cover its defaults,
 * its single-instance lookup, how it normalises the decoder and the video path, how it resolves
 * file names between the video and archive folders, the per-table search fields, and saving and
 * restoring window placement. Some values go to an INI file in the program folder, named after the
 * program, and others, such as SidebarWidth, go to the native user settings; the tests read both
 * places back directly. The fixture declares the temporary folder before the settings object, so
 * the folder already exists when the settings are built and outlives them. The window tests derive
 * from the same fixture and add a widget on the offscreen screen.
 */
#include "KCSettings.h"
#include "RWExceptions.h"
#include "RWProgram.h"
#include "RWWindowSettings.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class KCSettingsTest : public ::testing::Test
{
protected:
    QString IniPath() const { return FDir.FilePath(ProgramName() + ".INI"); }

    // Returns an empty array when the file cannot be opened, so a missing INI file compares equal
    // to empty bytes instead of failing the read.
    QByteArray IniBytes() const
    {
        QFile file(IniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Overwrites the whole INI file with raw bytes, so a test can supply line endings and layouts
    // the settings object never wrote itself. The ASSERT here only leaves this helper, not the
    // calling test.
    void SetIniBytes(const QByteArray &bytes)
    {
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Creates the parent folders first and then an empty file. The BuildFileName tests depend only
    // on whether the file exists, not on its content.
    static void CreateFile(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Declared before FSettings, so the temporary program folder exists while the settings object
    // is built and is removed only after it is destroyed.
    TTempProgramDir FDir;
    TKCSettings FSettings;
};

} // namespace

TEST_F(KCSettingsTest, DefaultsOfAFreshProgramFolder)
{
    // On a fresh folder the lead-in and run-out are 5, the decoder is 2, the sidebar is 100 wide,
    // and the video folder is Video under the program folder. Reading these defaults must not
    // create the INI file, as the last check shows.
    EXPECT_EQ(FSettings.Vorlaufzeit(), 5);
    EXPECT_EQ(FSettings.Nachlaufzeit(), 5);
    EXPECT_FALSE(FSettings.AutoDeleteVideo());
    EXPECT_EQ(FSettings.VideoPath(), FDir.Path() + "/Video");
    EXPECT_EQ(FSettings.VideoArchivPath(), "");
    EXPECT_EQ(FSettings.SidebarWidth(), 100);
    EXPECT_EQ(FSettings.Decoder(), 2);
    EXPECT_EQ(FSettings.DatabaseName(), ProgramName());
    EXPECT_EQ(FSettings.ImportPath(), FDir.Path() + "/");
    EXPECT_EQ(FSettings.ProgramDir(), FDir.Path());
    EXPECT_EQ(FSettings.IniFileName(), IniPath());
    EXPECT_EQ(FSettings.FileName(), "\\Software\\VANDOLT\\" + ProgramName());
    EXPECT_EQ(FSettings.Section(), "Settings");
    EXPECT_EQ(FSettings.IniSection(), "Settings");
    EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(KCSettingsTest, IsTheProgramsSettingsObjectWhileItLives)
{
    // While a TKCSettings lives, the global accessor returns the first one made. A second object
    // inside the scope does not take over, and destroying it leaves the first still registered.
    EXPECT_EQ(&KCSettings(), &FSettings);
    {
        TKCSettings second;
        EXPECT_EQ(&KCSettings(), &FSettings);
    }
    EXPECT_TRUE(HasKCSettings());
}

TEST(KCSettingsObject, NoneOutsideItsLifetime)
{
    // This test has no fixture, so no settings object exists and the accessor throws instead of
    // returning one.
    EXPECT_FALSE(HasKCSettings());
    EXPECT_THROW(KCSettings(), EProgrammingError);
}

TEST_F(KCSettingsTest, DecoderReadsOnlyTheTwoEngines)
{
    const struct
    {
        int stored, read;
    } cases[] = {{7, 2}, {-1, 2}, {0, 2}, {1, 1}, {2, 2}};
    for (const auto &c : cases) {
        FSettings.SetDecoder(c.stored);
        EXPECT_EQ(FSettings.Decoder(), c.read) << c.stored;
    }
    // Text that is not a number also reads as 2, so a hand-edited INI cannot select a decoder
    // other than 1 or 2.
    FSettings.WriteString("Settings", "Decoder", "VLC");
    EXPECT_EQ(FSettings.Decoder(), 2);
}

TEST_F(KCSettingsTest, DefaultVideoPathIsStoredEmpty)
{
    const QString defaultPath = FDir.Path() + "/Video";
    // The default folder, with or without blanks around it, is stored as an empty value. Writing
    // /elsewhere first makes each pass start from a non-empty stored value, so the empty result
    // really comes from the second write.
    for (const QString &written : {defaultPath, "  " + defaultPath + " "}) {
        FSettings.SetVideoPath("/elsewhere");
        FSettings.SetVideoPath(written);
        // The fallback "absent" tells an empty stored value apart from a missing key.
        EXPECT_EQ(FSettings.ReadIniString("Settings", "VideoPath", "absent"), "") << written.toStdString();
        EXPECT_EQ(FSettings.VideoPath(), defaultPath) << written.toStdString();
    }
    // A folder that differs only in case is another folder on Linux and must be kept.
    const QString lowerCase = FDir.Path() + "/video";
    FSettings.SetVideoPath(lowerCase);
    EXPECT_EQ(FSettings.ReadIniString("Settings", "VideoPath", "absent"), lowerCase);
    EXPECT_EQ(FSettings.VideoPath(), lowerCase);
    FSettings.SetVideoPath("/media/Spiele");
    EXPECT_EQ(FSettings.VideoPath(), "/media/Spiele");

    // A stored value of only blanks counts as empty and reads as the default folder.
    SetIniBytes("[Settings]\nVideoPath=   \n");
    EXPECT_EQ(FSettings.VideoPath(), defaultPath);
}

TEST_F(KCSettingsTest, BuildFileNameLooksInVideoThenArchiveFolder)
{
    // Both folders get a both.mp4. The expected results show that the video folder wins, the
    // archive is used only when the file exists there alone, and a file found in neither folder is
    // named in the video folder.
    QTemporaryDir video, archive;
    FSettings.SetVideoPath(video.path());
    // The trailing slash on the archive path does not double up in the results.
    FSettings.SetVideoArchivPath(archive.path() + "/");
    CreateFile(video.filePath("both.mp4"));
    CreateFile(archive.filePath("both.mp4"));
    CreateFile(video.filePath("video.mp4"));
    CreateFile(archive.filePath("archive.mp4"));
    const struct
    {
        const char *name;
        QString expected;
    } cases[] = {
        {"both.mp4", video.filePath("both.mp4")},
        {"video.mp4", video.filePath("video.mp4")},
        {"archive.mp4", archive.filePath("archive.mp4")},
        {"neither.mp4", video.filePath("neither.mp4")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FSettings.BuildFileName(c.name), c.expected) << c.name;

    // An archive path of blanks counts as no archive. Even a file that exists in the archive then
    // resolves to the video folder.
    FSettings.SetVideoArchivPath("  ");
    EXPECT_EQ(FSettings.BuildFileName("archive.mp4"), video.filePath("archive.mp4"));
}

TEST_F(KCSettingsTest, BuildFileNameReadsWindowsDelimiters)
{
    QTemporaryDir video, archive;
    CreateFile(archive.filePath("Saison 24/Spiel 1.mp4"));
    // Both the folder settings and the relative name use backslashes, yet the expected results use
    // forward slashes, so the separators are converted on reading.
    FSettings.SetVideoPath(QString(video.path()).replace('/', '\\'));
    FSettings.SetVideoArchivPath(QString(archive.path()).replace('/', '\\') + "\\");
    EXPECT_EQ(FSettings.BuildFileName("Saison 24\\Spiel 1.mp4"), archive.filePath("Saison 24/Spiel 1.mp4"));
    // This name exists in neither folder and so falls back to the video folder, with its subfolder
    // kept.
    EXPECT_EQ(FSettings.BuildFileName("Saison 24\\Spiel 2.mp4"), video.filePath("Saison 24/Spiel 2.mp4"));
}

// A video picked outside the video folder is stored with its absolute path.
TEST_F(KCSettingsTest, BuildFileNameTakesAbsoluteNamesAsTheyStand)
{
    QTemporaryDir video, archive, elsewhere;
    FSettings.SetVideoPath(video.path());
    FSettings.SetVideoArchivPath(archive.path());
    CreateFile(archive.filePath("Spiel.mp4"));
    const QString outside = elsewhere.filePath("Spiel.mp4");
    // Neither name exists, yet absolute names come back unchanged without a lookup in the video or
    // archive folder. The archive file with the same base name does not redirect the first one,
    // and a name without an extension is handled the same way.
    EXPECT_EQ(FSettings.BuildFileName(outside), outside);
    EXPECT_EQ(FSettings.BuildFileName(elsewhere.filePath("DVD1")), elsewhere.filePath("DVD1"));
}

TEST_F(KCSettingsTest, LastSearchFieldPerDatabaseAndTable)
{
    // Each database and table number gets its own subsection Settings\<database>\<table>, holding
    // the field name and the full-text flag.
    FSettings.WriteLastSearchField("Kickclock", 6001, "Heim", true);
    FSettings.WriteLastSearchField("Kickclock", 6004, "Name", false);
    bool fulltext = false;
    EXPECT_EQ(FSettings.ReadLastSearchField("Kickclock", 6001, fulltext), "Heim");
    EXPECT_TRUE(fulltext);
    EXPECT_EQ(FSettings.ReadLastSearchField("Kickclock", 6004, fulltext), "Name");
    EXPECT_FALSE(fulltext);
    // A table with nothing stored gives an empty name.
    EXPECT_EQ(FSettings.ReadLastSearchField("Kickclock", 6002, fulltext), "");

    // A blank database name, table 0 and a negative table are all ignored: no new top section
    // appears, and 6001 still has only its two keys.
    FSettings.WriteLastSearchField("  ", 6001, "Gast", true);
    FSettings.WriteLastSearchField("Kickclock", 0, "Gast", true);
    FSettings.WriteLastSearchField("Kickclock", -6001, "Gast", true);
    EXPECT_EQ(FSettings.ReadSections(), QStringList{"Settings"});
    EXPECT_EQ(FSettings.ReadSection("Settings\\Kickclock\\6001"), (QStringList{"Fulltext", "LastSearchField"}));

    fulltext = true;
    // Invalid keys read as empty and leave the flag untouched, which is why it is set to true
    // first.
    EXPECT_EQ(FSettings.ReadLastSearchField("", 6001, fulltext), "");
    EXPECT_EQ(FSettings.ReadLastSearchField("Kickclock", 0, fulltext), "");
    EXPECT_TRUE(fulltext);
}

TEST_F(KCSettingsTest, ReadsIniFileOfWindowsProgram)
{
    // An INI file with CRLF line endings is read through its short key names Vorlauf, Nachlauf,
    // DeleteVideo and ArchivPath, and its backslash paths are returned as stored.
    SetIniBytes("[Settings]\r\nVorlauf=3\r\nNachlauf=8\r\nDeleteVideo=1\r\n"
                "VideoPath=D:\\Videos\r\nArchivPath=E:\\Archiv\r\n");
    EXPECT_EQ(FSettings.Vorlaufzeit(), 3);
    EXPECT_EQ(FSettings.Nachlaufzeit(), 8);
    EXPECT_TRUE(FSettings.AutoDeleteVideo());
    EXPECT_EQ(FSettings.VideoPath(), "D:\\Videos");
    EXPECT_EQ(FSettings.VideoArchivPath(), "E:\\Archiv");

    FSettings.SetAutoDeleteVideo(false);
    FSettings.SetVorlaufzeit(4);
    // Rewriting keeps the CRLF endings, the key order and the unchanged paths byte for byte. Only
    // the two changed values differ, and booleans are stored as 0 or 1.
    EXPECT_EQ(IniBytes(), "[Settings]\r\nVorlauf=4\r\nNachlauf=8\r\nDeleteVideo=0\r\n"
                          "VideoPath=D:\\Videos\r\nArchivPath=E:\\Archiv\r\n");
}

TEST_F(KCSettingsTest, WritesAreSeenThroughAnotherObject)
{
    // The second object is made before the writes and still sees them, so values are not cached
    // per object.
    TKCSettings other;
    FSettings.SetVorlaufzeit(9);
    FSettings.SetNachlaufzeit(1);
    FSettings.SetAutoDeleteVideo(true);
    FSettings.SetVideoArchivPath("/archiv");
    FSettings.SetSidebarWidth(321);
    FSettings.SetDecoder(1);
    EXPECT_EQ(other.Vorlaufzeit(), 9);
    EXPECT_EQ(other.Nachlaufzeit(), 1);
    EXPECT_TRUE(other.AutoDeleteVideo());
    EXPECT_EQ(other.VideoArchivPath(), "/archiv");
    EXPECT_EQ(other.SidebarWidth(), 321);
    EXPECT_EQ(other.Decoder(), 1);

    // SidebarWidth goes to the native user settings under the program's name, not to the INI. The
    // decoder does not appear in the INI either, which on a fresh file holds only the four INI
    // keys with LF endings.
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "VANDOLT", ProgramName());
    EXPECT_EQ(stored.value("Settings/SidebarWidth").toInt(), 321);
    EXPECT_EQ(IniBytes(), "[Settings]\nVorlauf=9\nNachlauf=1\nDeleteVideo=1\nArchivPath=/archiv\n");
}

// --- window placement on the offscreen screen -------------------------------------

namespace {

// Adds a plain widget whose screen supplies the work area. Stored bounds are written directly
// through the settings' generic writers in the Settings section.
class WindowSettingsTest : public KCSettingsTest
{
protected:
    // Writes the five keys that the save and restore functions use.
    void StoreBounds(const QRect &bounds, bool maximized = false)
    {
        FSettings.WriteInteger("Settings", "WindowX", bounds.x());
        FSettings.WriteInteger("Settings", "WindowY", bounds.y());
        FSettings.WriteInteger("Settings", "WindowWidth", bounds.width());
        FSettings.WriteInteger("Settings", "WindowHeight", bounds.height());
        FSettings.WriteBool("Settings", "Maximized", maximized);
    }

    QRect StoredBounds() const
    {
        // -1 as the fallback tells an unwritten key apart from a stored zero.
        return QRect(FSettings.ReadInteger("Settings", "WindowX", -1), FSettings.ReadInteger("Settings", "WindowY", -1),
                     FSettings.ReadInteger("Settings", "WindowWidth", -1),
                     FSettings.ReadInteger("Settings", "WindowHeight", -1));
    }

    // Combines pos(), the position that move() sets, with the widget's size, so results compare
    // directly with the stored X, Y, width and height.
    static QRect Bounds(const QWidget &window) { return QRect(window.pos(), window.size()); }

    QWidget FWindow;
    // The offscreen screen's work area; at least 800 x 600.
    const QRect FArea = FWindow.screen()->availableGeometry();
};

} // namespace

TEST_F(WindowSettingsTest, SavesNormalBoundsAndKeepsThemWhenMaximized)
{
    // The normal bounds are saved first. After maximizing, processEvents lets the state change
    // take effect, and saving again keeps the normal bounds and only sets Maximized.
    FWindow.move(40, 30);
    FWindow.resize(500, 400);
    FWindow.show();
    SaveWindowSettings(FSettings, &FWindow);
    EXPECT_EQ(StoredBounds(), QRect(40, 30, 500, 400));
    EXPECT_FALSE(FSettings.ReadBool("Settings", "Maximized", true));

    FWindow.showMaximized();
    QCoreApplication::processEvents();
    SaveWindowSettings(FSettings, &FWindow);
    EXPECT_EQ(StoredBounds(), QRect(40, 30, 500, 400));
    EXPECT_TRUE(FSettings.ReadBool("Settings", "Maximized", false));
}

TEST_F(WindowSettingsTest, RestoreClampsIntoWorkArea)
{
    ASSERT_GE(FArea.width(), 800);
    ASSERT_GE(FArea.height(), 600);
    // farCorner is the first point outside the work area. A 300 by 200 window placed 100 in from
    // it sticks out 200 to the right and 100 down, and is moved back so it ends exactly at the
    // edge.
    const QPoint farCorner = FArea.bottomRight() + QPoint(1, 1);
    const struct
    {
        const char *name;
        QRect stored;
        QRect expected;
    } cases[] = {
        {"inside", {FArea.x() + 40, FArea.y() + 30, 500, 400}, {FArea.x() + 40, FArea.y() + 30, 500, 400}},
        {"right and bottom beyond",
         {farCorner - QPoint(100, 100), QSize(300, 200)},
         {farCorner - QPoint(300, 200), QSize(300, 200)}},
        {"larger than the screen", {100, 100, FArea.width() + 400, FArea.height() + 300}, FArea},
        {"left of the screen", {FArea.x() - 300, FArea.y() - 40, 300, 200}, {FArea.topLeft(), QSize(300, 200)}},
    };
    for (const auto &c : cases) {
        QWidget window;
        StoreBounds(c.stored);
        // With a minimum of 0 by 0 and no constraint, each window is shown and keeps no minimum
        // size. A window larger than the area is shrunk to it and placed at its corner.
        RestoreWindowSettings(FSettings, &window, 0, 0, false);
        EXPECT_EQ(Bounds(window), c.expected) << c.name;
        EXPECT_TRUE(window.isVisible()) << c.name;
        EXPECT_EQ(window.minimumSize(), QSize(0, 0)) << c.name;
    }
}

TEST_F(WindowSettingsTest, RestoreWithoutStoredValuesKeepsCurrentBounds)
{
    FWindow.move(20, 10);
    FWindow.resize(300, 200);
    // With nothing stored, the current bounds stay.
    RestoreWindowSettings(FSettings, &FWindow, 0, 0, false);
    EXPECT_EQ(Bounds(FWindow), QRect(20, 10, 300, 200));

    // A width of 0 and a negative height are not used: the stored position is taken and the
    // current 300 by 200 size is kept.
    StoreBounds({50, 60, 0, -5});
    RestoreWindowSettings(FSettings, &FWindow, 0, 0, false);
    EXPECT_EQ(Bounds(FWindow), QRect(50, 60, 300, 200));
}

TEST_F(WindowSettingsTest, MinimumSizeAndConstraints)
{
    // right is one past the area's last column. The stored 100 by 100 window grows to the 400 by
    // 300 minimum and moves left so it ends at that edge.
    const int right = FArea.right() + 1;
    StoreBounds({right - 200, 10, 100, 100});
    // With the constraint flag, the minimum also becomes the widget's minimumSize. Without it,
    // below, the bounds still grow but minimumSize stays 0 by 0.
    RestoreWindowSettings(FSettings, &FWindow, 400, 300, true);
    EXPECT_EQ(Bounds(FWindow), QRect(right - 400, 10, 400, 300));
    EXPECT_EQ(FWindow.minimumSize(), QSize(400, 300));

    QWidget unconstrained;
    RestoreWindowSettings(FSettings, &unconstrained, 400, 300, false);
    EXPECT_EQ(Bounds(unconstrained), QRect(right - 400, 10, 400, 300));
    EXPECT_EQ(unconstrained.minimumSize(), QSize(0, 0));

    QWidget tooLarge;
    // A minimum width wider than the area is cut to the area's width, both in the bounds and in
    // minimumSize, and the window starts at the area's left edge. A minimum height of 0 leaves the
    // stored height of 100.
    RestoreWindowSettings(FSettings, &tooLarge, FArea.width() + 200, 0, true);
    EXPECT_EQ(Bounds(tooLarge), QRect(FArea.x(), 10, FArea.width(), 100));
    EXPECT_EQ(tooLarge.minimumSize(), QSize(FArea.width(), 0));
}

TEST_F(WindowSettingsTest, RestoreMaximizedSetsNormalBoundsFirst)
{
    // A maximized restore sets the normal bounds and the maximized state without showing the
    // window. showNormal afterwards proves that the normal geometry underneath is the stored one.
    StoreBounds({40, 30, 500, 400}, true);
    RestoreWindowSettings(FSettings, &FWindow, 0, 0, false);
    EXPECT_TRUE(FWindow.isMaximized());
    EXPECT_FALSE(FWindow.isVisible());

    FWindow.show();
    QCoreApplication::processEvents();
    FWindow.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bounds(FWindow), QRect(40, 30, 500, 400));
}

TEST_F(WindowSettingsTest, RestorePositionOnly)
{
    FWindow.resize(300, 200);
    // Only the position is restored. The widget keeps its own 300 by 200 size, x is pulled in so
    // the window ends at the area's right edge, and the stored size and maximized flag are
    // ignored; the window is not shown.
    StoreBounds({FArea.right() - 50, 20, 100, 100}, true);
    RestoreWindowPosition(FSettings, &FWindow);
    EXPECT_EQ(Bounds(FWindow), QRect(FArea.right() + 1 - 300, 20, 300, 200));
    EXPECT_FALSE(FWindow.isMaximized());
    EXPECT_FALSE(FWindow.isVisible());
}
