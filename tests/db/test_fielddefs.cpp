// Table and field definitions, and the field objects made from them.
#include "DBTestSupport.h"
#include "RWDBField.h"
#include "RWDBTableDef.h"
#include "RWDBTool.h"

#include <QLocale>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Collects the names of the query's field objects by index, so the tests can compare the order in
// which CreateFields added them.
QStringList FieldNames(const TDAQuery &query)
{
    QStringList names;
    for (int i = 0; i < query.FieldCount(); ++i)
        names.append(query.Fields(i)->FieldName());
    return names;
}

// Size 5 gives a small integer and size 6 a full integer, so the boundary between the two kinds
// lies between those sizes.
TEST(FieldDefinitionTest, IntegerSizeDecidesTheKind)
{
    TRWTableDefLo definition;
    EXPECT_EQ(definition.AddIntField("A", 5)->FieldType, fcSmallInt);
    EXPECT_EQ(definition.AddIntField("B", 6)->FieldType, fcInteger);
}

TEST(FieldDefinitionTest, LabelsOptionsAndCopies)
{
    // A label of only blanks falls back to the field name.
    TRWTableDefLo definition;
    EXPECT_EQ(definition.AddStrField("Name", 50, {}, QString(), "  ")->FieldLabel, "Name");
    TDBFieldInfo *calc = definition.AddStrField("Summe", 10, {_fldOptCalc});
    EXPECT_TRUE(calc->HasOption(_fldOptProtected)) << "calculated fields are protected";
    TDBFieldInfo *choice = definition.AddStrField("Art", 5, {}, QStringList{"a", "b"}, "Art der Sache", 5);
    EXPECT_EQ(choice->FieldValueCount(), 2);
    EXPECT_EQ(definition.AddPercentField("Anteil")->DatasetFieldType(), int(TDAFieldType::ftFloat));
    // Lookup by name ignores case: "ART" finds Art at index 2, after Name at 0 and Summe at 1.
    EXPECT_EQ(definition.FieldInfoList().ItemIndexByName("ART"), 2);
    EXPECT_EQ(definition.FieldInfoList().ItemByName("fehlt"), nullptr);

    // AddField of an existing definition makes a separate object that carries the label and the
    // value list of the source.
    TDBFieldInfoList copies;
    TDBFieldInfo *copy = copies.AddField(*choice);
    EXPECT_NE(copy, choice);
    EXPECT_EQ(copy->FieldLabel, "Art der Sache");
    EXPECT_EQ(copy->FieldValueList, choice->FieldValueList);

    // A type code with no registered kind maps to dataset type 0.
    TDBFieldInfo unregistered;
    unregistered.FieldType = 99;
    EXPECT_EQ(unregistered.DatasetFieldType(), 0);
}

TEST(FieldDefinitionTest, BaseDefinitionHasIdentAndAuditColumns)
{
    // IdentFieldName stays empty until DefineFields fills it in.
    TRWTableDef definition;
    EXPECT_EQ(definition.IdentFieldName, "");
    ASSERT_TRUE(definition.DefineFields());
    EXPECT_EQ(definition.IdentFieldName, "ID");
    // Each column is written as "name:type code:size:label", so one comparison covers all four
    // properties of the five base columns.
    QStringList columns;
    for (const auto &info : definition.FieldInfoList())
        columns.append(QString("%1:%2:%3:%4")
                           .arg(info->FieldName)
                           .arg(info->FieldType)
                           .arg(info->FieldSize)
                           .arg(info->FieldLabel));
    EXPECT_THAT(columns, ElementsAre("ID:14:10:ID", "ENTRYDATE:9:8:Anlagedatum", "ENTRYUSER:1:20:angelegt durch",
                                     "UPDATEDATE:9:8:Änderungsdatum", "UPDATEUSER:1:20:geändert durch"));

    // Excluding TblOptPrefixDates drops the four audit columns, so only ID remains.
    TRWTableDef withoutAudit;
    withoutAudit.Options.Exclude(TblOptPrefixDates);
    ASSERT_TRUE(withoutAudit.DefineFields());
    EXPECT_EQ(withoutAudit.FieldInfoList().Count(), 1);

    // A link field is stored with type fcFloat and size 10, is marked as a link, and gains the
    // index option in addition to the options passed in; the last argument becomes its Hint.
    TDBFieldInfo *link = definition.AddLinkField("IDTeam", {_fldOptRequired}, QString(), 0, "Team");
    EXPECT_EQ(link->FieldType, fcFloat);
    EXPECT_EQ(link->FieldSize, 10);
    EXPECT_TRUE(link->IsLinkField);
    EXPECT_TRUE(link->HasOption(_fldOptIndex));
    EXPECT_TRUE(link->HasOption(_fldOptRequired));
    EXPECT_EQ(link->Hint, "Team");
    EXPECT_EQ(definition.GetFieldInfo("idteam"), link);
}

TEST(FieldDefinitionTest, FilterItems)
{
    TDBFilterItem item;
    item.Name = "Heim";
    item.FieldName = "IDHomeTeam";
    item.Value = 7;
    EXPECT_TRUE(item.Active);
    TDBFilterList filters;
    // Add stores a copy, so SetExpression, which clears FieldName and Value on the local item,
    // leaves the listed entry untouched. ItemByName trims the name and ignores its case.
    filters.Add(item);
    item.SetExpression("Datum > 0");
    EXPECT_EQ(item.FieldName, "");
    EXPECT_TRUE(item.Value.isNull());
    EXPECT_EQ(filters.ItemByName(" heim ")->FieldName, "IDHomeTeam") << "the list holds a copy";
}

class CreateFieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table has the five base columns plus IDMatch, Kommentar and Wert, and holds one row.
        // The definition also declares Kurz, which is calculated and has no column in the table.
        Db.Exec({"CREATE TABLE Tags (ID INTEGER PRIMARY KEY AUTOINCREMENT, ENTRYDATE DATE, ENTRYUSER VARCHAR(20), "
                 "UPDATEDATE DATE, UPDATEUSER VARCHAR(20), IDMatch INTEGER, Kommentar VARCHAR(100), Wert DOUBLE)",
                 "INSERT INTO Tags (IDMatch, Kommentar, Wert) VALUES (3, 'Tor', 12.5)"});
        // DefineFields must run first so that ID and the audit columns come before the added
        // fields, in the order the tests expect.
        ASSERT_TRUE(Definition.DefineFields());
        Definition.AddLinkField("IDMatch", {_fldOptRequired});
        Definition.AddStrField("Kommentar", 100, {}, QString(), "Kommentar zum Tag", 30);
        Definition.AddPercentField("Wert", {_fldOptReadOnly}, QString(), 8);
        Definition.AddStrField("Kurz", 10, {_fldOptCalc}, QString(), QString(), 10);
        Query.SetConnection(&Db.Connection());
        Query.SetSQL("SELECT * FROM Tags");
    }

    TTempDatabase Db;
    TRWTableDef Definition;
    TDAQuery Query;
};

TEST_F(CreateFieldsTest, FieldObjectsCarryTheDefinition)
{
    // Field objects follow the order of the definition, including the calculated Kurz that has no
    // table column.
    ASSERT_TRUE(Definition.FieldInfoList().CreateFields(&Query, true));
    EXPECT_THAT(FieldNames(Query), ElementsAre("ID", "ENTRYDATE", "ENTRYUSER", "UPDATEDATE", "UPDATEUSER", "IDMatch",
                                               "Kommentar", "Wert", "Kurz"));
    Query.Open();
    const TDAField *link = Query.FieldByName("IDMatch");
    EXPECT_EQ(link->DataType(), TDAFieldType::ftInteger) << "link columns are integers on SQLite";
    EXPECT_TRUE(link->Required());
    EXPECT_FALSE(link->Visible());
    const TDAField *comment = Query.FieldByName("Kommentar");
    EXPECT_EQ(comment->DisplayLabel(), "Kommentar zum Tag");
    EXPECT_EQ(comment->Size(), 100);
    EXPECT_EQ(comment->DisplayWidth(), 30);
    EXPECT_TRUE(comment->Visible());
    EXPECT_EQ(comment->FieldInfo(), Definition.GetFieldInfo("Kommentar"));
    const TDAField *percent = Query.FieldByName("Wert");
    EXPECT_TRUE(percent->ReadOnly());
    // Wert (12.5) is shown in the current locale with two decimals and a trailing " %", for
    // example "12.50 %" in the C locale.
    EXPECT_EQ(percent->DisplayText(), QLocale().toString(12.5, 'f', 2) + " %");
    EXPECT_TRUE(Query.FieldByName("Kurz")->Calculated());
    EXPECT_EQ(Query.FieldByName("ENTRYDATE")->DataType(), TDAFieldType::ftDate);
}

TEST_F(CreateFieldsTest, NamesArePrefixedAndMadeUnique)
{
    ASSERT_TRUE(Definition.FieldInfoList().CreateFields(&Query, false));
    ASSERT_TRUE(
        Definition.FieldInfoList().CreateFields(&Query, QStringList{"ID", "Kommentar", "Fehlt"}, false, "Anzeige"));
    ASSERT_TRUE(Definition.FieldInfoList().CreateFields(&Query, QStringList{"ID", "Kommentar"}, true));
    // The first call left eight fields at indices 0 to 7. The later calls add exactly three
    // fields, so the undefined name Fehlt creates nothing, and names already taken get the
    // suffixes _1 and _2.
    EXPECT_THAT(FieldNames(Query).mid(8), ElementsAre("ID_1", "Kommentar_1", "Kommentar_2"));
    EXPECT_EQ(Query.FieldByName("ID_1")->DisplayLabel(), "Anzeige");

    TDAQuery joined;
    joined.SetConnection(&Db.Connection());
    // The prefix "Tags" is joined to the column name with an underscore, and "Tag" becomes the
    // display label.
    ASSERT_TRUE(Definition.FieldInfoList().CreateFields(&joined, false, "Tags", "Tag"));
    EXPECT_EQ(FieldNames(joined).first(), "Tags_ID");
    EXPECT_EQ(joined.Fields(0)->DisplayLabel(), "Tag");
}

TEST_F(CreateFieldsTest, UnknownTypeCodeIsReportedAndTheOthersStillMade)
{
    TMessageRecorder messages;
    TRWTableDefLo definition;
    definition.AddField("Seltsam", 99, 1, 0);
    definition.AddStrField("Kommentar", 100);
    // The unknown code makes the call return false and shows one message, but creation goes on, so
    // Kommentar is still made.
    EXPECT_FALSE(definition.FieldInfoList().CreateFields(&Query, false));
    EXPECT_THAT(FieldNames(Query), ElementsAre("Kommentar"));
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests[0].Text, "Feldtyp 99 konnte nicht initialisiert werden!");
}

TEST(CreateFieldsOnMySQLTest, BooleansBecomeSmallIntegers)
{
    TDAConnection connection;
    // A fake MySQL connection string is enough to show how the type mapping differs: on MySQL a
    // boolean becomes a small integer.
    connection.SetConnectionString(FakeConnectionString("MySQL"));
    ASSERT_TRUE(connection.Open());
    TDAQuery query;
    query.SetConnection(&connection);
    TRWTableDefLo definition;
    definition.AddBooleanField("Aktiv");
    ASSERT_TRUE(definition.FieldInfoList().CreateFields(&query, false));
    EXPECT_EQ(query.Fields(0)->DataType(), TDAFieldType::ftSmallint);
}

// Stands for a dataset wrapper that owns its query.
class TChangeListener : public QObject, public IRWFieldChangeListener
{
public:
    // Records each change report in order of arrival.
    void FieldChanged(TDAField *Sender) override { Changed.append(Sender->FieldName()); }
    QStringList Changed;
};

TEST_F(CreateFieldsTest, FieldChangesReachTheOwnerOfTheDataset)
{
    TChangeListener owner;
    // The query's QObject parent is the listener, so field changes can reach the owner, and the
    // owner deletes the query.
    auto *query = new TDAQuery(&owner);
    query->SetConnection(&Db.Connection());
    query->SetSQL("SELECT * FROM Tags");
    ASSERT_TRUE(Definition.FieldInfoList().CreateFields(query, false));
    query->Open();
    query->Edit();
    query->FieldByName("Kommentar")->SetValue("Ecke");
    query->FieldByName("IDMatch")->SetValue(4);
    query->FieldByName("ID")->SetValue(1) /* a plain auto-increment field reports nothing */;
    EXPECT_THAT(owner.Changed, ElementsAre("Kommentar", "IDMatch"));
}

} // namespace
