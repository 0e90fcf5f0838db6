// The data-access layer on real SQLite files.
#include "DBTestSupport.h"
#include "RWDAQuery.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QSqlQuery>

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Seeds three teams whose auto-increment keys are 1, 2 and 3 in insert order. Later tests rely on
// these keys: Bayern is ID 1, and the next append gets 4. Name compares without case, and Schalke
// has NULL for its date and value.
class DataAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Db.Exec({"CREATE TABLE Teams (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) COLLATE NOCASE, "
                 "Gegruendet DATE, Aktiv BOOLEAN, Wert DOUBLE)",
                 "INSERT INTO Teams (Name, Gegruendet, Aktiv, Wert) VALUES ('Bayern', '1900-02-27', 1, 1.5)",
                 "INSERT INTO Teams (Name, Gegruendet, Aktiv, Wert) VALUES ('Köln', '1948-02-13', 0, 2.5)",
                 "INSERT INTO Teams (Name, Gegruendet, Aktiv, Wert) VALUES ('Schalke', NULL, 1, NULL)"});
    }

    // A query on Teams whose ident column is the auto-increment key.
    std::unique_ptr<TDAQuery> TeamsQuery(const QString &sql = "SELECT * FROM Teams ORDER BY ID")
    {
        auto query = std::make_unique<TDAQuery>();
        query->SetConnection(&Db.Connection());
        query->SetSQL(sql);
        // The key field is what Edit and Delete use to address the row in the file.
        query->SetKeyFieldName("ID");
        return query;
    }

    TTempDatabase Db;
};

TEST(DAConnectionTest, OpensOnlyWhatItCanReach)
{
    TTempDatabase db;
    struct TCase
    {
        QString ConnectionString;
        bool Opens;
    };
    // The cases are the fixture's own string, lower-case keys with blanks and a trailing semicolon
    // (both open), a provider other than SQLite, a missing file, a string without a data source
    // and an empty string (all refused).
    const TCase cases[] = {
        {db.ConnectionString(), true},
        {"provider = sqlite ; data source = " + db.FileName() + ";", true},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db.ProgramDir.FilePath("x.mdb") + ";", false},
        {"Provider=SQLite;Data Source=" + db.ProgramDir.FilePath("missing.db"), false},
        {"Provider=SQLite", false},
        {"", false},
    };
    for (const TCase &c : cases) {
        TDAConnection connection;
        connection.SetConnectionString(c.ConnectionString);
        EXPECT_EQ(connection.Open(), c.Opens) << c.ConnectionString.toStdString();
        EXPECT_EQ(connection.Connected(), c.Opens);
    }
    // A refused open of a missing file leaves no empty file behind.
    EXPECT_FALSE(QFile::exists(db.ProgramDir.FilePath("missing.db")));
}

TEST(DAConnectionTest, PropertiesAndSchemaRowsets)
{
    TTempDatabase db;
    db.Exec({"CREATE TABLE Spiele (ID INTEGER)", "CREATE VIEW Sicht AS SELECT * FROM Spiele"});
    TDAConnection &connection = db.Connection();
    EXPECT_EQ(connection.Property("DBMS Name"), "SQLite");
    EXPECT_EQ(connection.Property("Provider Name"), "SQLite");
    EXPECT_EQ(connection.Property("Data Source Name"), db.FileName());
    // SQLite has no driver, so the property is absent rather than an empty value.
    EXPECT_FALSE(connection.Property("Driver Name").has_value());

    QStringList tables;
    for (const TDATableRow &row : connection.SchemaTables())
        tables.append(row.TABLE_NAME + ":" + row.TABLE_TYPE);
    // Views are listed along with tables, sorted by name.
    EXPECT_THAT(tables, ElementsAre("Sicht:VIEW", "Spiele:TABLE"));

    QStringList types;
    for (const TDAProviderTypeRow &row : connection.SchemaProviderTypes())
        types.append(row.TYPE_NAME);
    // Only requires these type names among the provider's; order and further types are not
    // checked.
    EXPECT_THAT(types, ::testing::IsSupersetOf({"VARCHAR", "INTEGER", "SMALLINT", "BOOLEAN", "DOUBLE", "NUMERIC",
                                                "DATE", "DATETIME", "TIME", "TEXT"}));
}

TEST(DAConnectionTest, FailingStatementThrowsWithEngineText)
{
    TTempDatabase db;
    try {
        db.Connection().Execute("SELECT * FROM Nirgendwo");
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        // The message carries the engine's text, which names the missing table.
        EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr("Nirgendwo"));
    }
}

TEST(DAConnectionTest, TransactionRollsBackWhenLeftWithoutCommit)
{
    TTempDatabase db;
    db.Exec({"CREATE TABLE T (N INTEGER)"});
    {
        // Leaving the scope without Commit rolls the insert back.
        TDATransaction transaction(db.Connection());
        db.Connection().Execute("INSERT INTO T VALUES (1)");
    }
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM T").toInt(), 0);
    {
        TDATransaction outer(db.Connection());
        {
            // The inner Commit only ends its level; the row reaches the file with the outer
            // Commit, and the level count is back to 0 afterwards.
            TDATransaction inner(db.Connection());
            db.Connection().Execute("INSERT INTO T VALUES (2)");
            inner.Commit();
        }
        outer.Commit();
    }
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM T").toInt(), 1);
    EXPECT_EQ(db.Connection().TransactionLevel(), 0);
}

// Whatever fails inside a transaction, every level ends, nothing of it is stored,
// and the engine is back in autocommit: the next transaction begins and commits in
// the engine, and a write outside one is stored at once.
TEST(DAConnectionTest, EveryFailureEndsTheTransactionAndItsLevels)
{
    TTempDatabase db;
    db.Exec({"CREATE TABLE P (ID INTEGER PRIMARY KEY)",
             "CREATE TABLE T (N INTEGER REFERENCES P (ID) DEFERRABLE INITIALLY DEFERRED)"});
    TDAConnection &c = db.Connection();
    c.Execute("PRAGMA foreign_keys = ON"); // a dangling reference fails only at COMMIT
    // A second connection on the same file sees only committed rows, so it tells whether a write
    // really left the transaction.
    TDAConnection other;
    other.SetConnectionString(db.ConnectionString());
    ASSERT_TRUE(other.Open());
    // Rows of the table as another connection sees them: only committed ones.
    const auto storedElsewhere = [&](const QString &table) {
        QSqlQuery query(other.Database());
        // Gives -1 when the count itself fails, so that a failed query is not mistaken for an
        // empty table.
        return query.exec("SELECT COUNT(*) FROM " + table) && query.next() ? query.value(0).toInt() : -1;
    };
    const auto expectFailure = [](const std::function<void()> &step) { EXPECT_THROW(step(), EDatabaseError); };
    const struct
    {
        const char *What;
        std::function<void()> Run;
    } cases[] = {
        {"a commit the engine refuses and keeps open",
         [&] {
             TDATransaction transaction(c);
             // T refers to a key that P does not have, so the deferred check refuses the COMMIT.
             c.Execute("INSERT INTO T VALUES (1)");
             expectFailure([&] { transaction.Commit(); });
         }},
        {"an outer commit the engine refuses",
         [&] {
             TDATransaction outer(c);
             {
                 TDATransaction inner(c);
                 c.Execute("INSERT INTO T VALUES (1)");
                 inner.Commit();
             }
             // After the inner Commit, one level is still open, and the refused outer Commit must
             // still end everything.
             EXPECT_EQ(c.TransactionLevel(), 1);
             expectFailure([&] { outer.Commit(); });
         }},
        {"an inner level left without commit",
         [&] {
             // Leaving the inner level without commit spoils the whole transaction: further
             // statements and new levels throw, the outer Commit throws, and the level stays 1
             // until the outer object ends.
             TDATransaction outer(c);
             c.Execute("INSERT INTO P VALUES (1)");
             {
                 TDATransaction inner(c);
                 c.Execute("INSERT INTO P VALUES (2)");
             }
             EXPECT_EQ(c.TransactionLevel(), 1) << "the outer level is still open";
             expectFailure([&] { c.Execute("INSERT INTO P VALUES (3)"); });
             expectFailure([&] { TDATransaction nested(c); });
             EXPECT_EQ(c.TransactionLevel(), 1);
             expectFailure([&] { outer.Commit(); });
         }},
        {"an exception between the levels",
         [&] {
             // While unwinding, both destructors run; the inner level was committed, but the outer
             // was not, so nothing may be stored.
             try {
                 TDATransaction outer(c);
                 TDATransaction inner(c);
                 c.Execute("INSERT INTO P VALUES (1)");
                 inner.Commit();
                 throw std::runtime_error("abgebrochen");
             } catch (const std::runtime_error &) {
             }
         }},
        {"a begin the engine refuses",
         [&] {
             c.Execute("BEGIN"); // the engine is in a transaction the connection did not begin
             // The constructor throws instead of counting a level it could not begin.
             expectFailure([&] { TDATransaction transaction(c); });
             EXPECT_EQ(c.TransactionLevel(), 0);
             c.Execute("ROLLBACK");
         }},
    };
    // After each case, no level and no start mark may remain, and P and T must both be empty.
    for (const auto &kase : cases) {
        SCOPED_TRACE(kase.What);
        kase.Run();
        EXPECT_EQ(c.TransactionLevel(), 0);
        EXPECT_FALSE(c.ChangeMarkAtTransactionStart().has_value());
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM P").toInt() + db.Scalar("SELECT COUNT(*) FROM T").toInt(), 0)
            << "nothing stored";

        // A write outside a transaction reaches the other connection at once only if the engine is
        // back in autocommit.
        c.Execute("INSERT INTO P VALUES (7)");
        EXPECT_EQ(storedElsewhere("P"), 1) << "back in autocommit";
        {
            TDATransaction transaction(c);
            c.Execute("INSERT INTO T VALUES (7)");
            // Invisible to the other connection until Commit, which proves that the engine really
            // began a transaction.
            EXPECT_EQ(storedElsewhere("T"), 0);
            transaction.Commit();
        }
        EXPECT_EQ(storedElsewhere("T"), 1) << "the next transaction commits in the engine";
        // Empties both tables so that the next case starts from zero rows.
        c.Execute("DELETE FROM T");
        c.Execute("DELETE FROM P");
    }
}

// A mark that stayed the same must mean that nothing was written: a caller keeps
// rows it read on that word instead of reading them again.
TEST(DAConnectionTest, TheChangeMarkMovesWithEveryWriteOfAnyConnection)
{
    TTempDatabase db;
    db.Exec({"CREATE TABLE T (N INTEGER)", "INSERT INTO T VALUES (1)"});
    TDAConnection other;
    other.SetConnectionString(db.ConnectionString());
    ASSERT_TRUE(other.Open());
    const struct
    {
        const char *What;
        std::function<void()> Do;
        bool Moves;
    } cases[] = {
        {"reading", [&] { db.Scalar("SELECT COUNT(*) FROM T"); }, false},
        {"a transaction that wrote nothing", [&] { TDATransaction(db.Connection()).Commit(); }, false},
        {"another connection reading", [&] { other.Execute("SELECT * FROM T"); }, false},
        {"an insert here", [&] { db.Connection().Execute("INSERT INTO T VALUES (2)"); }, true},
        {"an update here that was rolled back",
         [&] {
             TDATransaction transaction(db.Connection());
             db.Connection().Execute("UPDATE T SET N = 3");
         },
         true},
        {"another connection's insert", [&] { other.Execute("INSERT INTO T VALUES (4)"); }, true},
        {"another connection's new table", [&] { other.Execute("CREATE TABLE U (N INTEGER)"); }, true},
        {"a new index here", [&] { db.Connection().Execute("CREATE INDEX T_N ON T (N)"); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Taken anew for each case, so each case is judged only by its own effect.
        const std::optional<TDAChangeMark> before = db.Connection().ChangeMark();
        ASSERT_TRUE(before.has_value());
        c.Do();
        EXPECT_EQ(db.Connection().ChangeMark() != before, c.Moves);
    }
}

TEST(DAConnectionTest, TheMarkAtTheStartOfATransactionIsTakenBeforeItsWrites)
{
    TTempDatabase db;
    db.Exec({"CREATE TABLE T (N INTEGER)"});
    EXPECT_FALSE(db.Connection().ChangeMarkAtTransactionStart().has_value()) << "no transaction";
    const std::optional<TDAChangeMark> before = db.Connection().ChangeMark();
    {
        TDATransaction outer(db.Connection());
        // The insert comes before the inner level, yet the start mark still equals the value from
        // before the outer level began.
        db.Connection().Execute("INSERT INTO T VALUES (1)");
        TDATransaction inner(db.Connection());
        EXPECT_EQ(db.Connection().ChangeMarkAtTransactionStart(), before) << "an inner level keeps the outer mark";
        inner.Commit();
        outer.Commit();
    }
    EXPECT_FALSE(db.Connection().ChangeMarkAtTransactionStart().has_value()) << "ended with the transaction";
}

TEST(DAConnectionTest, IntegerColumnReadsTheBoundRowsAndNamesAFailingStatement)
{
    TTempDatabase db;
    // Gruppe has no declared type, and one key needs more than 32 bits. This checks that keys come
    // back as qint64 without being cut.
    db.Exec({"CREATE TABLE T (ID INTEGER PRIMARY KEY, Gruppe, Name VARCHAR(20))",
             "INSERT INTO T VALUES (5, 1, 'a'), (7, 2, 'b'), (9, 1, 'c'), (4294967296, 1, 'groß')"});
    const struct
    {
        const char *Where;
        QVariant Value;
        QList<qint64> Keys;
    } cases[] = {
        {"Gruppe = ?", 1, {5, 9, 4294967296}}, {"Gruppe = ?", qint64(2), {7}},  {"Gruppe = ?", 3, {}},
        {"Name = ?", "groß", {4294967296}},    {"Gruppe IS ?", QVariant(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Where);
        EXPECT_EQ(db.Connection().IntegerColumn(QString("SELECT ID FROM T WHERE %1 ORDER BY ID").arg(c.Where), c.Value),
                  c.Keys);
    }
    try {
        db.Connection().IntegerColumn("SELECT ID FROM Nirgendwo WHERE ID = ?", 1);
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        // The error names the failing statement, not only the engine's text.
        EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr("SELECT ID FROM Nirgendwo"));
    }
}

TEST(DAParamsTest, NamesOutsideQuotesInOrderOfFirstUse)
{
    // Names are read only after a single colon outside quotes. A later name that differs only in
    // case (":id" after ":ID") is not listed again.
    EXPECT_THAT(ParseParamNames("SELECT * FROM T WHERE ID=:ID AND A=':X' AND B=\"::Y\" AND C=:Master_1 OR D=:id"),
                ElementsAre("ID", "Master_1"));
    // A double colon and a colon inside square brackets mark no parameter.
    EXPECT_THAT(ParseParamNames("SELECT CAST(x AS TEXT)::int, [a:b] FROM T"), ElementsAre());
}

TEST_F(DataAccessTest, TextComparesWithoutRegardToCaseForUmlauts)
{
    // SQLite's built-in case folding covers only ASCII letters, so these rows match only with
    // folding that also covers umlauts.
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Teams WHERE Name = 'KÖLN'").toInt(), 1);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Teams WHERE Name LIKE 'kö%'").toInt(), 1);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Teams WHERE Name LIKE '_AYERN'").toInt(), 1);
    // "Bayern" and "Schalke" both have an a followed later by an e; "Köln" has neither, giving 2.
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Teams WHERE Name LIKE '%a%e%'").toInt(), 2);
    // With "!" as escape, "!%" is a literal percent sign. 'a%b' has one after "a", so it matches;
    // 'ab' has none, so it does not.
    EXPECT_EQ(Db.Scalar("SELECT 'a%b' LIKE 'A!%%' ESCAPE '!'").toInt(), 1);
    EXPECT_EQ(Db.Scalar("SELECT 'ab' LIKE 'A!%%' ESCAPE '!'").toInt(), 0);
    // Sorted without case, Schalke comes after Köln and Bayern, so it leads the descending order.
    EXPECT_EQ(Db.Scalar("SELECT Name FROM Teams ORDER BY Name DESC LIMIT 1").toString(), "Schalke");
}

TEST_F(DataAccessTest, CursorWalksTheRowsReadOnce)
{
    auto query = TeamsQuery();
    query->Open();
    ASSERT_EQ(query->RecordCount(), 3);
    EXPECT_TRUE(query->Bof());
    QStringList names;
    for (query->First(); !query->Eof(); query->Next())
        names.append(query->FieldByName("Name")->AsString());
    EXPECT_THAT(names, ElementsAre("Bayern", "Köln", "Schalke"));
    // Last sets Eof while the cursor stays on the last row, whose fields can still be read.
    query->Last();
    EXPECT_TRUE(query->Eof());
    EXPECT_EQ(query->FieldByName("Name")->AsString(), "Schalke");
    query->Prior();
    EXPECT_EQ(query->FieldByName("Name")->AsString(), "Köln");
    // Record numbers count from 0, so Köln is 1. Without the third argument set to true, 'KÖLN'
    // does not find 'Köln'.
    EXPECT_TRUE(query->Locate("name", "KÖLN", true));
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_FALSE(query->Locate("Name", "KÖLN"));
    EXPECT_TRUE(query->Locate("ID", 3));
    EXPECT_EQ(query->RecNo(), 2);

    query->Close();
    // The cap is applied on the next Open, so the dataset is closed first.
    query->SetMaxRecords(2);
    query->Open();
    EXPECT_EQ(query->RecordCount(), 2);
}

TEST_F(DataAccessTest, NamedParameterSelectsRecord)
{
    auto query = TeamsQuery("SELECT * FROM Teams WHERE ID=:ID");
    // Parameter names are looked up without case; an unknown name throws a programming error
    // instead of being added.
    query->ParamByName("id").Value = 2;
    query->Open();
    ASSERT_EQ(query->RecordCount(), 1);
    EXPECT_EQ(query->FieldByName("Name")->AsString(), "Köln");
    EXPECT_THROW(query->ParamByName("Nix"), EProgrammingError);
}

TEST_F(DataAccessTest, PersistentFieldsConvertStoredValues)
{
    auto query = TeamsQuery();
    query->AddField(CreateDefaultField(TDAFieldType::ftAutoInc))->SetFieldName("ID");
    query->AddField(CreateDefaultField(TDAFieldType::ftString))->SetFieldName("Name");
    query->AddField(CreateDefaultField(TDAFieldType::ftDate))->SetFieldName("Gegruendet");
    query->AddField(CreateDefaultField(TDAFieldType::ftBoolean))->SetFieldName("Aktiv");
    query->AddField(CreateDefaultField(TDAFieldType::ftFloat))->SetFieldName("Wert");
    query->Open();
    EXPECT_EQ(query->FieldCount(), 5);
    // The stored text is read as a QDate, the stored 1 as true, and the double keeps its type.
    EXPECT_EQ(query->FieldByName("Gegruendet")->Value(), QVariant(QDate(1900, 2, 27)));
    EXPECT_EQ(query->FieldByName("Aktiv")->Value(), QVariant(true));
    EXPECT_EQ(query->FieldByName("Wert")->AsFloat(), 1.5);
    EXPECT_EQ(query->FieldByName("Wert")->Value().typeId(), QMetaType::Double);

    query->Edit();
    // A date field stores only the date part of a date-time, as text. The boolean false is stored
    // as the integer 0, as the next query checks.
    query->FieldByName("Gegruendet")->SetValue(QDateTime(QDate(2001, 5, 6), QTime(13, 14, 15)));
    query->FieldByName("Aktiv")->SetValue(false);
    query->Post();
    EXPECT_EQ(Db.Scalar("SELECT Gegruendet FROM Teams WHERE ID=1").toString(), "2001-05-06");
    EXPECT_EQ(Db.Scalar("SELECT typeof(Aktiv) || Aktiv FROM Teams WHERE ID=1").toString(), "integer0");

    query->Close();
    EXPECT_EQ(query->FieldCount(), 5) << "fields added before opening stay";
}

TEST_F(DataAccessTest, DefaultFieldsLiveWhileOpen)
{
    auto query = TeamsQuery();
    query->Open();
    // Without persistent fields, one field is made per column at Open, and they are dropped again
    // at Close.
    EXPECT_EQ(query->FieldCount(), 5);
    query->Close();
    EXPECT_EQ(query->FieldCount(), 0);
}

TEST_F(DataAccessTest, AppendedRowGetsItsKeyBack)
{
    auto query = TeamsQuery();
    query->Open();
    query->Append();
    query->FieldByName("Name")->SetValue("Freiburg");
    query->Post();
    // The key the engine gave the new row is read back into the ID field. The cursor stays on the
    // new row, the fourth, whose record number is 3.
    EXPECT_EQ(query->FieldByName("ID")->AsInteger(), 4);
    EXPECT_EQ(query->RecordCount(), 4);
    EXPECT_EQ(query->RecNo(), 3);
    EXPECT_EQ(Db.Scalar("SELECT Name FROM Teams WHERE ID=4").toString(), "Freiburg");
}

TEST_F(DataAccessTest, EditWritesOnlyTheRecordByItsKey)
{
    auto query = TeamsQuery();
    query->Open();
    // Moves to Köln (ID 2); the update must address only that key.
    query->Next();
    query->Edit();
    query->FieldByName("Name")->SetValue("1. FC Köln");
    query->Post();
    EXPECT_EQ(Db.Scalar("SELECT group_concat(Name, '|') FROM Teams").toString(), "Bayern|1. FC Köln|Schalke");
}

TEST_F(DataAccessTest, DeleteAndCancel)
{
    auto query = TeamsQuery();
    query->Open();
    query->Next();
    // After a delete, the cursor moves to the next row. When the last row goes, it steps back
    // instead.
    query->Delete();
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_EQ(query->FieldByName("Name")->AsString(), "Schalke");
    query->Delete();
    EXPECT_EQ(query->FieldByName("Name")->AsString(), "Bayern") << "the last row gone, the cursor steps back";

    query->Edit();
    query->FieldByName("Name")->SetValue("Anders");
    query->Cancel();
    query->Append();
    query->FieldByName("Name")->SetValue("Neu");
    query->Cancel();
    EXPECT_EQ(query->FieldByName("Name")->AsString(), "Bayern");
    EXPECT_EQ(Db.Scalar("SELECT group_concat(Name, '|') FROM Teams").toString(), "Bayern");
}

TEST_F(DataAccessTest, EventsFireInOrder)
{
    auto query = TeamsQuery();
    QStringList events;
    auto record = [&events](const char *name) { return [&events, name](TDAQuery &) { events.append(name); }; };
    query->BeforeEdit = record("BeforeEdit");
    query->AfterEdit = record("AfterEdit");
    query->BeforeInsert = record("BeforeInsert");
    query->OnNewRecord = record("OnNewRecord");
    query->AfterInsert = record("AfterInsert");
    query->BeforePost = record("BeforePost");
    query->AfterPost = record("AfterPost");
    query->BeforeCancel = record("BeforeCancel");
    query->AfterCancel = record("AfterCancel");
    query->BeforeDelete = record("BeforeDelete");
    query->AfterDelete = record("AfterDelete");
    query->OnDataChange = [&events](TDAQuery &, TDAField *field) {
        events.append(field ? "DataChange:" + field->FieldName() : QString("DataChange"));
    };
    query->Open();
    // Drops the events fired by Open, so only those of the calls below are checked.
    events.clear();

    query->Edit();
    query->FieldByName("Name")->SetValue("X");
    query->Post();
    query->Insert();
    query->Cancel();
    query->Delete();
    // SetValue reports its field; Post, Insert, Cancel and Delete each report a change without a
    // field, between their before and after events.
    EXPECT_THAT(events,
                ElementsAre("BeforeEdit", "AfterEdit", "DataChange:Name", "BeforePost", "DataChange", "AfterPost",
                            "BeforeInsert", "OnNewRecord", "DataChange", "AfterInsert", "BeforeCancel", "DataChange",
                            "AfterCancel", "BeforeDelete", "DataChange", "AfterDelete"));
}

TEST_F(DataAccessTest, VetoInBeforePostKeepsEditing)
{
    auto query = TeamsQuery();
    // A handler vetoes the post by throwing; the dataset must stay in edit, and nothing may be
    // written.
    query->BeforePost = [](TDAQuery &) { throw ESilentAbort(); };
    query->Open();
    query->Edit();
    query->FieldByName("Name")->SetValue("X");
    EXPECT_THROW(query->Post(), ESilentAbort);
    EXPECT_EQ(query->State(), TDADatasetState::dsEdit);
    EXPECT_EQ(Db.Scalar("SELECT Name FROM Teams WHERE ID=1").toString(), "Bayern");
}

TEST_F(DataAccessTest, RequiredAndReadOnlyFieldsAreChecked)
{
    auto query = TeamsQuery();
    query->AddField(CreateDefaultField(TDAFieldType::ftAutoInc))->SetFieldName("ID");
    TDAField *name = query->AddField(CreateDefaultField(TDAFieldType::ftString));
    name->SetFieldName("Name");
    name->SetDisplayLabel("Teamname");
    name->SetRequired(true);
    TDAField *value = query->AddField(CreateDefaultField(TDAFieldType::ftFloat));
    value->SetFieldName("Wert");
    value->SetReadOnly(true);
    query->Open();
    query->Append();
    try {
        query->Post();
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        // The message uses the display label, not the field name.
        EXPECT_EQ(e.Message(), "Feld 'Teamname' muss einen Wert haben");
    }
    EXPECT_THROW(value->SetValue(3.0), EDatabaseError);
    query->Cancel();
    // Outside edit or insert state, even a writable field refuses a value.
    EXPECT_THROW(name->SetValue("nicht im Editiermodus"), EDatabaseError);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Teams").toInt(), 3);
}

TEST_F(DataAccessTest, CalculatedFieldsFollowTheRecord)
{
    auto query = TeamsQuery();
    query->AddField(CreateDefaultField(TDAFieldType::ftAutoInc))->SetFieldName("ID");
    query->AddField(CreateDefaultField(TDAFieldType::ftString))->SetFieldName("Name");
    TDAField *upper = query->AddField(CreateDefaultField(TDAFieldType::ftString));
    upper->SetFieldName("Gross");
    upper->SetCalculated(true);
    // Runs on each row move and after each change of a stored field. This is why the upper-case
    // value follows both Next and SetValue.
    query->OnCalcFields = [](TDAQuery &q) {
        q.FieldByName("Gross")->SetValue(q.FieldByName("Name")->AsString().toUpper());
    };
    query->Open();
    EXPECT_EQ(upper->AsString(), "BAYERN");
    query->Next();
    EXPECT_EQ(upper->AsString(), "KÖLN");
    query->Append();
    query->FieldByName("Name")->SetValue("neu");
    EXPECT_EQ(upper->AsString(), "NEU");
    query->Post();
    EXPECT_EQ(upper->AsString(), "NEU");
}

TEST_F(DataAccessTest, DetailFollowsItsMaster)
{
    Db.Exec({"CREATE TABLE Spieler (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDTeam INTEGER, Name VARCHAR(50))",
             "INSERT INTO Spieler (IDTeam, Name) VALUES (1, 'Müller'), (1, 'Neuer'), (2, 'Hector')"});
    auto teams = TeamsQuery();
    // The :ID parameter takes the current ID of the master, so the details follow the team the
    // master stands on.
    auto players = TeamsQuery("SELECT * FROM Spieler WHERE IDTeam=:ID ORDER BY ID");
    players->SetMasterSource(teams.get());
    teams->Open();
    players->Open();
    // Team 1 has two players, team 2 has one and team 3 has none.
    EXPECT_EQ(players->RecordCount(), 2);
    teams->Next();
    EXPECT_EQ(players->RecordCount(), 1);
    EXPECT_EQ(players->FieldByName("Name")->AsString(), "Hector");
    teams->Next();
    EXPECT_TRUE(players->IsEmpty());
    teams->First();
    teams->Append();
    EXPECT_TRUE(players->IsEmpty()) << "a new master has no details yet";
    teams->Cancel();
    EXPECT_EQ(players->RecordCount(), 2);
    teams.reset();
    // Destroying the master clears the detail's link to it.
    EXPECT_EQ(players->MasterSource(), nullptr);
}

TEST_F(DataAccessTest, ErrorsOfTheEngineReachTheCaller)
{
    auto query = TeamsQuery("SELECT * FROM Nirgendwo");
    EXPECT_THROW(query->Open(), EDatabaseError);
    EXPECT_FALSE(query->Active());
    auto unknownColumn = TeamsQuery();
    // A persistent field whose column the statement lacks also fails at Open, and the dataset
    // stays inactive.
    unknownColumn->AddField(CreateDefaultField(TDAFieldType::ftString))->SetFieldName("Fehlt");
    EXPECT_THROW(unknownColumn->Open(), EDatabaseError);
    EXPECT_FALSE(unknownColumn->Active());
}

TEST_F(DataAccessTest, RecordDeletedMeanwhileIsNotReportedAsSaved)
{
    auto query = TeamsQuery();
    query->Open();
    // Another statement removes the row, so the update touches no row. That must be reported as an
    // error, not as a save.
    Db.Exec({"DELETE FROM Teams WHERE ID=1"});
    query->Edit();
    query->FieldByName("Name")->SetValue("Weg");
    EXPECT_THROW(query->Post(), EDatabaseError);
    EXPECT_EQ(query->State(), TDADatasetState::dsEdit);
}

TEST_F(DataAccessTest, ARefusedRowLeavesNoStatementBehindThatLocksTheFile)
{
    // Another connection to the same file, as a second program would have.
    TDAConnection other;
    other.SetConnectionString(Db.ConnectionString());
    ASSERT_TRUE(other.Open());
    auto query = TeamsQuery();
    query->Open();
    query->Append();
    query->FieldByName("Name")->SetValue("Vorher");
    query->Post(); // the INSERT is prepared and kept from here on
    // The new trigger changes the schema under the kept INSERT. The rejected row then makes the
    // insert fail inside the transaction.
    other.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Teams WHEN NEW.Name = 'Abgelehnt' "
                  "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END");
    {
        TDATransaction transaction(Db.Connection());
        query->Edit();
        query->FieldByName("Name")->SetValue("Geändert");
        query->Post();
        query->Append();
        query->FieldByName("Name")->SetValue("Angenommen");
        query->Post();
        query->Append();
        query->FieldByName("Name")->SetValue("Abgelehnt");
        EXPECT_THROW(query->Post(), EDatabaseError);
        query->Cancel();
    }
    // Four rows are the three seeded ones plus "Vorher", which was committed before the
    // transaction. The edit and both appends inside it are gone.
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Teams").toInt(), 4) << "rolled back";
    // Another connection can drop the trigger, and this one can add an index, only when no failed
    // statement is left running on the file.
    EXPECT_NO_THROW(other.Execute("DROP TRIGGER refuse"));
    EXPECT_NO_THROW(Db.Connection().Execute("CREATE INDEX Teams_Name ON Teams (Name)"));
}

TEST_F(DataAccessTest, InsertPlacesTheRecordBeforeTheCurrentOne)
{
    auto query = TeamsQuery("SELECT * FROM Teams WHERE ID > 1 ORDER BY ID");
    query->Open();
    query->Last();
    // The cursor stands on Schalke, so the new row goes between Köln and Schalke.
    query->Insert();
    query->FieldByName("Name")->SetValue("Dazwischen");
    query->Post();
    QStringList names;
    for (query->First(); !query->Eof(); query->Next())
        names.append(query->FieldByName("Name")->AsString());
    EXPECT_THAT(names, ElementsAre("Köln", "Dazwischen", "Schalke"));

    auto empty = TeamsQuery("SELECT * FROM Teams WHERE ID < 0");
    empty->Open();
    empty->Edit();
    EXPECT_EQ(empty->State(), TDADatasetState::dsInsert) << "editing an empty dataset inserts";
    empty->Delete();
    EXPECT_EQ(empty->State(), TDADatasetState::dsBrowse) << "deleting a new record cancels it";
    // On an empty dataset with no new record, Delete throws.
    EXPECT_THROW(empty->Delete(), EDatabaseError);
}

TEST_F(DataAccessTest, UnchangedRecordIsCancelledWhenTheCursorMoves)
{
    auto query = TeamsQuery();
    query->Open();
    query->Append();
    // Append made no change, so moving cancels the new row. The cursor returns to row 0, where
    // Append started, and Next moves it to row 1.
    query->Next();
    EXPECT_EQ(query->State(), TDADatasetState::dsBrowse);
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_EQ(query->RecNo(), 1);
    query->Edit();
    query->FieldByName("Name")->SetValue("FC Bayern");
    query->Next();
    EXPECT_EQ(Db.Scalar("SELECT Name FROM Teams WHERE ID=2").toString(), "FC Bayern") << "a changed one is posted";
}

} // namespace

TEST(DACountStatementTest, DropsOnlyAClosingOrderThatDoesNotChooseRows)
{
    const struct
    {
        const char *sql;
        const char *count;
    } cases[] = {
        {"SELECT * FROM T ORDER BY A", "SELECT COUNT(*) FROM (SELECT * FROM T) AS counted_rows"},
        {"select * from T order  by A desc;", "SELECT COUNT(*) FROM (select * from T) AS counted_rows"},
        {"SELECT * FROM T ORDER BY A LIMIT 5",
         "SELECT COUNT(*) FROM (SELECT * FROM T ORDER BY A LIMIT 5) AS counted_rows"},
        {"SELECT * FROM (SELECT * FROM T ORDER BY A) ORDER BY B",
         "SELECT COUNT(*) FROM (SELECT * FROM (SELECT * FROM T ORDER BY A)) AS counted_rows"},
        {"SELECT 'ORDER BY' AS x, [ORDER BY] FROM T",
         "SELECT COUNT(*) FROM (SELECT 'ORDER BY' AS x, [ORDER BY] FROM T) AS counted_rows"},
        {"SELECT BORDER BY FROM T", "SELECT COUNT(*) FROM (SELECT BORDER BY FROM T) AS counted_rows"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountStatement(c.sql), c.count) << c.sql;
}

// A table too long to be read at open: the dataset reads its rows as they are
// needed, and every write on the connection first reads the rest.
class DAReadOnDemandTest : public ::testing::Test
{
protected:
    // Must equal the 500 in the recursive insert below.
    static constexpr int RowCount = 500;

    void SetUp() override
    {
        // Gives IDs 1 to 500 with Wert 10 to 5000. The query sorts by Wert descending, so row n
        // holds (500 - n) * 10.
        Db.Exec({"CREATE TABLE Zahlen (ID INTEGER PRIMARY KEY AUTOINCREMENT, Wert INTEGER)",
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                 "INSERT INTO Zahlen (Wert) SELECT i * 10 FROM n"});
        Query.SetConnection(&Db.Connection());
        Query.SetReadOnDemand(true);
        Query.SetSQL("SELECT * FROM Zahlen WHERE Wert >= :Ab ORDER BY Wert DESC");
        Query.ParamByName("Ab").Value = 10;
        Query.SetKeyFieldName("ID");
    }

    // Reads a row by its number without moving the cursor; past the last row, the invalid value
    // converts to 0.
    int Value(int pRow) { return Query.RowValue(pRow, Query.FieldByName("Wert")).toInt(); }

    // What a second program sees in the file.
    int CommittedRows()
    {
        // A new connection each time, so the count shows only what is committed in the file.
        TDAConnection other;
        other.SetConnectionString(Db.ConnectionString());
        EXPECT_TRUE(other.Open());
        QSqlQuery count(other.Database());
        count.exec("SELECT COUNT(*) FROM Zahlen");
        return count.next() ? count.value(0).toInt() : -1;
    }

    TTempDatabase Db;
    TDAQuery Query;
};

TEST_F(DAReadOnDemandTest, CountsAndReadsAnyRowInOrder)
{
    Query.Open();
    // The full count is known right after Open, before the rows are read.
    EXPECT_EQ(Query.RecordCount(), RowCount);
    EXPECT_EQ(Value(0), 5000);
    EXPECT_EQ(Value(RowCount - 1), 10);
    EXPECT_EQ(Value(RowCount), 0) << "beyond the rows";
    int walked = 0;
    for (Query.First(); !Query.Eof(); Query.Next())
        EXPECT_EQ(Query.FieldByName("Wert")->AsInteger(), (RowCount - walked++) * 10);
    EXPECT_EQ(walked, RowCount);

    Query.Close();
    Query.ParamByName("Ab").Value = 4991; // the parameter counts as well
    Query.Open();
    EXPECT_EQ(Query.RecordCount(), 1);
    Query.Close();
    Query.SetMaxRecords(7);
    Query.ParamByName("Ab").Value = 10;
    Query.Open();
    // With a cap of 7 the count is 7, and the last row is number 6.
    EXPECT_EQ(Query.RecordCount(), 7);
    Query.Last();
    EXPECT_EQ(Query.RecNo(), 6);
}

TEST_F(DAReadOnDemandTest, MovesToRowsNotReadYet)
{
    Query.Open();
    // Row 300 holds (500 - 300) * 10 = 2000. Row 500 is past the last row, so MoveTo(500) fails.
    EXPECT_TRUE(Query.MoveTo(300));
    EXPECT_EQ(Query.FieldByName("Wert")->AsInteger(), 2000);
    EXPECT_FALSE(Query.MoveTo(RowCount));
    EXPECT_TRUE(Query.Locate("Wert", 10));
    EXPECT_EQ(Query.RecNo(), RowCount - 1);
    Query.Last();
    EXPECT_EQ(Query.RecNo(), RowCount - 1);
}

TEST_F(DAReadOnDemandTest, WritesReachTheFileAtOnceWhileRowsAreStillToRead)
{
    const struct
    {
        const char *what;
        std::function<void(TDAQuery &, TDAConnection &)> write;
        int rows;        // in the file afterwards
        int datasetRows; // what the dataset read before the write, with its own change
    } cases[] = {
        {"statement", [](TDAQuery &, TDAConnection &c) { c.Execute("DELETE FROM Zahlen WHERE Wert = 10"); },
         RowCount - 1, RowCount},
        {"transaction",
         [](TDAQuery &, TDAConnection &c) {
             TDATransaction transaction(c);
             c.Execute("INSERT INTO Zahlen (Wert) VALUES (1)");
             transaction.Commit();
         },
         RowCount + 1, RowCount},
        {"delete of the dataset",
         [](TDAQuery &q, TDAConnection &) {
             q.MoveTo(2);
             q.Delete();
         },
         RowCount - 1, RowCount - 1},
        {"append of the dataset",
         [](TDAQuery &q, TDAConnection &) {
             q.Append();
             q.FieldByName("Wert")->SetValue(7);
             q.Post();
         },
         RowCount + 1, RowCount + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Db.Exec({"DROP TABLE Zahlen"});
        // Reruns the fixture's setup on the same dataset, which is why the dataset is closed at
        // the end of each case.
        SetUp(); // the table afresh for each case
        Query.Open();
        // Confirms that the dataset is open and reading, before the write forces the rest to be
        // read.
        ASSERT_EQ(Value(1), 4990);
        c.write(Query, Db.Connection());
        EXPECT_EQ(CommittedRows(), c.rows);
        // A statement or transaction on the connection leaves the dataset at the 500 rows it had
        // read. The dataset's own delete or append is counted in its rows as well.
        EXPECT_EQ(Query.RecordCount(), c.datasetRows);
        Query.Close();
    }
}

TEST_F(DAReadOnDemandTest, DeleteAndAppendKeepTheRowsInPlace)
{
    Query.Open();
    // Row 2 holds 4980. Once it is deleted, 4970 moves up to row 2.
    EXPECT_TRUE(Query.MoveTo(2));
    Query.Delete();
    EXPECT_EQ(Query.RecordCount(), RowCount - 1);
    EXPECT_EQ(Query.FieldByName("Wert")->AsInteger(), 4970);
    Query.Append();
    Query.FieldByName("Wert")->SetValue(7);
    Query.Post();
    EXPECT_EQ(Query.RecNo(), RowCount - 1) << "after the last row read from the file";
    // The appended row follows the row with 10, the last from the file. With 499 rows from the
    // file, it is number 499.
    EXPECT_EQ(Value(RowCount - 2), 10);
}

TEST_F(DAReadOnDemandTest, TheRestIsReadWhileIdleSoThatOtherProgramsCanWriteAgain)
{
    // A second program without a busy wait: it is refused at once while the file is read.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other_program");
    other.setDatabaseName(Db.FileName());
    // No busy wait, so each refused write returns at once instead of waiting.
    other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(other.open());
    auto write = [&other] { return QSqlQuery(other).exec("UPDATE Zahlen SET Wert = Wert WHERE ID = 1"); };
    Query.Open();
    EXPECT_FALSE(write()) << "the open statement holds the file";
    const QDeadlineTimer deadline(5000);
    // Gives the idle reading up to five seconds to finish, after which the file is free for other
    // writers.
    while (!write() && !deadline.hasExpired())
        QCoreApplication::processEvents();
    EXPECT_TRUE(write());
    EXPECT_EQ(Value(RowCount - 1), 10);
    Query.Close();
    other.close();
    // The handle is released before removeDatabase, so that Qt does not find the connection still
    // in use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other_program");
}

TEST_F(DAReadOnDemandTest, StatementsThatCannotBeCountedAreReadToTheEnd)
{
    Query.SetSQL("PRAGMA table_info(Zahlen)");
    Query.Open();
    EXPECT_EQ(Query.RecordCount(), 2);
}

TEST_F(DAReadOnDemandTest, ClosingTheConnectionKeepsTheRowsRead)
{
    Query.Open();
    // The rest of the rows is read before the connection closes, so all 500 remain readable.
    Db.Connection().Close();
    EXPECT_EQ(Query.RecordCount(), RowCount);
    EXPECT_EQ(Value(RowCount - 1), 10);
}

TEST_F(DataAccessTest, LikeReadsEveryRowsOwnPatternAndEscape)
{
    Db.Exec({"CREATE TABLE Muster (Text VARCHAR(20), Muster VARCHAR(20), Esc VARCHAR(1))",
             "INSERT INTO Muster VALUES ('Köln', 'KÖ%', '!'), ('100%', '100!%', '!'), ('1000', '100!%', '!'), "
             "('a_b', 'a#_b', '#'), ('axb', 'a#_b', '#'), ('Straße', '%SS%', '!'), ('x', '%', NULL)"});
    // Each row brings its own pattern and escape. Köln matches without regard to case, '100!%'
    // matches only a literal percent, and '#_' matches only a literal underscore. ß is not matched
    // by "SS", and a NULL escape makes the comparison NULL, so "x" drops out.
    EXPECT_EQ(Db.Scalar("SELECT group_concat(Text, ',') FROM Muster WHERE Text LIKE Muster ESCAPE Esc").toString(),
              "Köln,100%,a_b");
    // Without ESCAPE, "!" and "#" are plain characters, so only Köln and the bare "%" pattern
    // match.
    EXPECT_EQ(Db.Scalar("SELECT group_concat(Text, ',') FROM Muster WHERE Text LIKE Muster").toString(), "Köln,x");
}
