// The match database on each engine the program runs on: the embedded SQLite file
// and a MariaDB server reached through ODBC. The same program code, the same rules.
#include "EngineTestSupport.h"
#include "KCDB.h"
#include "KCDBTestSupport.h"
#include "RWMessages.h"
#include "RWQueryBuilder.h"

#include <QDate>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

// Helpers that compare the live schema with the table definitions, and that run queries, builders
// and deletions through the program's own classes.
class EngineDBTest : public EngineTest
{
protected:
    QStringList ColumnNames(const QString &tableName) const
    {
        // Reads the column names from a SELECT * result, in the engine's column order. The table
        // name goes into the SQL unquoted.
        TDAQuery query;
        query.SetConnection(Connection());
        query.SetSQL(QStringLiteral("SELECT * FROM %1").arg(tableName));
        query.Open();
        QStringList names;
        for (int i = 0; i < query.FieldCount(); ++i)
            names.append(query.Fields(i)->FieldName());
        return names;
    }

    // The columns and indexed columns the table definition declares.
    QStringList DeclaredColumns(const QString &tableName, bool indexedOnly = false) const
    {
        QStringList names;
        // Calculated fields are left out because they have no column in the table.
        for (const auto &field : MatchDB->FindTableInfo(tableName)->TableDef->FieldInfoList()) {
            if (!field->HasOption(_fldOptCalc) && (!indexedOnly || field->HasOption(_fldOptIndex)))
                names.append(field->FieldName);
            // In indexed mode each indexed field also adds its IndexedWith entry. Sorting then
            // makes the list comparable with what IndexedColumns reports from the database.
            if (indexedOnly && field->HasOption(_fldOptIndex))
                names.append(field->IndexedWith);
        }
        if (indexedOnly)
            names.sort();
        return names;
    }

    // The first column of each row the builder's statement yields.
    QStringList Rows(TQueryBuilder &builder) const
    {
        TDAQuery query;
        query.SetConnection(Connection());
        // A failed Execute reports the builder's SQL text; the rows are read even then.
        EXPECT_TRUE(builder.Execute(&query, true)) << builder.GetQueryString(true).toStdString();
        QStringList rows;
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList values;
            for (int i = 0; i < query.FieldCount(); ++i)
                values.append(query.Fields(i)->AsString());
            // Values are joined with a space, so a null team name leaves a trailing space, as in
            // "2000 ".
            rows.append(values.join(' '));
        }
        return rows;
    }

    // Deletes the record through the table's wrapper, as a command does.
    bool DeleteRecord(int tableID, int id)
    {
        std::unique_ptr<TRWDatasource> table(InitDatasource(MatchDB, nullptr, tableID, false));
        auto *wrapper = dynamic_cast<TRWDatasourceHi *>(table.get());
        // Only the higher-level wrapper can find a record by ID; any other datasource answers
        // false.
        if (!wrapper)
            return false;
        wrapper->SetViewMode(dsViewSingle);
        // The record is fetched and positioned before the delete. The answer is RunCommand's
        // result, which is false when the program refuses the delete.
        EXPECT_TRUE(wrapper->Execute(true));
        EXPECT_TRUE(wrapper->FindRecByID(id));
        return RunCommand([&] { wrapper->Delete(); });
    }
};

TEST_P(EngineDBTest, AFreshStartCreatesTheTablesWithTheirColumnsAndLinkIndexesAndASecondChangesNothing)
{
    // A fresh database: Start has to create all five tables.
    Start();

    QStringList tables = GetTableNameList(Connection());
    tables.sort(Qt::CaseInsensitive);
    EXPECT_THAT(tables, ElementsAre("Situationen", "Spiele", "Tags", "Teams", "TreeNodes"));
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_THAT(ColumnNames(table), ElementsAreArray(DeclaredColumns(table)));
        // Indexes are compared as sorted lists of column names, including each indexed field's
        // IndexedWith entry.
        EXPECT_THAT(FDatabase->IndexedColumns(table), ElementsAreArray(DeclaredColumns(table, true)));
    }
    // The progress caption carries the number of tables adjusted: 5 on a fresh database, and 1
    // when a single table changed, as in the next test.
    EXPECT_THAT(FProgress.Shown, ElementsAre("Datenbank-Anpassung/5"));
    EXPECT_THAT(FMessages.Requests, IsEmpty());

    // Freeing the match database and starting again acts as a restart on the existing database;
    // nothing should need adjusting.
    FreeMatchDB();
    FProgress.Shown.clear();
    Start();

    EXPECT_THAT(FProgress.Shown, IsEmpty());
    EXPECT_THAT(FMessages.Requests, IsEmpty());
}

TEST_P(EngineDBTest, AnOlderTableGainsItsMissingColumnsWithoutLosingARow)
{
    Start();
    FreeMatchDB();
    // Drops the two newest columns and adds a row, making Spiele look like an older table that
    // already holds data.
    FDatabase->Exec({"ALTER TABLE Spiele DROP COLUMN PeriodEnd5", "ALTER TABLE Spiele DROP COLUMN PeriodStart5",
                     "INSERT INTO Spiele (Bezeichnung, Datum, IDHomeTeam, IDGastTeam, PeriodStart4) "
                     "VALUES ('Pokal', '2024-05-01', 1, 2, 4711)"});
    FProgress.Shown.clear();

    Start();

    EXPECT_THAT(FProgress.Shown, ElementsAre("Datenbank-Anpassung/1"));
    EXPECT_THAT(FMessages.Requests, IsEmpty());
    EXPECT_THAT(ColumnNames(tnMatches), ElementsAreArray(DeclaredColumns(tnMatches)));
    // The old row keeps its value, and the re-added column is null for it.
    EXPECT_THAT(FDatabase->Column("SELECT Bezeichnung FROM Spiele WHERE PeriodStart4 = 4711 AND PeriodStart5 IS NULL"),
                ElementsAre("Pokal"));
}

TEST_P(EngineDBTest, DatasetsAppendEditAndDeleteWithKeysAndAuditColumns)
{
    Start();
    std::unique_ptr<TRWDatasource> teams(InitDatasource(MatchDB, nullptr, tidTeams, false));
    ASSERT_TRUE(teams->Execute(true));

    QList<qlonglong> keys;
    // Names with an umlaut, quotes, a backslash and a percent sign show that values are stored
    // verbatim.
    for (const char *name : {"Köln", "O'Neil \"Kid\" \\ 100%"}) {
        teams->Append();
        teams->SetValue(fnName, QString::fromUtf8(name));
        teams->Post();
        // After Post, RecordIdent holds the key the engine assigned, and later keys are larger.
        keys.append(teams->RecordIdent().toLongLong());
    }
    ASSERT_GT(keys[0], 0);
    EXPECT_GT(keys[1], keys[0]);
    const QString first = QString::number(keys[0]);
    EXPECT_THAT(FDatabase->Column("SELECT Name FROM Teams ORDER BY ID"), ElementsAre("Köln", "O'Neil \"Kid\" \\ 100%"));
    EXPECT_THAT(FDatabase->Column("SELECT ENTRYUSER FROM Teams WHERE ID = " + first),
                ElementsAre(MatchDB->User()->UserName()));
    // Only the first ten characters (yyyy-MM-dd) are compared, so the time part of ENTRYDATE is
    // ignored.
    EXPECT_EQ(QDate::fromString(FDatabase->Column("SELECT ENTRYDATE FROM Teams WHERE ID = " + first).value(0).left(10),
                                Qt::ISODate),
              QDate::currentDate());

    // Moves to the record before Edit; otherwise a different row could be edited.
    ASSERT_TRUE(dynamic_cast<TRWDatasourceHi *>(teams.get())->FindRecByID(keys[0]));
    teams->Edit();
    teams->SetValue(fnName, QStringLiteral("Köln II"));
    teams->Post();
    EXPECT_THAT(FDatabase->Column("SELECT Name FROM Teams WHERE ID = " + first), ElementsAre("Köln II"));

    EXPECT_TRUE(DeleteRecord(tidTeams, int(keys[0])));
    EXPECT_THAT(FDatabase->Column("SELECT ID FROM Teams"), ElementsAre(QString::number(keys[1])));
    EXPECT_THAT(FMessages.Requests, IsEmpty());
}

// The dialect's texts, run as conditions on three matches.
struct TConditionCase
{
    // Label for SCOPED_TRACE.
    const char *Name;
    std::function<QString(const TRWSQL &)> Condition;
    // The IDs the condition must select, in ascending order.
    QStringList IDs;
};

TEST_P(EngineDBTest, TheDialectsTextsSelectTheRightRows)
{
    Start();
    // The rows differ in one point per column: the video file is NULL, empty or ' clip ' with
    // spaces; the date is real, 1899-12-30 or NULL; and the home score is 2, 3 or NULL.
    FDatabase->Exec({"INSERT INTO Spiele (ID, Bezeichnung, Datum, IDHomeTeam, IDGastTeam, HeimErgebnis, Videodatei) "
                     "VALUES (1, 'Köln', '2020-03-24', 1, 2, 2, NULL), (2, 'Bayern', '1899-12-30', 1, 2, 3, ''), "
                     "(3, 'Mainz', NULL, 1, 2, NULL, ' clip ')"});
    const QString video = QStringLiteral("Spiele.Videodatei");
    // Worked cases. "has date" picks only match 1, so 1899-12-30 counts as no date, just like
    // NULL. SQLDate takes day, month, year. In "round", 2*1.0/4 = 0.5 matches while 3/4 gives 0.8.
    // COUNT skips NULL, so it is 2. An empty Teams table makes the NVL sum 0. KÖLN finds Köln, so
    // text comparison ignores case, umlauts included.
    const TConditionCase cases[] = {
        {"is null", [](const TRWSQL &s) { return s.SQLIsNull("Spiele", "Videodatei"); }, {"1"}},
        {"not null", [](const TRWSQL &s) { return s.SQLNotNull("Spiele", "Videodatei"); }, {"2", "3"}},
        {"empty", [&](const TRWSQL &s) { return s.SQLEmpty(video); }, {"2"}},
        {"not empty", [](const TRWSQL &s) { return s.SQLNotEmpty("Spiele", "Videodatei"); }, {"3"}},
        {"not empty or null", [](const TRWSQL &s) { return s.SQLNotEmptyOrNull("Spiele", "Videodatei"); }, {"3"}},
        {"trim", [&](const TRWSQL &s) { return s.SQLTrim(video) + '=' + s.ValueToStr(QStringLiteral("clip")); }, {"3"}},
        {"has date", [&](const TRWSQL &s) { return SQLHasDate(s.DBMS(), "Spiele", "Datum"); }, {"1"}},
        {"year", [](const TRWSQL &s) { return s.SQLYear("Spiele.Datum") + "=2020"; }, {"1"}},
        {"month", [](const TRWSQL &s) { return s.SQLMonth("Spiele.Datum") + "=12"; }, {"2"}},
        {"day", [](const TRWSQL &s) { return s.SQLDay("Spiele.Datum") + "=24"; }, {"1"}},
        {"date value", [](const TRWSQL &s) { return "Spiele.Datum=" + s.ValueToStr(QDate(2020, 3, 24)); }, {"1"}},
        {"date from parts", [](const TRWSQL &s) { return "Spiele.Datum<" + s.SQLDate(1, 1, 1900); }, {"2"}},
        {"text without case",
         [](const TRWSQL &s) { return "Spiele.Bezeichnung=" + s.ValueToStr(QStringLiteral("KÖLN")); },
         {"1"}},
        {"quoted text",
         [](const TRWSQL &s) { return "Spiele.Bezeichnung=" + s.ValueToStr(QStringLiteral("\"Bayern\"")); },
         {"2"}},
        {"double", [](const TRWSQL &s) { return "Spiele.HeimErgebnis<" + s.ValueToStr(2.5); }, {"1"}},
        {"round", [](const TRWSQL &s) { return s.SQLRound("Spiele.HeimErgebnis*1.0/4", 1) + "=0.5"; }, {"1"}},
        {"count",
         [](const TRWSQL &s) { return "2=(SELECT " + s.SQLAggregat(sqlCount, "HeimErgebnis") + " FROM Spiele)"; },
         {"1", "2", "3"}},
        {"sum or zero",
         [](const TRWSQL &s) { return "0=(SELECT " + s.SQLAggregat(sqlSummeNVL, "ID") + " FROM Teams)"; },
         {"1", "2", "3"}},
    };
    TRWSQL sql;
    // The dialect follows the engine under test, so each condition is generated for SQLite or
    // MySQL.
    sql.SetDBMS(Kind());
    for (const TConditionCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString condition = c.Condition(sql);
        // On a failure the generated condition is printed.
        EXPECT_THAT(FDatabase->Column("SELECT ID FROM Spiele WHERE " + condition + " ORDER BY ID"),
                    ElementsAreArray(c.IDs))
            << condition.toStdString();
    }
}

TEST_P(EngineDBTest, TheQueryBuilderJoinsLimitsAndCombinesClauses)
{
    Start();
    FDatabase->Exec(
        {"INSERT INTO Teams (ID, Name) VALUES (1, 'Heim'), (2, 'Gast')",
         "INSERT INTO Spiele (ID, Bezeichnung, Datum, IDHomeTeam, IDGastTeam) "
         "VALUES (1, 'Eins', '2024-05-01', 1, 2)",
         "INSERT INTO Tags (IDMatch, Position, IDTeam) VALUES (1, 1000, 1), (1, 2000, NULL), (1, 3000, 2)"});
    // Builds position-and-team-name rows for the tags, joined through IDTeam and sorted by
    // position. A new builder is made on each call, so the cases below do not share clauses.
    auto tagsWithTeams = [](TJoinType join) {
        auto builder = std::make_unique<TQueryBuilder>();
        builder->SetDatabase(MatchDB);
        builder->AddTable(tidTags);
        builder->AddField(tidTags, fnPosition);
        builder->AddTable(tidTeams, join, fnIDTeam);
        builder->AddField(tidTeams, fnName);
        builder->AddSortField(tidTags, fnPosition);
        return builder;
    };

    // A left join keeps the tag at 2000 that has no team; the default join drops it.
    EXPECT_THAT(Rows(*tagsWithTeams(jtLeftJoin)), ElementsAre("1000 Heim", "2000 ", "3000 Gast"));
    EXPECT_THAT(Rows(*tagsWithTeams(jtDefault)), ElementsAre("1000 Heim", "3000 Gast"));

    auto limited = tagsWithTeams(jtLeftJoin);
    // The limit applies after sorting, so only the lowest position remains.
    limited->MaxRecordCount = 1;
    EXPECT_THAT(Rows(*limited), ElementsAre("1000 Heim"));

    auto either = tagsWithTeams(jtLeftJoin);
    // The two clauses combine as IDTeam = 2 OR IDTeam IS NULL, giving the tags at 2000 and 3000.
    either->AddClause(tnTags, fnIDTeam, 2, opEqual, qbAND);
    either->AddClauseNull(tnTags, fnIDTeam, qbOR);
    EXPECT_THAT(Rows(*either), ElementsAre("2000 ", "3000 Gast"));

    TQueryBuilder count;
    count.SetDatabase(MatchDB);
    count.AddTable(tidTags);
    // Counts the IDs of match 1's tags: three rows were inserted.
    count.AddAggregat(QStringLiteral("XCOUNT"), sqlCount, QString(), fnID);
    count.AddClause(tidTags, fnIDMatch, 1, opEqual);
    EXPECT_THAT(Rows(count), ElementsAre("3"));
}

// Names that are wildcards, quotes and escape characters to the engines.
const char *const HostileTeamNames[] = {"100% Bayern", "1000 Freunde", "A_B",  "AxB", "O'Neil",
                                        "Say \"hi\"",  "back\\slash",  "Köln", "Kiel"};

// Value is the search text as typed. Partial means the text may occur anywhere. Found lists the
// names that must come back.
struct TLikeCase
{
    const char *Value;
    bool Partial;
    QStringList Found;
};

TEST_P(EngineDBTest, LikeFindsExactlyTheMatchingTextsHostileOnesIncluded)
{
    Start();
    QStringList inserts;
    for (const char *name : HostileTeamNames) {
        TRWSQL quoted;
        quoted.SetDBMS(Kind());
        // Each name is quoted by the engine's own dialect, so quotes and backslashes reach the
        // table unchanged.
        inserts.append("INSERT INTO Teams (Name) VALUES (" + quoted.ValueToStr(QString::fromUtf8(name)) + ")");
    }
    FDatabase->Exec(inserts);
    // "?" stands for one character and "*" for any run of them. A non-partial value still matches
    // as a prefix, so "K" finds Köln and Kiel. A "%" or "_" inside the data gets no wildcard
    // meaning.
    const TLikeCase cases[] = {
        {"köl", true, {"Köln"}},
        {"KÖLN", false, {"Köln"}},
        {"O'Neil", false, {"O'Neil"}},
        {"\"hi\"", true, {"Say \"hi\""}},
        {"back\\", false, {"back\\slash"}},
        {"slash", true, {"back\\slash"}},
        {"A?B", false, {"A_B", "AxB"}},
        {"100*", false, {"100% Bayern", "1000 Freunde"}},
        {"K", false, {"Köln", "Kiel"}},
    };
    for (const TLikeCase &c : cases) {
        SCOPED_TRACE(std::string(c.Value) + (c.Partial ? " partial" : ""));
        TQueryBuilder builder;
        builder.SetDatabase(MatchDB);
        builder.AddTable(tidTeams);
        builder.AddField(tidTeams, fnName);
        // The SQL condition and the pattern that FindRec searches with must agree. FindRec's
        // answer is compared with the number of expected names.
        builder.AddClauseLike(tnTeams, fnName, QString::fromUtf8(c.Value), c.Partial);
        EXPECT_THAT(Rows(builder), UnorderedElementsAreArray(c.Found));

        std::unique_ptr<TRWDatasource> teams(InitDatasource(MatchDB, nullptr, tidTeams, true));
        ASSERT_TRUE(teams->Execute(true));
        const QString pattern = SQLLikePattern(QString::fromUtf8(c.Value), c.Partial);
        EXPECT_EQ(dynamic_cast<TRWDatasourceHi *>(teams.get())->FindRec(fnName, pattern, false), c.Found.size());
    }
}

TEST_P(EngineDBTest, ATeamIsFoundByItsNameWithoutRegardToCase)
{
    Start();
    FDatabase->Exec({"INSERT INTO Teams (ID, Name) VALUES (1, 'Bayern München'), (2, 'Köln'), (3, 'A_B')"});
    const std::pair<const char *, const char *> cases[] = {
        {"bayern münchen", "1"}, {"BAYERN MÜNCHEN", "1"}, {"KÖLN", "2"}, {"a_b", "3"}, {"AxB", ""}, {"Kö", ""},
    };
    for (const auto &[name, id] : cases) {
        SCOPED_TRACE(name);
        TDAQuery query;
        query.SetConnection(Connection());
        query.SetSQL(QStringLiteral("SELECT ID FROM Teams WHERE Teams.Name=:TEAMNAME"));
        // Bound as a parameter, so the value is compared exactly but without regard to case: "a_b"
        // finds A_B, while "AxB" and the prefix "Kö" find nothing.
        query.ParamByName(QStringLiteral("TEAMNAME")).Value = QString::fromUtf8(name);
        query.Open();
        EXPECT_EQ(query.IsEmpty() ? QString() : query.Fields(0)->AsString(), QString::fromUtf8(id));
    }
}

TEST_P(EngineDBTest, DeletingAMatchTakesItsTagsAndTreeNodesAndATeamInUseStays)
{
    Start();
    FDatabase->Exec({
        "INSERT INTO Teams (ID, Name) VALUES (1, 'Heim'), (2, 'Gast'), (3, 'Nur Tag'), (4, 'Frei')",
        "INSERT INTO Spiele (ID, Bezeichnung, Datum, IDHomeTeam, IDGastTeam) VALUES "
        "(1, 'Eins', '2024-05-01', 1, 2), (2, 'Zwei', '2024-05-08', 1, 2)",
        "INSERT INTO Tags (IDMatch, Position, IDTeam) VALUES (1, 1000, 1), (2, 2000, 3), (2, 3000, NULL)",
        "INSERT INTO TreeNodes (IDMatch, IDTeam, Caption) VALUES (1, 1, 'Heim'), (1, NULL, 'Ecken'), (2, 1, 'Heim')",
    });

    // Deleting match 1 also removes its tag and both of its tree nodes, and leaves match 2's rows
    // alone.
    EXPECT_TRUE(DeleteRecord(tidMatches, 1));
    // Team 4 is not referenced anywhere and can be deleted.
    EXPECT_TRUE(DeleteRecord(tidTeams, 4));
    // Team 3 is referenced only by a tag of match 2, yet the delete is refused with the one
    // message checked below.
    EXPECT_FALSE(DeleteRecord(tidTeams, 3));

    EXPECT_THAT(FDatabase->Column("SELECT ID FROM Spiele"), ElementsAre("2"));
    EXPECT_THAT(FDatabase->Column("SELECT Position FROM Tags ORDER BY Position"), ElementsAre("2000", "3000"));
    EXPECT_THAT(FDatabase->Column("SELECT IDMatch FROM TreeNodes"), ElementsAre("2"));
    EXPECT_THAT(FDatabase->Column("SELECT ID FROM Teams ORDER BY ID"), ElementsAre("1", "2", "3"));
    ASSERT_EQ(FMessages.Requests.size(), 1);
    EXPECT_EQ(FMessages.Requests.first().Text,
              "Das Team wird noch in Markierungen verwendet und kann nicht gelöscht werden.");
}

// The suite runs once per engine, with each run named by TestEngineName.
INSTANTIATE_TEST_SUITE_P(Engines, EngineDBTest, ::testing::Values(TTestEngine::SQLite, TTestEngine::MariaDB),
                         TestEngineName);

} // namespace
