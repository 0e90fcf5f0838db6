#include "KCDB.h"
#include "KCSettings.h"
#include "MatchTestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// A match database in a temporary program folder with one stored match.
class StoredTagsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenDatabase(nullptr));
        {
            QSqlDatabase bare = QSqlDatabase::addDatabase("QSQLITE", "bare");
            bare.setDatabaseName(MatchDatabaseFileName());
            ASSERT_TRUE(bare.open());
        }
        ASSERT_TRUE(Sql("INSERT INTO Spiele (Bezeichnung) VALUES ('Test')"));
        Match.SetID(Scalar("SELECT MAX(ID) FROM Spiele"));
    }
    void TearDown() override
    {
        FreeMatchDB();
        QSqlDatabase::database("bare").close();
        QSqlDatabase::removeDatabase("bare");
    }

    // A connection of its own, behind the program's back.
    static QSqlDatabase Bare() { return QSqlDatabase::database("bare"); }
    bool Sql(const QString &statement)
    {
        QSqlQuery query(Bare());
        return query.exec(statement);
    }
    QVariant Scalar(const QString &statement)
    {
        QSqlQuery query(Bare());
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }
    QStringList Rows(const QString &statement)
    {
        QSqlQuery query(Bare());
        QStringList rows;
        query.exec(statement);
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QString("NULL") : query.value(i).toString());
            rows << values.join(' ');
        }
        return rows;
    }

    TTempProgramDir FDir;
    TKCSettings FSettings;
    TMessageRecorder FMessages;
    TMatch Match;
    TVideoTagList Tags{&Match};
};

TEST_F(StoredTagsTest, SaveWritesEveryTimeKindAndLoadRestoresIt)
{
    Tags.AddPosition(VideoMs(12, 30), "Ecke", "kurz", 3, 9);
    Tags.AddKickclock(VideoMs(47), -1, 0, "Konter", "", QVariant());
    Tags.AddKickclock(0, VideoMs(2, 10), 2, "Foul", "", 4);
    ASSERT_TRUE(Tags.Save(Match.ID()));
    for (int i = 0; i < Tags.Count(); ++i)
        EXPECT_FALSE(Tags.Items(i)->ID().isNull()) << "new tags receive their keys";

    EXPECT_EQ(Rows("SELECT Position, Kickclock, Periodtime, Period, Situation, Kommentar, IDTeam, IDParentNode "
                   "FROM Tags ORDER BY ID"),
              QStringList({"750000 -1 -1 NULL Ecke kurz 3 9", "-1 2820000 -1 NULL Konter  NULL NULL",
                           "-1 -1 130000 2 Foul  4 NULL"}));

    TVideoTagList loaded;
    ASSERT_TRUE(loaded.Load(&Match));
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.Match(), &Match);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.Items(i)->PositionType(), Tags.Items(i)->PositionType()) << i;
        EXPECT_EQ(loaded.Items(i)->AsString(), Tags.Items(i)->AsString()) << i;
        EXPECT_EQ(loaded.Items(i)->ID(), Tags.Items(i)->ID()) << i;
        EXPECT_EQ(loaded.Items(i)->IDTeam(), Tags.Items(i)->IDTeam()) << i;
        EXPECT_EQ(loaded.Items(i)->IDTreeNode(), Tags.Items(i)->IDTreeNode()) << i;
    }
}

TEST_F(StoredTagsTest, SaveAfterRemovingOneTagDeletesExactlyItsRow)
{
    for (int minute = 1; minute <= 3; ++minute)
        Tags.AddPosition(VideoMs(minute), QString("Tag %1").arg(minute), "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    const QVariant removedKey = Tags.Items(1)->ID();
    ASSERT_TRUE(Tags.DeleteItem(Tags.Items(1)));
    Tags.Items(0)->SetComment("geändert");
    Tags.AddPosition(VideoMs(4), "Tag 4", "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));

    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Tags WHERE ID = %1").arg(removedKey.toInt())).toInt(), 0);
    EXPECT_EQ(Rows("SELECT Situation, Kommentar FROM Tags ORDER BY ID"),
              QStringList({"Tag 1 geändert", "Tag 3 ", "Tag 4 "}));
}

TEST_F(StoredTagsTest, SaveLeavesOtherMatchesAlone)
{
    ASSERT_TRUE(Sql("INSERT INTO Spiele (Bezeichnung) VALUES ('Anderes')"));
    const int otherMatch = Scalar("SELECT MAX(ID) FROM Spiele").toInt();
    ASSERT_TRUE(Sql(QString("INSERT INTO Tags (IDMatch, Position, Situation) VALUES (%1, 1000, 'fremd')").arg(otherMatch)));
    Tags.AddPosition(VideoMs(1), "eigen", "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    EXPECT_EQ(Rows("SELECT Situation FROM Tags ORDER BY ID"), QStringList({"fremd", "eigen"}));
}

TEST_F(StoredTagsTest, FailedSaveStoresNothingAndAnswersFalse)
{
    Tags.AddPosition(VideoMs(1), "alt", "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    const QVariant storedKey = Tags.Items(0)->ID();
    Tags.Items(0)->SetSituation("neu");
    Tags.AddPosition(VideoMs(2), "erster neuer", "", QVariant(), QVariant());
    Tags.AddPosition(VideoMs(3), "zweiter", "", QVariant(), QVariant());
    // A trigger makes the engine refuse the second row half-way through the save.
    ASSERT_TRUE(Sql("CREATE TRIGGER refuse BEFORE INSERT ON Tags WHEN NEW.Situation = 'zweiter' "
                    "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));

    EXPECT_FALSE(Tags.Save(Match.ID()));
    EXPECT_EQ(Rows("SELECT Situation FROM Tags"), QStringList({"alt"})) << "the update was rolled back too";
    ASSERT_FALSE(FMessages.Requests.isEmpty());
    EXPECT_EQ(FMessages.Requests.last().Kind, TMessageKind::Error);
    EXPECT_EQ(Tags.Items(0)->ID(), storedKey);
    EXPECT_TRUE(Tags.Items(1)->ID().isNull()) << "no key of a row that was rolled back";

    ASSERT_TRUE(Sql("DROP TRIGGER refuse"));
    ASSERT_TRUE(Tags.Save(Match.ID()));
    EXPECT_EQ(Rows("SELECT Situation FROM Tags ORDER BY ID"), QStringList({"neu", "erster neuer", "zweiter"}));
}

TEST_F(StoredTagsTest, LoadAndSaveNeedAStoredMatch)
{
    TMatch unsaved;
    TVideoTagList list(&unsaved);
    EXPECT_FALSE(list.Load(&unsaved));
    EXPECT_FALSE(list.Load(nullptr));
    EXPECT_FALSE(list.Save(QVariant()));

    ASSERT_TRUE(Tags.Load(&Match));
    EXPECT_EQ(Tags.Count(), 0) << "a match without tags loads an empty list";

    Tags.AddPosition(VideoMs(1), "vom letzten Spiel", "", QVariant(), QVariant());
    FreeMatchDB();
    EXPECT_FALSE(Tags.Load(&Match));
    EXPECT_EQ(Tags.Count(), 0) << "no tags of the previous match stay behind";
    EXPECT_FALSE(Tags.Save(Match.ID()));
}

} // namespace
