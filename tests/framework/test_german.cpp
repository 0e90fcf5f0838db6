// Qt's own texts and the user's dates and numbers are German whatever the system's locale.

#include "RWGerman.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace {

// Strips the '&' that marks a shortcut letter, so "&Ja" compares as "Ja"; a missing button gives
// readable text instead of a crash.
QString Caption(const QAbstractButton *pButton)
{
    return pButton ? QString(pButton->text()).remove(u'&') : QStringLiteral("(kein Knopf)");
}

class GermanLanguageTest : public ::testing::Test
{
protected:
    // A system that speaks English, as on a machine set up in English.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(FSystemLocale); }

    // Captured when the fixture is built, before SetUp changes the default, so TearDown can
    // restore it.
    const QLocale FSystemLocale;
};

TEST_F(GermanLanguageTest, QtsOwnTextsAreGermanAfterTheStartUpSetUp)
{
    // Repeated calls must return the same translator instead of installing a second one.
    QTranslator *translator = InstallGermanLanguage();
    ASSERT_NE(translator, nullptr) << "qtbase_de from qt6-translations-l10n";
    EXPECT_EQ(InstallGermanLanguage(), translator) << "installed once";

    QMessageBox question(QMessageBox::Question, "Kickclock", "Spiel löschen?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Caption(question.button(QMessageBox::Yes)), "Ja");
    EXPECT_EQ(Caption(question.button(QMessageBox::No)), "Nein");
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(Caption(buttons.button(QDialogButtonBox::Cancel)), "Abbrechen");
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_Delete).toString(QKeySequence::NativeText), "Strg+Entf");
}

TEST_F(GermanLanguageTest, DatesAndNumbersShownToTheUserAreGerman)
{
    InstallGermanLanguage();
    EXPECT_EQ(DateToStr(QDate(2025, 9, 14)), "14.09.2025");
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2025, 9, 4), QTime(7, 5, 30))), "04.09.2025 07:05");
    // After the set-up, the default QLocale itself is German, with a decimal comma and '.'
    // grouping.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), "1.234,5") << "the default locale is German";
    EXPECT_EQ(GermanLocale().toString(0.25, 'f', 2), "0,25");
}

} // namespace
