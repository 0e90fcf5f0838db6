#pragma once

#include "KCSettings.h"
#include "TestSupport.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

// Reads and changes a SQLite file behind the program's back, through a bare
// Qt SQL connection of its own.
class TSQLiteFile
{
public:
    explicit TSQLiteFile(const QString &pFileName);
    ~TSQLiteFile();
    TSQLiteFile(const TSQLiteFile &) = delete;
    TSQLiteFile &operator=(const TSQLiteFile &) = delete;

    // Runs the statements in order; fails the test on an error.
    void Exec(const QStringList &pStatements);
    QVariant Scalar(const QString &pSQL);
    // Each row's values joined by blanks.
    QStringList Rows(const QString &pSQL);
    QStringList Tables();
    // "name TYPE" per column, in table order.
    QStringList Columns(const QString &pTableName);
    // Index names of the table, sorted.
    QStringList Indexes(const QString &pTableName);
    // Every schema entry with its SQL: changes when anything in the schema does.
    QStringList Schema();

private:
    QString FConnectionName;
    QSqlDatabase FDatabase;
};

// A temporary program folder with settings and recorded messages, the match
// database freed after each test.
class KCDBTest : public ::testing::Test
{
protected:
    void TearDown() override;

    // The program's database file in the temporary folder.
    QString FileName() const;
    // Starts once, so that the file holds the full current schema.
    void CreateCurrentFile();
    QStringList ErrorTexts() const;

    TTempProgramDir FProgramDir;
    TKCSettings FSettings;
    TMessageRecorder FMessages;
    TProgressRecorder FProgress;
};
