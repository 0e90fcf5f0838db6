/*
 * Tests the About dialog and its system-info helpers. Parameterized cases check ComputerText;
 * other tests check the program-file and operating-system lines, the database lines with and
 * without a connection, the "mehr..."/"weniger..." toggle, caption widths and the filled value
 * labels. AboutTest gives each test a temporary program folder, settings and a message recorder,
 * sets the application title first and frees MatchDB after each test.
 */
#include "KCDB.h"
#include "KCDlgAbout.h"
#include "KCSettings.h"
#include "KCSystemInfo.h"
#include "RWAppVersion.h"
#include "RWProgram.h"
#include "RWVLC.h"
#include "TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

struct TComputerCase
{
    const char *ClientName;
    const char *Expected;
};

class ComputerLine : public ::testing::TestWithParam<TComputerCase>
{};

TEST_P(ComputerLine, NamesRemoteClientBeforeComputer)
{
    EXPECT_EQ(ComputerText(GetParam().ClientName, "M"), QString(GetParam().Expected));
}

// Empty, blank and "Console" client names (in any case and spacing), and the computer's own name
// in any case, give the computer alone. Any other name is trimmed and written before it.
INSTANTIATE_TEST_SUITE_P(Cases, ComputerLine,
                         ::testing::Values(TComputerCase{"", "M"}, TComputerCase{"  ", "M"},
                                           TComputerCase{"Console", "M"}, TComputerCase{" console ", "M"},
                                           TComputerCase{"m", "M"}, TComputerCase{"C", "C auf M"},
                                           TComputerCase{" C ", "C auf M"}));

// The expected text has the upper-case file name followed by the modification time set just
// before.
TEST(SystemInfo, ProgramFileInUpperCaseWithItsDate)
{
    TTempProgramDir dir;
    QFile file(dir.FilePath("kickclock"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QDateTime modified(QDate(2026, 3, 1), QTime(14, 30));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(ProgramFileText(file.fileName()), "KICKCLOCK, 01.03.2026 14:30");
}

TEST(SystemInfo, OperatingSystemNamesKernel)
{
    const QString text = OperatingSystemText();
    EXPECT_TRUE(text.startsWith(QSysInfo::prettyProductName())) << text.toStdString();
    EXPECT_TRUE(text.contains(QSysInfo::kernelVersion())) << text.toStdString();
}

// The program's folder with its settings and match database.
class AboutTest : public ::testing::Test
{
protected:
    void SetUp() override { SetApplicationTitle("Kickclock"); }

    // A failing ASSERT here returns only from this helper, so the calling test goes on unless it
    // checks for a fatal failure.
    void OpenMatchDatabase()
    {
        ASSERT_TRUE(OpenDatabase(&Owner));
        ASSERT_FALSE(MatchDB.isNull());
    }

    // FreeMatchDB runs after every test, including tests that never opened a database.
    void TearDown() override { FreeMatchDB(); }

    TTempProgramDir Dir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    QObject Owner;
};

TEST_F(AboutTest, DatabaseLinesFromSQLiteConnection)
{
    OpenMatchDatabase();
    const TDBInfoTexts texts = DatabaseInfoTexts(MatchDB.data(), nullptr);
    EXPECT_EQ(texts.Database, Settings.DatabaseName());
    EXPECT_EQ(texts.Provider, "SQLite");
    EXPECT_EQ(texts.Driver, QStringLiteral("SQLite ") + sqlite3_libversion());
    EXPECT_EQ(texts.DataSource, MatchDatabaseFileName());
    EXPECT_EQ(texts.MediaPlayer, "-");
}

// With neither a connection nor a player, every line shows "-".
TEST_F(AboutTest, WithoutDatabaseLinesStayDash)
{
    const TDBInfoTexts texts = DatabaseInfoTexts(nullptr, nullptr);
    for (const QString &text : {texts.Database, texts.Provider, texts.Driver, texts.DataSource, texts.MediaPlayer})
        EXPECT_EQ(text, "-");
}

QString LabelText(const QDialog &dialog, const char *name)
{
    const auto *label = dialog.findChild<QLabel *>(name);
    // A non-empty tooltip is preferred over the label text. A missing label yields "<no name>", so
    // the failing comparison shows which label was missing.
    return label ? label->toolTip().isEmpty() ? label->text() : label->toolTip() : QStringLiteral("<no %1>").arg(name);
}

TEST_F(AboutTest, MoreShowsSystemBlockAndLessHidesIt)
{
    TDlgInfoAbout dialog;
    dialog.show();
    auto *more = dialog.findChild<QLabel *>("lblMoreInfos");
    auto *block = dialog.findChild<QWidget *>("pnDBInfo");
    ASSERT_TRUE(more && block);

    struct TStep
    {
        const char *Link;
        bool BlockShown;
        int Height;
    };
    // Each row is checked before its click, so the three rows cover the initial state, one click
    // and two clicks. The height toggles between 169 and 343 while the width stays 363.
    const TStep steps[] = {{"mehr...", false, 169}, {"weniger...", true, 343}, {"mehr...", false, 169}};
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Link);
        EXPECT_EQ(more->text(), QString(step.Link));
        EXPECT_EQ(block->isVisible(), step.BlockShown);
        EXPECT_EQ(dialog.height(), step.Height);
        EXPECT_EQ(dialog.width(), 363);
        QTest::mouseClick(more, Qt::LeftButton);
    }
}

TEST_F(AboutTest, CaptionsOfSystemBlockAreNotCut)
{
    TDlgInfoAbout dialog;
    const auto *block = dialog.findChild<QWidget *>("pnDBInfo");
    ASSERT_TRUE(block);
    int captions = 0;
    for (const QLabel *label : block->findChildren<QLabel *>()) {
        // Named labels hold values; only the unnamed caption labels are counted and measured.
        if (!label->objectName().isEmpty())
            continue;
        ++captions;
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    }
    // Eight captions, each at least as wide as its size hint, so no caption is cut.
    EXPECT_EQ(captions, 8);
}

TEST_F(AboutTest, TitleVersionAndFilledLines)
{
    OpenMatchDatabase();
    // When the VLC library fails to load, the test stops and prints VLCLastError.
    ASSERT_TRUE(LoadVLCLibrary()) << VLCLastError().toStdString();
    TRWVLCPlayer player;
    TDlgInfoAbout dialog;
    dialog.SetPlayer(&player);
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), "Info über Kickclock");
    EXPECT_EQ(LabelText(dialog, "lblApplicationTitle"), "Kickclock");
    // The version line is built from ProgramVersion, so the test follows version changes.
    const QString version = "Version " + TAppVersion::ToString(ProgramVersion()) + " für Linux";
    EXPECT_EQ(LabelText(dialog, "lblVersion"), version);
    EXPECT_EQ(dialog.Version(), version);
    EXPECT_EQ(LabelText(dialog, "lblValComputer"), ComputerText());
    EXPECT_EQ(LabelText(dialog, "lblValOS"), OperatingSystemText());
    // The test executable is the program file here, so its upper-case name leads the line.
    EXPECT_TRUE(LabelText(dialog, "lblValAppInfo").startsWith("TEST_ABOUT, "));
    EXPECT_EQ(LabelText(dialog, "lblValDatenbank"), Settings.DatabaseName());
    EXPECT_EQ(LabelText(dialog, "lblValDBProvider"), "SQLite");
    EXPECT_EQ(LabelText(dialog, "lblValDBDriver"), QStringLiteral("SQLite ") + sqlite3_libversion());
    EXPECT_EQ(LabelText(dialog, "lblValDatasource"), MatchDatabaseFileName());
    EXPECT_EQ(LabelText(dialog, "lblValMediaPlayer"), "VLC Media Player " + player.PlayerVersion());
    EXPECT_FALSE(player.PlayerVersion().isEmpty());
}

// The player line is filled even though the database line stays "-".
TEST_F(AboutTest, PlayerNamedAlsoWithoutDatabase)
{
    ASSERT_TRUE(LoadVLCLibrary()) << VLCLastError().toStdString();
    TRWVLCPlayer player;
    TDlgInfoAbout dialog;
    dialog.SetPlayer(&player);
    dialog.show();
    EXPECT_EQ(LabelText(dialog, "lblValDatenbank"), "-");
    EXPECT_EQ(LabelText(dialog, "lblValMediaPlayer"), "VLC Media Player " + player.PlayerVersion());
}

} // namespace
