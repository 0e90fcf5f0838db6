/*
 * Drives the match handler end to end against a real database file. A fake dialog object answers
 * the edit and open prompts, a fake tag view writes a category row through the program's own
 * connection, and a second bare connection reads back what was committed. Tests open matches
 * through the handler, change the match, its periods or its tags in memory, and then check the
 * rows that reached the tables and the error messages that were recorded. Fault cases plant a
 * read-only mode, a refusing trigger or a throwing tree save, and check that a failed store leaves
 * nothing behind while the match stays open.
 */
#include "KCDB.h"
#include "KCMatch.h"
#include "KCSettings.h"
#include "MatchDBTestSupport.h"
#include "MatchTestSupport.h"
#include "RWDataAccess.h"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Answers the handler's dialogs as a user would: the edit-match dialog with the
// values a test sets, the open-match dialog with a chosen key or Cancel.
class TFakeMatchDialogs : public IMatchDialogs
{
public:
    // Records what the handler passed in, so tests can check the new-match flag, the team lock and
    // the video filter; with no EditAnswer it reports Cancel and leaves the match untouched.
    bool EditMatch(TMatch &vMatch, bool pNewMatch, bool pLockTeams, const QString &pVideoFilter) override
    {
        ++EditCount;
        LastNewMatch = pNewMatch;
        LastLockTeams = pLockTeams;
        LastVideoFilter = pVideoFilter;
        if (!EditAnswer)
            return false;
        EditAnswer(vMatch);
        return true;
    }
    // Hands back the chosen key only when one is set; otherwise the handler sees Cancel.
    bool ChooseMatch(QVariant &vMatchID) override
    {
        ++ChooseCount;
        if (!ChosenMatch)
            return false;
        vMatchID = *ChosenMatch;
        return true;
    }

    std::function<void(TMatch &)> EditAnswer; // empty: Cancel
    std::optional<QVariant> ChosenMatch;      // empty: Cancel
    int EditCount = 0;
    int ChooseCount = 0;
    bool LastNewMatch = false;
    bool LastLockTeams = false;
    QString LastVideoFilter;
};

// A tree with one category that really goes to table TreeNodes through the program's
// connection, so that a rolled-back store can be seen there.
class TFakeTagView : public IMatchTagView
{
public:
    explicit TFakeTagView(TMatchHandler &pHandler) : FHandler(pHandler) {}

    // Inserts the category row only while CategoryID is null, so repeated closes reuse the same
    // row; FailNodes makes it throw before any write.
    bool SaveMatchNodes() override
    {
        Calls << "SaveMatchNodes";
        if (FailNodes)
            throw EDatabaseError("Kategorien abgelehnt");
        if (!CategoryID.isNull())
            return true;
        // Goes through MatchDB, the program's connection, so the insert joins the handler's store
        // and is undone along with it.
        std::unique_ptr<TRWDatasource> nodes(InitDatasource(MatchDB, nullptr, tidTreeNodes, false));
        nodes->SetViewMode(dsViewSingle);
        nodes->Execute();
        nodes->Append();
        nodes->SetValue(fnIDMatch, FHandler.Match().ID());
        nodes->SetValue(fnCaption, "Angriff");
        nodes->SetValue(fnLevel, 1);
        nodes->Post();
        CategoryID = nodes->RecordIdent();
        return true;
    }
    void UpdateTags(TVideoTagList &pTags) override
    {
        Calls << "UpdateTags";
        for (int i = 0; i < pTags.Count(); ++i)
            pTags.Items(i)->SetIDTreeNode(CategoryID);
    }
    // The handler's rollback has dropped the row, so the key is cleared and the next save inserts
    // a fresh one.
    void StoreRolledBack() override
    {
        Calls << "StoreRolledBack";
        CategoryID = QVariant();
    }

    QStringList Calls;
    QVariant CategoryID;
    bool FailNodes = false;

private:
    // Needed to read the open match's key when the category is stored.
    TMatchHandler &FHandler;
};

// Interim results of -1 mean none and reach the table as NULL.
void EnterMatch(TMatch &vMatch, const QString &pHome, const QString &pGuest)
{
    vMatch.SetDate(QDate(2026, 5, 9));
    vMatch.SetHomeTeam(pHome);
    vMatch.SetGuestTeam(pGuest);
    vMatch.SetHomeResult(2);
    vMatch.SetGuestResult(1);
    vMatch.SetHomeInterimResult(-1);
    vMatch.SetGuestInterimResult(-1);
    vMatch.SetFileName("spiel.mp4");
}

class MatchHandlerTest : public ::testing::Test
{
public: // the fault table's lambdas plant faults through the fixture
    // Bare is a separate connection to the same file, so its reads show only what the handler
    // committed.
    void SetUp() override
    {
        ASSERT_TRUE(OpenDatabase(nullptr));
        Bare = std::make_unique<TBareConnection>(MatchDatabaseFileName());
        Handler.SetTreeView(&TagView);
    }
    void TearDown() override
    {
        // The open match is discarded before the database is freed, so teardown stores nothing.
        Handler.DiscardMatch();
        Bare.reset();
        FreeMatchDB();
    }

    // A new match of the two teams through the edit-match dialog.
    void NewMatch(const QString &pHome = "Bayern", const QString &pGuest = "Schalke")
    {
        // The lambda captures the parameters by reference; it is called only inside
        // Handler.NewMatch below, while they are still alive.
        Dialogs.EditAnswer = [&](TMatch &vMatch) { EnterMatch(vMatch, pHome, pGuest); };
        ASSERT_TRUE(Handler.NewMatch());
        ASSERT_TRUE(Handler.Active());
    }
    // Makes the program's own connection refuse every write, like a read-only file.
    void MakeDatabaseReadOnly(bool pReadOnly)
    {
        MatchDB->DBConnection()->Connection()->Execute(pReadOnly ? "PRAGMA query_only = ON"
                                                                 : "PRAGMA query_only = OFF");
    }
    // Counts rows through the bare connection; the table name is pasted into the SQL, so only
    // fixed names are passed in.
    int Count(const QString &pTable) { return Bare->Scalar("SELECT COUNT(*) FROM " + pTable).toInt(); }
    // Only error-kind messages count, so other kinds with the same words do not satisfy a check.
    bool ToldUser(const QString &pPart) const
    {
        for (const TMessageRequest &request : Messages.Requests)
            if (request.Kind == TMessageKind::Error && request.Text.contains(pPart))
                return true;
        return false;
    }

    TTempProgramDir Dir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    std::unique_ptr<TBareConnection> Bare;
    TFakeMatchDialogs Dialogs;
    // Members are built in declaration order: Dialogs exists before Handler takes its address, and
    // Handler exists before TagView binds to it.
    TMatchHandler Handler{&Dialogs};
    TFakeTagView TagView{Handler};
};

TEST_F(MatchHandlerTest, NewMatchStoresTheRecordAndItsNewTeams)
{
    Handler.SetVideoFilter("Videodatei|*.mp4");
    NewMatch();
    EXPECT_TRUE(Dialogs.LastNewMatch);
    EXPECT_EQ(Dialogs.LastVideoFilter, "Videodatei|*.mp4");
    // Both teams were new, so they are inserted home first, then guest.
    EXPECT_EQ(Bare->Rows("SELECT Name FROM Teams ORDER BY ID"), QStringList({"Bayern", "Schalke"}));
    // The title is built from the two team names; the -1 interim results land as NULL, and the
    // unset period marks as -1.
    EXPECT_EQ(Bare->Rows("SELECT Bezeichnung, Datum, HeimErgebnis, GastErgebnis, HeimZwischenergebnis, "
                         "GastZwischenergebnis, Videodatei, Videotyp, PeriodStart1, PeriodEnd5 FROM Spiele"),
              QStringList({"Bayern - Schalke 2026-05-09 2 1 NULL NULL spiel.mp4 0 -1 -1"}));
    EXPECT_EQ(Bare->Scalar("SELECT IDHomeTeam FROM Spiele"), Handler.Match().IDHomeTeam());
    EXPECT_EQ(Bare->Scalar("SELECT IDGastTeam FROM Spiele"), Handler.Match().IDGuestTeam());
    EXPECT_EQ(Bare->Scalar("SELECT ID FROM Spiele"), Handler.Match().ID());
    // Right after the store, the stored file name and the current one agree.
    EXPECT_FALSE(Handler.FileNameChanged());
}

TEST_F(MatchHandlerTest, TeamsAreFoundByTheirExactNameWithoutRegardToCase)
{
    for (const char *stored : {"Bayern", "1000", "AxB", "Ölkirchen"})
        ASSERT_TRUE(Bare->Sql(QString("INSERT INTO Teams (Name) VALUES ('%1')").arg(stored)));
    // The stored names include an umlaut and one made only of digits. Typed names are trimmed and
    // compared without regard to case, while % and _ are matched as plain characters, not as LIKE
    // wildcards, so 100% does not find 1000 and A_B does not find AxB.
    const struct
    {
        const char *Typed;
        const char *Found; // nullptr: a new team is added
    } cases[] = {
        {"bayern", "Bayern"}, {"  BAYERN ", "Bayern"}, {"ölkirchen", "Ölkirchen"},
        {"100%", nullptr},    {"A_B", nullptr},        {"Bay%", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        const int teamsBefore = Count("Teams");
        // The guest is always the stored Bayern, so only the home name decides whether a team is
        // added.
        NewMatch(c.Typed, "Bayern");
        const QVariant key = Handler.Match().IDHomeTeam();
        if (c.Found) {
            EXPECT_EQ(Bare->Scalar(QString("SELECT ID FROM Teams WHERE Name = '%1'").arg(c.Found)), key);
            EXPECT_EQ(Count("Teams"), teamsBefore);
        } else {
            EXPECT_EQ(Bare->Scalar(QString("SELECT Name FROM Teams WHERE ID = %1").arg(key.toInt())).toString(),
                      QString(c.Typed));
            EXPECT_EQ(Count("Teams"), teamsBefore + 1);
        }
    }
}

TEST_F(MatchHandlerTest, LoadMatchReadsNullsAsTheMatchRecordMeansThem)
{
    ASSERT_TRUE(Bare->Sql("INSERT INTO Teams (Name) VALUES ('Heim')"));
    // Guest key 99 has no team row, and the result columns are left NULL.
    ASSERT_TRUE(Bare->Sql("INSERT INTO Spiele (Bezeichnung, Datum, IDHomeTeam, IDGastTeam, Videodatei, "
                          "PeriodStart1, PeriodEnd1) VALUES ('x', '2025-08-16', 1, 99, 'a.mp4', 1000, 2000)"));
    const QVariant id = Bare->Scalar("SELECT ID FROM Spiele");
    // A tag with only a video position; -1 marks its match time and period time as unset.
    ASSERT_TRUE(Bare->Sql(QString("INSERT INTO Tags (IDMatch, Position, Kickclock, Periodtime, Situation) "
                                  "VALUES (%1, 5000, -1, -1, 'Ecke')")
                              .arg(id.toInt())));
    Dialogs.ChosenMatch = id;
    ASSERT_TRUE(Handler.LoadMatch());

    const TMatch &match = Handler.Match();
    EXPECT_EQ(match.ID(), id);
    EXPECT_EQ(match.Date(), QDate(2025, 8, 16));
    EXPECT_EQ(match.HomeTeam(), "Heim");
    EXPECT_EQ(match.GuestTeam(), "") << "a team key that is not found leaves the name empty";
    // A NULL final result and a NULL interim result read differently: 0 versus -1.
    EXPECT_EQ(match.HomeResult(), 0) << "Null final result reads 0";
    EXPECT_EQ(match.HomeInterimResult(), -1) << "Null interim result reads as none";
    EXPECT_EQ(match.Periods[1], (TPeriodTimes{1000, 2000}));
    EXPECT_EQ(match.Periods[2], (TPeriodTimes{-1, -1}));
    EXPECT_EQ(match.VideoType(), 0);
    ASSERT_EQ(Handler.Tags().Count(), 1);
    EXPECT_EQ(Handler.Tags().Items(0)->Situation(), "Ecke");
    // The stored file name is turned into a full path through the settings.
    EXPECT_EQ(Handler.CurrentFileName(), Settings.BuildFileName("a.mp4"));
}

TEST_F(MatchHandlerTest, LoadMatchClosesThePreviousMatchBeforeTheDialog)
{
    NewMatch();
    const QVariant first = Handler.Match().ID();
    Handler.Match().Periods[1].StartPosition = VideoMs(3);
    Handler.Tags().AddPosition(VideoMs(4), "Ecke", "", QVariant(), QVariant());

    // LoadMatch first closes the open match, storing its period mark and tag, and only then asks
    // which match to open; Cancel leaves none open.
    Dialogs.ChosenMatch.reset(); // Cancel
    EXPECT_FALSE(Handler.LoadMatch());
    EXPECT_FALSE(Handler.Active()) << "the previous match was closed before the dialog";
    EXPECT_EQ(Handler.Tags().Count(), 0);
    EXPECT_EQ(Bare->Scalar("SELECT PeriodStart1 FROM Spiele").toInt(), VideoMs(3));
    EXPECT_EQ(Count("Tags"), 1);

    // A key with no row still counts as success but opens nothing.
    Dialogs.ChosenMatch = QVariant(first.toInt() + 100); // deleted meanwhile
    EXPECT_TRUE(Handler.LoadMatch());
    EXPECT_FALSE(Handler.Active());

    Dialogs.ChosenMatch = first;
    ASSERT_TRUE(Handler.LoadMatch());
    EXPECT_EQ(Handler.Match().Periods[1].StartPosition, VideoMs(3));
    EXPECT_EQ(Handler.Tags().Count(), 1);
}

TEST_F(MatchHandlerTest, CloseStoresRecordTreeAndTagsInThatOrder)
{
    NewMatch();
    const QVariant id = Handler.Match().ID();
    Handler.Match().Periods[2].EndPosition = VideoMs(95);
    Handler.Match().SetHomeInterimResult(1);
    Handler.Match().SetGuestInterimResult(0);
    Handler.Tags().AddPosition(VideoMs(10), "Ecke", "kurz", Handler.Match().IDHomeTeam(), QVariant());

    ASSERT_TRUE(Handler.CloseMatch());
    EXPECT_FALSE(Handler.Active());
    // The tree is stored before the tags, so UpdateTags can give each tag the new category key;
    // StoreRolledBack is not called on success.
    EXPECT_EQ(TagView.Calls, QStringList({"SaveMatchNodes", "UpdateTags"}));
    // VideoMs(95) is stored as 5700000.
    EXPECT_EQ(Bare->Rows(QString("SELECT PeriodEnd2, HeimZwischenergebnis, GastZwischenergebnis FROM Spiele "
                                 "WHERE ID = %1")
                             .arg(id.toInt())),
              QStringList({"5700000 1 0"}));
    // The middle column is 1 when the tag's parent node is the single category row.
    EXPECT_EQ(Bare->Rows("SELECT Situation, IDParentNode = (SELECT ID FROM TreeNodes), IDMatch FROM Tags"),
              QStringList({QString("Ecke 1 %1").arg(id.toInt())}))
        << "the tag refers to the category stored in the same close";
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

// Whatever part of the store fails, nothing of it reaches the database, the user is
// told and the match stays open with every change; once the fault is gone the next
// close stores everything exactly once.
TEST_F(MatchHandlerTest, FailedCloseKeepsTheMatchOpenAndStoresNothing)
{
    const struct
    {
        const char *Fault;
        std::function<void(MatchHandlerTest &)> Plant;
        std::function<void(MatchHandlerTest &)> Remove;
        const char *Told;
    } cases[] = {
        {"read-only database", [](MatchHandlerTest &t) { t.MakeDatabaseReadOnly(true); },
         [](MatchHandlerTest &t) { t.MakeDatabaseReadOnly(false); }, "readonly"},
        {"tags refused",
         [](MatchHandlerTest &t) {
             // The trigger is created through the bare connection but lives in the file, so the
             // handler's inserts into Tags abort too.
             t.Bare->Sql("CREATE TRIGGER refuse BEFORE INSERT ON Tags BEGIN SELECT RAISE(ABORT, 'voll'); END");
         },
         [](MatchHandlerTest &t) { t.Bare->Sql("DROP TRIGGER refuse"); }, "konnte nicht gespeichert werden"},
        {"categories refused", [](MatchHandlerTest &t) { t.TagView.FailNodes = true; },
         [](MatchHandlerTest &t) { t.TagView.FailNodes = false; }, "Kategorien abgelehnt"},
    };
    // Each round opens a fresh match, and counts are taken per round because earlier rounds store
    // a tag and a category.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Fault);
        NewMatch();
        const QVariant id = Handler.Match().ID();
        const int tagsBefore = Count("Tags");
        const int nodesBefore = Count("TreeNodes");
        Handler.Match().Periods[1].StartPosition = VideoMs(2);
        Handler.Tags().AddPosition(VideoMs(5), "Konter", "", QVariant(), QVariant());
        // Otherwise ToldUser could find messages left over from the previous round.
        Messages.Requests.clear();

        c.Plant(*this);
        EXPECT_FALSE(Handler.CloseMatch());
        EXPECT_TRUE(ToldUser(c.Told));
        EXPECT_TRUE(ToldUser("bleibt mit allen Änderungen geöffnet"));
        EXPECT_EQ(Handler.Match().ID(), id);
        EXPECT_EQ(Handler.Match().Periods[1].StartPosition, VideoMs(2));
        ASSERT_EQ(Handler.Tags().Count(), 1);
        // A key handed out by an insert that was rolled back must not stay on the tag, or the
        // retry would treat the tag as a row that no longer exists.
        EXPECT_TRUE(Handler.Tags().Items(0)->ID().isNull()) << "no key of a row rolled back";
        // The match row still holds -1, so its update was rolled back together with the tags and
        // nodes.
        EXPECT_EQ(Bare->Scalar(QString("SELECT PeriodStart1 FROM Spiele WHERE ID = %1").arg(id.toInt())).toInt(), -1);
        EXPECT_EQ(Count("Tags"), tagsBefore);
        EXPECT_EQ(Count("TreeNodes"), nodesBefore);

        c.Remove(*this);
        ASSERT_TRUE(Handler.CloseMatch());
        EXPECT_EQ(Bare->Scalar(QString("SELECT PeriodStart1 FROM Spiele WHERE ID = %1").arg(id.toInt())).toInt(),
                  VideoMs(2));
        EXPECT_EQ(Count("Tags"), tagsBefore + 1);
        EXPECT_EQ(Count("TreeNodes"), nodesBefore + 1);
        // Every stored tag must point at an existing category, including one inserted again after
        // a rollback.
        EXPECT_EQ(
            Bare->Scalar("SELECT COUNT(*) FROM Tags WHERE IDParentNode NOT IN (SELECT ID FROM TreeNodes)").toInt(), 0);
    }
}

// Unchanged rows are not written again: closing an unchanged match even succeeds on
// a database that refuses every write.
TEST_F(MatchHandlerTest, ClosingAnUnchangedMatchWritesNothing)
{
    NewMatch();
    const QVariant id = Handler.Match().ID();
    Handler.Tags().AddPosition(VideoMs(5), "Konter", "", QVariant(), QVariant());
    Handler.Tags().AddKickclock(VideoMs(50), -1, 0, "Ecke", "kurz", Handler.Match().IDHomeTeam());
    // The first close inserts the tags; reloading gives a match whose rows all equal the database.
    ASSERT_TRUE(Handler.CloseMatch());
    Dialogs.ChosenMatch = id;
    ASSERT_TRUE(Handler.LoadMatch());

    // The file's data version moves for another connection whenever a write commits.
    const QVariant versionBefore = Bare->Scalar("PRAGMA data_version");
    // Nothing has changed, so no write is made and the data version stays the same.
    EXPECT_TRUE(Handler.CloseMatch());
    EXPECT_TRUE(Messages.Requests.isEmpty());
    EXPECT_EQ(Bare->Scalar("PRAGMA data_version"), versionBefore);
}

TEST_F(MatchHandlerTest, AMatchDeletedMeanwhileIsNotStoredAndStaysOpen)
{
    NewMatch();
    Handler.Tags().AddPosition(VideoMs(5), "Konter", "", QVariant(), QVariant());
    // The row is deleted behind the handler's back, through the bare connection.
    ASSERT_TRUE(Bare->Sql("DELETE FROM Spiele"));
    EXPECT_FALSE(Handler.CloseMatch());
    EXPECT_TRUE(ToldUser("nicht mehr in der Datenbank"));
    EXPECT_TRUE(Handler.Active());
    EXPECT_EQ(Handler.Tags().Count(), 1);
    EXPECT_EQ(Count("Tags"), 0);
    EXPECT_EQ(Count("TreeNodes"), 0);
}

TEST_F(MatchHandlerTest, NewMatchAfterAFailedCloseKeepsTheOpenMatch)
{
    NewMatch("Alt", "Gegner");
    const QVariant open = Handler.Match().ID();
    MakeDatabaseReadOnly(true);
    Dialogs.EditAnswer = [](TMatch &vMatch) { EnterMatch(vMatch, "Neu", "Gegner"); };
    // NewMatch closes the open match first; that close fails, so the new match is never started
    // and the old one is kept.
    EXPECT_FALSE(Handler.NewMatch());
    EXPECT_EQ(Handler.Match().ID(), open);
    EXPECT_EQ(Handler.Match().HomeTeam(), "Alt");
    MakeDatabaseReadOnly(false);
    // Writes are allowed again before counting, and only the first match's row exists.
    EXPECT_EQ(Count("Spiele"), 1);
}

TEST_F(MatchHandlerTest, AFailedNewMatchLeavesNoMatchAndNoTeamBehind)
{
    MakeDatabaseReadOnly(true);
    Dialogs.EditAnswer = [](TMatch &vMatch) { EnterMatch(vMatch, "Neu", "Gegner"); };
    EXPECT_FALSE(Handler.NewMatch());
    EXPECT_FALSE(Handler.Active());
    // The team insert was rolled back, so its key is cleared as well.
    EXPECT_TRUE(Handler.Match().IDHomeTeam().isNull()) << "no key of a team rolled back";
    MakeDatabaseReadOnly(false);
    EXPECT_EQ(Count("Teams"), 0);
    // The match from the failed attempt is still held in memory and can be saved.
    ASSERT_TRUE(Handler.SaveMatch()) << "the same match can be stored once the fault is gone";
    EXPECT_EQ(Count("Teams"), 2);
    EXPECT_EQ(Count("Spiele"), 1);
}

TEST_F(MatchHandlerTest, CancelledDialogsChangeNothing)
{
    NewMatch();
    const TMatch before = Handler.Match();
    // An empty answer makes both dialogs report Cancel.
    Dialogs.EditAnswer = nullptr;
    EXPECT_FALSE(Handler.EditMatch());
    EXPECT_FALSE(Handler.NewMatch());
    // Neither cancelled dialog adds a match row or changes the open match's key.
    EXPECT_EQ(Handler.Match().ID(), before.ID());
    EXPECT_EQ(Count("Spiele"), 1);
}

TEST_F(MatchHandlerTest, EditMatchLocksTheTeamsOfAStoredMatch)
{
    NewMatch();
    Dialogs.EditAnswer = [](TMatch &vMatch) { vMatch.SetFileName("anders.mp4"); };
    // The answer changes only the file name; the dialog is told this is a stored match, with its
    // teams locked.
    ASSERT_TRUE(Handler.EditMatch());
    EXPECT_FALSE(Dialogs.LastNewMatch);
    EXPECT_TRUE(Dialogs.LastLockTeams);
    EXPECT_TRUE(Handler.FileNameChanged());
    // EditMatch changes only the match in memory; SaveMatch writes it.
    EXPECT_EQ(Bare->Scalar("SELECT Videodatei FROM Spiele").toString(), "spiel.mp4") << "edited in memory only";
    ASSERT_TRUE(Handler.SaveMatch());
    EXPECT_FALSE(Handler.FileNameChanged());
    EXPECT_EQ(Bare->Scalar("SELECT Videodatei FROM Spiele").toString(), "anders.mp4");
}

TEST_F(MatchHandlerTest, FileNameChangedComparesTrimmedAndCaseSensitive)
{
    const struct
    {
        const char *Stored, *Now;
        bool Changed;
    } cases[] = {
        {"spiel.mp4", "spiel.mp4", false}, {"spiel.mp4", "  spiel.mp4 ", false},
        {"spiel.mp4", "Spiel.mp4", true},  {"spiel.mp4", "spiel2.mp4", true},
        {"spiel.mp4", "", true},
    };
    NewMatch();
    for (const auto &c : cases) {
        // Each round saves the stored name first, so FileNameChanged compares the new name against
        // that one.
        Handler.Match().SetFileName(c.Stored);
        ASSERT_TRUE(Handler.SaveMatch());
        Handler.Match().SetFileName(c.Now);
        EXPECT_EQ(Handler.FileNameChanged(), c.Changed) << c.Stored << " -> " << c.Now;
    }
}

TEST_F(MatchHandlerTest, TitleAndFileNameNeedAnOpenMatch)
{
    EXPECT_EQ(Handler.CurrentMatchTitle(), "");
    EXPECT_EQ(Handler.CurrentFileName(), "");
    NewMatch();
    // The title joins the team names with a day.month.year date.
    EXPECT_EQ(Handler.CurrentMatchTitle(), "Bayern - Schalke 09.05.2026") << "a German date whatever the system's";
    EXPECT_EQ(Handler.CurrentFileName(), Settings.BuildFileName("spiel.mp4"));
    // A name of only blanks counts as none, so no path is built.
    Handler.Match().SetFileName("   ");
    EXPECT_EQ(Handler.CurrentFileName(), "");
}

TEST_F(MatchHandlerTest, DeleteTagFreesOnlyTagsOfTheOpenMatch)
{
    NewMatch();
    TVideoTag *tag = Handler.Tags().AddPosition(VideoMs(1), "Ecke", "", QVariant(), QVariant());
    TVideoTagList other;
    TVideoTag *foreign = other.AddPosition(VideoMs(1), "fremd", "", QVariant(), QVariant());
    // Null and a tag from another list are refused; only a tag in the open match's list is freed.
    EXPECT_FALSE(Handler.DeleteTag(foreign));
    EXPECT_FALSE(Handler.DeleteTag(nullptr));
    EXPECT_TRUE(Handler.DeleteTag(tag));
    EXPECT_EQ(Handler.Tags().Count(), 0);
}

TEST_F(MatchHandlerTest, RelativePositionOfTagTimes)
{
    // An open match has period 1 from VideoMs(2) to VideoMs(50) and period 2 from VideoMs(59) to
    // VideoMs(100). A match time is added to kick-off: 10 + 2 = 12. A period time is added to its
    // period's start: 1 + 59 = 60, with period 0 taken as period 1. For the unmarked period 3, the
    // match time is used when it is set; otherwise the start is period 2's start plus 45 minutes,
    // so 59 + 45 + 1.
    const struct
    {
        const char *Case;
        bool Open;
        int Position, Kickclock, PeriodTime, Period, Expected;
    } cases[] = {
        {"position only", true, 7000, -1, -1, 0, 7000},
        {"position only, no match", false, 7000, -1, -1, 0, 7000},
        {"match time", true, 0, VideoMs(10), -1, 0, VideoMs(12)},
        {"match time, no marks", false, 7000, VideoMs(10), -1, 0, VideoMs(10)},
        {"period time of marked period 2", true, 0, -1, VideoMs(1), 2, VideoMs(60)},
        {"period 0 counts as period 1", true, 0, -1, VideoMs(1), 0, VideoMs(3)},
        {"unmarked period 3 with match time", true, 0, VideoMs(100), VideoMs(1), 3, VideoMs(102)},
        {"unmarked period 3 without match time", true, 0, -1, VideoMs(1), 3, VideoMs(59) + VideoMs(45) + VideoMs(1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        if (c.Open) {
            NewMatch();
            Handler.Match().Periods = MakePeriods({{1, VideoMs(2), VideoMs(50)}, {2, VideoMs(59), VideoMs(100)}});
        } else {
            // With no match open, the time comes back as given: the position, or else the match
            // time unchanged.
            Handler.DiscardMatch();
        }
        EXPECT_EQ(Handler.CalcRelativePosition(c.Position, c.Kickclock, c.PeriodTime, c.Period), c.Expected);
    }
}

TEST_F(MatchHandlerTest, WithoutDatabaseNothingIsStoredAndNothingOpens)
{
    // The database is freed before any call, so nothing can be stored.
    FreeMatchDB();
    Dialogs.EditAnswer = [](TMatch &vMatch) { EnterMatch(vMatch, "Neu", "Gegner"); };
    EXPECT_FALSE(Handler.NewMatch());
    EXPECT_FALSE(Handler.Active());
    Dialogs.ChosenMatch = QVariant(1);
    EXPECT_FALSE(Handler.LoadMatch());
    // Without a database, LoadMatch fails before it shows the dialog.
    EXPECT_EQ(Dialogs.ChooseCount, 0);
    // With nothing open, closing has nothing to store and succeeds.
    EXPECT_TRUE(Handler.CloseMatch());
}

} // namespace
