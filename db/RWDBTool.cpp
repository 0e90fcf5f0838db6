/*
 * Answers questions about a TDAConnection and builds column definitions from field type codes. The
 * database kind comes from the connection's "DBMS Name" property through the SQL dialect. The
 * dialect supplies fixed column types, quoting and text suffixes. Where it has no fixed type, the
 * provider-types schema rowset is searched for the first matching candidate name. Table lists
 * filter the tables rowset by type, and the ODBC test on the provider name decides which
 * connection properties are read. A separate path reads a UDL file, takes its first non-comment
 * line after the header and substitutes the stored Jet password.
 */
#include "RWDBTool.h"

#include "RWDBFieldInfo.h"
#include "RWUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>
#include <QTextStream>
#include <QUuid>

namespace {

const QString JetPasswordEntry = QStringLiteral("Jet OLEDB:Database Password");
const QString StoredJetPassword = QStringLiteral("36p4!rdKV");

// Gives an empty string both for a null connection and for a property the provider lacks, so
// callers need not tell the two apart.
QString ConnectionProperty(const TDAConnection *pConnection, const QString &name)
{
    if (!pConnection)
        return QString();
    return pConnection->Property(name).value_or(QString());
}

// These are the codes that get the dialect's text column suffix in GetFieldTypeSQL.
bool IsTextCode(int fieldType)
{
    return fieldType == fcString || fieldType == fcWideString || fieldType == fcMemo || fieldType == fcWideMemo;
}

} // namespace

TDBMS GetDBMS(const QString &pDBMSName)
{
    return SQLDialectOfDBMSName(pDBMSName).Kind();
}

TDBMS GetDBMS(const TDAConnection *pConnection)
{
    // A null or closed connection yields dbUnknown without asking for the name.
    return pConnection && pConnection->Connected() ? GetDBMS(GetDBMSName(pConnection)) : dbUnknown;
}

QString GetDBMSName(const TDAConnection *pConnection)
{
    if (!pConnection)
        return QString();
    // An empty optional means the provider lacks the property, and then the provider name stands
    // in; a present but empty string is returned as it is.
    if (const auto name = pConnection->Property(QStringLiteral("DBMS Name")))
        return *name;
    return GetProviderName(pConnection);
}

int GetConnectionLinkFieldType(const TDAConnection *pConnection)
{
    return SQLDialect(GetDBMS(pConnection)).LinkFieldType();
}

QString QuoteFieldName(TDBMS pDBMS, const QString &pFieldName)
{
    return SQLDialect(pDBMS).QuoteFieldName(pFieldName);
}

QString FindProviderType(const TDAConnection *pConnection, const QStringList &pTypeNames, int pFieldSize,
                         int pFieldDecimals, bool pAutoUnique)
{
    if (!pConnection || !pConnection->Connected())
        return QString();
    // Candidates are tried in the caller's order of preference, each against all rows, so the
    // first candidate the provider offers wins, not the first row.
    const QList<TDAProviderTypeRow> rows = pConnection->SchemaProviderTypes();
    for (const QString &candidate : pTypeNames) {
        for (const TDAProviderTypeRow &row : rows) {
            // Names compare without regard to case; with pAutoUnique set, a row whose type cannot
            // generate unique values is passed over.
            if (row.TYPE_NAME.compare(candidate, Qt::CaseInsensitive) != 0 || (pAutoUnique && !row.AUTO_UNIQUE_VALUE))
                continue;
            QStringList values;
            // Each comma-separated creation parameter adds one value, in order. Example:
            // "precision,scale" with size 10 and decimals 2 gives NUMERIC(12,2), since precision
            // is size plus decimals; "max length" with size 40 gives VARCHAR(40). Length and
            // precision are dropped when the size is 0 or less, while scale is always written,
            // even as 0; unknown parameters are dropped.
            for (const QString &param : row.CREATE_PARAMS.split(',', Qt::SkipEmptyParts)) {
                const bool isLength = param.compare(QLatin1String("LENGTH"), Qt::CaseInsensitive) == 0
                                      || param.compare(QLatin1String("MAX LENGTH"), Qt::CaseInsensitive) == 0;
                if (isLength && pFieldSize > 0)
                    values.append(QString::number(pFieldSize));
                else if (param.compare(QLatin1String("PRECISION"), Qt::CaseInsensitive) == 0 && pFieldSize > 0)
                    values.append(QString::number(pFieldSize + pFieldDecimals));
                else if (param.compare(QLatin1String("SCALE"), Qt::CaseInsensitive) == 0)
                    values.append(QString::number(pFieldDecimals));
            }
            // The provider's own spelling of the name is returned; without any values there are no
            // parentheses.
            return values.isEmpty() ? row.TYPE_NAME : row.TYPE_NAME + '(' + values.join(',') + ')';
        }
    }
    // Empty when the connection is closed or no candidate is offered.
    return QString();
}

QString GetProviderTypeName(const TDAConnection *pConnection, int pFieldType, int pFieldSize, int pFieldDecimals,
                            bool pAutoIncSupported)
{
    // Without auto-increment support the field is treated as a plain integer of size 10.
    if (pFieldType == fcAutoInc && !pAutoIncSupported) {
        pFieldType = fcInteger;
        pFieldSize = 10;
    }
    // A type the dialect fixes for this code takes precedence over the schema search.
    if (const auto fixed = SQLDialect(GetDBMS(pConnection)).FixedProviderType(pFieldType, pFieldSize, pFieldDecimals))
        return *fixed;
    const QStringList numericTypes{"NUMERIC", "DECIMAL", "FLOAT", "DOUBLE"};
    switch (pFieldType) {
    case fcString:
    case fcWideString:
        return FindProviderType(pConnection, {"VARCHAR", "CHAR"}, pFieldSize, pFieldDecimals);
    case fcSmallInt:
        // Size 0 keeps length and precision parameters out of the integer, date and memo types.
        return FindProviderType(pConnection, {"SHORT", "INT", "INTEGER"}, 0, 0);
    case fcInteger:
        return FindProviderType(pConnection, {"INT", "INTEGER"}, 0, 0);
    case fcBoolean:
        // Booleans ask for size 1, so a length parameter on the chosen type becomes (1).
        return FindProviderType(pConnection, {"LOGICAL", "BOOLEAN", "TINYINT", "BIT"}, 1, 0);
    case fcFloat:
    case fcCurrency:
    case fcBCD:
        return FindProviderType(pConnection, numericTypes, pFieldSize, pFieldDecimals);
    case fcDate:
        return FindProviderType(pConnection, {"DATE", "DATETIME"}, 0, 0);
    case fcTime:
        return FindProviderType(pConnection, {"TIME", "DATETIME"}, 0, 0);
    case fcDateTime:
        // DATETIME is returned without consulting the provider's types.
        return QStringLiteral("DATETIME");
    case fcAutoInc: {
        const QString type = FindProviderType(
            pConnection, {"INT", "COUNTER", "INT UNSIGNED AUTO_INCREMENT", "INTEGER UNSIGNED AUTO_INCREMENT"}, 0, 0,
            true);
        // When the provider offers no auto-unique integer type, the SQL Server identity column
        // syntax is the fallback.
        return type.isEmpty() ? QStringLiteral("INT IDENTITY(1,1)") : type;
    }
    case fcMemo:
    case fcWideMemo:
        return FindProviderType(pConnection, {"MEMO", "LONGCHAR", "TEXT", "LONGTEXT"}, 0, 0);
    default:
        return QString();
    }
}

// Example: a fcString field "Name" of size 40, where the provider offers VARCHAR with "max
// length", gives the quoted name, a space, VARCHAR(40) and the dialect's text suffix.
QString GetFieldTypeSQL(const TDAConnection *pConnection, const QString &pFieldName, int pFieldType, qint16 pFieldSize,
                        qint16 pFieldDecimals, bool pAutoIncSupported)
{
    const TSQLDialect &dialect = SQLDialect(GetDBMS(pConnection));
    int fieldType = pFieldType;
    int fieldSize = pFieldSize;
    // The fallback is applied here too, because FixedColumnType must see the converted code and
    // size before GetProviderTypeName is reached.
    if (fieldType == fcAutoInc && !pAutoIncSupported) {
        fieldType = fcInteger;
        fieldSize = 10;
    }
    QString type = dialect.FixedColumnType(fieldType, pFieldDecimals, pAutoIncSupported);
    if (type.isEmpty())
        type = GetProviderTypeName(pConnection, fieldType, fieldSize, pFieldDecimals, pAutoIncSupported);
    if (type.isEmpty())
        return QString();
    // The suffix follows any size parameters already in the type.
    if (IsTextCode(fieldType))
        type += dialect.TextColumnSuffix();
    return dialect.QuoteFieldName(pFieldName) + ' ' + type;
}

bool CreateDatabaseFile(const QString &pFileName)
{
    // An existing file is never overwritten.
    if (QFileInfo::exists(pFileName))
        return false;
    // A unique connection name keeps this temporary connection from replacing any other named
    // connection in Qt's registry.
    const QString connectionName = QStringLiteral("kc_create_") + QUuid::createUuid().toString(QUuid::Id128);
    bool created = false;
    {
        // The handle lives in an inner block so that it is destroyed before removeDatabase; Qt
        // requires this to release the connection cleanly.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        database.setDatabaseName(pFileName);
        // The file is written once the engine has stored something in it.
        created = database.open()
                  && database.exec(QStringLiteral("PRAGMA user_version = 0")).lastError().type() == QSqlError::NoError;
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    // Success needs both the statement to run and the file to be on disk.
    return created && QFileInfo::exists(pFileName);
}

QStringList GetTableNamesByType(const TDAConnection *pConnection, const QString &pTableType)
{
    QStringList names;
    if (!pConnection || !pConnection->Connected())
        return names;
    for (const TDATableRow &row : pConnection->SchemaTables()) {
        // Table types compare exactly, case included.
        if (row.TABLE_TYPE == pTableType)
            names.append(row.TABLE_NAME);
    }
    return names;
}

QStringList GetTableNameList(const TDAConnection *pConnection)
{
    return GetTableNamesByType(pConnection, QStringLiteral("TABLE"));
}

QStringList GetLinkedTableNames(const TDAConnection *pConnection)
{
    // The dialect names which table type counts as a linked table.
    return GetTableNamesByType(pConnection, SQLDialect(GetDBMS(pConnection)).LinkedTableType());
}

QString GetProviderName(const TDAConnection *pConnection)
{
    return ConnectionProperty(pConnection, QStringLiteral("Provider Name"));
}

bool IsODBCProvider(const TDAConnection *pConnection)
{
    const QString provider = GetProviderName(pConnection);
    // The OLE DB provider for ODBC, or any provider name containing ODBC, counts as ODBC.
    return provider.contains(QLatin1String("MSDASQL"), Qt::CaseInsensitive)
           || provider.contains(QLatin1String("ODBC"), Qt::CaseInsensitive);
}

QString GetDataSourceName(const TDAConnection *pConnection)
{
    // The data source name is read only for non-ODBC providers, and the driver name and version
    // only for ODBC ones; the other kind gets an empty string.
    return IsODBCProvider(pConnection) ? QString()
                                       : ConnectionProperty(pConnection, QStringLiteral("Data Source Name"));
}

QString GetDriverName(const TDAConnection *pConnection)
{
    return IsODBCProvider(pConnection) ? ConnectionProperty(pConnection, QStringLiteral("Driver Name")) : QString();
}

QString GetDriverVersion(const TDAConnection *pConnection)
{
    return IsODBCProvider(pConnection) ? ConnectionProperty(pConnection, QStringLiteral("Driver Version")) : QString();
}

double GetJetVersion(const TDAConnection *pConnection)
{
    if (GetDBMS(pConnection) != dbMSJet)
        return 0;
    // A missing or non-numeric property converts to 0.
    const double engineType = ConnectionProperty(pConnection, QStringLiteral("Jet OLEDB:Engine Type")).toDouble();
    // Engine type 6 is Office 2007 or later; without the Windows registry to tell
    // them apart it counts as the later one.
    return engineType == 6 ? 6.2 : engineType;
}

QString SetJetPassword(const QString &pConnectionString)
{
    // Entries are split on every ';' without regard to quotes and joined back the same way, so the
    // other entries come back unchanged.
    QStringList entries = pConnectionString.split(';');
    for (QString &entry : entries) {
        const qsizetype eq = entry.indexOf('=');
        if (eq < 0 || entry.left(eq).trimmed().compare(JetPasswordEntry, Qt::CaseInsensitive) != 0)
            continue;
        // A blank value is kept, so an empty password stays empty; the entry name before '=' was
        // trimmed and compared without case.
        if (!IsBlank(entry.mid(eq + 1)))
            entry = entry.left(eq + 1) + StoredJetPassword;
    }
    return entries.join(';');
}

QString ReadUDLConnectionString(const QString &pFileName)
{
    QFile file(pFileName);
    // An unreadable file gives an empty string, the same as a file without a connection line.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return UDLConnectionString(file.readAll());
}

QString UDLConnectionString(const QByteArray &pBytes)
{
    // UDL files are written as UTF-16 with a byte-order mark; the stream detects it.
    QTextStream stream(pBytes);
    stream.setAutoDetectUnicode(true);
    // Lines are split on any of the three line-ending conventions.
    const QStringList lines = stream.readAll().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The first line must be the [oledb] header, and at least one more line must follow it.
    if (lines.size() <= 1 || lines.first().trimmed().compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) != 0)
        return QString();
    // Lines starting with ';' are comments; the first other line, even a blank one, is taken as
    // the connection string.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(';'))
            return SetJetPassword(lines.at(i));
    }
    return QString();
}
