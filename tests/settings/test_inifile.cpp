/*
 * Tests the parsing of setting texts into numbers and booleans, and TRWIniFile reading and writing
 * a file in a temporary folder. The tests cover defaults, files of a Windows program (ANSI bytes,
 * CR LF, any letter case, blanks, comments, quotes), UTF-16 with a byte order mark, a damaged
 * surrogate, in-place edits that keep every other line, new files, refused texts, and an
 * unwritable file. The fixture's FileBytes and SetFileBytes work on the raw bytes of the file the
 * ini object names.
 */
#include "RWIniFile.h"
#include "RWSettingText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QByteArray FileBytes() const
    {
        QFile file(FIni.FileName());
        // A missing or unreadable file reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void SetFileBytes(const QByteArray &bytes)
    {
        QFile file(FIni.FileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir FDir;
    // Declared after FDir, so the folder exists when the file name is taken from it.
    TRWIniFile FIni{FDir.filePath("kickclock.INI")};
};

} // namespace

TEST(SettingText, NumbersAndBooleans)
{
    // Blanks around the number are trimmed. Empty text, trailing words and values beyond the int
    // range give no value.
    EXPECT_EQ(IntFromSettingText(" 12 "), 12);
    EXPECT_EQ(IntFromSettingText("-3"), -3);
    EXPECT_FALSE(IntFromSettingText("").has_value());
    EXPECT_FALSE(IntFromSettingText("5 Sekunden").has_value());
    EXPECT_FALSE(IntFromSettingText("99999999999").has_value());

    EXPECT_EQ(BoolFromSettingText("1"), true);
    EXPECT_EQ(BoolFromSettingText("0"), false);
    // Both 1 and -1 read as true. true and false match in any letter case, and other words give no
    // value.
    EXPECT_EQ(BoolFromSettingText("-1"), true);
    EXPECT_EQ(BoolFromSettingText("TRUE"), true);
    EXPECT_EQ(BoolFromSettingText("false"), false);
    EXPECT_FALSE(BoolFromSettingText("ja").has_value());
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesDefaults)
{
    EXPECT_EQ(FIni.ReadString("Settings", "VideoPath", "/x"), "/x");
    // The key exists, but only in another section, so the default applies.
    SetFileBytes("[Other]\nVorlauf=9\n");
    EXPECT_EQ(FIni.ReadInteger("Settings", "Vorlauf", 5), 5);
    EXPECT_EQ(FIni.ReadInteger("Other", "Nachlauf", 5), 5);
    EXPECT_TRUE(FIni.ReadBool("Other", "DeleteVideo", true));
}

TEST_F(IniFileTest, ReadsFileOfWindowsProgram)
{
    // ANSI umlaut, CR LF, blanks around names and values, a comment, quotes.
    SetFileBytes("; Kickclock\r\n[settings]\r\n Vorlauf = 7 \r\nDeleteVideo=1\r\n"
                 "VideoPath=D:\\Spiele\\Videos f\xfcr Training\r\nArchivPath=\"E:\\Archiv\"\r\n"
                 "Nachlauf=viel\r\n\r\n[Other]\r\nVorlauf=1\r\n");
    // Section and key names match in any letter case and the value's blanks are trimmed, so "
    // Vorlauf = 7 " under [settings] reads 7.
    EXPECT_EQ(FIni.ReadInteger("Settings", "vorlauf", 5), 7);
    // "viel" is not a number, so the default 5 comes back.
    EXPECT_EQ(FIni.ReadInteger("Settings", "Nachlauf", 5), 5);
    EXPECT_TRUE(FIni.ReadBool("Settings", "DeleteVideo", false));
    // The single byte \xfc of the ANSI file reads as ü.
    EXPECT_EQ(FIni.ReadString("Settings", "VideoPath", ""), "D:\\Spiele\\Videos für Training");
    // Quotes around a value are removed.
    EXPECT_EQ(FIni.ReadString("Settings", "ArchivPath", ""), "E:\\Archiv");
}

TEST_F(IniFileTest, ReadsUtf16FileWithByteOrderMark)
{
    const QString text = "[Settings]\r\nVideoPath=D:\\Übung\r\n";
    // FF FE marks little-endian UTF-16. The code units follow in the host's byte order.
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    SetFileBytes(bytes);
    EXPECT_EQ(FIni.ReadString("Settings", "VideoPath", ""), "D:\\Übung");
}

TEST_F(IniFileTest, HalfASurrogatePairReadsTheSameBeforeAndAfterAWrite)
{
    // A damaged UTF-16 file: a low surrogate without its high half inside a value.
    const QString text = QStringLiteral("[Settings]\r\nVideoPath=D:\\") + QChar(0xDC00) + QStringLiteral("x\r\n");
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    SetFileBytes(bytes);
    // The lone surrogate reads as U+FFFD. Rewriting the file for another key must give the same
    // value.
    const QString expected = QStringLiteral("D:\\\uFFFDx");
    EXPECT_EQ(FIni.ReadString("Settings", "VideoPath", ""), expected);
    ASSERT_TRUE(FIni.WriteInteger("Settings", "Vorlauf", 3));
    EXPECT_EQ(FIni.ReadString("Settings", "VideoPath", ""), expected) << "a write elsewhere keeps the value";
}

TEST_F(IniFileTest, WritesChangeOneLineAndKeepTheRest)
{
    SetFileBytes("; Kickclock\r\n[Settings]\r\nvorlauf=7\r\nVideoPath=D:\\f\xfcr\r\n\r\n[Other]\r\nX=1\r\n");
    ASSERT_TRUE(FIni.WriteInteger("Settings", "Vorlauf", 3));
    ASSERT_TRUE(FIni.WriteBool("Settings", "DeleteVideo", true));
    ASSERT_TRUE(FIni.WriteBool("Other", "Flag", false));
    ASSERT_TRUE(FIni.WriteString("New", "Key", "Wert ä"));
    // The existing key keeps its spelling "vorlauf" and only its value changes. A new key goes
    // after the last entry of its section, before the blank line, and a new section is added at
    // the end. The file is written as UTF-8, so the ANSI ü becomes two bytes, while CR LF stays.
    EXPECT_EQ(FileBytes(), QString("; Kickclock\r\n[Settings]\r\nvorlauf=3\r\nVideoPath=D:\\für\r\nDeleteVideo=1\r\n"
                                   "\r\n[Other]\r\nX=1\r\nFlag=0\r\n[New]\r\nKey=Wert ä\r\n")
                               .toUtf8());
    EXPECT_EQ(FIni.ReadString("Settings", "VideoPath", ""), "D:\\für");
}

TEST_F(IniFileTest, NewFileUsesLineFeeds)
{
    ASSERT_TRUE(FIni.WriteBool("Settings", "DeleteVideo", false));
    ASSERT_TRUE(FIni.WriteInteger("Settings", "Vorlauf", 2));
    // A file that did not exist gets plain line feeds.
    EXPECT_EQ(FileBytes(), "[Settings]\nDeleteVideo=0\nVorlauf=2\n");
}

TEST_F(IniFileTest, RefusesTextsThatWouldBreakTheFile)
{
    SetFileBytes("[Settings]\nVorlauf=7\n");
    const struct
    {
        const char *section, *ident, *value;
    } cases[] = {
        {"Settings", "VideoPath", "/a\n[Settings]\nVorlauf=1"},
        {"Settings", "Vor=lauf", "1"},
        {"Settings", "  ", "1"},
        {"Settings", "[Other]", "1"},
        {"Sett]ings", "Vorlauf", "1"},
        {"", "Vorlauf", "1"},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(FIni.WriteString(c.section, c.ident, c.value)) << c.section << "|" << c.ident;
    EXPECT_EQ(FileBytes(), "[Settings]\nVorlauf=7\n");
}

TEST_F(IniFileTest, UnwritableFileIsReportedAndKept)
{
    SetFileBytes("[Settings]\nVorlauf=7\n");
    // Write-only rights make the read part of the rewrite fail. If the process can still read the
    // file, the test cannot show this and is skipped.
    QFile::setPermissions(FIni.FileName(), QFileDevice::WriteOwner);
    if (QFile(FIni.FileName()).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_FALSE(FIni.WriteInteger("Settings", "Nachlauf", 1));
    // Read rights are given back before the bytes are compared.
    QFile::setPermissions(FIni.FileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(FileBytes(), "[Settings]\nVorlauf=7\n");
}
