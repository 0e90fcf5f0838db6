#include "DialogsTestSupport.h"

#include "KCDB.h"

void DialogsTest::SetUp()
{
    ASSERT_TRUE(OpenDatabase(nullptr));
    FFile = std::make_unique<TSQLiteFile>(FileName());
    FFile->Exec({"INSERT INTO Teams (ID, Name) VALUES (1, 'Hertha'), (2, 'Union'), (3, 'Bayern')"});
}

void DialogsTest::TearDown()
{
    FFile.reset();
    KCDBTest::TearDown();
}

int DialogsTest::AddMatch(const QString &pLabel, const QDate &pDate)
{
    const int ident = FFile->Scalar("SELECT IFNULL(MAX(ID), 0) + 1 FROM Spiele").toInt();
    QString label = pLabel;
    FFile->Exec({QStringLiteral("INSERT INTO Spiele (ID, Bezeichnung, Datum, IDHomeTeam, IDGastTeam) "
                                "VALUES (%1, '%2', '%3', 1, 2)")
                     .arg(ident)
                     .arg(label.replace('\'', QStringLiteral("''")))
                     .arg(pDate.toString(Qt::ISODate))});
    return ident;
}
