/*
 * Helpers for tests of the program's database file. TSQLiteFile opens any SQLite file on a Qt
 * connection of its own and reads its schema and contents as text rows. Rows joins each row's
 * columns with single spaces, and the schema readers build on it. KCDBTest creates the program's
 * database in a temporary program folder, frees it again, and filters the messages recorded
 * meanwhile.
 */
#include "KCDBTestSupport.h"

#include "KCDB.h"

#include <QApplication>
#include <QEvent>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

// A random UUID in the connection name lets several inspectors, even on one file, coexist.
TSQLiteFile::TSQLiteFile(const QString &pFileName)
    : FConnectionName(QStringLiteral("inspect_") + QUuid::createUuid().toString(QUuid::Id128))
{
    FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    FDatabase.setDatabaseName(pFileName);
    EXPECT_TRUE(FDatabase.open()) << FDatabase.lastError().text().toStdString();
}

// The handle is emptied before removeDatabase, because Qt keeps a connection that is still
// referenced.
TSQLiteFile::~TSQLiteFile()
{
    FDatabase.close();
    FDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

// The ASSERT stops at the first failing statement; the rest are not run.
void TSQLiteFile::Exec(const QStringList &pStatements)
{
    for (const QString &statement : pStatements) {
        QSqlQuery query(FDatabase);
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }
}

QVariant TSQLiteFile::Scalar(const QString &pSQL)
{
    QSqlQuery query(FDatabase);
    if (!query.exec(pSQL) || !query.next()) {
        ADD_FAILURE() << pSQL.toStdString() << ": " << query.lastError().text().toStdString();
        return QVariant();
    }
    return query.value(0);
}

// E.g. a row with "ID" and "INTEGER" becomes "ID INTEGER"; a NULL gives an empty part.
QStringList TSQLiteFile::Rows(const QString &pSQL)
{
    QStringList result;
    QSqlQuery query(FDatabase);
    EXPECT_TRUE(query.exec(pSQL)) << pSQL.toStdString();
    while (query.next()) {
        QStringList parts;
        for (int i = 0; i < query.record().count(); ++i)
            parts.append(query.value(i).toString());
        result.append(parts.join(' '));
    }
    return result;
}

// Leaves out SQLite's internal tables, such as sqlite_sequence.
QStringList TSQLiteFile::Tables()
{
    return Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                               "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
}

// Columns in declaration order, as "name type".
QStringList TSQLiteFile::Columns(const QString &pTableName)
{
    return Rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1') ORDER BY cid").arg(pTableName));
}

QStringList TSQLiteFile::Indexes(const QString &pTableName)
{
    return Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1' "
                               "AND name NOT LIKE 'sqlite_%' ORDER BY name")
                    .arg(pTableName));
}

// Includes SQLite's own entries. One without SQL text, such as an automatic index, ends in a
// space.
QStringList TSQLiteFile::Schema()
{
    return Rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
}

void KCDBTest::TearDown()
{
    FreeMatchDB();
}

QString KCDBTest::FileName() const
{
    return FProgramDir.FilePath(FSettings.DatabaseName() + QStringLiteral(".db"));
}

// Lets the program create its database file, then frees it and clears the recorded messages and
// progress, so a test starts with the file on disk and empty recordings.
void KCDBTest::CreateCurrentFile()
{
    ASSERT_TRUE(OpenDatabase(nullptr));
    FreeMatchDB();
    FMessages.Requests.clear();
    FProgress.Shown.clear();
}

// Only requests of kind Error, in the order they were recorded.
QStringList KCDBTest::ErrorTexts() const
{
    QStringList texts;
    for (const TMessageRequest &request : FMessages.Requests) {
        if (request.Kind == TMessageKind::Error)
            texts.append(request.Text);
    }
    return texts;
}
