/*
 * Builds the small match database used by the dataset tests. Three table definitions in the
 * anonymous namespace describe the columns of Spiele, Tags and Teams, and TTestDatabase registers
 * them together with two extra table ids and the two links into Tags. TTestSQLiteDatabase writes
 * an empty kctest.db into its program folder, creates the database named kctest with
 * TDBLo::Create, and offers bare QSqlQuery helpers on that same connection. These helpers report
 * errors as test failures instead of throwing. CreateKindDatabase builds the same database on a
 * fake connection string, so tests can see what happens for a given DBMS kind without an engine
 * behind it.
 */
#include "DatasourceTestSupport.h"

#include "DBTestSupport.h"
#include "RWDatasource.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Each definition first runs the base DefineFields and returns false if that fails, so its own
// fields follow whatever the base adds. Titel carries _fldOptCalc: it is filled by OnCalcFields
// instead of being read from a column.
class TMatchesDef : public TRWTableDef
{
public:
    bool DefineFields() override
    {
        if (!TRWTableDef::DefineFields())
            return false;
        AddStrField("Bezeichnung", 100, {}, QString(), "Spiel", 30);
        AddDateField("Datum", {}, "Spieldatum", 10);
        AddBooleanField("Beendet");
        AddField("Titel", fcString, 120, 0, {_fldOptCalc}, QString(), QString(), "Titel", 20);
        return true;
    }
    // Titel is Bezeichnung in upper case, e.g. "Heim gegen Gast" gives "HEIM GEGEN GAST".
    void OnCalcFields(TDAQuery &pDataset) override
    {
        pDataset.FieldByName("Titel")->SetValue(pDataset.FieldByName("Bezeichnung")->AsString().toUpper());
    }
};

// DefineLinks joins IDMatch to Spiele and IDTeam to Teams. The LinkFieldInfoList entry names the
// Name column of tidTestTeams with the caption Mannschaft.
class TTagsDef : public TRWTableDef
{
public:
    bool DefineFields() override
    {
        if (!TRWTableDef::DefineFields())
            return false;
        AddLinkField("IDMatch");
        AddLinkField("IDTeam");
        AddStrField("Situation", 50, {}, QString(), "Situation", 20);
        AddIntField("Position", 10, {}, "Videoposition", 10);
        AddFloatField("Wert", 10, 2);
        AddBooleanField("Markiert");
        AddMemoField("Kommentar");
        LinkFieldInfoList.append({"Name", tidTestTeams, "Mannschaft", false});
        return true;
    }
};

// Also used for tidTestForeign, so Fremd gets the same single Name column.
class TTeamsDef : public TRWTableDef
{
public:
    bool DefineFields() override
    {
        if (!TRWTableDef::DefineFields())
            return false;
        AddStrField("Name", 50, {}, QString(), "Mannschaft", 30);
        return true;
    }
};

} // namespace

// The base step runs first. Then the Tags rows linked to this match are removed before the match
// row goes, so deleting a match leaves no tags pointing at it.
void TTestMatchesDatasource::DoBeforeDelete()
{
    TRWADODatasource::DoBeforeDelete();
    DeleteLinkedRecords(tidTestTags, true, false);
}

// An empty pConnectionString keeps the connection string that TRWDBAdo sets up. A given one, such
// as the fake one from CreateKindDatabase, replaces it.
TTestDatabase::TTestDatabase(const QString &pDatabaseName, const QString &pConnectionString)
    : TRWDBAdo(nullptr, pDatabaseName)
{
    AutoIncSupported = true;
    if (!pConnectionString.isEmpty())
        AdoConnection()->SetConnectionString(pConnectionString);
}

// Registers five ids: Spiele and Tags with their own dataset classes, and Teams with no factory.
// Fremd gets a factory that answers a plain QObject, and Ohne has no definition at all. Only on
// SQLite are the three real tables created. Any other kind returns true right after registration,
// so no DDL reaches a fake connection.
bool TTestDatabase::DefineTables()
{
    AddTable(tidTestMatches, "Spiele", TableDefClass<TMatchesDef>(), "Spiele",
             [](QObject *owner) { return new TTestMatchesDatasource(owner); });
    AddTable(tidTestTags, "Tags", TableDefClass<TTagsDef>(), "Tags",
             [](QObject *owner) { return new TTestTagsDatasource(owner); });
    AddTable(tidTestTeams, "Teams", TableDefClass<TTeamsDef>(), "Teams");
    AddTable(tidTestForeign, "Fremd", TableDefClass<TTeamsDef>(), "Fremd",
             [](QObject *owner) { return new QObject(owner); });
    AddTable(tidTestUndefined, "Ohne", {}, "Ohne");
    if (DBMS() != dbSQLite)
        return true;
    // Stops with false at the first table that neither exists nor can be created.
    for (const char *table : {"Spiele", "Tags", "Teams"}) {
        if (!TableExists(table) && !TableCreate(table))
            return false;
    }
    return true;
}

// The && stops at a failed first link, so the second is then never added.
bool TTestDatabase::DefineLinks()
{
    return AddLink(tidTestMatches, tidTestTags, "IDMatch") && AddLink(tidTestTeams, tidTestTags, "IDTeam");
}

// An empty file is an empty SQLite database. The EXPECTs record failures but let construction go
// on.
TTestSQLiteDatabase::TTestSQLiteDatabase()
{
    QFile file(ProgramDir.FilePath("kctest.db"));
    file.open(QIODevice::WriteOnly);
    file.close();
    FDatabase = TDBLo::Create<TTestDatabase>("kctest");
    EXPECT_TRUE(FDatabase->Connected());
    EXPECT_EQ(FDatabase->DBMS(), dbSQLite);
    FDatabase->User()->SetUserName("Trainer");
}

TTestSQLiteDatabase::~TTestSQLiteDatabase()
{
    delete FDatabase;
}

// Uses the database's own Qt connection, so it sees what the datasets wrote. A failed statement or
// an empty result records a failure and answers an invalid QVariant.
QVariant TTestSQLiteDatabase::Scalar(const QString &pSQL) const
{
    QSqlQuery query(FDatabase->DBConnection()->Connection()->Database());
    if (!query.exec(pSQL) || !query.next()) {
        ADD_FAILURE() << pSQL.toStdString() << ": " << query.lastError().text().toStdString();
        return QVariant();
    }
    return query.value(0);
}

void TTestSQLiteDatabase::Exec(const QString &pSQL) const
{
    QSqlQuery query(FDatabase->DBConnection()->Connection()->Database());
    if (!query.exec(pSQL))
        ADD_FAILURE() << pSQL.toStdString() << ": " << query.lastError().text().toStdString();
}

// lastInsertId is read even after a failure; it is then invalid, and toLongLong gives 0.
qlonglong TTestSQLiteDatabase::Insert(const QString &pSQL) const
{
    QSqlQuery query(FDatabase->DBConnection()->Connection()->Database());
    if (!query.exec(pSQL))
        ADD_FAILURE() << pSQL.toStdString() << ": " << query.lastError().text().toStdString();
    return query.lastInsertId().toLongLong();
}

// The database name is empty and Initialize is called here. The caller owns the result.
std::unique_ptr<TTestDatabase> CreateKindDatabase(const QString &pDBMSName)
{
    std::unique_ptr<TTestDatabase> database(new TTestDatabase(QString(), FakeConnectionString(pDBMSName)));
    database->Initialize();
    return database;
}
