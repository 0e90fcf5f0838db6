// The query builder: statements as text per database kind, and run on SQLite.
#include "DatasourceTestSupport.h"
#include "RWDatasource.h"
#include "RWQueryBuilder.h"

#include <gtest/gtest.h>

namespace {

// Each call to Builder replaces the database and the builder with new ones of the named kind, so
// the cases of a loop do not share clauses.
class QueryBuilderTextTest : public ::testing::Test
{
protected:
    // A builder on a database of the kind, without an engine behind it.
    TQueryBuilder &Builder(const QString &dbmsName = "MS Jet")
    {
        FDatabase = CreateKindDatabase(dbmsName);
        FBuilder = std::make_unique<TQueryBuilder>();
        FBuilder->SetDatabase(FDatabase.get());
        return *FBuilder;
    }

    TMessageRecorder Messages;
    std::unique_ptr<TTestDatabase> FDatabase;
    std::unique_ptr<TQueryBuilder> FBuilder;
};

// The filter takes effect only after SetFiltered(true). The single view puts (ID=:ID) before it.
// The sort name Videoposition is written as the column Tags.Position, and each sort field is
// qualified with its table.
TEST_F(QueryBuilderTextTest, DatasetStatementsOfTheTagsOfAMatch)
{
    FDatabase = CreateKindDatabase("MS Jet");
    ASSERT_EQ(FDatabase->DBMS(), dbMSJet);
    std::unique_ptr<TRWDatasource> tags(InitDatasource(FDatabase.get(), nullptr, tidTestTags, false));
    ASSERT_TRUE(tags);
    tags->SetViewMode(dsViewList);
    tags->AddFilter("IDMatch", 12, opEqual);
    EXPECT_EQ(tags->SQLText(), "SELECT Tags.*\nFROM Tags") << "not filtered yet";
    tags->SetFiltered(true);
    EXPECT_EQ(tags->SQLText(), "SELECT Tags.*\nFROM Tags\nWHERE (IDMatch=12)");
    tags->SetViewMode(dsViewSingle);
    EXPECT_EQ(tags->SQLText(), "SELECT Tags.*\nFROM Tags\nWHERE (ID=:ID) AND (IDMatch=12)");
    tags->SetSortOrder("Videoposition DESC,Situation");
    EXPECT_EQ(tags->SQLText(),
              "SELECT Tags.*\nFROM Tags\nWHERE (ID=:ID) AND (IDMatch=12)\nORDER BY Tags.Position DESC,Tags.Situation");
}

TEST_F(QueryBuilderTextTest, LinkedRecordCountOfATeam)
{
    TQueryBuilder &qb = Builder();
    qb.AddTable(tidTestTags);
    // An empty table name leaves the aggregate's field unqualified, while the clause's field is
    // qualified with its table.
    qb.AddAggregat("XCOUNT", sqlCount, "", "ID");
    qb.AddClause("Tags", "IDTeam", 7, opEqual);
    EXPECT_EQ(qb.GetQueryString(), "SELECT COUNT(ID) AS XCOUNT\nFROM Tags\nWHERE (Tags.IDTeam=7)");
}

// Jet and SQL Server write the limit as TOP n, while MySQL and SQLite put LIMIT n at the end. In
// FROM, MySQL quotes the table with backticks and SQLite with double quotes.
TEST_F(QueryBuilderTextTest, RecordLimitPerKind)
{
    const struct
    {
        QString DBMSName;
        QString OpenTable;
        QString Statement;
    } cases[] = {
        {"MS Jet", "SELECT TOP 2 * FROM Spiele", "SELECT TOP 2 Spiele.*\nFROM Spiele"},
        {"Microsoft SQL Server", "SELECT TOP 2 * FROM Spiele", "SELECT TOP 2 Spiele.*\nFROM Spiele"},
        {"MySQL", "SELECT * FROM Spiele LIMIT 2", "SELECT Spiele.*\nFROM `Spiele`\nLIMIT 2"},
        {"SQLite", "SELECT * FROM Spiele LIMIT 2", "SELECT Spiele.*\nFROM \"Spiele\"\nLIMIT 2"},
    };
    for (const auto &c : cases) {
        // Without an engine the SQLite kind is set by hand.
        TQueryBuilder &qb = Builder(c.DBMSName == "SQLite" ? "MySQL" : c.DBMSName);
        if (c.DBMSName == "SQLite")
            qb.SetDBMS(dbSQLite);
        // Before MaxRecordCount is set, no kind writes a limit.
        EXPECT_EQ(qb.OpenTableStatement("Spiele"), "SELECT * FROM Spiele") << c.DBMSName.toStdString();
        qb.MaxRecordCount = 2;
        qb.AddTable(tidTestMatches);
        EXPECT_EQ(qb.OpenTableStatement("Spiele"), c.OpenTable) << c.DBMSName.toStdString();
        EXPECT_EQ(qb.GetQueryString(), c.Statement) << c.DBMSName.toStdString();
    }
}

// A clause joined with qbOR joins the group of the clause before it, and the group is bracketed as
// one AND term. For example, a=1 AND, then b=2 OR and c=3 OR give ((a=1) OR (b=2) OR (c=3)). Jet
// dates are written as #MM/DD/YYYY#, and LIKE texts are bound as :qbValueN with '%' at both ends.
TEST_F(QueryBuilderTextTest, ClausesJoinedByOrFormOneGroup)
{
    TQueryBuilder &qb = Builder();
    qb.AddTable(tidTestMatches);
    qb.AddClauseLike("Spiele", "Bezeichnung", "Ber", true, qbAND);
    qb.AddClauseLike("Spiele", "Datum", "Ber", true, qbOR);
    qb.AddClause("Spiele", "Datum", QDate(2019, 7, 1), opEqualGreater, qbAND);
    qb.AddClause("Spiele", "Datum", QDate(2020, 6, 30), opEqualLess, qbAND);
    qb.AddClause("a=1", qbAND);
    qb.AddClause("b=2", qbOR);
    qb.AddClause("c=3", qbOR);
    qb.AddSortField(tidTestMatches, "Datum");
    EXPECT_EQ(qb.GetQueryString(), "SELECT Spiele.*\nFROM Spiele\n"
                                   "WHERE ((Spiele.Bezeichnung LIKE :qbValue1) OR (Spiele.Datum LIKE :qbValue2))"
                                   " AND (Spiele.Datum>=#07/01/2019#) AND (Spiele.Datum<=#06/30/2020#)"
                                   " AND ((a=1) OR (b=2) OR (c=3))\n"
                                   "ORDER BY Spiele.Datum");
    // With false, the statement has no ORDER BY.
    EXPECT_EQ(qb.GetQueryString(false).count("ORDER BY"), 0);
    ASSERT_EQ(qb.BoundValues().size(), 2);
    EXPECT_EQ(qb.BoundValues()[0].Value, "%Ber%");
    EXPECT_EQ(qb.BoundValues()[1].Value, "%Ber%");
}

// Numbers are written into the statement, and a float keeps its decimal point. Texts are always
// bound, so quotes in them need no escaping, and on MySQL a pair of outer double quotes is
// stripped from the bound text. Jet writes booleans as the field or NOT the field, while SQL
// Server compares with 1. A null value becomes ISNULL.
TEST_F(QueryBuilderTextTest, ComparisonClausesByValueKind)
{
    const struct
    {
        QString DBMSName;
        QVariant Value;
        TOperator Operator;
        QString Where;
        QVariant Bound; // texts are bound, not written
    } cases[] = {
        {"MS Jet", 12.0, opEqual, "(Tags.Wert=12.0)", {}},
        {"MS Jet", 12, opGreater, "(Tags.Wert>12)", {}},
        {"MS Jet", QString("O'Neil \"Ire\""), opUnEqual, "(Tags.Wert<>:qbValue1)", QString("O'Neil \"Ire\"")},
        {"Microsoft SQL Server", QString("O'Neil"), opEqual, "(Tags.Wert=:qbValue1)", QString("O'Neil")},
        {"MySQL", QString("\"quoted\""), opEqual, "(Tags.Wert=:qbValue1)", QString("quoted")},
        {"MS Jet", true, opEqual, "(Tags.Wert)", {}},
        {"MS Jet", false, opEqual, "(NOT Tags.Wert)", {}},
        {"MS Jet", false, opUnEqual, "(Tags.Wert)", {}},
        {"Microsoft SQL Server", true, opEqual, "(Tags.Wert=1)", {}},
        {"Microsoft SQL Server", true, opUnEqual, "(Tags.Wert<>1)", {}},
        {"MS Jet", QVariant(), opEqual, "(ISNULL(Tags.Wert))", {}},
        {"MS Jet", QVariant(), opUnEqual, "(NOT ISNULL(Tags.Wert))", {}},
        {"MS Jet", 3, opEqualLess, "(Tags.Wert<=3)", {}},
        {"MS Jet", 3, opLess, "(Tags.Wert<3)", {}},
    };
    for (const auto &c : cases) {
        TQueryBuilder &qb = Builder(c.DBMSName);
        qb.AddTable(tidTestTags);
        qb.AddClause("Tags", "Wert", c.Value, c.Operator);
        EXPECT_EQ(qb.SQLWhere(), "WHERE " + c.Where) << c.Value.toString().toStdString();
        ASSERT_EQ(qb.BoundValues().size(), c.Bound.isNull() ? 0 : 1) << c.Value.toString().toStdString();
        if (!c.Bound.isNull()) {
            EXPECT_EQ(qb.BoundValues()[0].Value, c.Bound);
        }
    }
}

// Tags.ID gets the alias Tags_ID because ID is already taken by Teams.ID, and Position becomes
// COALESCE(...,0) under its own name with the label Zeit. The second Position and the unregistered
// table id 9999 add nothing, which leaves 4 fields. Two tables added without a join type are
// linked in WHERE. Unique gives DISTINCT, and true on the sort field gives DESC.
TEST_F(QueryBuilderTextTest, FieldsJoinsAndLabels)
{
    TQueryBuilder &qb = Builder();
    qb.AddTable(tidTestTeams);
    qb.AddTable(tidTestTags);
    qb.AddFields(tidTestTeams, {"ID", "Name"});
    qb.AddField(tidTestTags, "ID");
    qb.AddField(tidTestTags, "Position", QString(), "Zeit", 0, 8);
    qb.AddField(tidTestTags, "Position"); // already there
    qb.AddField(9999, "Name");            // not registered
    qb.AddSortField(tidTestTeams, "Name", true);
    qb.Unique = true;
    EXPECT_EQ(qb.GetQueryString(),
              "SELECT DISTINCT Teams.ID,Teams.Name,Tags.ID AS Tags_ID,COALESCE(Tags.Position,0) AS Position\n"
              "FROM Teams,Tags\n"
              "WHERE (Teams.ID=Tags.IDTeam)\n"
              "ORDER BY Teams.Name DESC")
        << "the computed position keeps its name through its alias";
    ASSERT_EQ(qb.Fields().Count(), 4);
    // The label Mannschaft and the width 30 come from the builder's field data for Teams.Name, not
    // from this test.
    EXPECT_EQ(qb.Fields().Items(1)->DisplayName, "Mannschaft");
    EXPECT_EQ(qb.Fields().Items(1)->DisplayWidth, 30);
    EXPECT_EQ(qb.Fields().Items(3)->DisplayName, "Zeit");
    EXPECT_EQ(qb.SortFields().front().DisplayName, "Mannschaft");
}

// The filter on Spiele brings that table in as one more LEFT JOIN through Tags.IDMatch. The
// expression filter is written as given, and the inactive copy is left out.
TEST_F(QueryBuilderTextTest, LeftJoinChainAndFilterItems)
{
    TQueryBuilder &qb = Builder();
    qb.AddTable(tidTestTags);
    qb.AddTable(tidTestTeams, jtLeftJoin);
    TDBFilterItem byMatch;
    byMatch.TableName = "Spiele";
    byMatch.FieldName = "Bezeichnung";
    byMatch.Value = QString("Derby");
    qb.AddFilterItem(byMatch);
    TDBFilterItem literal;
    literal.SetExpression("Tags.Position>0");
    qb.AddFilterItem(literal);
    TDBFilterItem inactive = literal;
    inactive.Active = false;
    qb.AddFilterItem(inactive);
    EXPECT_EQ(qb.SQLFrom(),
              "FROM (Tags LEFT JOIN Teams ON Teams.ID=Tags.IDTeam) LEFT JOIN Spiele ON Spiele.ID=Tags.IDMatch");
    EXPECT_EQ(qb.SQLWhere(), "WHERE (Spiele.Bezeichnung=:qbValue1) AND (Tags.Position>0)");
    TDAQuery query;
    // DefineQuery passes the bound value on as a query parameter of the same name.
    qb.DefineQuery(&query);
    ASSERT_EQ(query.Params().size(), 1);
    EXPECT_EQ(query.FindParam("qbValue1")->Value, "Derby") << "the query gets the bound value";
}

// A clause with an empty table that names an aggregate's alias goes into HAVING, written as the
// aggregate expression; the other clause stays in WHERE. The static value is written as quoted
// text, and only the plain field is grouped.
TEST_F(QueryBuilderTextTest, AggregatesGroupAndHaving)
{
    TQueryBuilder &qb = Builder();
    qb.AddTable(tidTestTags);
    qb.AddField(tidTestTags, "IDTeam");
    qb.AddAggregat("Anzahl", sqlCount, "Tags", "ID");
    qb.AddAggregat("Summe", sqlSumme, "Tags", "Wert");
    qb.AddStaticValue("Quelle", QString("Test"));
    qb.AddClause("", "Anzahl", 3, opGreater);
    qb.AddClause("Tags", "Position", 0, opGreater);
    EXPECT_EQ(qb.GetQueryString(),
              "SELECT Tags.IDTeam,\"Test\" AS Quelle,COUNT(Tags.ID) AS Anzahl,SUM(Tags.Wert) AS Summe\n"
              "FROM Tags\n"
              "WHERE (Tags.Position>0)\n"
              "GROUP BY Tags.IDTeam\n"
              "HAVING (COUNT(Tags.ID)>3)");
    // The count is typed as an integer, and the sum as a float on Jet.
    EXPECT_EQ(qb.Fields().Items(1)->DataType, fcInteger);
    EXPECT_EQ(qb.Fields().Items(2)->DataType, fcFloat) << "a sum is a float on Jet";
}

TEST_F(QueryBuilderTextTest, MasterCondition)
{
    TQueryBuilder &qb = Builder();
    TDAQuery master;
    qb.AddTable(tidTestTags);
    // The detail is tied to the master's ID through IDMatch, so the WHERE compares against the
    // parameter :ID.
    qb.SetMaster(&master, tidTestMatches, "IDMatch");
    EXPECT_EQ(qb.SQLWhere(), "WHERE Tags.IDMatch=:ID");
    TDAQuery detail;
    qb.DefineQuery(&detail);
    // DefineQuery makes the master the query's master source and adds the single parameter ID.
    EXPECT_EQ(detail.MasterSource(), &master);
    ASSERT_EQ(detail.Params().size(), 1);
    EXPECT_EQ(detail.Params().first().Name, "ID");
}

class QueryBuilderSQLiteTest : public ::testing::Test
{
protected:
    // The tags refer to teams and matches by the IDs these inserts receive in order: Bayern and
    // the first match are 1, Köln and the second match are 2.
    void SetUp() override
    {
        Db.Exec("INSERT INTO Teams (Name) VALUES ('Bayern')");
        Db.Exec("INSERT INTO Teams (Name) VALUES ('Köln')");
        Db.Exec("INSERT INTO Spiele (Bezeichnung, Datum) VALUES ('Bayern - Köln', '2019-08-10')");
        Db.Exec("INSERT INTO Spiele (Bezeichnung, Datum) VALUES ('Köln - Berlin', '2020-03-24')");
        Db.Exec("INSERT INTO Spiele (Bezeichnung, Datum) VALUES ('Der \"Klassiker\" O''Neil', '2021-01-05')");
        Db.Exec("INSERT INTO Tags (IDMatch, IDTeam, Position, Wert) VALUES (1, 1, 100, 1.5)");
        Db.Exec("INSERT INTO Tags (IDMatch, IDTeam, Position, Wert) VALUES (1, 2, 200, 2.5)");
        Db.Exec("INSERT INTO Tags (IDMatch, IDTeam, Position, Wert) VALUES (2, 2, 300, 12)");
        Qb.SetDatabase(Db.Database());
    }

    // Walks from the first record to the end and leaves the cursor at Eof.
    QStringList Column(TDAQuery &query, const QString &field)
    {
        QStringList values;
        for (query.First(); !query.Eof(); query.Next())
            values.append(query.FieldByName(field)->AsString());
        return values;
    }

    TMessageRecorder Messages;
    TTestSQLiteDatabase Db;
    TQueryBuilder Qb;
};

// The text search covers Bezeichnung or Datum, and the season keeps dates from 2019-07-01 to
// 2020-06-30. Bayern - Köln (2019-08-10) and Köln - Berlin (2020-03-24) pass, the 2021 match does
// not, and descending dates put 2020 first.
TEST_F(QueryBuilderSQLiteTest, SearchAndSeasonOfTheOpenMatchDialogRun)
{
    Qb.AddTable(tidTestMatches);
    Qb.AddClauseLike("Spiele", "Bezeichnung", "köln", true, qbAND);
    Qb.AddClauseLike("Spiele", "Datum", "köln", true, qbOR);
    Qb.AddClause("Spiele", "Datum", QDate(2019, 7, 1), opEqualGreater, qbAND);
    Qb.AddClause("Spiele", "Datum", QDate(2020, 6, 30), opEqualLess, qbAND);
    Qb.AddSortField(tidTestMatches, "Datum", true);
    std::unique_ptr<TDAQuery> query(Qb.CreateDataset(nullptr));
    ASSERT_TRUE(Qb.Execute(query.get(), true));
    EXPECT_EQ(Column(*query, "Bezeichnung"), QStringList({"Köln - Berlin", "Bayern - Köln"}));
}

TEST_F(QueryBuilderSQLiteTest, QuotedTextsAreFoundLiterally)
{
    const QString name = "Der \"Klassiker\" O'Neil";
    Qb.AddTable(tidTestMatches);
    // The name holds both kinds of quote; because it is bound, it is compared as it stands.
    Qb.AddClause("Spiele", "Bezeichnung", name, opEqual);
    std::unique_ptr<TDAQuery> query(Qb.CreateDataset(nullptr));
    ASSERT_TRUE(Qb.Execute(query.get(), true));
    EXPECT_EQ(Column(*query, "Bezeichnung"), QStringList{name});
    // The same query is run again after the clauses are cleared, now with LIKE on a quoted
    // fragment.
    Qb.ClearClauses();
    Qb.AddClauseLike("Spiele", "Bezeichnung", "\"Klassiker\" O'", true);
    ASSERT_TRUE(Qb.Execute(query.get(), true));
    EXPECT_EQ(Column(*query, "Bezeichnung"), QStringList{name});
}

// The left join keeps every team. Bayern has 1 tag and Köln has 2, and Köln's sum is 2.5 + 12 =
// 14.5. Sorting by name puts Köln last, where Last() reads it. CreateFields, called before
// Execute, gives the fields their labels.
TEST_F(QueryBuilderSQLiteTest, CreateFieldsGivesLabelsAndAggregatesRun)
{
    Qb.AddTable(tidTestTeams);
    Qb.AddTable(tidTestTags, jtLeftJoin);
    Qb.AddField(tidTestTeams, "Name");
    Qb.AddAggregat("Anzahl", sqlCount, "Tags", "ID");
    Qb.AddAggregat("Summe", sqlSummeNVL, "Tags", "Wert", fcFloat);
    Qb.AddSortField(tidTestTeams, "Name");
    Qb.MaxRecordCount = 5;
    std::unique_ptr<TDAQuery> query(Qb.CreateDataset(nullptr));
    ASSERT_TRUE(Qb.CreateFields(query.get()));
    ASSERT_TRUE(Qb.Execute(query.get(), true)) << Qb.GetQueryString().toStdString();
    EXPECT_EQ(query->FieldByName("Name")->DisplayLabel(), "Mannschaft");
    EXPECT_EQ(Column(*query, "Name"), QStringList({"Bayern", "Köln"}));
    EXPECT_EQ(Column(*query, "Anzahl"), QStringList({"1", "2"}));
    query->Last();
    EXPECT_DOUBLE_EQ(query->FieldByName("Summe")->AsFloat(), 14.5);
}

TEST_F(QueryBuilderSQLiteTest, OpenTableWithLimitAndDetailFollowingItsMaster)
{
    TDAQuery matches;
    Qb.MaxRecordCount = 2;
    Qb.OpenTable(&matches, "Spiele");
    // OpenTable writes the limit into its plain SELECT, so only 2 of the 3 matches are read.
    EXPECT_EQ(matches.SQL(), "SELECT * FROM Spiele LIMIT 2");
    EXPECT_EQ(matches.RecordCount(), 2);

    TQueryBuilder detailBuilder;
    detailBuilder.SetDatabase(Db.Database());
    detailBuilder.AddTable(tidTestTags);
    detailBuilder.SetMaster(&matches, tidTestMatches, "IDMatch");
    TDAQuery tags;
    ASSERT_TRUE(detailBuilder.Execute(&tags, true));
    // The detail follows the current match: the first match has positions 100 and 200, and after
    // matches.Next() the second has only 300.
    EXPECT_EQ(Column(tags, "Position"), QStringList({"100", "200"}));
    matches.Next();
    EXPECT_EQ(Column(tags, "Position"), QStringList{"300"});
}

TEST_F(QueryBuilderSQLiteTest, EngineErrorsPassOnAndDatasetlessExecuteFails)
{
    // Without a dataset, Execute returns false.
    EXPECT_FALSE(Qb.Execute(nullptr, true));
    Qb.AddTable("Gibtsnicht");
    TDAQuery query;
    // A missing table is not reported through the return value; the engine's error is thrown as
    // EDatabaseError.
    EXPECT_THROW(Qb.Execute(&query, true), EDatabaseError);
}

} // namespace
