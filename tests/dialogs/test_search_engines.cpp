// The open-match search on each engine: a typed text is a value bound to the
// statement, so a NUL, quotes, backslashes and LIKE's own characters find exactly
// the matches that hold them, "*" and "?" stay wildcards, and no text gives an error.
#include "EngineTestSupport.h"
#include "KCDB.h"
#include "KCDlgOpenMatch.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::UnorderedElementsAreArray;

namespace {

const QChar Nul(0);

class SearchEngineTest : public EngineTest
{
protected:
    // Stored through bound values as the program stores them, a NUL included;
    // remembered by ident.
    void AddMatches(const QStringList &pLabels, const QDate &pDate)
    {
        QSqlQuery insert(Connection()->Database());
        ASSERT_TRUE(insert.prepare("INSERT INTO Spiele (ID, Bezeichnung, Datum, IDHomeTeam, IDGastTeam) "
                                   "VALUES (?, ?, ?, 1, 2)"));
        for (const QString &label : pLabels) {
            FLabels.append(label);
            insert.addBindValue(int(FLabels.size()));
            insert.addBindValue(Connection()->StoredValue(TDAFieldType::ftString, label));
            insert.addBindValue(Connection()->StoredValue(TDAFieldType::ftDate, pDate));
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        }
    }

    // The labels of the matches found, as stored: by ident, as the dialog hands
    // back its choice.
    QStringList FoundLabels(TDlgOpenMatch &pDialog) const
    {
        QStringList labels;
        TDAQuery *dataset = pDialog.Dataset();
        const TDAField *ident = dataset->FieldByName("ID");
        for (int row = 0; row < dataset->RowCount(); ++row)
            labels.append(FLabels.value(dataset->RowValue(row, ident).toInt() - 1));
        return labels;
    }

    QStringList FLabels;
};

TEST_P(SearchEngineTest, TypedTextsFindExactlyTheirMatchesAndNeverAnError)
{
    Start();
    FDatabase->Exec({"INSERT INTO Teams (ID, Name) VALUES (1, 'Hertha'), (2, 'Union')"});
    const QString withNul = "Nul" + QString(Nul) + "Zeichen";
    AddMatches({"Hertha Berlin", "O'Brien Cup", "Say \"hi\"", "100% Einsatz", "1000 Tore", "a_b Spiel", "axb Spiel",
                "[x] Test", "x Test", "back\\slash", "backslash", "Achtung!", "Köln", "ÄÖÜ Pokal", withNul},
               QDate(2021, 3, 1));
    AddMatches({"Sommer"}, QDate(2019, 8, 15));
    const int stored = FDatabase->Column("SELECT COUNT(*) FROM Spiele").value(0).toInt();

    TDlgOpenMatch dialog(nullptr);
    dialog.show();
    const struct
    {
        QString Text;
        QStringList Expected;
    } cases[] = {
        {QString(Nul), {withNul}},
        {"l" + QString(Nul) + "Z", {withNul}},
        {"x" + QString(Nul), {}},
        {"O'Brien", {"O'Brien Cup"}},
        {"'", {"O'Brien Cup"}},
        {"\"hi\"", {"Say \"hi\""}},
        {"\"", {"Say \"hi\""}},
        {"\\", {"back\\slash"}},
        {"k\\s", {"back\\slash"}},
        {"100%", {"100% Einsatz"}},
        {"%", {"100% Einsatz"}},
        {"_", {"a_b Spiel"}},
        {"a_b", {"a_b Spiel"}},
        {"[x]", {"[x] Test"}},
        {"[", {"[x] Test"}},
        {"!", {"Achtung!"}},
        {"*Spiel", {"a_b Spiel", "axb Spiel"}},
        {"a?b S", {"a_b Spiel", "axb Spiel"}},
        {"köln", {"Köln"}},
        {"KÖLN", {"Köln"}},
        {"äöü", {"ÄÖÜ Pokal"}},
        {"15.08.2019", {"Sommer"}},
        {"'; DELETE FROM Spiele; --", {}},
        {"nichts", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.Text).replace(Nul, "<NUL>").toStdString());
        dialog.SetSearchValue(c.Text);
        ASSERT_TRUE(dialog.Dataset()->Active());
        EXPECT_THAT(FoundLabels(dialog), UnorderedElementsAreArray(c.Expected));
        EXPECT_TRUE(FMessages.Requests.isEmpty()) << FMessages.Requests.value(0).Text.toStdString();
        FMessages.Requests.clear();
    }
    EXPECT_EQ(FDatabase->Column("SELECT COUNT(*) FROM Spiele").value(0).toInt(), stored);
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchEngineTest, ::testing::Values(TTestEngine::SQLite, TTestEngine::MariaDB),
                         TestEngineName);

} // namespace
