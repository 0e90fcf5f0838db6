// Dataset wrappers on a real SQLite file.
#include "DatasourceTestSupport.h"
#include "RWDBItems.h"
#include "RWDatasource.h"
#include "RWMessages.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Wrapper = std::unique_ptr<TRWDatasource>;

// Returns null when the wrapper is not a TRWDatasourceHi; the navigation and search calls in these
// tests go through it.
TRWDatasourceHi *Hi(const Wrapper &wrapper)
{
    return dynamic_cast<TRWDatasourceHi *>(wrapper.get());
}

class DatasourceTest : public ::testing::Test
{
protected:
    // Match1 gets two tags (positions 100 and 200, Team1 and Team2) and Match2 one (300, Team2),
    // so Team2 appears on two tags; the tests reach the tag at position 200 as ID 2. The static
    // vetoes are reset so that one test's veto cannot reach the next.
    void SetUp() override
    {
        Team1 = Db.Insert("INSERT INTO Teams (Name) VALUES ('Bayern')");
        Team2 = Db.Insert("INSERT INTO Teams (Name) VALUES ('Köln')");
        Match1 = Db.Insert("INSERT INTO Spiele (Bezeichnung, Datum) VALUES ('Bayern - Köln', '2019-08-10')");
        Match2 = Db.Insert("INSERT INTO Spiele (Bezeichnung, Datum) VALUES ('Köln - Berlin', '2020-03-24')");
        Db.Insert(QString("INSERT INTO Tags (IDMatch, IDTeam, Position) VALUES (%1, %2, 100)").arg(Match1).arg(Team1));
        Db.Insert(QString("INSERT INTO Tags (IDMatch, IDTeam, Position) VALUES (%1, %2, 200)").arg(Match1).arg(Team2));
        Db.Insert(QString("INSERT INTO Tags (IDMatch, IDTeam, Position) VALUES (%1, %2, 300)").arg(Match2).arg(Team2));
        TTestTagsDatasource::VetoDeletePosition = -1;
        TTestTagsDatasource::VetoEdit = false;
    }

    // The view mode is set before Execute, which opens the dataset in that mode; Execute(true)
    // fails without showing a message, as ExecuteAnswersFalseWhenTheTableCannotBeOpened shows.
    Wrapper Open(int tableID, TDatasetViewMode viewMode = dsViewList)
    {
        Wrapper wrapper(InitDatasource(Db.Database(), nullptr, tableID, false));
        EXPECT_TRUE(wrapper);
        wrapper->SetViewMode(viewMode);
        EXPECT_TRUE(wrapper->Execute(true));
        return wrapper;
    }

    // The argument is a table with an optional condition, for example "Tags WHERE IDMatch=5".
    int Count(const QString &where) { return Db.Scalar("SELECT COUNT(*) FROM " + where).toInt(); }

    // Declared before Db, so it is built first and destroyed after the database, and records every
    // message the database shows.
    TMessageRecorder Messages;
    TTestSQLiteDatabase Db;
    qlonglong Team1 = 0, Team2 = 0, Match1 = 0, Match2 = 0;
};

TEST_F(DatasourceTest, InitDatasourceMakesThePreparedWrapperOfATable)
{
    // An unknown table id and a null database both give null; a registered class that is not a
    // wrapper throws EProgrammingError.
    EXPECT_EQ(InitDatasource(Db.Database(), nullptr, 4711, false), nullptr);
    EXPECT_EQ(InitDatasource(nullptr, nullptr, tidTestTeams, false), nullptr);
    try {
        InitDatasource(Db.Database(), nullptr, tidTestForeign, false);
        FAIL() << "a class that is no wrapper";
    } catch (const EProgrammingError &e) {
        EXPECT_EQ(e.Message(), "InitDataset supports TRWDatasource only");
    }

    QObject owner;
    // With an owner the wrapper becomes its Qt child; the last argument makes it read-only.
    TRWDatasource *matches = InitDatasource(Db.Database(), &owner, tidTestMatches, true);
    ASSERT_TRUE(matches);
    EXPECT_EQ(matches->parent(), &owner);
    EXPECT_TRUE(dynamic_cast<TTestMatchesDatasource *>(matches));
    EXPECT_TRUE(matches->ReadOnly());
    EXPECT_EQ(matches->TableName(), "Spiele");
    EXPECT_EQ(matches->PublicName(), "Spiele");
    EXPECT_EQ(matches->IdentFieldName(), "ID");
    // Before Execute the wrapper is closed and empty, yet its fields, with the calculated Titel
    // and the label of Datum, already exist.
    EXPECT_FALSE(matches->Active());
    EXPECT_TRUE(matches->Eof());
    EXPECT_EQ(matches->RecordCount(), 0);
    ASSERT_TRUE(matches->Dataset()->FindField("Titel"));
    EXPECT_TRUE(matches->Dataset()->FindField("Titel")->Calculated());
    EXPECT_EQ(matches->Dataset()->FindField("Datum")->DisplayLabel(), "Spieldatum");

    std::unique_ptr<TRWDatasource> teams(InitDatasource(Db.Database(), nullptr, tidTestTeams, false));
    // Teams has no wrapper class of its own and gets the database's default one.
    EXPECT_TRUE(dynamic_cast<TRWADODatasource *>(teams.get())) << "the database's default wrapper";
}

TEST_F(DatasourceTest, ListViewReadsFilteredRowsWithTypedReads)
{
    Wrapper tags(InitDatasource(Db.Database(), nullptr, tidTestTags, false));
    tags->SetViewMode(dsViewList);
    // Filter and sort are set before Execute, so the first run reads only Match1's tags, highest
    // position first: 200, then 100.
    tags->AddFilter("IDMatch", Match1, opEqual);
    tags->SetFiltered(true);
    tags->SetSortOrder("Position DESC");
    ASSERT_TRUE(tags->Execute(true));
    QStringList positions;
    for (Hi(tags)->First(); !tags->Eof(); Hi(tags)->Next())
        positions.append(tags->GetString("Position"));
    EXPECT_EQ(positions, QStringList({"200", "100"}));

    Wrapper matches = Open(tidTestMatches);
    EXPECT_EQ(matches->GetString("Bezeichnung"), "Bayern - Köln");
    // Titel is calculated by the definition as the upper-case Bezeichnung.
    EXPECT_EQ(matches->GetString("Titel"), "BAYERN - KÖLN") << "calculated by the definition";
    EXPECT_EQ(matches->GetDate("Datum"), QDate(2019, 8, 10));
    // A date column read as a date-time gives midnight of that day.
    EXPECT_EQ(matches->GetDateTime("Datum"), QDateTime(QDate(2019, 8, 10), QTime(0, 0)));
    EXPECT_EQ(matches->GetInteger("ID", -1), Match1);
    EXPECT_TRUE(matches->HasRecordIdent() == (Match1 > 1));
}

TEST_F(DatasourceTest, ReadsAnswerNeutralValues)
{
    Wrapper closed(InitDatasource(Db.Database(), nullptr, tidTestTags, false));
    Wrapper tags = Open(tidTestTags);
    // A closed wrapper asked for a real column and an open one asked for an unknown column answer
    // the same neutral values: empty text, the given default, zero, false, invalid dates and a
    // null variant.
    for (TRWDatasource *wrapper : {closed.get(), tags.get()}) {
        const QString field = wrapper == closed.get() ? "Position" : "Gibtsnicht";
        EXPECT_EQ(wrapper->GetString(field), "");
        EXPECT_EQ(wrapper->GetInteger(field, -1), -1);
        EXPECT_EQ(wrapper->GetFloat(field), 0);
        EXPECT_FALSE(wrapper->GetBoolean(field));
        EXPECT_FALSE(wrapper->GetDate(field).isValid());
        EXPECT_FALSE(wrapper->GetDateTime(field).isValid());
        EXPECT_TRUE(wrapper->GetValue(field).isNull());
    }
    EXPECT_TRUE(closed->RecordIdent().isNull());
    // A NULL column answers the default passed in, here -1.
    EXPECT_EQ(tags->GetInteger("Wert", -1), -1) << "null gives the null value";
    EXPECT_FALSE(tags->GetBoolean("Markiert"));
    // An integer column read as a date gives an invalid date.
    EXPECT_FALSE(tags->GetDate("Position").isValid()) << "not a date";
}

TEST_F(DatasourceTest, AuditColumnsOnFirstPostAndLaterPosts)
{
    Wrapper tags = Open(tidTestTags, dsViewSingle);
    // An ident with no row answers false.
    EXPECT_FALSE(Hi(tags)->FindRecByID(9999));
    tags->Append();
    EXPECT_TRUE(tags->SetValue("Situation", "Ecke"));
    EXPECT_TRUE(tags->SetValue("IDMatch", Match2));
    // The first save fills ENTRYDATE with today's date and ENTRYUSER with the database user's
    // name, here Trainer, and leaves both update columns NULL.
    tags->RecSave();
    const QVariant id = tags->RecordIdent();
    ASSERT_FALSE(id.isNull());
    const QString row = "Tags WHERE ID=" + id.toString();
    EXPECT_EQ(Count(row + " AND ENTRYDATE='" + QDate::currentDate().toString(Qt::ISODate)
                    + "' AND ENTRYUSER='Trainer'"
                      " AND UPDATEDATE IS NULL AND UPDATEUSER IS NULL"),
              1);

    // Changing the user between saves shows which columns a later post writes: UPDATEUSER and
    // UPDATEDATE change while the entry columns keep Trainer.
    Db.Database()->User()->SetUserName("Analyst");
    Wrapper again = Open(tidTestTags, dsViewSingle);
    ASSERT_TRUE(Hi(again)->FindRecByID(id));
    EXPECT_TRUE(again->SetValue("Situation", "Freistoß"));
    again->Post();
    EXPECT_EQ(Count(row
                    + " AND Situation='Freistoß' AND ENTRYUSER='Trainer' AND UPDATEUSER='Analyst' AND "
                      "UPDATEDATE='"
                    + QDate::currentDate().toString(Qt::ISODate) + "'"),
              1);
}

TEST_F(DatasourceTest, InternalEditLeavesTheAuditColumnsAlone)
{
    Wrapper tags = Open(tidTestTags);
    // With InternalEdit set, neither the insert nor the update touches the four audit columns, and
    // Post does not reset the flag.
    tags->InternalEdit = true;
    tags->Append();
    tags->SetValue("Situation", "Ecke");
    tags->Post();
    ASSERT_TRUE(Hi(tags)->FindRecByID(tags->RecordIdent()));
    tags->SetValue("Situation", "Einwurf");
    tags->Post();
    EXPECT_EQ(Count("Tags WHERE Situation='Einwurf' AND ENTRYDATE IS NULL AND ENTRYUSER IS NULL AND UPDATEDATE IS NULL"
                    " AND UPDATEUSER IS NULL"),
              1);
    EXPECT_TRUE(tags->InternalEdit);
}

TEST_F(DatasourceTest, SetValueRules)
{
    Wrapper tags = Open(tidTestTags);
    // A value equal to the held one, compared across int and double (100 and 100.0), a blank or
    // unknown field name, or NULL over NULL all answer false and start no edit.
    ASSERT_TRUE(Hi(tags)->FindRecByID(1));
    EXPECT_FALSE(tags->SetValue("Position", 100)) << "the held value";
    EXPECT_FALSE(tags->Editing());
    EXPECT_FALSE(tags->SetValue("Position", 100.0));
    EXPECT_FALSE(tags->SetValue(" ", 1));
    EXPECT_FALSE(tags->SetValue("Gibtsnicht", 1));
    EXPECT_FALSE(tags->SetValue("Wert", QVariant())) << "null is held already";
    EXPECT_FALSE(tags->Editing());

    const struct
    {
        QString Field;
        QVariant Value;
        bool ClearEmpty;
        // Stored is empty when the column must end up NULL.
        QString Stored; // the column as SQLite holds it afterwards
    } cases[] = {
        {"Position", 0, true, ""},    {"Position", 0, false, "0"},         {"Position", 250, true, "250"},
        {"Situation", " ", true, ""}, {"Situation", " ", false, " "},      {"Wert", 0.0, true, ""},
        {"Wert", 2.5, false, "2.5"},  {"Situation", QVariant(), true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Field.toStdString() + "=" + c.Value.toString().toStdString());
        // A column that is already NULL is first set to 1 so that clearing it changes something;
        // for example Situation is NULL on tag 1, is set to 1, then " " with ClearEmpty clears it
        // to NULL, while ClearEmpty false stores the blank.
        if (tags->GetValue(c.Field).isNull() && c.Stored.isEmpty())
            tags->SetValue(c.Field, 1); // something to clear
        // The Post before each SetValue saves the primed value, so the next SetValue starts a new
        // edit and must report true.
        tags->Post();
        EXPECT_TRUE(tags->SetValue(c.Field, c.Value, c.ClearEmpty));
        EXPECT_TRUE(tags->Editing());
        tags->Post();
        const QVariant stored = Db.Scalar("SELECT " + c.Field + " FROM Tags WHERE ID=1");
        EXPECT_EQ(stored.isNull() ? QString() : stored.toString(), c.Stored);
    }

    // Only the date part reaches the column: 2021-05-01 12:00 is read back as 2021-05-01.
    EXPECT_TRUE(tags->SetDateTimeValue("ENTRYDATE", QDate(2021, 5, 1), QTime(12, 0)));
    // An invalid date with the flag set clears UPDATEDATE.
    EXPECT_TRUE(tags->SetDateValue("UPDATEDATE", QDate(), true));
    tags->Post();
    EXPECT_EQ(Db.Scalar("SELECT ENTRYDATE FROM Tags WHERE ID=1").toString(), "2021-05-01");

    Wrapper empty(InitDatasource(Db.Database(), nullptr, tidTestTags, false));
    // The forced filter ID=-1 matches no row, so there is no record to write to and no insert
    // under way.
    empty->AddForcedFilter("ID", -1, opEqual);
    ASSERT_TRUE(empty->Execute(true));
    EXPECT_FALSE(empty->SetValue("Position", 5)) << "no record and not inserting";
    // Text that is no number in an integer column throws EDatabaseError rather than answering
    // false.
    EXPECT_THROW(tags->SetValue("Position", "zwölf"), EDatabaseError);
}

TEST_F(DatasourceTest, NewRecordsStartNeutralAndDetailsTakeTheirMastersKey)
{
    Wrapper matches = Open(tidTestMatches);
    TRWDatasource *tags = matches->InitLink(matches.get(), QString(), tidTestTags);
    ASSERT_TRUE(tags);
    // The detail query binds IDMatch to the master's ID through the parameter :ID.
    EXPECT_EQ(tags->SQLText(), "SELECT Tags.*\nFROM \"Tags\"\nWHERE (Tags.IDMatch=:ID)");
    ASSERT_TRUE(matches->Execute(true));
    EXPECT_EQ(tags->RecordCount(), 2);
    // Moving the master to Match2 reloads the detail, which then holds Match2's one tag.
    Hi(matches)->Next();
    EXPECT_EQ(tags->RecordCount(), 1) << "the detail follows its master";

    tags->Append();
    // A new record starts with Wert 0.0 and Markiert false, but IDMatch stays NULL until the post,
    // which writes the current master's key, Match2.
    EXPECT_EQ(tags->GetValue("Wert"), QVariant(0.0));
    EXPECT_EQ(tags->GetValue("Markiert"), QVariant(false));
    EXPECT_TRUE(tags->GetValue("IDMatch").isNull());
    EXPECT_TRUE(tags->GetValue("Situation").isNull());
    tags->SetValue("Situation", "Tor");
    tags->Post();
    EXPECT_EQ(Count(QString("Tags WHERE Situation='Tor' AND IDMatch=%1").arg(Match2)), 1);
    // A second request for the same link returns the wrapper made before; the last argument true
    // forces a new one.
    EXPECT_EQ(matches->InitLink(matches.get(), QString(), tidTestTags), tags) << "reused";
    EXPECT_NE(matches->InitLink(matches.get(), QString(), tidTestTags, true), tags) << "forced";

    Wrapper teams = Open(tidTestTeams);
    EXPECT_EQ(teams->InitLink(teams.get(), QString(), tidTestMatches), nullptr);
    ASSERT_EQ(Messages.Requests.size(), 1);
    // The message names the table and gives the detail table's number, 6001.
    EXPECT_EQ(Messages.Requests.first().Text, "Verknüpfung nicht definiert\nTeams -> 6001!");
}

TEST_F(DatasourceTest, FindRecByValueIdentAndItsProgrammingErrors)
{
    Wrapper matches = Open(tidTestMatches, dsViewSingle);
    // A value containing % is matched with LIKE without regard to case; the call returns the
    // number of hits and moves to the first, here Match1.
    EXPECT_EQ(Hi(matches)->FindRec("Bezeichnung", "%köln%"), 2) << "LIKE without regard to case";
    EXPECT_EQ(matches->RecordIdent().toLongLong(), Match1);
    EXPECT_EQ(Hi(matches)->FindRec("Bezeichnung", "köln - berlin"), 1);
    EXPECT_EQ(matches->RecordIdent().toLongLong(), Match2);
    // Without % the whole value must match, so "Köln" finds nothing and the position stays.
    EXPECT_EQ(Hi(matches)->FindRec("Bezeichnung", "Köln"), 0) << "equality, not a part";
    EXPECT_EQ(matches->RecordIdent().toLongLong(), Match2) << "unchanged";
    // The fourth argument adds a condition: only the 2020 match remains.
    EXPECT_EQ(Hi(matches)->FindRec("Bezeichnung", "%Köln%", false, "Datum>'2020-01-01'"), 1);
    EXPECT_EQ(Hi(matches)->FindRec("Gibtsnicht", 1), 0);
    // A null or blank ident answers false without searching.
    EXPECT_FALSE(Hi(matches)->FindRecByID(QVariant()));
    EXPECT_FALSE(Hi(matches)->FindRecByID(QString(" ")));

    Wrapper closed(InitDatasource(Db.Database(), nullptr, tidTestTeams, false));
    EXPECT_FALSE(Hi(closed)->FindRecByID(1));
    // A closed wrapper fails FindRecByID, but FindRec opens it to move to the hit.
    EXPECT_EQ(Hi(closed)->FindRec("Name", "Köln", false), 1) << "opens the wrapper to move to the hit";
    EXPECT_EQ(closed->RecordIdent().toLongLong(), Team2);

    Wrapper undefined(InitDatasource(Db.Database(), nullptr, tidTestUndefined, false));
    // With SQL set by hand, FindRecByID needs both a known ident field and a :ID parameter in the
    // SQL, and throws EProgrammingError naming whichever is missing.
    undefined->Dataset()->SetSQL("SELECT * FROM Teams");
    undefined->Dataset()->Open();
    try {
        Hi(undefined)->FindRecByID(1);
        FAIL();
    } catch (const EProgrammingError &e) {
        EXPECT_EQ(e.Message(), "IDENT-Field nicht bekannt (FindRecByID)");
    }
    Wrapper teams = Open(tidTestTeams, dsViewSingle);
    teams->Dataset()->SetSQL("SELECT * FROM Teams");
    teams->Dataset()->Open();
    try {
        Hi(teams)->FindRecByID(1);
        FAIL();
    } catch (const EProgrammingError &e) {
        EXPECT_EQ(e.Message(), "Parameter :ID nicht definiert (FindRecByID)");
    }
}

TEST_F(DatasourceTest, NamesWithQuotesRoundTrip)
{
    // The name carries both quote kinds, a semicolon and a comment marker, and must come back
    // unchanged through insert, search and filter.
    const QString name = "Der \"Klassiker\" O'Neil; DROP TABLE Teams --";
    Wrapper teams = Open(tidTestTeams, dsViewSingle);
    teams->Append();
    ASSERT_TRUE(teams->SetValue("Name", name));
    teams->RecSave();
    Wrapper again = Open(tidTestTeams, dsViewSingle);
    EXPECT_EQ(Hi(again)->FindRec("Name", name), 1);
    EXPECT_EQ(again->GetString("Name"), name);
    EXPECT_EQ(Hi(again)->FindRec("Name", "%O'Neil;%"), 1);
    again->AddFilter("Name", name, opEqual);
    again->SetFiltered(true);
    again->SetViewMode(dsViewList);
    EXPECT_EQ(again->RecordCount(), 1);
    // Teams still holds its two rows plus the one added.
    EXPECT_EQ(Count("Teams"), 3);
}

TEST_F(DatasourceTest, SingleViewNavigatesInIdentOrderWithinTheFilters)
{
    // The third match has no Datum and the next ident after Match2.
    Db.Insert("INSERT INTO Spiele (Bezeichnung) VALUES ('Dritter')");
    Wrapper matches = Open(tidTestMatches, dsViewSingle);
    const auto ident = [&] { return matches->RecordIdent().toLongLong(); };
    Hi(matches)->First();
    EXPECT_EQ(ident(), Match1);
    Hi(matches)->Next();
    EXPECT_EQ(ident(), Match2);
    Hi(matches)->Last();
    EXPECT_EQ(ident(), Match2 + 1);
    Hi(matches)->Prev();
    EXPECT_EQ(ident(), Match2);
    Hi(matches)->Last();
    Hi(matches)->Next();
    // Next on the last record stays there.
    EXPECT_EQ(ident(), Match2 + 1) << "stays at the end";
    // Requiring Datum to be not NULL drops the third match, so Last moves to Match2.
    matches->AddForcedFilter("Datum", QVariant(), opUnEqual);
    Hi(matches)->Last();
    EXPECT_EQ(ident(), Match2);
}

TEST_F(DatasourceTest, SortOrderByNameOrLabelAndUnknownNamesKeepTheOldOrder)
{
    Wrapper matches = Open(tidTestMatches);
    const struct
    {
        QString Value;
        QString SortOrder;
    } cases[] = {
        {"Spieldatum desc", "Datum DESC"},
        {"Gibtsnicht", "Datum DESC"},
        {"Bezeichnung,Gibtsnicht", "Datum DESC"},
        {"Titel", "Datum DESC"}, // calculated
        {" Bezeichnung , ID DESC", "Bezeichnung,ID DESC"},
        {"", ""},
    };
    for (const auto &c : cases) {
        matches->SetSortOrder(c.Value);
        EXPECT_EQ(matches->SortOrder(), c.SortOrder) << c.Value.toStdString();
    }
    matches->SetSortOrder("Spieldatum DESC");
    // After the change the wrapper is open again; with Datum descending, the 2020 match comes
    // first.
    EXPECT_TRUE(matches->Active()) << "reopened after the rebuild";
    EXPECT_EQ(matches->GetString("Bezeichnung"), "Köln - Berlin");
}

TEST_F(DatasourceTest, LinkedRecordCountFollowsTheRegisteredLink)
{
    Wrapper teams = Open(tidTestTeams);
    ASSERT_TRUE(Hi(teams)->FindRecByID(Team2));
    // Without a column the registered link is used: Team2 appears on two tags through IDTeam.
    EXPECT_EQ(Hi(teams)->LinkedRecordCount(tidTestTags), 2) << "counted by IDTeam";
    // A named column is compared with the team's ID, so the count equals the tags whose IDMatch
    // equals that number.
    EXPECT_EQ(Hi(teams)->LinkedRecordCount(tidTestTags, "IDMatch"), Count(QString("Tags WHERE IDMatch=%1").arg(Team2)))
        << "a column given by name";
    EXPECT_EQ(Hi(teams)->LinkedRecordCount(tidTestMatches), 0) << "no link";
    Wrapper matches = Open(tidTestMatches);
    EXPECT_EQ(Hi(matches)->LinkedRecordCount(tidTestTags), 2);
}

TEST_F(DatasourceTest, DeletingAMatchDeletesExactlyItsTags)
{
    Wrapper matches = Open(tidTestMatches, dsViewSingle);
    ASSERT_TRUE(Hi(matches)->FindRecByID(Match1));
    // Deleting Match1 inside a command also deletes its two tags; Match2's tag remains.
    EXPECT_TRUE(RunCommand([&] { matches->Delete(); }));
    EXPECT_EQ(Count("Spiele"), 1);
    EXPECT_EQ(Count("Tags"), 1);
    EXPECT_EQ(Count(QString("Tags WHERE IDMatch=%1").arg(Match2)), 1);
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

TEST_F(DatasourceTest, VetoesCancelSilentlyWhereTheCommandStarted)
{
    // The match's first tag goes, its second vetoes: nothing stays deleted.
    TTestTagsDatasource::VetoDeletePosition = 200;
    Wrapper matches = Open(tidTestMatches, dsViewSingle);
    ASSERT_TRUE(Hi(matches)->FindRecByID(Match1));
    EXPECT_FALSE(RunCommand([&] { matches->Delete(); }));
    Wrapper tags = Open(tidTestTags);
    ASSERT_TRUE(Hi(tags)->FindRecByID(2));
    EXPECT_FALSE(RunCommand([&] { tags->Delete(); }));
    EXPECT_EQ(Count("Spiele"), 2);
    EXPECT_EQ(Count("Tags"), 3);

    TTestTagsDatasource::VetoEdit = true;
    // The edit veto makes SetValue answer false without entering edit mode, and Edit inside a
    // command fail.
    EXPECT_FALSE(tags->SetValue("Position", 999)) << "a veto is a refusal, not an exception";
    EXPECT_FALSE(tags->Editing());
    EXPECT_FALSE(RunCommand([&] { tags->Edit(); }));
    EXPECT_TRUE(Messages.Requests.isEmpty()) << "no message at all";
}

TEST_F(DatasourceTest, RecordCopyAppendsACopyOrLetsTheFunctionVetoIt)
{
    Wrapper tags = Open(tidTestTags);
    ASSERT_TRUE(Hi(tags)->FindRecByID(2));
    // The copy is appended, the function may change it before saving, and the new ident is
    // returned; the wrapper then sits on the copy, which keeps Position 200 and IDTeam.
    const QVariant copy =
        Hi(tags)->RecordCopy([](TRWDatasource &record) { return record.SetValue("Situation", "Kopie"); }, true);
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(tags->RecordIdent(), copy);
    EXPECT_EQ(tags->GetInteger("Position"), 200);
    EXPECT_EQ(Count(QString("Tags WHERE Situation='Kopie' AND Position=200 AND IDTeam=%1").arg(Team2)), 1);
    // A function that answers false cancels the copy: null is returned and the table keeps four
    // rows, the three from SetUp plus the first copy.
    EXPECT_TRUE(Hi(tags)->RecordCopy([](TRWDatasource &) { return false; }, true).isNull());
    EXPECT_EQ(Count("Tags"), 4);
}

TEST_F(DatasourceTest, ExecuteAnswersFalseWhenTheTableCannotBeOpened)
{
    // With Teams dropped the dataset cannot open; Execute(true) fails silently, Execute(false)
    // fails with one message.
    Db.Exec("DROP TABLE Teams");
    Wrapper teams(InitDatasource(Db.Database(), nullptr, tidTestTeams, false));
    EXPECT_FALSE(teams->Execute(true));
    EXPECT_TRUE(Messages.Requests.isEmpty());
    EXPECT_FALSE(teams->Execute(false));
    EXPECT_EQ(Messages.Requests.size(), 1);
    EXPECT_FALSE(teams->Active());
}

TEST_F(DatasourceTest, ReadOnlyWrappersShowJoinedColumnsAndRefuseWriting)
{
    // Read-only, the query joins Teams for its Name, labelled Mannschaft, and qualifies the sort
    // column with the table name.
    Wrapper tags(InitDatasource(Db.Database(), nullptr, tidTestTags, true));
    tags->SetSortOrder("Position");
    ASSERT_TRUE(tags->Execute(true)) << tags->SQLText().toStdString();
    EXPECT_EQ(tags->SQLText(), "SELECT Tags.*,Teams.Name AS \"Name\"\n"
                               "FROM \"Tags\" LEFT JOIN Teams ON Teams.ID=Tags.IDTeam\n"
                               "ORDER BY Tags.Position");
    EXPECT_EQ(tags->GetString("Name"), "Bayern");
    EXPECT_EQ(tags->Dataset()->FieldByName("Name")->DisplayLabel(), "Mannschaft");
    // Writing is refused: SetValue answers false, while Edit and Append throw.
    EXPECT_FALSE(tags->SetValue("Position", 1));
    EXPECT_THROW(tags->Edit(), EDatabaseError);
    EXPECT_THROW(tags->Append(), EDatabaseError);

    // Leaving read-only rebuilds and reopens the dataset without the join, so Name is gone and
    // writes succeed, with no wait cursor left.
    tags->SetReadOnly(false);
    EXPECT_TRUE(tags->Active());
    EXPECT_FALSE(tags->Dataset()->FindField("Name"));
    EXPECT_TRUE(tags->SetValue("Position", 1));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no wait cursor left behind";
}

TEST_F(DatasourceTest, DataChangesReachTheHandler)
{
    Wrapper teams = Open(tidTestTeams);
    QStringList changed;
    // The handler receives the wrapper and the changed field; a null field is skipped.
    teams->OnDataChangeEvent = [&](TRWDatasource *sender, TDAField *field) {
        EXPECT_EQ(sender, teams.get());
        if (field)
            changed.append(field->FieldName());
    };
    teams->SetValue("Name", "FC Bayern");
    EXPECT_EQ(changed, QStringList{"Name"});
}

TEST(DatasetItemListTest, FindsItemsByCaptionIdentAndObject)
{
    TDatasetItemList items;
    int marker = 0;
    // AddItem returns the new item, so ItemObject can be set on it directly.
    items.AddItem(7, "Bayern")->ItemObject = &marker;
    items.AddItem(QVariant(8.0), "Köln");
    items.AddItem(7, "bayern");
    // An item added with a null value and no caption gets an empty caption and the value 1.
    items.AddItem(QVariant());
    EXPECT_EQ(items.Count(), 4);
    EXPECT_EQ(items.Items(3)->Caption, "");
    EXPECT_EQ(items.Items(3)->Value, QVariant(1));
    // Captions are compared with case: "bayern" finds only the third item.
    EXPECT_EQ(items.FindItemByCaption("bayern"), items.Items(2)) << "case-sensitive";
    EXPECT_EQ(items.FindItemByCaption("Berlin"), nullptr);
    // Idents give indexes: 8 finds the item added as 8.0, and with {0} the lookup of 7 answers 2,
    // the other item with ident 7.
    EXPECT_EQ(items.FindItemByIdent(7), 0);
    EXPECT_EQ(items.FindItemByIdent(8), 1);
    EXPECT_EQ(items.FindItemByIdent(7, {0}), 2);
    EXPECT_EQ(items.FindItemByIdent(QVariant()), 3);
    EXPECT_EQ(items.FindItemByIdent(9), -1);
    EXPECT_EQ(items.FindItemByObject(&marker), 0);
    EXPECT_EQ(items.ItemCountByCaption("Bayern"), 1);
    items.Items(1)->Selected = items.Items(2)->Selected = true;
    EXPECT_EQ(items.SelectedCount(), 2);
    items.ClearSelected();
    EXPECT_EQ(items.SelectedCount(), 0);
    QStringList captions{"alt"};
    // GetCaptions replaces the list's old content with the captions in item order.
    items.GetCaptions(captions);
    EXPECT_EQ(captions, QStringList({"Bayern", "Köln", "bayern", ""}));
    QList<TDatasetItem *> assigned;
    // Assign calls the function once for each item, in order.
    items.Assign([&](const QString &, TDatasetItem *item) { assigned.append(item); });
    EXPECT_EQ(assigned.size(), 4);
    EXPECT_EQ(assigned.at(1), items.Items(1));
}

} // namespace
