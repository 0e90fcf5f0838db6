#pragma once

#include "KCDBTestSupport.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

// The match database in a temporary program folder, filled behind the program's back.
class DialogsTest : public KCDBTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a match between the teams 1 and 2; answers its ident.
    int AddMatch(const QString &pLabel, const QDate &pDate);

    std::unique_ptr<TSQLiteFile> FFile;
};
