// The match search: typed texts are values (quotes, "%", "_", "[" and backslashes
// found literally), "*" and "?" are wildcards, German dates find ISO-stored dates.
#include "DialogsTestSupport.h"
#include "KCDlgOpenMatch.h"
#include "KCMatchSearch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::UnorderedElementsAreArray;

namespace {

// Bezeichnung of every row, in dataset order.
QStringList Labels(TDlgOpenMatch &pDialog)
{
    QStringList labels;
    TDAQuery *dataset = pDialog.Dataset();
    const TDAField *label = dataset->FieldByName("Bezeichnung");
    for (int row = 0; row < dataset->RowCount(); ++row)
        labels.append(dataset->RowValue(row, label).toString());
    return labels;
}

// The text is wrapped in '%'. '%', '_', '[' and '!' each get '!' put in front, '*' becomes '%' and
// '?' becomes '_'. Quotes pass through unchanged. For example, "100%" becomes "%100!%%".
TEST(SearchLikePatternTest, EscapesWhatLikeWouldReadAndKeepsWildcards)
{
    const struct
    {
        const char *text;
        const char *pattern;
    } cases[] = {
        {"Berl", "%Berl%"},          {"100%", "%100!%%"},      {"a_b", "%a!_b%"},  {"[x]", "%![x]%"},
        {"Achtung!", "%Achtung!!%"}, {"O'Brien", "%O'Brien%"}, {"a*b?", "%a%b_%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchLikePattern(c.text), c.pattern) << c.text;
}

// The condition with each bound value written in its place, as the engine compares it.
QString WithBoundValues(const TQueryBuilderLow &pBuilder, QString pCondition)
{
    const QList<TDAParam> &values = pBuilder.BoundValues();
    for (auto value = values.crbegin(); value != values.crend(); ++value) // ":qbValue10" before ":qbValue1"
        pCondition.replace(':' + value->Name, '\'' + value->Value.toString() + '\'');
    return pCondition;
}

// A text with quotes, a backslash, NUL, ';' and "--" leaves the condition holding only the
// placeholder. Since it has none of LIKE's special characters, it is bound unchanged between '%'
// signs.
TEST(SearchLikePatternTest, ConditionBindsTheTextAsAValue)
{
    TQueryBuilderLow builder;
    builder.SetDBMS(dbSQLite);
    const QString text = QString("O'Brien \"\\ ") + QChar(0) + "; --";
    EXPECT_EQ(SearchLikeCondition(builder, "Spiele.Bezeichnung", text), "Spiele.Bezeichnung LIKE :qbValue1 ESCAPE '!'");
    ASSERT_EQ(builder.BoundValues().size(), 1);
    EXPECT_EQ(builder.BoundValues()[0].Value, '%' + text + '%') << "the text as it stands";
}

// "#" stands for the GLOB wildcard "?" below, which C++ would read as part of trigraphs.
TEST(GermanDateConditionTest, ComparesTheStoredIsoTextWhereTheTypedDigitsCanStand)
{
    const struct
    {
        const char *text;
        const char *condition;
    } cases[] = {
        {"15.08.2019", "(Datum GLOB '2019-08-15*')"},
        {"08.2019", "(Datum GLOB '2019-08-##*')"},
        {"2019", "(Datum GLOB '2019-##-##*')"},
        {"15.08.", "(Datum GLOB '####-08-15*')"},
        {"1.1", "(Datum GLOB '####-1#-#1*' OR Datum GLOB '1###-#1-##*')"},
        {"20", "(Datum GLOB '####-##-20*' OR Datum GLOB '####-20-##*' OR Datum GLOB '20##-##-##*' OR "
               "Datum GLOB '#20#-##-##*' OR Datum GLOB '##20-##-##*')"},
        {"Hertha", ""},
        {"15.08.20199", ""},
        {"1,5", ""},
    };
    for (const auto &c : cases) {
        TQueryBuilderLow builder;
        builder.SetDBMS(dbSQLite);
        const QString condition = GermanDateCondition(builder, "Datum", c.text);
        // No quote in the condition means every value is bound.
        EXPECT_FALSE(condition.contains('\'')) << "values are bound: " << condition.toStdString();
        EXPECT_EQ(WithBoundValues(builder, condition), QString(c.condition).replace('#', '?')) << c.text;
    }
    TQueryBuilderLow builder;
    builder.SetDBMS(dbSQLite);
    // With a wildcard in it, the text is compared by LIKE against the date converted to German
    // form.
    EXPECT_EQ(WithBoundValues(builder, GermanDateCondition(builder, "Datum", "15.*.2019")),
              "strftime('%d.%m.%Y', Datum) LIKE '%15.%.2019%' ESCAPE '!'")
        << "wildcards compare the converted text";
}

// Labels come in pairs that differ only by a LIKE or escape character ("a_b"/"axb", "[x] Test"/"x
// Test", "100%"/"1000", the backslash pair), so a literal search must find one and not both. Only
// Sommer and Winter have dates in 2019.
class MatchSearchTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        for (const char *label : {"Hertha Berlin", "O'Brien Cup", "100% Einsatz", "1000 Tore", "a_b Spiel", "axb Spiel",
                                  "[x] Test", "x Test", "back\\slash", "backslash"})
            AddMatch(label, QDate(2021, 3, 1));
        AddMatch("Sommer", QDate(2019, 8, 15));
        AddMatch("Winter", QDate(2019, 12, 1));
    }
};

TEST_F(MatchSearchTest, FindsTypedTextsLiterallyAndDatesInGermanForm)
{
    TDlgOpenMatch dialog(nullptr);
    dialog.show();
    const struct
    {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"Berl", {"Hertha Berlin"}},
        {"berl", {"Hertha Berlin"}},
        {"O'Brien", {"O'Brien Cup"}},
        {"100%", {"100% Einsatz"}},
        {"a_b", {"a_b Spiel"}},
        {"[x]", {"[x] Test"}},
        {"k\\s", {"back\\slash"}},
        {"a?b S", {"a_b Spiel", "axb Spiel"}},
        {"*Spiel", {"a_b Spiel", "axb Spiel"}},
        {"15.08.2019", {"Sommer"}},
        {"08.2019", {"Sommer"}},
        {"2019", {"Sommer", "Winter"}},
        {"5.08.20", {"Sommer"}},
        {"1.12", {"Winter"}},
        {"15.*.2019", {"Sommer"}},
        {"12.2019", {"Winter"}},
        {"nichts", {}},
    };
    for (const auto &c : cases) {
        dialog.SetSearchValue(c.text);
        // A search is case-insensitive. A date part typed in German form finds the ISO-stored
        // date, for example "1.12" finds Winter on 2019-12-01.
        EXPECT_THAT(Labels(dialog), UnorderedElementsAreArray(c.expected)) << c.text;
    }
    // No search raised any message.
    EXPECT_TRUE(FMessages.Requests.isEmpty());
}

} // namespace
