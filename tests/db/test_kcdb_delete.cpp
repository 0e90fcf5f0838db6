// The delete rules of the match database: a match takes its tags, tree nodes and
// (on request) its video file with it; a team in use stays.
#include "KCDB.h"
#include "KCDBTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture for the delete tests: it opens the match database and seeds four teams, three matches,
// four tags and three tree nodes. Team 1 is home and team 2 is guest in every match, team 3 is
// used only by a tag of match 1, and team 4 is used nowhere. Match 1 alone has eins.mp4, while
// matches 2 and 3 share gemeinsam.mp4.
class KCDBDeleteTest : public KCDBTest
{
protected:
    void SetUp() override
    {
        // ASSERT ends the setup at once if the database cannot be opened, so no seeding runs
        // against a missing file.
        ASSERT_TRUE(OpenDatabase(nullptr));
        // A second handle on the same file, so the tests can seed rows and check them directly,
        // beside the connection the program uses.
        FFile = std::make_unique<TSQLiteFile>(FileName());
        // Tag and tree node rows get no ID here; the tests count them by IDMatch. Tags of matches
        // 2 and 3 carry no team, so only match 1's tags use teams 1 and 3.
        FFile->Exec({
            "INSERT INTO Teams (ID, Name) VALUES (1, 'Heim'), (2, 'Gast'), (3, 'Nur Tag'), (4, 'Frei')",
            "INSERT INTO Spiele (ID, Bezeichnung, Datum, IDHomeTeam, IDGastTeam, Videodatei) VALUES "
            "(1, 'Eins', '2024-05-01', 1, 2, 'eins.mp4'), (2, 'Zwei', '2024-05-08', 1, 2, 'gemeinsam.mp4'), "
            "(3, 'Drei', '2024-05-15', 1, 2, 'gemeinsam.mp4')",
            "INSERT INTO Tags (IDMatch, Position, IDTeam) VALUES (1, 1000, 1), (1, 2000, 3), (2, 3000, NULL), "
            "(3, 4000, NULL)",
            "INSERT INTO TreeNodes (IDMatch, IDTeam, Caption) VALUES (1, 1, 'Heim'), (1, NULL, 'Ecken'), "
            "(2, 1, 'Heim')",
        });
        // The video folder must exist before CreateVideo writes into it; mkpath succeeds when the
        // folder is already there.
        QDir().mkpath(TKCSettings::DefaultVideoPath());
    }

    void TearDown() override
    {
        // The direct handle on the file is closed before the base fixture's teardown runs.
        FFile.reset();
        KCDBTest::TearDown();
    }

    // Writes a small file with the given name into the default video folder and returns its full
    // path. A failed open is recorded as a failure, but the path is still returned.
    QString CreateVideo(const QString &name)
    {
        const QString path = TKCSettings::DefaultVideoPath() + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("video");
        return path;
    }

    // Deletes the record through the table's wrapper, as a command does.
    bool DeleteRecord(int tableID, int id)
    {
        // The datasource is owned here and freed when the helper returns, after the delete has
        // run.
        std::unique_ptr<TRWDatasource> table(InitDatasource(MatchDB, nullptr, tableID, false));
        // The delete rules live in the TRWDatasourceHi wrapper. A table without one ends in a test
        // failure and false, not a null dereference.
        auto *wrapper = dynamic_cast<TRWDatasourceHi *>(table.get());
        if (!wrapper) {
            ADD_FAILURE() << "no wrapper for " << tableID;
            return false;
        }
        // Delete acts on the current record, so the single view is opened first and positioned on
        // the id. The result of RunCommand is what the helper returns.
        wrapper->SetViewMode(dsViewSingle);
        EXPECT_TRUE(wrapper->Execute(true));
        EXPECT_TRUE(wrapper->FindRecByID(id));
        return RunCommand([&] { wrapper->Delete(); });
    }

    std::unique_ptr<TSQLiteFile> FFile;
};

// Each table id must yield its own wrapper class. Only the tree nodes are opened with the last
// argument true, and they must then report read-only.
TEST_F(KCDBDeleteTest, EachTableHasItsOwnWrapper)
{
    const std::unique_ptr<TRWDatasource> matches(InitDatasource(MatchDB, nullptr, tidMatches, false));
    const std::unique_ptr<TRWDatasource> situations(InitDatasource(MatchDB, nullptr, tidSituationen, false));
    const std::unique_ptr<TRWDatasource> tags(InitDatasource(MatchDB, nullptr, tidTags, false));
    const std::unique_ptr<TRWDatasource> teams(InitDatasource(MatchDB, nullptr, tidTeams, false));
    const std::unique_ptr<TRWDatasource> nodes(InitDatasource(MatchDB, nullptr, tidTreeNodes, true));

    EXPECT_NE(dynamic_cast<TTBLMatches *>(matches.get()), nullptr);
    EXPECT_NE(dynamic_cast<TTBLSituationen *>(situations.get()), nullptr);
    EXPECT_NE(dynamic_cast<TTBLTags *>(tags.get()), nullptr);
    EXPECT_NE(dynamic_cast<TTBLTeams *>(teams.get()), nullptr);
    EXPECT_NE(dynamic_cast<TTBLTreeNodes *>(nodes.get()), nullptr);
    EXPECT_TRUE(nodes->ReadOnly());
}

// One match case: the match to delete, the auto-delete setting, whether the video file is created
// first, and whether it must still exist afterwards.
struct TMatchDeleteCase
{
    const char *Name;
    int Match;
    bool AutoDeleteVideo;
    bool VideoExists;
    bool VideoRemains;
};

// Makes gtest print only the case name in failure output instead of the struct's raw bytes.
void PrintTo(const TMatchDeleteCase &c, std::ostream *out)
{
    *out << c.Name;
}

class KCDBMatchDeleteTest : public KCDBDeleteTest, public ::testing::WithParamInterface<TMatchDeleteCase>
{};

TEST_P(KCDBMatchDeleteTest, RemovesTheMatchWithItsTagsAndTreeNodes)
{
    const TMatchDeleteCase &c = GetParam();
    // The setting must be in place before the delete, because the video is handled during it.
    FSettings.SetAutoDeleteVideo(c.AutoDeleteVideo);
    // Match 1 alone uses eins.mp4; matches 2 and 3 share gemeinsam.mp4.
    const QString video = c.Match == 1 ? "eins.mp4" : "gemeinsam.mp4";
    const QString path = TKCSettings::DefaultVideoPath() + '/' + video;
    if (c.VideoExists)
        CreateVideo(video);

    EXPECT_TRUE(DeleteRecord(tidMatches, c.Match));

    // A delete that succeeds asks nothing and reports nothing.
    EXPECT_THAT(FMessages.Requests, IsEmpty());
    const QString id = QString::number(c.Match);
    EXPECT_THAT(FFile->Rows("SELECT ID FROM Spiele WHERE ID = " + id), IsEmpty());
    EXPECT_THAT(FFile->Rows("SELECT ID FROM Tags WHERE IDMatch = " + id), IsEmpty());
    EXPECT_THAT(FFile->Rows("SELECT ID FROM TreeNodes WHERE IDMatch = " + id), IsEmpty());
    // Three matches are seeded and one is gone, which leaves 2.
    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM Spiele").toInt(), 2) << "the other matches stay";
    // Deleting match 1 leaves one tag of match 2 and one of match 3, so 2. Deleting match 2 leaves
    // match 1's two tags and match 3's one, so 3.
    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM Tags WHERE IDMatch <> " + id).toInt(), c.Match == 1 ? 2 : 3);
    // Match 1 has two tree nodes and match 2 has one. Deleting match 1 leaves 1 node; deleting
    // match 2 leaves 2.
    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM TreeNodes WHERE IDMatch <> " + id).toInt(), c.Match == 1 ? 1 : 2);
    EXPECT_EQ(QFileInfo::exists(path), c.VideoRemains);
}

// With auto-delete off the video stays; with it on, match 1's video goes. Match 2's video stays
// because match 3 still names it, and a video that never existed causes no error. The lambda turns
// each case name into the test name.
INSTANTIATE_TEST_SUITE_P(Cases, KCDBMatchDeleteTest,
                         ::testing::Values(TMatchDeleteCase{"VideoKeptWithoutAutoDelete", 1, false, true, true},
                                           TMatchDeleteCase{"VideoDeletedWithAutoDelete", 1, true, true, false},
                                           TMatchDeleteCase{"VideoOfAnotherMatchKept", 2, true, true, true},
                                           TMatchDeleteCase{"MissingVideoIsNoError", 1, true, false, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(KCDBDeleteTest, AMatchThatCannotBeDeletedKeepsItsTagsTreeNodesAndVideo)
{
    FSettings.SetAutoDeleteVideo(true);
    const QString video = CreateVideo("eins.mp4");
    // This trigger makes every delete on Spiele fail with the engine's abort message.
    FFile->Exec({"CREATE TRIGGER KeepMatches BEFORE DELETE ON Spiele BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"});

    EXPECT_FALSE(DeleteRecord(tidMatches, 1));

    // Exactly one error is shown, and it carries the engine's text.
    ASSERT_EQ(ErrorTexts().size(), 1);
    EXPECT_TRUE(ErrorTexts().first().contains("gesperrt"));
    EXPECT_THAT(FFile->Rows("SELECT ID FROM Spiele WHERE ID = 1"), ElementsAre("1"));
    // Match 1's two tags and two tree nodes are still there, so their removal does not outlast the
    // failed match delete.
    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM Tags WHERE IDMatch = 1").toInt(), 2);
    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM TreeNodes WHERE IDMatch = 1").toInt(), 2);
    // The video stays even with auto-delete on, because the match row was not removed.
    EXPECT_TRUE(QFileInfo::exists(video));
    EXPECT_EQ(MatchDB->DBConnection()->Connection()->TransactionLevel(), 0) << "no transaction left open";
}

// The refusal texts are compared exactly, so a change in wording breaks these cases.
const char *const InAMatch = "Das Team wird noch in einem Spiel verwendet und kann nicht gelöscht werden.";
const char *const InTags = "Das Team wird noch in Markierungen verwendet und kann nicht gelöscht werden.";

struct TTeamDeleteCase
{
    const char *Name;
    int Team;
    // The text that must be shown when the team stays.
    const char *Told; // nullptr: deleted
};

void PrintTo(const TTeamDeleteCase &c, std::ostream *out)
{
    *out << c.Name;
}

class KCDBTeamDeleteTest : public KCDBDeleteTest, public ::testing::WithParamInterface<TTeamDeleteCase>
{};

TEST_P(KCDBTeamDeleteTest, OnlyATeamNoMatchOrTagUsesCanBeDeleted)
{
    const TTeamDeleteCase &c = GetParam();
    const QString id = QString::number(c.Team);

    // The case expects a delete exactly when no refusal text is given.
    const bool deleted = c.Told == nullptr;
    EXPECT_EQ(DeleteRecord(tidTeams, c.Team), deleted);

    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM Teams WHERE ID = " + id).toInt(), deleted ? 0 : 1);
    if (deleted) {
        EXPECT_THAT(FMessages.Requests, IsEmpty());
    } else {
        // A refusal must produce one error message, not one per check.
        ASSERT_EQ(FMessages.Requests.size(), 1) << "the refusal is told once";
        EXPECT_EQ(FMessages.Requests.first().Kind, TMessageKind::Error);
        EXPECT_EQ(FMessages.Requests.first().Text, QString::fromUtf8(c.Told));
    }
}

// Team 2 is never a home team but still counts as used by a match. Team 3 is blocked only by match
// 1's tag, and team 4 is deleted.
INSTANTIATE_TEST_SUITE_P(Cases, KCDBTeamDeleteTest,
                         ::testing::Values(TTeamDeleteCase{"HomeTeam", 1, InAMatch},
                                           TTeamDeleteCase{"GuestTeamOnly", 2, InAMatch},
                                           TTeamDeleteCase{"UsedOnlyByATag", 3, InTags},
                                           TTeamDeleteCase{"Unused", 4, nullptr}),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace

namespace {

// When the tags cannot be read, nothing may be deleted on the guess that there are none.
TEST_F(KCDBDeleteTest, UnreadableLinkedRecordsStopTheDelete)
{
    // After the rename every read of Tags fails, while Teams, Spiele and TreeNodes stay readable.
    FFile->Exec({"ALTER TABLE Tags RENAME TO TagsAlt"});

    // Team 4 is unused, so it would be deleted if the failed tag check counted as zero tags.
    EXPECT_FALSE(DeleteRecord(tidTeams, 4));
    EXPECT_FALSE(DeleteRecord(tidMatches, 1));

    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM Teams WHERE ID = 4").toInt(), 1);
    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM Spiele WHERE ID = 1").toInt(), 1);
    // Match 1's two tree nodes survive because the match delete was stopped before any rows went.
    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM TreeNodes WHERE IDMatch = 1").toInt(), 2);
    // One error message for each of the two refused deletes.
    ASSERT_EQ(FMessages.Requests.size(), 2) << "each refusal is told once";
    for (const TMessageRequest &request : FMessages.Requests)
        EXPECT_EQ(request.Kind, TMessageKind::Error);
}

} // namespace

namespace {

// A delete that an outer transaction can still take back must not have removed the video.
TEST_F(KCDBDeleteTest, VideoStaysWhileTheDeleteCanStillBeTakenBack)
{
    FSettings.SetAutoDeleteVideo(true);
    const QString video = CreateVideo("eins.mp4");
    TDAConnection &connection = *MatchDB->DBConnection()->Connection();

    // The outer transaction is opened on the program's own connection, so the delete runs inside
    // it.
    connection.BeginTrans();
    EXPECT_TRUE(DeleteRecord(tidMatches, 1));
    // While the outer transaction is open, the delete can still be rolled back, so the file must
    // stay.
    EXPECT_TRUE(QFileInfo::exists(video)) << "deleted before the rows were gone for good";
    // Rolling back brings the match row back.
    connection.RollbackTrans();

    // After the rollback the video is still there and matches the restored row.
    EXPECT_TRUE(QFileInfo::exists(video));
    EXPECT_EQ(FFile->Scalar("SELECT COUNT(*) FROM Spiele WHERE ID = 1").toInt(), 1);
}

} // namespace
