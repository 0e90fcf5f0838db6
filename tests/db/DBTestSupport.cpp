/*
 * Provides a temporary SQLite database file for a test, plus a fake data access provider.
 * TTempDatabase creates an empty file, opens a connection on it, and turns failing statements and
 * queries into test failures without stopping the test. The fake provider is registered once per
 * process, on the first call to FakeConnectionString. It opens without a real database and answers
 * type lists chosen by the DBMS name in the connection string.
 */
#include "DBTestSupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

TTempDatabase::TTempDatabase(const QString &fileName) : FFileName(ProgramDir.FilePath(fileName))
{
    QFile file(FFileName);
    // Opening a QFile WriteOnly also truncates it, so an existing file with this name is emptied.
    file.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
    file.close();
    FConnection.SetConnectionString(ConnectionString());
    // EXPECT records a failed open, but the object is still built.
    EXPECT_TRUE(FConnection.Open());
}

// Each statement runs even after an earlier one fails, and each failure is reported with its own
// statement.
void TTempDatabase::Exec(const QStringList &statements)
{
    for (const QString &statement : statements) {
        try {
            FConnection.Execute(statement);
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << statement.toStdString() << ": " << e.what();
        }
    }
}

// Reads only the first column of the first row. A failed exec or an empty result gives an invalid
// QVariant and a failure.
QVariant TTempDatabase::Scalar(const QString &sql)
{
    QSqlQuery query(FConnection.Database());
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return QVariant();
    }
    return query.value(0);
}

namespace {

// The third value is true only for "int identity" and "int unsigned auto_increment". Any other
// name, including an empty one, gets the last list.
QList<TDAProviderTypeRow> FakeProviderTypes(const QString &dbmsName)
{
    if (dbmsName == "MS Jet")
        return {{"Short", "", false},
                {"Long", "", false},
                {"Single", "", false},
                {"Double", "", false},
                {"Currency", "", false},
                {"DateTime", "", false},
                {"Bit", "", false},
                {"Byte", "", false},
                {"LongText", "", false},
                {"VarChar", "max length", false},
                {"Decimal", "precision,scale", false}};
    if (dbmsName == "Microsoft SQL Server")
        return {{"int", "", false},
                {"int identity", "", true},
                {"smallint", "", false},
                {"bit", "", false},
                {"varchar", "max length", false},
                {"char", "length", false},
                {"text", "", false},
                {"datetime", "", false},
                {"decimal", "precision,scale", false},
                {"numeric", "precision,scale", false},
                {"float", "", false}};
    return {{"bit", "", false},        {"tinyint", "", false},
            {"smallint", "", false},   {"int", "", false},
            {"integer", "", false},    {"int unsigned auto_increment", "", true},
            {"double", "", false},     {"decimal", "precision,scale", false},
            {"date", "", false},       {"time", "", false},
            {"datetime", "", false},   {"varchar", "length", false},
            {"char", "length", false}, {"text", "", false},
            {"longtext", "", false}};
}

class TFakeProvider : public IDAProvider
{
public:
    explicit TFakeProvider(const QString &dbmsName) : FDBMSName(dbmsName) {}

    // The assignment's value is returned, so Open always succeeds.
    bool Open(const TDAConnectionString &, const QString &, const QString &) override { return FOpen = true; }
    void Close() override { FOpen = false; }
    bool IsOpen() const override { return FOpen; }
    // A default QSqlDatabase is not connected, so no SQL can run through this provider.
    QSqlDatabase Database() const override { return QSqlDatabase(); }
    std::optional<QString> Property(const QString &name) const override
    {
        if (name == "DBMS Name")
            return FDBMSName;
        if (name == "Provider Name")
            return QString("KCFake");
        return std::nullopt;
    }
    QList<TDATableRow> Tables() const override { return {}; }
    QList<TDAProviderTypeRow> ProviderTypes() const override { return FakeProviderTypes(FDBMSName); }
    // Values are passed through unchanged for every field type.
    QVariant StoredValue(TDAFieldType, const QVariant &value) const override { return value; }

private:
    QString FDBMSName;
    bool FOpen = false;
};

bool RegisterFakeProvider()
{
    // The factory returns null for the connection string of any other provider.
    RegisterDAProvider([](const TDAConnectionString &connectionString) -> std::unique_ptr<IDAProvider> {
        if (connectionString.Value("Provider") != "KCFake")
            return nullptr;
        return std::make_unique<TFakeProvider>(connectionString.Value("DBMS"));
    });
    return true;
}

} // namespace

QString FakeConnectionString(const QString &dbmsName)
{
    // A function-local static is initialised once, so registration happens only on the first call.
    // Q_UNUSED silences the unused-variable warning.
    static const bool registered = RegisterFakeProvider();
    Q_UNUSED(registered);
    // For example, "MS Jet" gives "Provider=KCFake;DBMS=MS Jet", which the factory reads back
    // through Value.
    return "Provider=KCFake;DBMS=" + dbmsName;
}
