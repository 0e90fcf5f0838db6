/*
 * Builds the database connection and the table DDL on top of the platform connection held in
 * FConnection. The base TDBConnection answers every request with a neutral stub, and
 * TDBConnectionAdo overrides them. A connection string is made from an explicit string, a .UDL or
 * .DSN file beside the program, a .db file in the data folder, or an ODBC source name, in that
 * order. Statements all pass through ExecSQL to the virtual DoExecSQL, so DDL failures are
 * reported in one place. Column definitions come from the field list and the engine's SQL dialect.
 */
#include "RWDBConnections.h"

#include "RWDBTool.h"
#include "RWMessages.h"
#include "RWProgram.h"
#include "RWUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The file of that name in the folder, found without regard to case; the exact
// name when none exists.
QString FindFile(const QString &dir, const QString &fileName)
{
    // The name is a pattern for entryList, and without QDir::CaseSensitive the match ignores case.
    // So "kunden.udl" finds "Kunden.UDL", and the first hit wins.
    const QStringList found = QDir(dir).entryList({fileName}, QDir::Files);
    return dir + '/' + (found.isEmpty() ? fileName : found.first());
}

QString ExceptionText(const std::exception &e)
{
    // The framework's own errors carry a ready message; any other exception's what() is decoded
    // with the local 8-bit codec.
    if (const auto *own = dynamic_cast<const ERWError *>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QString RedirectFileName(const QString &pDatabaseName)
{
    // completeBaseName drops the folder and the last suffix, so "C:/Daten/Kunden.mdb" gives
    // "Kunden".
    const QString baseName = QFileInfo(pDatabaseName).completeBaseName();
    // .UDL is tried first, so when both files exist the .DSN file is never used.
    for (const QString &extension : {QStringLiteral(".UDL"), QStringLiteral(".DSN")}) {
        const QString fileName = FindFile(ProgramDir(), baseName + extension);
        if (QFileInfo::exists(fileName))
            return fileName;
    }
    return QString();
}

TDBConnection::TDBConnection() : FConnection(std::make_unique<TDAConnection>())
{
}

TDBConnection::~TDBConnection() = default;

// The base class cannot open anything, so connecting always fails here.
bool TDBConnection::Connect(const QString &, const QString &)
{
    return false;
}

TDAQuery *TDBConnection::CreateDataset(QObject *)
{
    return nullptr;
}

QStringList TDBConnection::GetTableNames()
{
    return {};
}

bool TDBConnection::PrepareDataset(TDAQuery *)
{
    // With nothing to prepare, the base reports success.
    return true;
}

bool TDBConnection::TableAddFields(const QString &, const TDBFieldInfoList &, const QString &, bool)
{
    return false;
}

bool TDBConnection::TableCreate(const QString &, const TDBFieldInfoList &, const QString &, bool)
{
    return false;
}

// With no indices to create, the base reports success.
bool TDBConnection::TableCreateIndices(const QString &, const TDBFieldInfoList &)
{
    return true;
}

bool TDBConnection::TableExists(const QString &pTableName)
{
    // Subclasses may map the name first; the base GetTableNames is empty, so this is false unless
    // overridden.
    const QString name = NormalizeTableName(pTableName);
    return GetTableNames().contains(name, Qt::CaseInsensitive);
}

bool TDBConnection::TableDelete(const QString &pTableName)
{
    // A blank name fails without a statement; any other name is placed into the SQL text as it is.
    if (IsBlank(pTableName))
        return false;
    return ExecSQL(QStringLiteral("DROP TABLE %1").arg(pTableName));
}

void TDBConnection::Disconnect()
{
    // Close runs only on an open connection, so a second Disconnect does nothing.
    if (Connected())
        FConnection->Close();
}

bool TDBConnection::DoExecSQL(const QString &)
{
    return false;
}

TDBConnectionAdo::TDBConnectionAdo() = default;

void TDBConnectionAdo::SetConnectionString(const QString &value)
{
    // Setting the same value keeps the connection open; any change closes it first so it never
    // runs on old settings.
    if (value == FConnectionString)
        return;
    Disconnect();
    FConnectionString = value;
    // A blank value leaves the database name in place. Setting "" therefore falls back to the
    // name-based rules in BuildConnectionString.
    if (!IsBlank(value))
        FDatabaseName.clear();
}

void TDBConnectionAdo::SetDatabaseName(const QString &value)
{
    if (value == FDatabaseName)
        return;
    Disconnect();
    FDatabaseName = value;
    if (!IsBlank(value))
        FConnectionString.clear();
}

QString TDBConnectionAdo::BuildConnectionString() const
{
    if (!IsBlank(FConnectionString))
        return FConnectionString;
    if (IsBlank(FDatabaseName))
        return QString();
    const QString redirectFile = RedirectFileName(FDatabaseName);
    // The .db candidate keeps only the base name: "X:/a/Kunden.mdb" becomes DataDir() +
    // "/Kunden.db".
    const QString databaseFile = DataDir() + '/' + QFileInfo(FDatabaseName).completeBaseName() + QStringLiteral(".db");
    // A .UDL file's content is the connection string, while a .DSN file is referenced by path.
    if (redirectFile.endsWith(QLatin1String(".UDL"), Qt::CaseInsensitive))
        return ReadUDLConnectionString(redirectFile);
    if (!redirectFile.isEmpty())
        return QStringLiteral("FileDSN=") + redirectFile + ';';
    // Example: with no redirect file and Kunden.db in the data folder, the result is
    // "Provider=SQLite;Data Source=<DataDir>/Kunden.db".
    if (QFileInfo::exists(databaseFile))
        return QStringLiteral("Provider=SQLite;Data Source=") + databaseFile;
    return QStringLiteral("Provider=MSDASQL.1;Data Source=") + FDatabaseName;
}

bool TDBConnectionAdo::Connect(const QString &pUserName, const QString &pPassword)
{
    // The concatenation is blank only when both settings are blank.
    if (IsBlank(FDatabaseName + FConnectionString))
        return false;
    try {
        FConnection->SetConnectionString(BuildConnectionString());
        return FConnection->Open(pUserName, pPassword);
    } catch (const std::exception &) {
        // Errors while reading a .UDL file or opening the connection only give false, with no
        // message to the user.
        return false;
    }
}

bool TDBConnectionAdo::DoExecSQL(const QString &pStatement)
{
    // A closed connection fails silently, without a message.
    if (!Connected())
        return false;
    try {
        FConnection->Execute(pStatement);
        return true;
    } catch (const std::exception &e) {
        ShowError(ExceptionText(e) + QStringLiteral("\n\n") + pStatement);
        return false;
    }
}

TDAQuery *TDBConnectionAdo::CreateDataset(QObject *AOwner)
{
    auto *query = new TDAQuery(AOwner);
    // The result is ignored because the query just made is never null.
    PrepareDataset(query);
    return query;
}

bool TDBConnectionAdo::PrepareDataset(TDAQuery *pDataset)
{
    if (!pDataset)
        return false;
    // The order matters: close first, then rebind, then clear the old SQL, so the query never runs
    // old text on the new connection.
    pDataset->Close();
    pDataset->SetConnection(FConnection.get());
    pDataset->ClearSQL();
    return true;
}

QStringList TDBConnectionAdo::GetTableNames()
{
    return Connected() ? GetTableNameList(FConnection.get()) : QStringList();
}

bool TDBConnectionAdo::TableExists(const QString &pTableName)
{
    if (!Connected())
        return false;
    // Linked tables count too, and names compare without case; NormalizeTableName is not applied
    // here.
    return GetTableNames().contains(pTableName, Qt::CaseInsensitive)
           || GetLinkedTableNames(FConnection.get()).contains(pTableName, Qt::CaseInsensitive);
}

QStringList TDBConnectionAdo::ColumnDefinitions(const TDBFieldInfoList &pFields, const QString &pIdentFieldName,
                                                bool pAutoIncSupported) const
{
    const TSQLDialect &dialect = SQLDialect(GetDBMS(FConnection.get()));
    QStringList columns;
    for (const auto &info : pFields) {
        // Calculated fields have no stored column and get no DDL.
        if (info->HasOption(_fldOptCalc))
            continue;
        // Link fields take the connection's link type, and other fields take the registry's
        // dataset type.
        const int fieldType =
            info->IsLinkField ? GetConnectionLinkFieldType(FConnection.get()) : info->DatasetFieldType();
        QString column = GetFieldTypeSQL(FConnection.get(), info->FieldName, fieldType, qint16(info->FieldSize),
                                         qint16(info->FieldDecimals), pAutoIncSupported);
        // One unmappable field empties the whole result, and callers treat an empty result as
        // failure.
        if (column.isEmpty())
            return {};
        // When the dialect's auto-increment type already declares the key, a second key suffix is
        // left off.
        const bool declaresKey = dialect.AutoIncDeclaresKey() && fieldType == fcAutoInc && pAutoIncSupported;
        if (!IsBlank(pIdentFieldName) && pIdentFieldName.compare(info->FieldName, Qt::CaseInsensitive) == 0
            && !declaresKey)
            column += dialect.PrimaryKeySuffix();
        columns.append(column);
    }
    return columns;
}

QString TDBConnectionAdo::BuildFieldList(const TDBFieldInfoList &pFields, const QString &pIdentFieldName,
                                         bool pAutoIncSupported) const
{
    return ColumnDefinitions(pFields, pIdentFieldName, pAutoIncSupported).join(QStringLiteral(", "));
}

bool TDBConnectionAdo::TableCreate(const QString &pTableName, const TDBFieldInfoList &pFields,
                                   const QString &pIdentFieldName, bool pAutoIncSupported)
{
    // The list is empty when a type has no SQL or every field is calculated, so no CREATE TABLE is
    // sent.
    const QString fieldList = BuildFieldList(pFields, pIdentFieldName, pAutoIncSupported);
    if (fieldList.isEmpty())
        return false;
    return ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(pTableName, fieldList));
}

bool TDBConnectionAdo::TableAddFields(const QString &pTableName, const TDBFieldInfoList &pFields,
                                      const QString &pIdentFieldName, bool pAutoIncSupported)
{
    const QStringList columns = ColumnDefinitions(pFields, pIdentFieldName, pAutoIncSupported);
    if (columns.isEmpty())
        return false;
    // The dialect decides whether the columns go in one statement or several. The first failure
    // stops the loop, and columns added before it stay added.
    for (const QString &statement : SQLDialect(GetDBMS(FConnection.get())).AddColumnsStatements(pTableName, columns)) {
        if (!ExecSQL(statement))
            return false;
    }
    return true;
}

bool TDBConnectionAdo::TableCreateIndices(const QString &pTableName, const TDBFieldInfoList &pFields)
{
    const TSQLDialect &dialect = SQLDialect(GetDBMS(FConnection.get()));
    for (const auto &info : pFields) {
        if (!info->HasOption(_fldOptIndex))
            continue;
        const QString indexName = dialect.IndexName(pTableName, info->FieldName);
        // The field leads and its IndexedWith columns follow: "Name" with {"Vorname"} gives
        // "(Name, Vorname)".
        const QString columns = (QStringList{info->FieldName} + info->IndexedWith).join(QStringLiteral(", "));
        // The first failing index stops the loop; indices created before it remain.
        if (!ExecSQL(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(indexName, pTableName, columns)))
            return false;
    }
    return true;
}
