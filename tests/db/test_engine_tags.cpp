// A match's tags on each engine: many at once, and from two programs at the same time.
#include "EngineTestSupport.h"
#include "KCClasses.h"
#include "KCDB.h"

#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using EngineTagsTest = EngineTest;

// Large enough to exercise saving and loading many tags in one call.
constexpr int ManyTags = 10000;

TEST_P(EngineTagsTest, TenThousandTagsAreStoredAndLoadedAgain)
{
    Start();
    // The tags are saved for match 1, so that match and its team exist first.
    FDatabase->Exec({"INSERT INTO Teams (ID, Name) VALUES (1, 'Heim')",
                     "INSERT INTO Spiele (ID, Bezeichnung, Datum, IDHomeTeam, IDGastTeam) "
                     "VALUES (1, 'Eins', '2024-05-01', 1, 1)"});
    TVideoTagList tags;
    // Tag i sits at 1000 + i*500, so i = 2 gives 2000. Its situation cycles through 40 names that
    // hold a backslash and an umlaut, its comment holds quotes and a percent sign, and odd tags
    // get team 1 while even ones get a null team.
    for (int i = 0; i < ManyTags; ++i)
        tags.AddPosition(1000 + i * 500, QStringLiteral("Angriff\\Köln %1").arg(i % 40),
                         QStringLiteral("über \"links\" 100%"), i % 2 ? QVariant(1) : QVariant(), QVariant());

    ASSERT_TRUE(tags.Save(1));

    EXPECT_THAT(FMessages.Requests, IsEmpty());
    EXPECT_THAT(FDatabase->Column("SELECT COUNT(*) FROM Tags WHERE IDMatch = 1"), ElementsAre("10000"));
    TMatch match;
    match.SetID(1);
    TVideoTagList loaded;
    ASSERT_TRUE(loaded.Load(&match));
    // Loading must return every tag, in the order they were saved, as the index-by-index checks
    // below rely on.
    ASSERT_EQ(loaded.Count(), ManyTags);
    // Covers the first tag (null team), the second (team 1) and the last.
    for (int i : {0, 1, ManyTags - 1}) {
        SCOPED_TRACE(i);
        const TVideoTag *tag = loaded.Items(i);
        EXPECT_EQ(tag->Position(), 1000 + i * 500);
        EXPECT_EQ(tag->Situation(), QStringLiteral("Angriff\\Köln %1").arg(i % 40));
        EXPECT_EQ(tag->Comment(), "über \"links\" 100%");
        EXPECT_EQ(tag->IDTeam(), i % 2 ? QVariant(1) : QVariant());
        // Save writes the new keys back into the saved list, and Load returns the same keys.
        EXPECT_EQ(tag->ID(), tags.Items(i)->ID());
    }
}

// Each client stores 10 rounds of 25 tags, so each match must end up with exactly 250.
constexpr int Rounds = 10;
constexpr int TagsPerRound = 25;

TEST_P(EngineTagsTest, TwoProgramsStoringIntoTheirMatchesAtOnceLoseAndDoubleNothing)
{
    Start();
    FDatabase->Exec({"INSERT INTO Teams (ID, Name) VALUES (1, 'Heim')",
                     "INSERT INTO Spiele (ID, Bezeichnung, Datum, IDHomeTeam, IDGastTeam) "
                     "VALUES (1, 'Eins', '2024-05-01', 1, 1), (2, 'Zwei', '2024-05-02', 1, 1)"});
    // Frees the test's own match database before the two client processes open the same database.
    FreeMatchDB();

    QProcess clients[2];
    for (int i = 0; i < 2; ++i) {
        // Forwarded error channel: the clients' stderr shows in the test output.
        clients[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Both clients are started before either is awaited, so they write at the same time. The
        // arguments are program directory, database name, the match ID (1 or 2), rounds and tags
        // per round.
        clients[i].start(QStringLiteral(KC_ENGINE_CLIENT),
                         {FProgramDir.Path(), FSettings.DatabaseName(), QString::number(i + 1), QString::number(Rounds),
                          QString::number(TagsPerRound)});
    }
    for (QProcess &client : clients) {
        // Waits up to 180000 ms (three minutes) per client; a timeout stops the test here.
        ASSERT_TRUE(client.waitForFinished(180000));
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0);
    }

    for (const char *match : {"1", "2"}) {
        SCOPED_TRACE(match);
        const QString where = QStringLiteral(" FROM Tags WHERE IDMatch = ") + match;
        // Three checks per match: 250 rows means nothing was lost, 250 distinct comments means
        // nothing was stored twice, and no comment outside "Spiel <match> ..." means no tag landed
        // in the other match.
        EXPECT_THAT(FDatabase->Column("SELECT COUNT(*)" + where), ElementsAre(QString::number(Rounds * TagsPerRound)));
        EXPECT_THAT(FDatabase->Column("SELECT COUNT(DISTINCT Kommentar)" + where),
                    ElementsAre(QString::number(Rounds * TagsPerRound)));
        EXPECT_THAT(FDatabase->Column("SELECT COUNT(*)" + where + " AND Kommentar NOT LIKE 'Spiel " + match + " %'"),
                    ElementsAre("0"));
    }
}

// Every test in the suite runs once on SQLite and once on MariaDB, with TestEngineName naming each
// run.
INSTANTIATE_TEST_SUITE_P(Engines, EngineTagsTest, ::testing::Values(TTestEngine::SQLite, TTestEngine::MariaDB),
                         TestEngineName);

} // namespace
