/*
 * Tests how a list of video tags is stored in and read back from a match database's Tags table.
 * The fixture opens the program's database in a temporary program folder, stores one match, and
 * opens a second "bare" connection to the same file. Tests inspect the table through that
 * connection, write to it behind the program's back, and install SQLite triggers that log each row
 * write and each column an UPDATE names. Together the tests pin down which rows and columns Save
 * writes, how a failed or rolled-back store keeps pending changes, and what Load and Save refuse.
 */
#include "KCDB.h"
#include "KCSettings.h"
#include "MatchTestSupport.h"
#include "RWDataAccess.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A match database in a temporary program folder with one stored match.
class StoredTagsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's connection is opened first; the bare connection then opens the same file
        // under the name MatchDatabaseFileName gives.
        ASSERT_TRUE(OpenDatabase(nullptr));
        {
            // The braces drop this local handle at once, so only the named connection "bare" stays
            // open. TearDown can then close and remove it.
            QSqlDatabase bare = QSqlDatabase::addDatabase("QSQLITE", "bare");
            bare.setDatabaseName(MatchDatabaseFileName());
            ASSERT_TRUE(bare.open());
        }
        ASSERT_TRUE(Sql("INSERT INTO Spiele (Bezeichnung) VALUES ('Test')"));
        // The match takes the key of the newest row in Spiele, which is the one just inserted.
        // Save and Load use this key to find its tags.
        Match.SetID(Scalar("SELECT MAX(ID) FROM Spiele"));
    }
    void TearDown() override
    {
        // The bare connection is closed and removed after the program's database is freed, so the
        // next test can add a connection named "bare" again.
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
        // Yields an invalid QVariant when the statement fails or returns no row. Callers' toInt()
        // then gives 0.
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }
    // Each row becomes its values joined by single spaces. NULL is written as "NULL" so it differs
    // from an empty string: the row "-1 2820000 -1 NULL Konter  NULL NULL" has two spaces for its
    // empty Kommentar.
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

    // Every insert, update and delete of a row of Tags from now on is logged.
    void LogWrites()
    {
        // Each trigger stores the kind in lower case ("insert", "update", "delete"). A DELETE
        // trigger has no NEW row, so it logs OLD.ID instead.
        ASSERT_TRUE(Sql("CREATE TABLE Writes (Kind TEXT, TagID INTEGER)"));
        for (const char *kind : {"INSERT", "UPDATE", "DELETE"})
            ASSERT_TRUE(Sql(QString("CREATE TRIGGER log_%1 AFTER %1 ON Tags BEGIN INSERT INTO Writes "
                                    "VALUES (lower('%1'), %2.ID); END")
                                .arg(kind, QString(kind) == "DELETE" ? "OLD" : "NEW")));
    }
    // The logged writes as "kind key", in order; the log is emptied.
    QStringList Writes()
    {
        const QStringList writes = Rows("SELECT Kind, TagID FROM Writes ORDER BY rowid");
        // Emptying the log lets each check see only the writes since the previous call.
        Sql("DELETE FROM Writes");
        return writes;
    }
    // From now on every value column of Tags an UPDATE names is logged, whether its
    // value changes or not.
    void LogUpdatedColumns()
    {
        // An SQLite AFTER UPDATE OF trigger fires whenever the column is named in the SET list,
        // even if the value stays the same. The log therefore shows exactly the columns Save
        // names.
        ASSERT_TRUE(Sql("CREATE TABLE UpdatedColumns (TagID INTEGER, Name TEXT)"));
        for (const char *column : {"IDMatch", "Position", "Kickclock", "Periodtime", "Period", "Situation", "Kommentar",
                                   "IDTeam", "IDParentNode"})
            ASSERT_TRUE(Sql(QString("CREATE TRIGGER column_%1 AFTER UPDATE OF %1 ON Tags BEGIN "
                                    "INSERT INTO UpdatedColumns VALUES (NEW.ID, '%1'); END")
                                .arg(column)));
    }
    // One "key column column ..." per updated row, the names sorted; the log is emptied.
    QStringList UpdatedColumns()
    {
        // The inner query sorts by key and name, so the group_concat result has a fixed order,
        // such as "Kickclock Period Periodtime Position".
        const QStringList rows = Rows("SELECT TagID, group_concat(Name, ' ') FROM "
                                      "(SELECT * FROM UpdatedColumns ORDER BY TagID, Name) GROUP BY TagID");
        Sql("DELETE FROM UpdatedColumns");
        return rows;
    }

    // Members are built in declaration order. The folder and settings exist before anything else,
    // and Match exists before Tags, which is built pointing at it and is destroyed first.
    TTempProgramDir FDir;
    TKCSettings FSettings;
    TMessageRecorder FMessages;
    TMatch Match;
    TVideoTagList Tags{&Match};
};

// Stores one tag of each time kind and checks both the raw columns and a reload. Unused time
// columns hold -1, and period 0 is stored as NULL.
TEST_F(StoredTagsTest, SaveWritesEveryTimeKindAndLoadRestoresIt)
{
    // VideoMs(12, 30) appears in the table as 750000. The team is 3 and the tree node 9, stored as
    // IDTeam and IDParentNode.
    Tags.AddPosition(VideoMs(12, 30), "Ecke", "kurz", 3, 9);
    Tags.AddKickclock(VideoMs(47), -1, 0, "Konter", "", QVariant());
    Tags.AddKickclock(0, VideoMs(2, 10), 2, "Foul", "", 4);
    // Save must assign each new tag the key of its inserted row.
    ASSERT_TRUE(Tags.Save(Match.ID()));
    for (int i = 0; i < Tags.Count(); ++i)
        EXPECT_FALSE(Tags.Items(i)->ID().isNull()) << "new tags receive their keys";

    EXPECT_EQ(Rows("SELECT Position, Kickclock, Periodtime, Period, Situation, Kommentar, IDTeam, IDParentNode "
                   "FROM Tags ORDER BY ID"),
              QStringList({"750000 -1 -1 NULL Ecke kurz 3 9", "-1 2820000 -1 NULL Konter  NULL NULL",
                           "-1 -1 130000 2 Foul  4 NULL"}));

    // This list is built without a match; Load must attach it to the match it reads.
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

// Only the removed tag's row may go; the edited and the newly added tags must be written.
TEST_F(StoredTagsTest, SaveAfterRemovingOneTagDeletesExactlyItsRow)
{
    for (int minute = 1; minute <= 3; ++minute)
        Tags.AddPosition(VideoMs(minute), QString("Tag %1").arg(minute), "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    const QVariant removedKey = Tags.Items(1)->ID();
    // Removing index 1 leaves "Tag 1" and "Tag 3" in the list; the expected rows below show this.
    ASSERT_TRUE(Tags.DeleteItem(Tags.Items(1)));
    Tags.Items(0)->SetComment("geändert");
    Tags.AddPosition(VideoMs(4), "Tag 4", "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));

    // The key read before the removal must no longer be found in the table.
    EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM Tags WHERE ID = %1").arg(removedKey.toInt())).toInt(), 0);
    EXPECT_EQ(Rows("SELECT Situation, Kommentar FROM Tags ORDER BY ID"),
              QStringList({"Tag 1 geändert", "Tag 3 ", "Tag 4 "}));
}

// Save deletes rows of its own match that no tag has, so this test checks that a foreign match's
// row survives.
TEST_F(StoredTagsTest, SaveLeavesOtherMatchesAlone)
{
    ASSERT_TRUE(Sql("INSERT INTO Spiele (Bezeichnung) VALUES ('Anderes')"));
    const int otherMatch = Scalar("SELECT MAX(ID) FROM Spiele").toInt();
    ASSERT_TRUE(
        Sql(QString("INSERT INTO Tags (IDMatch, Position, Situation) VALUES (%1, 1000, 'fremd')").arg(otherMatch)));
    Tags.AddPosition(VideoMs(1), "eigen", "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    EXPECT_EQ(Rows("SELECT Situation FROM Tags ORDER BY ID"), QStringList({"fremd", "eigen"}));
}

// A trigger makes the second new row fail after other writes may already have succeeded. Save must
// then undo everything and leave the list as it was.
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
    // Only the row from the first save remains, with its old Situation, so the pending update was
    // undone as well.
    EXPECT_EQ(Rows("SELECT Situation FROM Tags"), QStringList({"alt"})) << "the update was rolled back too";
    ASSERT_FALSE(FMessages.Requests.isEmpty());
    // The failure is reported through the message recorder as an error.
    EXPECT_EQ(FMessages.Requests.last().Kind, TMessageKind::Error);
    EXPECT_EQ(Tags.Items(0)->ID(), storedKey);
    EXPECT_TRUE(Tags.Items(0)->Modified()) << "the change is still to be written";
    EXPECT_TRUE(Tags.Items(1)->ID().isNull()) << "no key of a row that was rolled back";

    ASSERT_TRUE(Sql("DROP TRIGGER refuse"));
    // With the trigger gone, the same list stores all three pending changes.
    ASSERT_TRUE(Tags.Save(Match.ID()));
    EXPECT_EQ(Rows("SELECT Situation FROM Tags ORDER BY ID"), QStringList({"neu", "erster neuer", "zweiter"}));
}

// Which changes make a loaded tag count as changed; only such a tag's row is written
// again, and only the columns of the values that changed. The four time columns
// encode one time and are written together.
TEST_F(StoredTagsTest, OnlyARealChangeMarksATagAndOnlyItsColumnsAreWritten)
{
    // VideoMs(12) is stored as Position 720000, the value the reset in the loop writes back.
    Tags.AddPosition(VideoMs(12), "Ecke", "kurz", 3, 9);
    ASSERT_TRUE(Tags.Save(Match.ID()));
    const QString key = Tags.Items(0)->ID().toString();
    // Logging starts after the first save, so only writes made by the cases are seen.
    LogWrites();
    LogUpdatedColumns();
    // The four time columns are always named together when the time changes.
    const QString time = "Kickclock Period Periodtime Position";
    const struct
    {
        const char *Change;
        std::function<void(TVideoTag &)> Apply;
        QString Columns; // empty: the row is not written
    } cases[] = {
        {"same comment", [](TVideoTag &t) { t.SetComment("kurz"); }, ""},
        {"same team as int", [](TVideoTag &t) { t.SetIDTeam(int(3)); }, ""},
        {"same team as qlonglong", [](TVideoTag &t) { t.SetIDTeam(qlonglong(3)); }, ""},
        {"same tree node", [](TVideoTag &t) { t.SetIDTreeNode(9); }, ""},
        {"same position", [](TVideoTag &t) { t.SetTime(VideoMs(12), -1); }, ""},
        {"period time refused", [](TVideoTag &t) { t.SetPeriodTime(-1, 2); }, ""},
        {"category to create (not stored)",
         [](TVideoTag &t) {
             // Asking for a category to be created is not stored, so the row is not written.
             t.SetAutoCreateCategory(true);
             t.SetCategoryName("Neu");
         },
         ""},
        {"assigned an equal tag",
         [](TVideoTag &t) {
             // An equal tag from another list, with the same key, must not count as a change when
             // assigned.
             TVideoTagList other;
             TVideoTag *equal = other.AddPosition(VideoMs(12), "Ecke", "kurz", 3, 9);
             equal->SetID(t.ID());
             t.Assign(equal);
         },
         ""},
        {"comment", [](TVideoTag &t) { t.SetComment("lang"); }, "Kommentar"},
        {"situation", [](TVideoTag &t) { t.SetSituation("Freistoß"); }, "Situation"},
        {"team", [](TVideoTag &t) { t.SetIDTeam(4); }, "IDTeam"},
        {"no team", [](TVideoTag &t) { t.SetIDTeam(QVariant()); }, "IDTeam"},
        {"moved to its team", [](TVideoTag &t) { t.SetIDTreeNode(QVariant()); }, "IDParentNode"},
        {"moved to another category", [](TVideoTag &t) { t.SetIDTreeNode(10); }, "IDParentNode"},
        {"moved to the other team's category",
         [](TVideoTag &t) {
             // Changing team and tree node together names both columns, sorted in the log.
             t.SetIDTeam(4);
             t.SetIDTreeNode(11);
         },
         "IDParentNode IDTeam"},
        {"position", [](TVideoTag &t) { t.SetTime(VideoMs(13), -1); }, time},
        {"match time", [](TVideoTag &t) { t.SetTime(-1, VideoMs(5)); }, time},
        {"period time", [](TVideoTag &t) { t.SetPeriodTime(1000, 1); }, time},
        {"assigned another tag",
         [](TVideoTag &t) {
             TVideoTagList other;
             // The other tag differs in its time kind and has no tree node. Team, situation and
             // comment stay the same, so only the time columns and IDParentNode are written.
             TVideoTag *changed = other.AddKickclock(VideoMs(5), -1, 0, "Ecke", "kurz", 3);
             changed->SetID(t.ID());
             t.Assign(changed);
         },
         "IDParentNode Kickclock Period Periodtime Position"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Change);
        // Each case starts from the same stored row. UPDATEDATE is cleared so the check below can
        // see whether Save stamped it.
        ASSERT_TRUE(Sql("UPDATE Tags SET Position = 720000, Kickclock = -1, Periodtime = -1, Period = NULL, "
                        "Situation = 'Ecke', Kommentar = 'kurz', IDTeam = 3, IDParentNode = 9, UPDATEDATE = NULL"));
        // The reset's own UPDATE fired the triggers; these calls empty both logs before the case
        // runs.
        Writes();
        UpdatedColumns();
        TVideoTagList loaded;
        ASSERT_TRUE(loaded.Load(&Match));
        ASSERT_EQ(loaded.Count(), 1);
        EXPECT_FALSE(loaded.Items(0)->Modified()) << "a loaded tag is unchanged";

        c.Apply(*loaded.Items(0));
        const bool written = !c.Columns.isEmpty();
        EXPECT_EQ(loaded.Items(0)->Modified(), written);
        ASSERT_TRUE(loaded.Save(Match.ID()));
        EXPECT_FALSE(loaded.Items(0)->Modified()) << "a stored tag is unchanged";
        // A written tag shows up as exactly one "update <key>"; an unchanged one leaves no write
        // at all.
        EXPECT_EQ(Writes(), written ? QStringList({"update " + key}) : QStringList());
        EXPECT_EQ(UpdatedColumns(), written ? QStringList({key + ' ' + c.Columns}) : QStringList());
        // The comparison yields 1 or 0, compared with whether the case expects a write.
        EXPECT_EQ(Scalar("SELECT UPDATEDATE IS NOT NULL AND UPDATEUSER IS NOT NULL FROM Tags").toInt(), int(written))
            << "a written row carries when and by whom";

        TVideoTagList reloaded;
        ASSERT_TRUE(reloaded.Load(&Match));
        EXPECT_EQ(reloaded.Items(0)->AsString(), loaded.Items(0)->AsString()) << "what was stored reads back";
        EXPECT_EQ(reloaded.Items(0)->IDTeam(), loaded.Items(0)->IDTeam());
        EXPECT_EQ(reloaded.Items(0)->IDTreeNode(), loaded.Items(0)->IDTreeNode());
    }
}

// Stores four tags, then edits one, removes one, adds one and copies one. The next Save must issue
// exactly one write for each of these.
TEST_F(StoredTagsTest, SaveWritesOnlyChangedRemovedAndNewTags)
{
    for (int minute = 1; minute <= 4; ++minute)
        Tags.AddPosition(VideoMs(minute), QString("Tag %1").arg(minute), "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    LogWrites();
    const QString changed = Tags.Items(0)->ID().toString();
    const QString removed = Tags.Items(1)->ID().toString();
    Tags.Items(0)->SetComment("geändert");
    ASSERT_TRUE(Tags.DeleteItem(Tags.Items(1)));
    TVideoTag *added = Tags.AddPosition(VideoMs(5), "Tag 5", "", QVariant(), QVariant());
    // After the removal, index 1 is "Tag 3"; the copy starts with that tag's key.
    TVideoTag *copy = Tags.AddObject(Tags.Items(1)); // carries the key of its original

    ASSERT_TRUE(Tags.Save(Match.ID()));
    // A copy must get a key of its own, so that Save inserts it instead of updating its original's
    // row.
    EXPECT_NE(copy->ID(), Tags.Items(1)->ID()) << "a copy gets a row of its own";
    QStringList expected{"update " + changed, "delete " + removed, "insert " + added->ID().toString(),
                         "insert " + copy->ID().toString()};
    QStringList written = Writes();
    // Both lists are sorted, so the test checks which writes happen, not their order.
    expected.sort();
    written.sort();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(Rows("SELECT Situation, Kommentar FROM Tags ORDER BY ID"),
              QStringList({"Tag 1 geändert", "Tag 3 ", "Tag 4 ", "Tag 5 ", "Tag 3 "}));
    // Every row, old or new, must carry entry date and user.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Tags WHERE ENTRYDATE IS NULL OR ENTRYUSER IS NULL").toInt(), 0);

    // A second save with no changes in between must not touch the table.
    ASSERT_TRUE(Tags.Save(Match.ID()));
    EXPECT_EQ(Writes(), QStringList()) << "nothing changed since";
}

// The table holds exactly the list's tags also after another program changed it
// meanwhile: an unchanged tag whose row is gone is written anew, a row of the match
// that no tag has is deleted.
TEST_F(StoredTagsTest, SaveMendsRowsChangedBehindItsBack)
{
    // One tag's row is deleted and a foreign row of the same match is added behind the program's
    // back. Save must restore the first and remove the second.
    Tags.AddPosition(VideoMs(1), "bleibt", "", QVariant(), QVariant());
    Tags.AddPosition(VideoMs(2), "verschwunden", "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    ASSERT_TRUE(Sql(QString("DELETE FROM Tags WHERE ID = %1").arg(Tags.Items(1)->ID().toInt())));
    ASSERT_TRUE(Sql(
        QString("INSERT INTO Tags (IDMatch, Position, Situation) VALUES (%1, 3000, 'fremd')").arg(Match.ID().toInt())));

    ASSERT_TRUE(Tags.Save(Match.ID()));
    EXPECT_EQ(Rows("SELECT Situation FROM Tags ORDER BY Position"), QStringList({"bleibt", "verschwunden"}));
    // The row written anew keeps the tag's key.
    EXPECT_EQ(Scalar("SELECT ID FROM Tags WHERE Situation = 'verschwunden'").toLongLong(),
              Tags.Items(1)->ID().toLongLong());
}

// Tags with different changes in one store: each row gets exactly its own columns.
TEST_F(StoredTagsTest, EachChangedTagUpdatesItsOwnColumns)
{
    for (int minute = 1; minute <= 4; ++minute)
        Tags.AddPosition(VideoMs(minute), QString("Tag %1").arg(minute), "", 3, 9);
    ASSERT_TRUE(Tags.Save(Match.ID()));
    LogUpdatedColumns();
    // Item 3 gets a new time and situation, so its row names the four time columns plus Situation.
    // Position becomes 300000.
    Tags.Items(0)->SetComment("neu");
    Tags.Items(1)->SetIDTreeNode(10);
    Tags.Items(2)->SetComment("auch neu");
    Tags.Items(3)->SetTime(VideoMs(5), -1);
    Tags.Items(3)->SetSituation("Tag 5");

    ASSERT_TRUE(Tags.Save(Match.ID()));
    const auto key = [this](int pIndex) { return Tags.Items(pIndex)->ID().toString(); };
    EXPECT_EQ(UpdatedColumns(), QStringList({key(0) + " Kommentar", key(1) + " IDParentNode", key(2) + " Kommentar",
                                             key(3) + " Kickclock Period Periodtime Position Situation"}));
    EXPECT_EQ(Rows("SELECT Position, Situation, Kommentar, IDParentNode FROM Tags ORDER BY ID"),
              QStringList({"60000 Tag 1 neu 9", "120000 Tag 2  10", "180000 Tag 3 auch neu 9", "300000 Tag 5  9"}));
}

// Save trusts the keys Load read only while nothing was written since: a row
// deleted or added by anyone in between is mended as without the load.
TEST_F(StoredTagsTest, SaveAfterLoadSeesEveryWriteSinceTheLoad)
{
    // Writes through the program's own connection and reports success without checking the
    // statement's result.
    const auto ownConnection = [](const QString &statement) {
        MatchDB->DBConnection()->Connection()->Execute(statement);
        return true;
    };
    const struct
    {
        const char *Writer;
        std::function<bool(const QString &)> Write;
    } cases[] = {
        {"nobody", nullptr},
        {"another connection", [this](const QString &statement) { return Sql(statement); }},
        {"the program's own connection", ownConnection},
    };
    // Each writer makes the same two changes between Load and Save. The table must end in the same
    // state whoever wrote, or if nobody wrote.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Writer);
        // The table is emptied so each case starts from its own three stored tags.
        ASSERT_TRUE(Sql("DELETE FROM Tags"));
        TVideoTagList stored(&Match);
        for (const char *situation : {"bleibt", "entfernt", "verschwunden"})
            stored.AddPosition(VideoMs(1), situation, "", QVariant(), QVariant());
        ASSERT_TRUE(stored.Save(Match.ID()));

        TVideoTagList loaded(&Match);
        ASSERT_TRUE(loaded.Load(&Match));
        ASSERT_EQ(loaded.Count(), 3);
        loaded.Items(0)->SetComment("neu");
        ASSERT_TRUE(loaded.DeleteItem(loaded.Items(1)));
        if (c.Write) {
            // After the deletion, index 1 of the loaded list is "verschwunden", whose row is now
            // deleted behind the list's back.
            ASSERT_TRUE(c.Write(QString("DELETE FROM Tags WHERE ID = %1").arg(loaded.Items(1)->ID().toInt())));
            ASSERT_TRUE(c.Write(QString("INSERT INTO Tags (IDMatch, Position, Situation) VALUES (%1, 3000, 'fremd')")
                                    .arg(Match.ID().toInt())));
        }
        ASSERT_TRUE(loaded.Save(Match.ID()));
        EXPECT_EQ(Rows("SELECT Situation, Kommentar FROM Tags ORDER BY Situation"),
                  QStringList({"bleibt neu", "verschwunden "}));
    }
}

// A store that fails inside Save or in the caller's transaction around it keeps every
// change: the next store writes the same columns again, and a new tag all of them.
TEST_F(StoredTagsTest, AFailedStoreKeepsEveryChangeForTheNextStore)
{
    Tags.AddPosition(VideoMs(1), "alt", "kurz", 3, 9);
    ASSERT_TRUE(Tags.Save(Match.ID()));
    LogWrites();
    LogUpdatedColumns();
    const struct
    {
        const char *Failure;
        std::function<void(TVideoTagList &)> Store;
    } cases[] = {
        {"the engine refuses the new row",
         [this](TVideoTagList &tags) {
             ASSERT_TRUE(Sql("CREATE TRIGGER refuse BEFORE INSERT ON Tags "
                             "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
             EXPECT_FALSE(tags.Save(Match.ID()));
             ASSERT_TRUE(Sql("DROP TRIGGER refuse"));
         }},
        {"the caller's transaction is rolled back",
         [this](TVideoTagList &tags) {
             // The program's transaction around Save is destroyed without Commit, so the rows Save
             // wrote are rolled back. EndStore(false) then tells the list that the store did not
             // last.
             tags.BeginStore();
             {
                 TDATransaction outer(*MatchDB->DBConnection()->Connection());
                 ASSERT_TRUE(tags.Save(Match.ID()));
             } // left without Commit
             tags.EndStore(false);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Failure);
        TVideoTagList loaded;
        ASSERT_TRUE(loaded.Load(&Match));
        ASSERT_EQ(loaded.Count(), 1);
        loaded.Items(0)->SetComment(c.Failure);
        loaded.Items(0)->SetIDTreeNode(10);
        // The copy is made after the edits, so it carries the new comment and tree node 10.
        TVideoTag *added = loaded.AddObject(loaded.Items(0));
        // This snapshot of the pending changes must be unchanged after the failed store.
        const TVideoTagChanges changes = loaded.Items(0)->Changes();

        c.Store(loaded);
        EXPECT_EQ(loaded.Items(0)->Changes(), changes);
        EXPECT_EQ(added->Changes(), TVideoTagChanges(tvAll));
        EXPECT_EQ(Rows("SELECT Kommentar, IDParentNode FROM Tags"), QStringList({"kurz 9"})) << "nothing stored";
        Writes();
        UpdatedColumns();

        // The retry must name only the two changed columns of the stored tag and insert the copy
        // in full.
        ASSERT_TRUE(loaded.Save(Match.ID()));
        EXPECT_EQ(UpdatedColumns(), QStringList({loaded.Items(0)->ID().toString() + " IDParentNode Kommentar"}));
        EXPECT_EQ(Writes(),
                  QStringList({"update " + loaded.Items(0)->ID().toString(), "insert " + added->ID().toString()}));
        EXPECT_EQ(Rows("SELECT Position, Kickclock, Periodtime, Period, Situation, Kommentar, IDTeam, IDParentNode "
                       "FROM Tags ORDER BY ID"),
                  QStringList({QString("60000 -1 -1 NULL alt %1 3 10").arg(c.Failure),
                               QString("60000 -1 -1 NULL alt %1 3 10").arg(c.Failure)}))
            << "the copy is inserted with all its values";
        // Removes the copy and restores the stored values, so the next case starts from one row
        // with "kurz" and node 9.
        ASSERT_TRUE(Sql(QString("DELETE FROM Tags WHERE ID = %1").arg(added->ID().toInt())));
        ASSERT_TRUE(Sql("UPDATE Tags SET Kommentar = 'kurz', IDParentNode = 9"));
    }
}

// The caller's transaction around Save may still be rolled back; ending the store as
// not committed makes the next store write every change again.
TEST_F(StoredTagsTest, RestoredStateAfterARolledBackStoreWritesEverythingAgain)
{
    Tags.AddPosition(VideoMs(1), "alt", "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    Tags.Items(0)->SetSituation("neu");
    Tags.Items(0)->SetIDTreeNode(7);
    Tags.AddPosition(VideoMs(2), "dazu", "", 3, QVariant());
    Tags.BeginStore();
    const QVariant key = Tags.Items(0)->ID();
    {
        TDATransaction outer(*MatchDB->DBConnection()->Connection());
        ASSERT_TRUE(Tags.Save(Match.ID()));
        EXPECT_FALSE(Tags.Items(0)->Modified());
        // This team change is made during the store and after Save; the check below expects team 3
        // again after EndStore(false).
        Tags.Items(1)->SetIDTeam(4);
    } // left without Commit: rolled back
    Tags.EndStore(false);
    EXPECT_EQ(Tags.Items(0)->ID(), key);
    EXPECT_TRUE(Tags.Items(0)->Modified());
    // The new tag's key came from a rolled-back insert, so it must be cleared.
    EXPECT_TRUE(Tags.Items(1)->ID().isNull());
    EXPECT_EQ(Tags.Items(1)->IDTeam(), 3);
    EXPECT_EQ(Rows("SELECT Situation FROM Tags"), QStringList({"alt"}));

    ASSERT_TRUE(Tags.Save(Match.ID()));
    // The tree node set before BeginStore is kept and stored. The second tag is inserted with team
    // 3.
    EXPECT_EQ(Rows("SELECT Situation, IDParentNode, IDTeam FROM Tags ORDER BY ID"),
              QStringList({"neu 7 NULL", "dazu NULL 3"}));
}

// Only what a store changed is given back, and a tag deleted meanwhile is left alone
// (the sanitizer build sees a touch of its freed memory).
TEST_F(StoredTagsTest, EndingAStoreGivesBackOnlyWhatItChanged)
{
    for (const char *situation : {"geht", "bleibt", "unberührt"})
        Tags.AddPosition(VideoMs(1), situation, "", QVariant(), QVariant());
    ASSERT_TRUE(Tags.Save(Match.ID()));
    // This comment change comes before BeginStore and must stay pending.
    Tags.Items(2)->SetComment("vorher geändert");
    Tags.BeginStore();
    Tags.Items(0)->SetIDTreeNode(5);
    Tags.Items(1)->SetIDTreeNode(6);
    Tags.Items(2)->SetComment("während des Speicherns");
    ASSERT_TRUE(Tags.DeleteItem(Tags.Items(0)));
    // Tag "geht" was deleted during the store, so EndStore must skip it.
    Tags.EndStore(false);

    ASSERT_EQ(Tags.Count(), 2);
    EXPECT_TRUE(Tags.Items(0)->IDTreeNode().isNull());
    EXPECT_FALSE(Tags.Items(0)->Modified());
    // The comment changes made both before and during the store stay pending as a single comment
    // change.
    EXPECT_EQ(Tags.Items(1)->Changes(), TVideoTagChanges(tvComment)) << "a text change is not taken back";

    Tags.BeginStore();
    Tags.Items(0)->SetIDTreeNode(7);
    Tags.EndStore(true);
    // A second EndStore(false) after a committed one must not take back the committed tree node.
    Tags.EndStore(false);
    EXPECT_EQ(Tags.Items(0)->IDTreeNode(), 7) << "a committed store keeps its changes";
}

TEST_F(StoredTagsTest, LoadAndSaveNeedAStoredMatch)
{
    // A match that was never stored has no key, so the list can neither load nor save for it.
    TMatch unsaved;
    TVideoTagList list(&unsaved);
    EXPECT_FALSE(list.Load(&unsaved));
    EXPECT_FALSE(list.Load(nullptr));
    EXPECT_FALSE(list.Save(QVariant()));

    ASSERT_TRUE(Tags.Load(&Match));
    EXPECT_EQ(Tags.Count(), 0) << "a match without tags loads an empty list";

    Tags.AddPosition(VideoMs(1), "vom letzten Spiel", "", QVariant(), QVariant());
    // With the database freed, Load must fail and also drop the tags left from before.
    FreeMatchDB();
    EXPECT_FALSE(Tags.Load(&Match));
    EXPECT_EQ(Tags.Count(), 0) << "no tags of the previous match stay behind";
    EXPECT_FALSE(Tags.Save(Match.ID()));
}

} // namespace
