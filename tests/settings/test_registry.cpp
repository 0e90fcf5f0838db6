/*
 * Tests the registry wrapper, which maps backslash-separated sections under a key path onto groups
 * of the native user settings. Reads fall back to the given default when a key is missing or its
 * text does not fit the type. Writes are visible at once to a second wrapper and to a plain
 * QSettings, and a settings file rewritten from outside is picked up on the next read. The
 * temporary folder supplies the configuration home whose file the tests inspect and rewrite
 * directly.
 */
#include "RWExceptions.h"
#include "RWReg.h"
#include "TestSupport.h"

#include <QFile>
#include <QPoint>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

const QString KeyPath = "\\Software\\VANDOLT\\regtest";

class RegistryTest : public ::testing::Test
{
protected:
    // What another program reading the same settings would see.
    QVariant Stored(const QString &key) const
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "VANDOLT", "regtest");
        return settings.value(key);
    }

    QString SettingsFileText() const
    {
        QFile file(FDir.ConfigHome() + "/VANDOLT/regtest.conf");
        // Returns empty text when the settings file does not exist.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TTempProgramDir FDir;
    TWinRegistry FRegistry{KeyPath};
};

} // namespace

TEST_F(RegistryTest, MissingValuesGiveDefaults)
{
    EXPECT_EQ(FRegistry.ReadString("Settings", "Name", "x"), "x");
    EXPECT_EQ(FRegistry.ReadInteger("Settings", "Zahl", 42), 42);
    // A missing nested section also gives the default, without an error.
    EXPECT_TRUE(FRegistry.ReadBool("Nirgends\\Tief", "Flag", true));
    EXPECT_DOUBLE_EQ(FRegistry.ReadFloat("Settings", "F", 1.5), 1.5);
    EXPECT_EQ(FRegistry.ReadDate("Settings", "D", QDate(2020, 1, 2)), QDate(2020, 1, 2));
    EXPECT_TRUE(FRegistry.ReadBinaryData("Settings", "B").isEmpty());
    EXPECT_TRUE(FRegistry.ReadSection("Settings").isEmpty());
}

TEST_F(RegistryTest, SectionsMapToGroupsAndBlankSectionToTheKey)
{
    FRegistry.WriteString("Settings\\Kickclock\\6001", "LastSearchField", "Name");
    // A section of only blanks addresses the key itself, so Version lands at the top level.
    // ReadSections lists only groups, so Version does not appear there, and a nested section shows
    // only its top group.
    FRegistry.WriteString("  ", "Version", "1.2");
    EXPECT_EQ(Stored("Settings/Kickclock/6001/LastSearchField").toString(), "Name");
    EXPECT_EQ(Stored("Version").toString(), "1.2");
    EXPECT_EQ(FRegistry.ReadString("", "Version", ""), "1.2");
    EXPECT_EQ(FRegistry.ReadSections(), QStringList{"Settings"});
    EXPECT_EQ(FRegistry.ReadSection("Settings\\Kickclock\\6001"), QStringList{"LastSearchField"});
}

TEST_F(RegistryTest, IntegersAndBooleansAreStoredAsIntegers)
{
    FRegistry.WriteInteger("Settings", "SidebarWidth", 180);
    FRegistry.WriteBool("Settings", "Maximized", true);
    FRegistry.WriteBool("Settings", "Fulltext", false);
    // Integers and booleans both appear in the file as plain numbers, booleans as 1 or 0.
    const QString text = SettingsFileText();
    EXPECT_TRUE(text.contains("SidebarWidth=180")) << text.toStdString();
    EXPECT_TRUE(text.contains("Maximized=1")) << text.toStdString();
    EXPECT_TRUE(text.contains("Fulltext=0")) << text.toStdString();
    EXPECT_EQ(FRegistry.ReadInteger("Settings", "SidebarWidth", 0), 180);
    EXPECT_TRUE(FRegistry.ReadBool("Settings", "Maximized", false));
    EXPECT_FALSE(FRegistry.ReadBool("Settings", "Fulltext", true));
}

TEST_F(RegistryTest, WriteValueByType)
{
    const QDateTime moment(QDate(2024, 3, 9), QTime(15, 30, 5, 120));
    // Nine values of different kinds are written. They are read back through the typed readers:
    // ReadCurrency reads the float, and a date-time key can also be read as its date. The section
    // lists seven keys.
    FRegistry.WriteValue("V", "Int", QVariant(qint16(-7)));
    FRegistry.WriteValue("V", "Bool", true);
    FRegistry.WriteValue("V", "Float", 2.25);
    FRegistry.WriteValue("V", "Date", QDate(2024, 3, 9));
    FRegistry.WriteValue("V", "DateTime", moment);
    FRegistry.WriteValue("V", "Time", QTime(15, 30, 5));
    FRegistry.WriteValue("V", "Text", QString("Köln, Süd"));
    FRegistry.WriteValue("V", "Other", QVariant(QPoint(1, 2)));
    FRegistry.WriteValue("V", "Null", QVariant());

    EXPECT_EQ(FRegistry.ReadInteger("V", "Int", 0), -7);
    EXPECT_EQ(Stored("V/Bool").toString(), "1");
    EXPECT_DOUBLE_EQ(FRegistry.ReadFloat("V", "Float", 0), 2.25);
    EXPECT_DOUBLE_EQ(FRegistry.ReadCurrency("V", "Float", 0), 2.25);
    EXPECT_EQ(FRegistry.ReadDate("V", "Date", {}), QDate(2024, 3, 9));
    EXPECT_EQ(FRegistry.ReadDateTime("V", "DateTime", {}), moment);
    EXPECT_EQ(FRegistry.ReadDate("V", "DateTime", {}), QDate(2024, 3, 9));
    EXPECT_EQ(FRegistry.ReadTime("V", "Time", {}), QTime(15, 30, 5));
    EXPECT_EQ(FRegistry.ReadString("V", "Text", ""), "Köln, Süd");
    EXPECT_EQ(FRegistry.ReadSection("V").size(), 7);
}

TEST_F(RegistryTest, TextOfAnotherKindGivesDefault)
{
    FRegistry.WriteString("Settings", "WindowX", "links");
    FRegistry.WriteString("Settings", "Maximized", "vielleicht");
    // Text that cannot be read as an integer, boolean, float or date-time gives the default, not
    // zero or false.
    EXPECT_EQ(FRegistry.ReadInteger("Settings", "WindowX", 10), 10);
    EXPECT_TRUE(FRegistry.ReadBool("Settings", "Maximized", true));
    EXPECT_DOUBLE_EQ(FRegistry.ReadFloat("Settings", "WindowX", 0.5), 0.5);
    EXPECT_EQ(FRegistry.ReadDateTime("Settings", "WindowX", {}), QDateTime());
}

TEST_F(RegistryTest, SectionValuesEraseAndDelete)
{
    FRegistry.WriteString("Settings\\Db\\1", "LastSearchField", "Name");
    FRegistry.WriteBool("Settings\\Db\\1", "Fulltext", true);
    FRegistry.WriteInteger("Settings", "Decoder", 2);
    // Keys come back as name=value in alphabetical order rather than in write order, with booleans
    // as 1.
    EXPECT_EQ(FRegistry.ReadSectionValues("Settings\\Db\\1"), (QStringList{"Fulltext=1", "LastSearchField=Name"}));

    FRegistry.DeleteKey("Settings\\Db\\1", "Fulltext");
    // A blank key name deletes nothing.
    FRegistry.DeleteKey("Settings", " ");
    EXPECT_EQ(FRegistry.ReadSection("Settings\\Db\\1"), QStringList{"LastSearchField"});

    // Erasing the blank section does not wipe the whole key path: Decoder survives.
    FRegistry.EraseSection("");
    EXPECT_EQ(FRegistry.ReadInteger("Settings", "Decoder", 0), 2);
    // Erasing a parent section also removes its subsections, while sibling keys remain.
    FRegistry.EraseSection("Settings\\Db");
    EXPECT_TRUE(FRegistry.ReadSection("Settings\\Db\\1").isEmpty());
    EXPECT_EQ(FRegistry.ReadSection("Settings"), QStringList{"Decoder"});
}

TEST_F(RegistryTest, WriteIsSeenByAnotherObjectAndChangesByOthersAreRead)
{
    TWinRegistry other(KeyPath);
    FRegistry.WriteInteger("Settings", "Decoder", 1);
    // The second wrapper exists before the write and still sees it at once.
    EXPECT_EQ(other.ReadInteger("Settings", "Decoder", 2), 1);
    EXPECT_EQ(Stored("Settings/Decoder").toInt(), 1);

    // Another running copy rewrites the file.
    QFile file(FDir.ConfigHome() + "/VANDOLT/regtest.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\nDecoder=2\nSidebarWidth=250\n");
    file.close();
    // The rewritten file is read on the next call, without a new wrapper.
    EXPECT_EQ(FRegistry.ReadInteger("Settings", "SidebarWidth", 100), 250);
    EXPECT_EQ(FRegistry.ReadInteger("Settings", "Decoder", 0), 2);
}

TEST_F(RegistryTest, KeyPathNeedsAName)
{
    // A key path made of a single backslash has no name and is refused with EProgrammingError.
    EXPECT_THROW(TWinRegistry("\\"), EProgrammingError);
}
