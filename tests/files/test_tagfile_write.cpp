/*
 * Checks the writing side of TKCMobileFile. SaveEncoded writes UTF-8 with a byte-order mark and CR
 * LF line ends and throws ERWError when it cannot write. Save writes Windows-1252 without a mark
 * and answers false on failure. FillExample builds a V1 file with two periods and two tags, which
 * is compared byte for byte and read back through Load. Other tests cover a file with nothing to
 * write, a blank name, and a target whose folder is really a file.
 */
#include "TagFileTestSupport.h"

#include "RWExceptions.h"

namespace {

// The program's own export: format V1, first half 1:00 to 46:30, second half from 61:00.
void FillExample(TKCMobileFile &file)
{
    file.SetVersion(TKCFileVersion::V1);
    TPeriodArray periods;
    // In ms, period 1 runs from 1:00 to 46:30; period 2 gets only a start, so its end is written
    // as -1.
    periods[1] = {60000, 2790000};
    periods[2].StartPosition = 3660000;
    file.SetPeriods(periods);
    // Times are passed in seconds; reading back gives 754000 ms.
    file.AddTag(754, 694, 1, 1, "Angriff\\Konter", "schnell");
    file.AddTag(3901, 241, 2, 2, "Ecke", "");
}

TEST_F(TagFileTest, WritesTheExampleByteForByte)
{
    TKCMobileFile file;
    FillExample(file);
    const QString path = PathOf("export.tl");
    file.SaveEncoded(path);
    // The period line always carries ten numbers, and unset ones are written as -1. A V1 file gets
    // no version line, and an empty comment writes no '|'.
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF"
                                          "#60000;2790000;3660000;-1;-1;-1;-1;-1;-1;-1\r\n"
                                          "754;694;1;1;Angriff\\Konter|schnell\r\n"
                                          "3901;241;2;2;Ecke\r\n"));
}

TEST_F(TagFileTest, WritesVersionLineAndNoEmptyPeriodLine)
{
    // The new file stays V2, so its lines drop the time and keep only period time, period and
    // team.
    TKCMobileFile file; // a new file is of format V2
    file.AddTag(754, 694, 1, 1, "", "x");
    file.AddTag(1, 2, 1, 2, "  ", " ");
    file.AddTag(1, 2, 1, 2, "Ecke", "zwei\r\nZeilen");
    const QString path = PathOf("v2.tl");
    file.SaveEncoded(path);
    // No '#' line appears because no period is set. A blank caption and comment write an empty
    // text field, an empty caption writes the comment alone, and CR LF inside a comment becomes
    // two blanks.
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF"
                                          "!V2\r\n"
                                          "694;1;1;x\r\n"
                                          "2;1;2;\r\n"
                                          "2;1;2;Ecke|zwei  Zeilen\r\n"));

    // A comment written alone comes back as the caption.
    TKCMobileFile reread;
    ASSERT_TRUE(reread.Load(path));
    ASSERT_EQ(reread.Tags().Count(), 3);
    EXPECT_EQ(reread.Tags().Items(0)->Caption(), "x");
    EXPECT_EQ(reread.Tags().Items(0)->Comment(), "");
    EXPECT_EQ(reread.Tags().Items(0)->PeriodTime(), 694000);
}

TEST_F(TagFileTest, WrittenFileReadsBack)
{
    TKCMobileFile file;
    FillExample(file);
    const QString path = PathOf("roundtrip.tl");
    file.SaveEncoded(path);

    TKCMobileFile reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.Version(), TKCFileVersion::V1);
    TPeriodArray written, read;
    file.GetPeriods(written);
    reread.GetPeriods(read);
    EXPECT_EQ(read, written);
    ASSERT_EQ(reread.Tags().Count(), 2);
    const TKCMobileTag &tag = *reread.Tags().Items(0);
    EXPECT_EQ(tag.Caption(), "Angriff\\Konter");
    EXPECT_EQ(tag.Comment(), "schnell");
    EXPECT_EQ(tag.Time(), 754000) << "written in seconds, read as ms";
    EXPECT_EQ(tag.PeriodTime(), 694000);
    EXPECT_EQ(tag.Period(), 1);
    EXPECT_EQ(tag.Team(), 1);
}

TEST_F(TagFileTest, SaveWritesWindows1252)
{
    TKCMobileFile file;
    file.SetVersion(TKCFileVersion::V1);
    file.AddTag(1, 2, 1, 1, "Ärger €", "😀");
    const QString path = PathOf("ansi.tl");
    ASSERT_TRUE(file.Save(path));
    // Each character Windows-1252 lacks becomes one '?', here a whole emoji; Save writes no
    // byte-order mark.
    EXPECT_EQ(ReadBytes(path), QByteArray("1;2;1;1;\xC4rger \x80|?\r\n"));
}

// A file without tags or periods writes nothing. SaveEncoded then creates no file, and Save
// answers false.
TEST_F(TagFileTest, NothingToWriteOrNoName)
{
    TKCMobileFile empty;
    empty.SetVersion(TKCFileVersion::V1);
    const QString path = PathOf("empty.tl");
    empty.SaveEncoded(path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(empty.Save(path));
    EXPECT_FALSE(QFile::exists(path));

    TKCMobileFile file;
    FillExample(file);
    // A blank name does not throw from SaveEncoded but makes Save answer false.
    EXPECT_NO_THROW(file.SaveEncoded("  "));
    EXPECT_FALSE(file.Save("  "));
}

TEST_F(TagFileTest, WriteErrorsKeepTheOldFile)
{
    TKCMobileFile file;
    FillExample(file);
    // The blocker is a plain file, so a path below it cannot be created; the blocker's content
    // must stay unchanged after both attempts.
    const QString blocker = WriteBytes("kein Ordner", "blocker");
    const QString impossible = blocker + "/tags.tl";

    EXPECT_FALSE(file.Save(impossible));
    try {
        file.SaveEncoded(impossible);
        ADD_FAILURE() << "no exception";
    } catch (const ERWError &e) {
        EXPECT_TRUE(e.Message().startsWith("Die Datei \"" + impossible + "\" kann nicht geschrieben werden"))
            << e.Message().toStdString();
    }
    EXPECT_EQ(ReadBytes(blocker), "kein Ordner");
}

// AddItem returns the tag it stored in the list, and Clear sets Time, PeriodTime and Team to -1
// and Period to 0.
TEST(MobileTag, ClearRestoresTheInitialValues)
{
    TKCMobileFile file;
    TKCMobileTag *tag = file.Tags().AddItem("Ecke", "kurz", 2, 1000, 2000, 3);
    EXPECT_EQ(file.Tags().Items(0), tag);
    tag->Clear();
    EXPECT_EQ(tag->Caption(), "");
    EXPECT_EQ(tag->Comment(), "");
    EXPECT_EQ(tag->Time(), -1);
    EXPECT_EQ(tag->PeriodTime(), -1);
    EXPECT_EQ(tag->Period(), 0);
    EXPECT_EQ(tag->Team(), -1);
}

} // namespace
