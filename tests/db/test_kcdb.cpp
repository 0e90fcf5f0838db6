// The match database: its schema, the start that creates and upgrades the file,
// and the structure check behind it.
#include "KCDB.h"
#include "KCDBTestSupport.h"
#include "RWDBCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The five columns every base table definition adds, written as "NAME TYPE" to match how the
// file's columns are compared.
const QStringList StandardColumns = {"ID INTEGER", "ENTRYDATE DATE", "ENTRYUSER VARCHAR(20)", "UPDATEDATE DATE",
                                     "UPDATEUSER VARCHAR(20)"};

// Builds the expected Spiele columns: the five standard ones, ten match columns, then a start and
// an end for each of periods 1 to 5. That makes 25 columns, in the order PeriodStart1, PeriodEnd1
// through PeriodStart5, PeriodEnd5.
QStringList MatchColumns()
{
    QStringList columns = StandardColumns;
    columns << "Bezeichnung VARCHAR(100)"
            << "Datum DATE"
            << "IDHomeTeam INTEGER"
            << "IDGastTeam INTEGER"
            << "HeimErgebnis INTEGER"
            << "GastErgebnis INTEGER"
            << "HeimZwischenergebnis INTEGER"
            << "GastZwischenergebnis INTEGER"
            << "Videotyp INTEGER"
            << "Videodatei VARCHAR(255)";
    for (int period = 1; period <= 5; ++period)
        columns << QString("PeriodStart%1 INTEGER").arg(period) << QString("PeriodEnd%1 INTEGER").arg(period);
    return columns;
}

// The expected columns and index names of one table, both in the order the file reports them.
struct TTableCase
{
    QString Table;
    QStringList Columns;
    QStringList Indexes;
};

// Listed in name order so the entries line up with file.Tables(). Later tests use index 2 for Tags
// and index 3 for Teams. TreeNodes has its own ID but no audit columns.
const TTableCase CurrentSchema[] = {
    {"Situationen", StandardColumns + QStringList{"Bezeichnung VARCHAR(100)"}, {}},
    {"Spiele", MatchColumns(), {"Spiele_Datum", "Spiele_IDGastTeam", "Spiele_IDHomeTeam"}},
    {"Tags",
     StandardColumns
         + QStringList{"IDMatch INTEGER", "Position INTEGER", "Kickclock INTEGER", "Periodtime INTEGER",
                       "Period INTEGER", "Situation VARCHAR(100)", "Kommentar VARCHAR(100)", "IDTeam INTEGER",
                       "IDParentNode INTEGER"},
     {"Tags_IDMatch", "Tags_IDParentNode", "Tags_IDTeam"}},
    {"Teams", StandardColumns + QStringList{"Name VARCHAR(50)"}, {}},
    {"TreeNodes",
     {"ID INTEGER", "IDMatch INTEGER", "IDTeam INTEGER", "IDParentNode INTEGER", "Level INTEGER", "Caption VARCHAR(80)",
      "Collapsed BOOLEAN"},
     {"TreeNodes_IDMatch", "TreeNodes_IDParentNode", "TreeNodes_IDTeam"}},
};

} // namespace

TEST_F(KCDBTest, AFreshStartCreatesTheFileWithFiveTablesTheirColumnsAndLinkIndexes)
{
    ASSERT_FALSE(QFileInfo::exists(FileName()));

    // The progress step "Datenbank-Anpassung/5" counts the five tables created on the way.
    EXPECT_TRUE(OpenDatabase(nullptr));

    ASSERT_TRUE(MatchDB);
    EXPECT_TRUE(MatchDB->Connected());
    EXPECT_THAT(FMessages.Requests, IsEmpty());
    TSQLiteFile file(FileName());
    EXPECT_THAT(file.Tables(), ElementsAre("Situationen", "Spiele", "Tags", "Teams", "TreeNodes"));
    for (const TTableCase &table : CurrentSchema) {
        SCOPED_TRACE(table.Table.toStdString());
        EXPECT_THAT(file.Columns(table.Table), ElementsAreArray(table.Columns));
        EXPECT_THAT(file.Indexes(table.Table), ElementsAreArray(table.Indexes));
    }
    // The date index holds Datum first and then Bezeichnung, in the order given by seqno.
    EXPECT_THAT(file.Rows("SELECT name FROM pragma_index_info('Spiele_Datum') ORDER BY seqno"),
                ElementsAre("Datum", "Bezeichnung"))
        << "the match list's order and search read the index alone";
    EXPECT_THAT(FProgress.Shown, ElementsAre("Datenbank-Anpassung/5"));
}

TEST_F(KCDBTest, ASecondStartChangesNothing)
{
    CreateCurrentFile();
    // The whole schema text is compared before and after. With no adjustment, no progress is
    // shown.
    const QStringList schema = TSQLiteFile(FileName()).Schema();

    EXPECT_TRUE(OpenDatabase(nullptr));

    EXPECT_EQ(TSQLiteFile(FileName()).Schema(), schema);
    EXPECT_THAT(FMessages.Requests, IsEmpty());
    EXPECT_THAT(FProgress.Shown, IsEmpty());
}

TEST_F(KCDBTest, AnOlderFileGainsTheColumnsOfPeriodFiveWithoutLosingARow)
{
    CreateCurrentFile();
    {
        TSQLiteFile file(FileName());
        // Both period-five columns are removed and one row is stored with PeriodStart4 = 4711. The
        // start must add the two columns back to that one table (progress /1) while keeping the
        // row.
        file.Exec({"ALTER TABLE Spiele DROP COLUMN PeriodEnd5", "ALTER TABLE Spiele DROP COLUMN PeriodStart5",
                   "INSERT INTO Spiele (Bezeichnung, Datum, IDHomeTeam, IDGastTeam, PeriodStart4) "
                   "VALUES ('Pokal', '2024-05-01', 1, 2, 4711)"});
    }

    EXPECT_TRUE(OpenDatabase(nullptr));

    EXPECT_THAT(FProgress.Shown, ElementsAre("Datenbank-Anpassung/1"));
    TSQLiteFile file(FileName());
    EXPECT_THAT(file.Columns("Spiele"), ElementsAreArray(MatchColumns()));
    EXPECT_EQ(file.Scalar("SELECT COUNT(*) FROM Spiele").toInt(), 1);
    EXPECT_EQ(file.Scalar("SELECT Bezeichnung || '/' || PeriodStart4 FROM Spiele").toString(), "Pokal/4711");
    // The newly added column holds NULL for the existing row.
    EXPECT_TRUE(file.Scalar("SELECT PeriodStart5 FROM Spiele").isNull());
}

TEST_F(KCDBTest, AMissingTableThatCannotBeCreatedDoesNotStopTheNextOne)
{
    CreateCurrentFile();
    // A view now holds the name Situationen, so creating that table fails. Tags is missing as
    // well; the two adjustments show as progress /2.
    TSQLiteFile(FileName())
        .Exec({"DROP TABLE Situationen", "DROP TABLE Tags", "CREATE VIEW Situationen AS SELECT 1 AS Bezeichnung"});

    // The start reports failure, yet Tags is created with its indexes and MatchDB remains set.
    EXPECT_FALSE(OpenDatabase(nullptr));

    EXPECT_THAT(FProgress.Shown, ElementsAre("Datenbank-Anpassung/2"));
    ASSERT_EQ(ErrorTexts().size(), 1);
    EXPECT_THAT(ErrorTexts().first().toStdString(), HasSubstr("CREATE TABLE Situationen"));
    TSQLiteFile file(FileName());
    EXPECT_THAT(file.Columns("Tags"), ElementsAreArray(CurrentSchema[2].Columns));
    EXPECT_THAT(file.Indexes("Tags"), ElementsAreArray(CurrentSchema[2].Indexes));
    EXPECT_TRUE(MatchDB) << "the database stays usable for the tables that exist";
}

TEST_F(KCDBTest, AnExistingTablePassesWithExtraColumnsAndOtherTypes)
{
    CreateCurrentFile();
    // Teams gets other column types and an extra Farbe column. The check accepts it because the
    // schema text stays identical and no progress is shown.
    TSQLiteFile(FileName())
        .Exec({"DROP TABLE Teams", "CREATE TABLE Teams (ID INTEGER PRIMARY KEY, ENTRYDATE TEXT, "
                                   "ENTRYUSER TEXT, UPDATEDATE TEXT, UPDATEUSER TEXT, Name INTEGER, Farbe TEXT)"});
    const QStringList schema = TSQLiteFile(FileName()).Schema();

    EXPECT_TRUE(OpenDatabase(nullptr));

    EXPECT_EQ(TSQLiteFile(FileName()).Schema(), schema);
    EXPECT_THAT(FProgress.Shown, IsEmpty());
}

// One file that cannot be used: the name the case is listed under, how the path is prepared
// beforehand, and the verb the error message must contain.
struct TUnusableFileCase
{
    const char *Name;
    std::function<void(const QString &fileName)> Prepare;
    QString Verb;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const TUnusableFileCase &c, std::ostream *out)
{
    *out << c.Name;
}

class KCDBUnusableFileTest : public KCDBTest, public ::testing::WithParamInterface<TUnusableFileCase>
{};

// Gives an empty array for anything that is not a regular file or cannot be read, so a folder and
// a dangling link can both be compared before and after.
QByteArray FileContents(const QString &fileName)
{
    QFile file(fileName);
    return QFileInfo(fileName).isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_P(KCDBUnusableFileTest, IsToldOnceByNameAndLeavesNoDatabase)
{
    GetParam().Prepare(FileName());
    // Taken before the start so the test can check that the start leaves the path exactly as it
    // found it.
    const QByteArray before = FileContents(FileName());

    EXPECT_FALSE(OpenDatabase(nullptr));

    EXPECT_FALSE(MatchDB);
    ASSERT_EQ(FMessages.Requests.size(), 1);
    EXPECT_EQ(FMessages.Requests.first().Kind, TMessageKind::Error);
    EXPECT_EQ(FMessages.Requests.first().Text,
              QString("Die Datenbank \"%1\" kann nicht %2 werden!").arg(FileName(), GetParam().Verb));
    EXPECT_EQ(FileContents(FileName()), before) << "whatever is there is left as it was";
}

// The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, KCDBUnusableFileTest,
    ::testing::Values(TUnusableFileCase{"LinkIntoAMissingFolder",
                                        [](const QString &f) {
                                            // A link whose target folder does not exist, so the
                                            // file cannot be created ("angelegt").
                                            QFile::link(QDir::tempPath() + "/kc-missing-folder/x.db", f);
                                        },
                                        "angelegt"},
                      TUnusableFileCase{"AFolderInItsPlace", [](const QString &f) { QDir().mkpath(f); }, "geöffnet"},
                      TUnusableFileCase{"NoDatabase",
                                        [](const QString &f) {
                                            // 4096 bytes of 'x', which SQLite cannot open as a
                                            // database ("geöffnet").
                                            QFile file(f);
                                            file.open(QIODevice::WriteOnly);
                                            file.write(QByteArray(4096, 'x'));
                                        },
                                        "geöffnet"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(KCDBTest, FreeMatchDBClearsTheReference)
{
    ASSERT_TRUE(OpenDatabase(nullptr));
    // The QPointer turns null once the object is deleted, which shows FreeMatchDB deleted the
    // database and did not only drop the reference.
    QPointer<TKCDB> database = MatchDB.data();

    FreeMatchDB();

    EXPECT_FALSE(MatchDB);
    EXPECT_FALSE(database) << "freed";
}

TEST_F(KCDBTest, TheOwnerFreesTheDatabaseAndClearsTheReference)
{
    {
        // Destroying the parent window deletes the database through its QObject parent, and
        // MatchDB turns null with it.
        QWidget window;
        ASSERT_TRUE(OpenDatabase(&window));
        EXPECT_EQ(MatchDB->parent(), &window);
    }
    EXPECT_FALSE(MatchDB);
}

// The registry every other part relies on: table IDs, order, links, column
// declarations.
TEST_F(KCDBTest, RegistersTheFiveTablesInOrderWithTheirLinks)
{
    ASSERT_TRUE(OpenDatabase(nullptr));

    QStringList tables;
    for (const auto &info : MatchDB->TableInfoList())
        tables.append(QString("%1 %2 %3").arg(info->TableID).arg(info->TableName, info->PublicName()));
    // The IDs 6001 to 6005 follow registration order (Spiele, Situationen, Tags, Teams,
    // TreeNodes), not alphabetical order.
    EXPECT_THAT(tables, ElementsAre("6001 Spiele Spiele", "6002 Situationen Situationen", "6003 Tags Tags",
                                    "6004 Teams Teams", "6005 TreeNodes TreeNodes"));

    QStringList links;
    for (const auto &link : MatchDB->LinkInfoList())
        links.append(QString("%1.%2 %3 %4.%5")
                         .arg(MatchDB->GetTableName(link->TableID(1)), link->FieldName(1))
                         .arg(link->LinkType())
                         .arg(MatchDB->GetTableName(link->TableID(2)), link->FieldName(2)));
    // Each of the five relations is registered in both directions: type 1 from the key to the link
    // column and type 2 back, which gives ten entries.
    EXPECT_THAT(links,
                ElementsAre("Spiele.ID 1 Tags.IDMatch", "Tags.IDMatch 2 Spiele.ID", "Spiele.ID 1 TreeNodes.IDMatch",
                            "TreeNodes.IDMatch 2 Spiele.ID", "Teams.ID 1 Spiele.IDHomeTeam",
                            "Spiele.IDHomeTeam 2 Teams.ID", "Teams.ID 1 Spiele.IDGastTeam",
                            "Spiele.IDGastTeam 2 Teams.ID", "Teams.ID 1 Tags.IDTeam", "Tags.IDTeam 2 Teams.ID"));
}

// The expected declaration of one column, with TableID choosing the table.
struct TColumnCase
{
    int TableID;
    QString Column;
    int Code;
    int Size;
    bool Required;
    QString Label;
    int Width;
};

TEST_F(KCDBTest, DeclaresEachColumnWithCodeSizeRequiredFlagLabelAndWidth)
{
    ASSERT_TRUE(OpenDatabase(nullptr));
    const TColumnCase cases[] = {
        {tidMatches, "ID", fcAutoInc, 10, false, "ID", 0},
        {tidMatches, "ENTRYDATE", fcDate, 8, false, "Anlagedatum", 0},
        {tidMatches, "UPDATEUSER", fcString, 20, false, "geändert durch", 0},
        {tidMatches, "Bezeichnung", fcString, 100, true, "Bezeichnung", 50},
        {tidMatches, "Datum", fcDate, 8, true, "Datum", 10},
        {tidMatches, "IDHomeTeam", fcFloat, 10, true, "IDHomeTeam", 0},
        {tidMatches, "HeimZwischenergebnis", fcSmallInt, 4, false, "Heim Zwischenergebnis", 0},
        {tidMatches, "Videotyp", fcSmallInt, 1, false, "Videoquelle", 0},
        {tidMatches, "Videodatei", fcString, 255, false, "Videodatei", 0},
        {tidMatches, "PeriodEnd5", fcInteger, 10, false, "PeriodEnd5", 0},
        {tidSituationen, "Bezeichnung", fcString, 100, true, "Bezeichnung", 50},
        {tidTags, "IDMatch", fcFloat, 10, true, "IDMatch", 0},
        {tidTags, "Periodtime", fcInteger, 10, false, "Spielminute in Spielzeit", 0},
        {tidTags, "Period", fcSmallInt, 2, false, "Spielzeit", 0},
        {tidTags, "Situation", fcString, 100, false, "Spielsituation", 30},
        {tidTags, "IDParentNode", fcFloat, 10, false, "IDParentNode", 0},
        {tidTeams, "Name", fcString, 50, true, "Name", 50},
        {tidTreeNodes, "IDTeam", fcFloat, 10, false, "IDTeam", 0},
        {tidTreeNodes, "Level", fcSmallInt, 3, false, "Level", 0},
        {tidTreeNodes, "Caption", fcString, 80, true, "Beschriftung", 50},
        {tidTreeNodes, "Collapsed", fcBoolean, 1, false, "Collapsed", 0},
    };
    for (const TColumnCase &c : cases) {
        SCOPED_TRACE(c.Column.toStdString());
        const TDBFieldInfo *info = MatchDB->GetTableInfo(c.TableID)->TableDef->GetFieldInfo(c.Column);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->FieldType, c.Code);
        EXPECT_EQ(info->FieldSize, c.Size);
        EXPECT_EQ(info->HasOption(_fldOptRequired), c.Required);
        EXPECT_EQ(info->FieldLabel, c.Label);
        EXPECT_EQ(info->FieldDispLen, c.Width);
        // The match date is indexed as well: the match list is sorted and filtered by it.
        EXPECT_EQ(info->HasOption(_fldOptIndex), info->IsLinkField || (c.TableID == tidMatches && c.Column == "Datum"))
            << "link columns and the match date are indexed";
    }
    // TreeNodes declares no audit columns, so ENTRYDATE is not found there.
    EXPECT_EQ(MatchDB->GetTableInfo(tidTreeNodes)->TableDef->GetFieldInfo("ENTRYDATE"), nullptr);
}

// The check on its own, on a database object whose tables are partly broken.
class DatabaseCheckTest : public KCDBTest
{
protected:
    // Each check test starts from a current file, which it then damages before calling Open.
    void SetUp() override { CreateCurrentFile(); }

    // Creates the database object directly, without the checking start, and records each table
    // name the check passes to its callback.
    TKCDB *Open()
    {
        FDatabase.reset(TDBLo::Create<TKCDB>(nullptr, FSettings.DatabaseName()));
        FCheck.SetDatabase(FDatabase.get());
        FCheck.CallbackFunc = [this](const QString &name) { FCalls.append(name); };
        return FDatabase.get();
    }

    std::unique_ptr<TKCDB> FDatabase;
    TRWDatabaseCheck FCheck;
    QStringList FCalls;
};

TEST_F(DatabaseCheckTest, ListsTheRegisteredTablesSortedByName)
{
    Open();
    QStringList names;
    // The check lists tables by name, while the registry keeps ID order.
    for (const auto &item : FCheck.Tables())
        names.append(item->TableName);
    EXPECT_THAT(names, ElementsAre("Situationen", "Spiele", "Tags", "Teams", "TreeNodes"));
    // ItemByName trims the name and ignores case: " TAGS " finds the third entry.
    EXPECT_EQ(FCheck.Tables().ItemByName(" TAGS "), FCheck.Tables().Items(2));
}

TEST_F(DatabaseCheckTest, ADatabaseWithoutTablesPassesWithoutCallback)
{
    // A database with no registered tables has nothing to check, so the check passes and the
    // callback is never called.
    std::unique_ptr<TRWDBAdo> empty(TDBLo::Create<TRWDBAdo>(nullptr, FSettings.DatabaseName()));
    TRWDatabaseCheck check(nullptr, empty.get());
    check.CallbackFunc = [this](const QString &name) { FCalls.append(name); };

    EXPECT_TRUE(check.PerformCheck());
    EXPECT_THAT(FCalls, IsEmpty());
}

TEST_F(DatabaseCheckTest, FindsMissingAndIncompleteTablesAndRepairsThem)
{
    TSQLiteFile(FileName()).Exec({"DROP TABLE Tags", "ALTER TABLE Teams DROP COLUMN Name"});
    Open();

    EXPECT_FALSE(FCheck.PerformCheck());
    EXPECT_THAT(FCheck.TablesMissing(), ElementsAre("Tags"));
    EXPECT_THAT(FCheck.TablesInvalid(), ElementsAre("Teams"));
    EXPECT_TRUE(FCheck.Tables().ItemByName("Tags")->TableMissing());
    EXPECT_FALSE(FCheck.Tables().ItemByName("Teams")->FieldsOK());
    EXPECT_TRUE(FCheck.Tables().ItemByName("Spiele")->FieldsOK());
    // PerformCheck calls back once for each registered table, in name order.
    EXPECT_THAT(FCalls, ElementsAre("Situationen", "Spiele", "Tags", "Teams", "TreeNodes"));

    FCalls.clear();
    EXPECT_TRUE(FCheck.CreateMissingTables());
    EXPECT_TRUE(FCheck.CorrectInvalidTables());
    // The repair calls back only for the two tables it changed.
    EXPECT_THAT(FCalls, ElementsAre("Tags", "Teams"));
    EXPECT_TRUE(FCheck.Tables().ItemByName("Tags")->TableExists());
    EXPECT_TRUE(FCheck.Tables().ItemByName("Tags")->FieldsOK());
    EXPECT_TRUE(FCheck.Tables().ItemByName("Teams")->FieldsOK());
    EXPECT_TRUE(FCheck.PerformCheck());
}

TEST_F(DatabaseCheckTest, AnIncompleteTableThatCannotBeRepairedDoesNotStopTheNextOne)
{
    // A key column cannot be added to an existing table.
    TSQLiteFile(FileName())
        .Exec({"DROP TABLE Situationen", "CREATE TABLE Situationen (Bezeichnung VARCHAR(100))",
               "ALTER TABLE Teams DROP COLUMN Name"});
    Open();
    ASSERT_FALSE(FCheck.PerformCheck());
    ASSERT_THAT(FCheck.TablesInvalid(), ElementsAre("Situationen", "Teams"));

    EXPECT_TRUE(FCheck.CreateMissingTables());
    // The repair reports failure, yet Teams is still fixed, and exactly one error is shown for
    // Situationen.
    EXPECT_FALSE(FCheck.CorrectInvalidTables());

    EXPECT_FALSE(FCheck.Tables().ItemByName("Situationen")->FieldsOK());
    EXPECT_TRUE(FCheck.Tables().ItemByName("Teams")->FieldsOK());
    EXPECT_THAT(TSQLiteFile(FileName()).Columns("Teams"), ElementsAreArray(CurrentSchema[3].Columns));
    EXPECT_EQ(ErrorTexts().size(), 1);
}

TEST(DBCheckItemTest, StatesFollowTheFlags)
{
    // Both states start at 0. A state becomes 1 when the table exists or its fields are correct,
    // and 2 when the table is missing or its fields are wrong. Each setter replaces the previous
    // state.
    TDBCheckItem item("Tags");
    EXPECT_EQ(item.TableState, 0);
    EXPECT_EQ(item.FieldState, 0);
    item.SetTableMissing(true);
    EXPECT_EQ(item.TableState, 2);
    EXPECT_FALSE(item.TableExists());
    item.SetTableExists(true);
    EXPECT_EQ(item.TableState, 1);
    EXPECT_FALSE(item.TableMissing());
    item.SetFieldsOK(false);
    EXPECT_EQ(item.FieldState, 2);
    item.SetFieldsOK(true);
    EXPECT_EQ(item.FieldState, 1);
}
