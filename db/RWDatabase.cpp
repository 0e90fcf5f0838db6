/*
 * Connects the program's database with the user's login and checks a table's real columns against
 * its declared definition, adding the missing ones when asked. The columns are read from a two-row
 * probe query shaped by the connection's SQL dialect. The data-access subclass installs its
 * connection on construction and passes it each new database name.
 */
#include "RWDatabase.h"

#include "RWUtils.h"

namespace {

// The column names of a table, read from its first rows; empty when the table
// cannot be read.
std::optional<QStringList> ReadColumnNames(TDAConnection *connection, const QString &tableName)
{
    const TSQLDialect &dialect = SQLDialect(GetDBMS(connection));
    // The row limit goes before the column list or after the table name, depending on the dialect;
    // an empty top clause adds no space, and trimmed() drops the trailing space when the limit
    // clause is empty.
    const QString top = dialect.TopClause(2);
    const QString sql = QStringLiteral("SELECT %1* FROM %2 %3")
                            .arg(top.isEmpty() ? top : top + ' ', tableName, dialect.LimitClause(2))
                            .trimmed();
    TDAQuery query;
    query.SetConnection(connection);
    query.SetSQL(sql);
    try {
        query.Open();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    QStringList names;
    for (int i = 0; i < query.FieldCount(); ++i)
        names.append(query.Fields(i)->FieldName());
    return names;
}

} // namespace

bool TRWDatabase::Connect()
{
    // The name is settled before the connected check, so a failing name returns false even when
    // the connection is already open.
    if (!DBConnection() || !InitDatabaseName())
        return false;
    if (DBConnection()->Connected())
        return true;
    return DBConnection()->Connect(User()->DBUsername, User()->DBPassword);
}

bool TRWDatabase::CheckTableStructure(const QString &pTableName, bool pRepair)
{
    if (!DBConnection() || !DBConnection()->Connected())
        return true;
    const TDBTableInfo *info = FindTableInfo(pTableName);
    const std::optional<QStringList> columns = ReadColumnNames(DBConnection()->Connection(), pTableName);
    if (!info || !info->TableDef || !columns)
        return true;
    TDBFieldInfoList missing;
    for (const auto &field : info->TableDef->FieldInfoList()) {
        // Column names are compared case-insensitively, so "Name" in the definition matches a
        // "NAME" column.
        if (!columns->contains(field->FieldName, Qt::CaseInsensitive) && !field->HasOption(_fldOptCalc)
            && !field->HasOption(_fldOptLinked))
            missing.AddField(*field);
    }
    if (missing.Count() == 0)
        return true;
    // With missing columns and no pRepair the result is false; with pRepair it is whatever adding
    // the columns returns.
    return pRepair
           && DBConnection()->TableAddFields(pTableName, missing, info->TableDef->IdentFieldName, AutoIncSupported);
}

TRWDBAdo::TRWDBAdo(QObject *AOwner, const QString &pDatabaseName) : TRWDatabase(AOwner, pDatabaseName)
{
    SetDBConnection(std::make_unique<TDBConnectionAdo>());
}

bool TRWDBAdo::InitDatabaseName()
{
    if (!IsBlank(DefaultDatabaseName())) {
        SetDatabaseName(DefaultDatabaseName());
        return true;
    }
    return !IsBlank(AdoConnection()->ConnectionString());
}

void TRWDBAdo::DatabaseNameChanged()
{
    AdoConnection()->SetDatabaseName(DatabaseName());
}
