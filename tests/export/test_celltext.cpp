// What a cell's text is taken for and how long it shows: the quick answers must agree
// with the full reader and with the formatted text.

#include "RWGermanNumber.h"
#include "RWNumberTextLength.h"
#include "RWSpreadsheet.h"
#include "RWTextTable.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The reader without any shortcut.
std::optional<double> FullGermanReader(const QString &pText)
{
    // Trims the text and reads it in German notation with QLocale. An infinite or NaN result
    // counts as no number.
    bool ok = false;
    const double value = QLocale(QLocale::German, QLocale::Germany).toDouble(pText.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TEST(GermanNumber, AgreesWithTheFullReader)
{
    const char16_t *const texts[] = {
        u"3,5",   u"1.234,5",   u"-0,5",  u"+1",        u"1e5",  u"1,5E3",      u"12a",     u"Berlin", u"",
        u" 3,5 ", u"\t7\n",     u"1.2.3", u"1.234.567", u"3.5",  u"-",          u",",       u"e",      u".",
        u"inf",   u"-inf",      u"nan",   u"1e999",     u"0x10", u"3,5%",       u"1 234,5", u"00123",  u"Tag 5",
        u"−3,5",  u"\u00A03,5", u"٣",     u"３",        u"1,5€", u"2026-12-12", u"12:30"};
    // Each text is a case a shortcut could get wrong: signs, exponents, grouping, white space,
    // other digit systems and symbols, dates and times. Whatever the full reader answers is
    // expected.
    for (const char16_t *text : texts) {
        const QString string = QString::fromUtf16(text);
        EXPECT_EQ(GermanNumber(string), FullGermanReader(string)) << string.toStdString();
    }
}

// Values where the rounding to 15 digits, the choice of form or the sign is delicate.
const double EdgeNumbers[] = {0.0,
                              -0.0,
                              1.0,
                              -7.0,
                              0.1,
                              0.25,
                              1.0 / 3.0,
                              -2.0 / 3.0,
                              1e-4,
                              1.5e-4,
                              1e-5,
                              -1.25e-5,
                              123456789012345.0,
                              999999999999999.0,
                              999999999999999.5, // exactly halfway at the 16th digit
                              1e15,
                              1e15 + 5,
                              9999999999999995.0,
                              12345678901234.5,
                              0.99999999999999994,
                              1e20,
                              1e100,
                              -1e-100,
                              1e-300,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(),
                              2.7183446114044187e-310,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};

TEST(GermanNumberTextLength, IsTheLengthOfTheText)
{
    // Infinities and NaN included, every edge value must give the size of its formatted text.
    for (const double value : EdgeNumbers)
        EXPECT_EQ(GermanNumberTextLength(value), GermanNumberText(value).size())
            << GermanNumberText(value).toStdString();

    // Any bit pattern, and numbers of few digits over many magnitudes as tables hold them.
    std::mt19937_64 random(17);
    // With the fixed seed every run draws the same numbers. Exponents between -25 and 25 make
    // values[1] run from 1e-25 to 1e25.
    std::uniform_real_distribution<double> exponent(-25, 25);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double values[5];
        // The raw 64 bits as a double, so any sign, exponent, NaN or subnormal can come up.
        std::memcpy(&values[0], &bits, sizeof bits);
        values[1] = std::pow(10.0, exponent(random));
        // Rounded to whole numbers, halves and hundredths; the negation covers the minus sign.
        values[2] = -std::round(values[1]);
        values[3] = std::round(values[1] * 2) / 2;
        values[4] = std::round(values[1] * 100) / 100;
        for (const double value : values)
            ASSERT_EQ(GermanNumberTextLength(value), GermanNumberText(value).size())
                << GermanNumberText(value).toStdString();
    }
}

TEST(Spreadsheet, TextLengthOfDatesAndTimesIsTheLengthOfTheirText)
{
    // Serials at the start of the count, up to and beyond year 9999, negative ones and an absurdly
    // large one. Whatever text they give, the length must match it.
    const double days[] = {0,
                           0.5,
                           1,
                           ExcelSerial(QDate(2026, 12, 12)),
                           ExcelSerial(QDate(9998, 12, 31)),
                           ExcelSerial(QDate(9999, 12, 31)),
                           3e6,
                           -1,
                           -700000,
                           1e300};
    TSpreadsheet sheet;
    for (int i = 0; i < int(std::size(days)); ++i) {
        // The same serial is written both as a date and as a time.
        sheet.SetNumber(i, 0, days[i], TCellFormat::Date);
        sheet.SetNumber(i, 1, days[i], TCellFormat::Time);
        for (int col = 0; col < 2; ++col)
            EXPECT_EQ(sheet.CellTextLength(i, col), sheet.CellText(i, col).size())
                << days[i] << " " << sheet.CellText(i, col).toStdString();
    }
}

TEST(TextTable, NumbersTextsInTheOrderOfFirstUse)
{
    // Enough texts to grow the table many times; alike texts of one length and two
    // alphabets, each asked for again later.
    QStringList expected;
    for (int i = 0; i < 50000; ++i)
        expected.append(i % 3 == 0 ? QStringLiteral("Ωmega %1").arg(i, 6) : QStringLiteral("Tag %1").arg(i, 8));
    TTextTable table;
    for (int i = 0; i < expected.size(); ++i) {
        // Each new text gets the next index. Adding text i / 2 again, already present, must return
        // its first index; at i = 0 both calls add the same text and get 0.
        ASSERT_EQ(table.Add(expected.at(i)), std::uint32_t(i));
        ASSERT_EQ(table.Add(expected.at(i / 2)), std::uint32_t(i / 2));
    }
    EXPECT_EQ(table.Texts(), expected);
    // Differs from an earlier "Tag" text only in case, so it is new and gets index 50000.
    EXPECT_EQ(table.Add(QStringLiteral("tag %1").arg(7, 8)), std::uint32_t(expected.size())); // case counts
}

} // namespace
