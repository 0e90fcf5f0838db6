// The database object: start-up sequence, table and link registries, user.
#include "DBTestSupport.h"
#include "RWDatabase.h"
#include "RWProgram.h"

#include <QSettings>
#include <QSqlQuery>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// The tests reach tables through these numbers, for example GetTableName(tidTags) and
// FindTableInfo(tidSpiele), and FindTableID(" spiele ") must answer tidSpiele.
enum { tidSpiele = 6001, tidTags = 6003, tidTeams = 6004, tidLiga = 6010 };

// Calls the base DefineFields first so that a failure there ends the definition with false; only
// then is the required Name column added.
class TTblDefTeams : public TRWTableDef
{
public:
    bool DefineFields() override
    {
        if (!TRWTableDef::DefineFields())
            return false;
        AddStrField("Name", 50, {_fldOptRequired}, QString(), "Name", 50);
        return true;
    }
};

// Besides its own text column, it declares three link columns whose types are filled in from their
// master tables, as LinkColumnsTakeTheTypeOfTheirMaster expects.
class TTblDefSpiele : public TRWTableDef
{
public:
    bool DefineFields() override
    {
        if (!TRWTableDef::DefineFields())
            return false;
        AddStrField("Bezeichnung", 100, {_fldOptRequired}, QString(), "Bezeichnung", 50);
        AddLinkField("IDHomeTeam");
        AddLinkField("IDGastTeam");
        AddLinkField("IDLiga");
        // Both join entries take the Name column of Teams; JoinCreateFields with its last argument
        // false yields only the Heimteam column, and with true the field count reaches three, the
        // later Name column coming back as Name_2.
        LinkFieldInfoList.append({"Name", tidTeams, "Heimteam", false});
        LinkFieldInfoList.append({"Name", tidTeams, "Suche", true});
        return true;
    }
};

// The link column IDSpiele is the name the link registry derives when AddLink(tidSpiele, tidTags)
// gives no detail column: ID plus the master table name.
class TTblDefTags : public TRWTableDef
{
public:
    bool DefineFields() override
    {
        if (!TRWTableDef::DefineFields())
            return false;
        AddLinkField("IDSpiele");
        // The empty option set leaves Kommentar optional, unlike the required columns of Teams and
        // Spiele.
        AddStrField("Kommentar", 100, {}, QString(), "Kommentar", 30);
        return true;
    }
};

// A league keyed by a plain integer number instead of an ident column.
class TTblDefLiga : public TRWTableDef
{
public:
    // Dropping the ident option and naming Nr as ident gives Liga a plain integer key, so IDLiga
    // in Spiele takes fcInteger with size 8 rather than the auto-increment link type.
    TTblDefLiga()
    {
        Options.Exclude(tblOptIdentField);
        Options.Exclude(TblOptPrefixDates);
        IdentFieldName = "Nr";
    }
    bool DefineFields() override
    {
        if (!TRWTableDef::DefineFields())
            return false;
        // The size 8 here is the FieldSize that IDLiga later reports.
        AddIntField("Nr", 8);
        return true;
    }
};

// Sets AutoIncSupported in its constructor; with it, a link to a master with an ident column is
// expected as fcFloat with size 10.
class TTestDB : public TRWDBAdo
{
public:
    TTestDB(QObject *AOwner, const QString &pDatabaseName) : TRWDBAdo(AOwner, pDatabaseName)
    {
        AutoIncSupported = true;
    }

    // The && chain stops at the first AddTable that fails and returns false; only Tags gets a
    // public name of its own, so the others show their table name, as the test of Teams expects.
    bool DefineTables() override
    {
        return AddTable(tidSpiele, "Spiele", TableDefClass<TTblDefSpiele>())
               && AddTable(tidTags, "Tags", TableDefClass<TTblDefTags>(), "Markierungen")
               && AddTable(tidTeams, "Teams", TableDefClass<TTblDefTeams>())
               && AddTable(tidLiga, "Liga", TableDefClass<TTblDefLiga>());
    }

    // Four links, yet LinkInfoList counts eight: each link also has a reverse N:1 entry reachable
    // through ConnectedLinkInfo. The two Teams links differ only by detail column, and a lookup
    // without one returns the IDHomeTeam link, registered first.
    bool DefineLinks() override
    {
        return AddLink(tidSpiele, tidTags) && AddLink(tidTeams, tidSpiele, "IDHomeTeam")
               && AddLink(tidTeams, tidSpiele, "IDGastTeam") && AddLink(tidLiga, tidSpiele, "IDLiga");
    }
};

class DatabaseTest : public ::testing::Test
{
protected:
    // The name Kickclock matches the temporary file Kickclock.db held by Db; the object has no Qt
    // owner, so the unique_ptr alone frees it.
    std::unique_ptr<TTestDB> Open()
    {
        return std::unique_ptr<TTestDB>(TDBLo::Create<TTestDB>(nullptr, QString("Kickclock")));
    }

    // table_info row values 1 and 2 are the column name and declared type, joined as in "ID
    // INTEGER"; a table that does not exist yields no rows and so an empty list.
    QStringList Columns(const QString &table)
    {
        QStringList names;
        QSqlQuery query(Db.Connection().Database());
        query.exec("PRAGMA table_info(" + table + ")");
        while (query.next())
            names.append(query.value(1).toString() + " " + query.value(2).toString());
        return names;
    }

    // FailedConnectionRegistersNothing removes this file before Open, which makes the connection
    // fail.
    TTempDatabase Db{"Kickclock.db"};
    // Collects the message requests shown while a test runs; several tests expect it to stay
    // empty.
    TMessageRecorder Messages;
};

TEST_F(DatabaseTest, StartUpConnectsAndRegistersTablesAndLinks)
{
    auto db = Open();
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(db->DBMS(), dbSQLite);
    EXPECT_EQ(db->DatabaseName(), "Kickclock");
    EXPECT_EQ(db->AdoConnection()->DatabaseName(), "Kickclock");
    ASSERT_NE(db->User(), nullptr);
    // Four tables come from DefineTables; the eight links are the four AddLink calls plus one
    // reverse entry each.
    EXPECT_EQ(db->TableInfoList().Count(), 4);
    EXPECT_EQ(db->LinkInfoList().Count(), 8);
    // The lookup ignores surrounding blanks and case: " spiele " answers 6001.
    EXPECT_EQ(db->FindTableID(" spiele "), tidSpiele);
    EXPECT_EQ(db->FindTableID("Nirgendwo"), -1);
    EXPECT_EQ(db->GetTableName(tidTags), "Tags");
    // An unknown id gives an empty name rather than failing.
    EXPECT_EQ(db->GetTableName(42), "");
    EXPECT_EQ(db->FindTableInfo(tidTags)->PublicName(), "Markierungen");
    EXPECT_EQ(db->FindTableInfo("Teams")->PublicName(), "Teams");
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

TEST_F(DatabaseTest, FailedConnectionRegistersNothing)
{
    // Without the file the connection fails, and neither tables nor links are registered.
    QFile::remove(Db.FileName());
    auto db = Open();
    EXPECT_FALSE(db->Connected());
    EXPECT_EQ(db->TableInfoList().Count(), 0);
    EXPECT_EQ(db->LinkInfoList().Count(), 0);
    EXPECT_FALSE(db->TableExists("Spiele"));
    EXPECT_FALSE(db->TableCreate("Spiele"));
    EXPECT_TRUE(Messages.Requests.isEmpty()) << "a failed connection is silent";
}

TEST_F(DatabaseTest, TablesAreCreatedWithIndicesAndChecked)
{
    auto db = Open();
    // Each table must be absent at first, creatable, then present, and must pass the structure
    // check without repair.
    for (const auto &info : db->TableInfoList()) {
        EXPECT_FALSE(db->TableExists(info->TableID));
        EXPECT_TRUE(db->TableCreate(info->TableName)) << info->TableName.toStdString();
        EXPECT_TRUE(db->TableExists(info->TableID));
        EXPECT_TRUE(db->CheckTableStructure(info->TableName, false));
    }
    // The five columns from the base definition come first, then the fields in the order Spiele
    // defines them.
    EXPECT_THAT(Columns("Spiele"), ElementsAre("ID INTEGER", "ENTRYDATE DATE", "ENTRYUSER VARCHAR(20)",
                                               "UPDATEDATE DATE", "UPDATEUSER VARCHAR(20)", "Bezeichnung VARCHAR(100)",
                                               "IDHomeTeam INTEGER", "IDGastTeam INTEGER", "IDLiga INTEGER"));
    // One index per link column, named table_column: the three links of Spiele and IDSpiele in
    // Tags; Teams and Liga get none.
    EXPECT_EQ(Db.Scalar("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type='index' "
                        "ORDER BY name)")
                  .toString(),
              "Spiele_IDGastTeam,Spiele_IDHomeTeam,Spiele_IDLiga,Tags_IDSpiele");
    EXPECT_FALSE(db->TableCreate("Nirgendwo"));
    // Dropping Liga succeeds once; the second drop fails and is the only call in this test that
    // records a message.
    EXPECT_TRUE(db->TableDelete("Liga"));
    EXPECT_FALSE(db->TableExists(tidLiga));
    EXPECT_FALSE(db->TableDelete("Liga"));
    EXPECT_EQ(Messages.Requests.size(), 1) << "dropping a missing table shows the statement's error";
}

TEST_F(DatabaseTest, StructureCheckAddsMissingColumns)
{
    // The pre-made Tags has ID and Kommentar from the definition plus Extra, which the definition
    // lacks.
    Db.Exec({"CREATE TABLE Tags (ID INTEGER PRIMARY KEY AUTOINCREMENT, Kommentar VARCHAR(100), Extra TEXT)"});
    auto db = Open();
    // Without repair the check reports the missing columns and leaves the table at three columns.
    EXPECT_FALSE(db->CheckTableStructure("Tags", false));
    EXPECT_EQ(Columns("Tags").size(), 3);
    EXPECT_TRUE(db->CheckTableStructure("Tags", true));
    // Repair adds the five missing columns, the four audit columns and IDSpiele, and keeps Extra:
    // 3 + 5 = 8.
    EXPECT_EQ(Columns("Tags").size(), 8);
    EXPECT_TRUE(db->CheckTableStructure("Tags", false));
    EXPECT_TRUE(db->CheckTableStructure("Spiele", false)) << "a table that cannot be read counts as correct";
}

TEST_F(DatabaseTest, LinksInBothDirections)
{
    auto db = Open();
    // The master column is matched without regard to case ("id" finds ID); FieldName(1) is the
    // master side and FieldName(2) the detail side.
    const TDBLinkInfo *toTags = db->GetLinkInfo(tidSpiele, "id", tidTags, _Link_1_N);
    ASSERT_NE(toTags, nullptr);
    EXPECT_EQ(toTags->FieldName(1), "ID");
    EXPECT_EQ(toTags->FieldName(2), "IDSpiele") << "an empty detail column is ID + master table";
    // The 1:N entry is named after the detail's public name, and its reverse after the master's.
    EXPECT_EQ(toTags->LinkName(), "Markierungen");
    const TDBLinkInfo *back = toTags->ConnectedLinkInfo();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->LinkType(), _Link_N_1);
    EXPECT_EQ(back->TableID(1), tidTags);
    EXPECT_EQ(back->FieldName(1), "IDSpiele");
    EXPECT_EQ(back->LinkName(), "Spiele");
    EXPECT_EQ(back->ConnectedLinkInfo(), toTags);
    // An empty column with the default type finds the reverse N:1 entry itself.
    EXPECT_EQ(db->GetLinkInfo(tidTags, "", tidSpiele), back);

    EXPECT_EQ(db->GetLinkInfo(tidTeams, "ID", tidSpiele)->FieldName(2), "IDHomeTeam") << "the first one";
    EXPECT_EQ(db->GetLinkInfo(tidTeams, "ID", tidSpiele, "idgastteam")->FieldName(2), "IDGastTeam");
    // Teams is the master of this link, so asking for N:1 from Teams finds nothing.
    EXPECT_EQ(db->GetLinkInfo(tidTeams, "ID", tidSpiele, "IDGastTeam", _Link_N_1), nullptr);
    // Name is not the master column of any link, and no link joins Teams and Tags.
    EXPECT_EQ(db->GetLinkInfo(tidTeams, "Name", tidSpiele), nullptr);
    EXPECT_EQ(db->GetLinkInfo(tidTeams, "", tidTags), nullptr);
}

TEST_F(DatabaseTest, LinkColumnsTakeTheTypeOfTheirMaster)
{
    auto db = Open();
    const TRWTableDef *games = db->FindTableInfo(tidSpiele)->TableDef.get();
    const TDBFieldInfo *homeTeam = games->GetFieldInfo("IDHomeTeam");
    EXPECT_EQ(homeTeam->FieldType, fcFloat) << "an auto-increment master gives the link field type";
    EXPECT_EQ(homeTeam->FieldSize, 10);
    const TDBFieldInfo *league = games->GetFieldInfo("IDLiga");
    EXPECT_EQ(league->FieldType, fcInteger) << "a plain master column passes its own type";
    EXPECT_EQ(league->FieldSize, 8);
}

TEST_F(DatabaseTest, JoinCreateFieldsAddsTheColumnsOfOtherTables)
{
    auto db = Open();
    TDAQuery query;
    // The query shares the database's connection so the created fields belong to a dataset on the
    // same file.
    query.SetConnection(db->DBConnection()->Connection());
    EXPECT_TRUE(db->JoinCreateFields(tidSpiele, &query, true, false));
    ASSERT_EQ(query.FieldCount(), 1);
    EXPECT_EQ(query.Fields(0)->FieldName(), "Name");
    EXPECT_EQ(query.Fields(0)->DisplayLabel(), "Heimteam");
    EXPECT_TRUE(db->JoinCreateFields(tidSpiele, &query, true, true));
    EXPECT_EQ(query.FieldCount(), 3);
    EXPECT_EQ(query.Fields(2)->FieldName(), "Name_2");
}

TEST_F(DatabaseTest, ImagePathComesFromTheIniFile)
{
    {
        // The inner scope destroys the QSettings, which writes the value to the file before Open
        // reads it.
        QSettings ini(DataDir() + "/" + ProgramName() + ".INI", QSettings::IniFormat);
        ini.setValue("Kickclock/ImagePath", "/bilder");
    }
    auto db = Open();
    EXPECT_EQ(db->ImagePath(), "/bilder");
}

TEST(UserTest, NameFromTheCommandLine)
{
    struct TCase
    {
        QStringList Arguments;
        // An empty Expected means the name taken from the account must remain.
        QString Expected; // empty: the account name stays
    };
    // The /USER: switch is matched without regard to case and its value is trimmed; an empty or
    // blank value and any other switch leave the account name.
    const TCase cases[] = {
        {{"kickclock", "/USER:Trainer"}, "Trainer"},
        {{"kickclock", "/user: Co Trainer "}, "Co Trainer"},
        {{"kickclock", "/USER:"}, ""},
        {{"kickclock", "/USER:  "}, ""},
        {{"kickclock", "/NAME:Trainer"}, ""},
    };
    for (const TCase &c : cases) {
        TRWUser user;
        const QString accountName = user.UserName();
        user.ReadCommandLine(c.Arguments);
        EXPECT_EQ(user.UserName(), c.Expected.isEmpty() ? accountName : c.Expected)
            << c.Arguments.join(' ').toStdString();
    }
    TRWUser user;
    // Without a command line the name is the system user name, or "unknown" if that is empty.
    EXPECT_EQ(user.UserName(), GetSystemUserName().isEmpty() ? QString("unknown") : GetSystemUserName());
}

TEST(UserTest, AdministratorNames)
{
    TDBUser user;
    // The name is trimmed; the level stays ulUser until ReadUserRights, although IsAdmin already
    // answers true for this name.
    user.SetUserName(" administrator ");
    EXPECT_EQ(user.UserName(), "administrator");
    EXPECT_EQ(user.UserLevel(), ulUser);
    EXPECT_TRUE(user.IsAdmin());
    EXPECT_TRUE(user.ReadUserRights());
    EXPECT_EQ(user.UserLevel(), ulAdmin);
    user.SetUserName("Trainer");
    // Renaming keeps the admin level read before, so IsAdmin stays true.
    EXPECT_TRUE(user.IsAdmin()) << "the level stays";
    // A fresh user with another name reads rights without becoming admin and has no DBUsername.
    TDBUser other;
    other.SetUserName("Trainer");
    EXPECT_TRUE(other.ReadUserRights());
    EXPECT_FALSE(other.IsAdmin());
    EXPECT_EQ(other.DBUsername, "");
}

} // namespace
