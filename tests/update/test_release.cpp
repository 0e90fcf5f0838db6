/*
 * Tests the pure parts of releases: version text, parsing and comparison, German dates, the choice
 * of a release from a control document, the checks on file targets, and backup file names. Each
 * table of cases goes through one function and compares its result, so a new case is one more row.
 */
#include "RWAppVersion.h"
#include "RWUpdateControl.h"
#include "RWUpdateFiles.h"
#include "RWUpdateInstaller.h"
#include "RWWebUpdate.h"
#include "TestSupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct TVersionTextCase
{
    TAppVersion Version;
    const char *Text;
};

class AppVersionText : public ::testing::TestWithParam<TVersionTextCase>
{};

TEST_P(AppVersionText, LeavesOutTrailingZeroParts)
{
    EXPECT_EQ(TAppVersion::ToString(GetParam().Version), QString(GetParam().Text));
}

// Zero parts are left out from the right only: 2.0.15 keeps its middle zero, and 0.0.0 still gives
// "0".
INSTANTIATE_TEST_SUITE_P(Cases, AppVersionText,
                         ::testing::Values(TVersionTextCase{{2, 0, 0}, "2"}, TVersionTextCase{{2, 1, 0}, "2.1"},
                                           TVersionTextCase{{2, 0, 15}, "2.0.15"}, TVersionTextCase{{0, 0, 0}, "0"},
                                           TVersionTextCase{{1, 10, 3}, "1.10.3"}));

struct TCompareCase
{
    const char *Newer;
    const char *Older;
    int Expected;
};

class AppVersionCompare : public ::testing::TestWithParam<TCompareCase>
{};

TEST_P(AppVersionCompare, ComparesMainThenSubThenBuild)
{
    const TAppVersion first = TAppVersion::Parse(GetParam().Newer);
    const TAppVersion second = TAppVersion::Parse(GetParam().Older);
    EXPECT_EQ(TAppVersion::Compare(first, second), GetParam().Expected);
    // Both orders are checked, so Compare must give the negated result when its arguments are
    // swapped.
    EXPECT_EQ(TAppVersion::Compare(second, first), -GetParam().Expected);
}

// Numbers compare as numbers, not as text: 2.0.10 beats 2.0.9, and 2.1 beats 2.0.99 because sub is
// compared before build.
INSTANTIATE_TEST_SUITE_P(Cases, AppVersionCompare,
                         ::testing::Values(TCompareCase{"2.0.16", "2.0.15", 1}, TCompareCase{"2.0.15", "2.0.15", 0},
                                           TCompareCase{"2.1", "2.0.99", 1}, TCompareCase{"3", "2.99.99", 1},
                                           TCompareCase{"2.0.10", "2.0.9", 1}));

struct TParseCase
{
    const char *Text;
    TAppVersion Expected;
};

class AppVersionParse : public ::testing::TestWithParam<TParseCase>
{};

TEST_P(AppVersionParse, ReadsUpToThreeNumbers)
{
    const TAppVersion parsed = TAppVersion::Parse(GetParam().Text);
    EXPECT_EQ(TAppVersion::Compare(parsed, GetParam().Expected), 0) << TAppVersion::ToString(parsed).toStdString();
}

// Surrounding blanks are trimmed and an unreadable part counts as 0, so 2.x.5 gives 2.0.5. Parts
// after the third are dropped, and empty text is 0.0.0.
INSTANTIATE_TEST_SUITE_P(Cases, AppVersionParse,
                         ::testing::Values(TParseCase{"2.0.16", {2, 0, 16}}, TParseCase{"2.1", {2, 1, 0}},
                                           TParseCase{" 3 ", {3, 0, 0}}, TParseCase{"2.x.5", {2, 0, 5}},
                                           TParseCase{"", {0, 0, 0}}, TParseCase{"1.2.3.4", {1, 2, 3}}));

struct TDateCase
{
    const char *Text;
    QDateTime Expected; // invalid: unreadable
};

class GermanDate : public ::testing::TestWithParam<TDateCase>
{};

TEST_P(GermanDate, ReadsDayMonthYearWithOptionalTime)
{
    EXPECT_EQ(ParseGermanDateTime(GetParam().Text), GetParam().Expected);
}

// Day and month may have one or two digits, and the time may carry minutes or seconds. ISO order
// and a day the month lacks both give an invalid QDateTime.
INSTANTIATE_TEST_SUITE_P(Cases, GermanDate,
                         ::testing::Values(TDateCase{"15.03.2020", QDateTime(QDate(2020, 3, 15), QTime(0, 0))},
                                           TDateCase{"1.3.2020 14:30", QDateTime(QDate(2020, 3, 1), QTime(14, 30))},
                                           TDateCase{"01.03.2020 14:30:15",
                                                     QDateTime(QDate(2020, 3, 1), QTime(14, 30, 15))},
                                           TDateCase{"", QDateTime()}, TDateCase{"2020-03-15", QDateTime()},
                                           TDateCase{"31.02.2020", QDateTime()}));

// One "application" element of the control file.
QString Application(const QString &name, const QString &version, const QString &date, int files = 1)
{
    // Each source is built as version/fN, which lets the test tell which release was chosen; every
    // file gets a 64-character hash.
    QString xml =
        QStringLiteral("<application><name>%1</name><version>%2</version><date>%3</date>").arg(name, version, date);
    for (int i = 0; i < files; ++i)
        xml += QStringLiteral("<file><source>%1/f%2</source><target>f%2</target><sha256>%3</sha256></file>")
                   .arg(version)
                   .arg(i)
                   .arg(QString(64, 'a'));
    return xml + QStringLiteral("</application>");
}

struct TChoiceCase
{
    const char *Name;
    QStringList Applications;
    const char *ChosenVersion; // nullptr: none
};

class ReleaseChoice : public ::testing::TestWithParam<TChoiceCase>
{};

TEST_P(ReleaseChoice, TakesLatestMatchingReleaseWithFiles)
{
    QDomDocument document;
    // The cases' application elements are joined under one updates root, so their order in the
    // list is their order in the document.
    ASSERT_TRUE(document.setContent("<updates>" + GetParam().Applications.join(QString()) + "</updates>"));
    const auto release = ChooseRelease(document, "kickclock");
    if (!GetParam().ChosenVersion) {
        EXPECT_FALSE(release.has_value());
        return;
    }
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->Version, QString(GetParam().ChosenVersion));
    ASSERT_FALSE(release->Files.isEmpty());
    EXPECT_EQ(release->Files.first().Source, QString(GetParam().ChosenVersion) + "/f0");
}

const QString Mar1 = "01.03.2020";
const QString Mar15 = "15.03.2020";

// Releases are ranked by date, not by version: in EqualDatesFirstWins 2.0.2 loses because equal
// dates keep the first. Names and element names match without regard to case. An application
// without files, or with an unreadable date, loses to a readable one with files, and nothing is
// chosen when no name matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseChoice,
    ::testing::Values(TChoiceCase{"LaterSecond",
                                  {Application("kickclock", "2.0.15", Mar1), Application("kickclock", "2.0.16", Mar15)},
                                  "2.0.16"},
                      TChoiceCase{"LaterFirst",
                                  {Application("kickclock", "2.0.16", Mar15), Application("kickclock", "2.0.15", Mar1)},
                                  "2.0.16"},
                      TChoiceCase{"EqualDatesFirstWins",
                                  {Application("kickclock", "2.0.1", Mar1), Application("kickclock", "2.0.2", Mar1)},
                                  "2.0.1"},
                      TChoiceCase{"OtherNameIgnored",
                                  {Application("kickclock", "2.0.1", Mar1), Application("other", "9.0", Mar15)},
                                  "2.0.1"},
                      TChoiceCase{"NameIgnoresCase", {Application("KickClock", "2.0.1", Mar1)}, "2.0.1"},
                      TChoiceCase{"NoFilesIgnored",
                                  {Application("kickclock", "2.0.1", Mar1), Application("kickclock", "3.0", Mar15, 0)},
                                  "2.0.1"},
                      TChoiceCase{"UnreadableDateLosesToReadable",
                                  {Application("kickclock", "3.0", "bald"), Application("kickclock", "2.0", Mar1)},
                                  "2.0"},
                      TChoiceCase{"ElementNamesIgnoreCase",
                                  {Application("kickclock", "2.0.1", Mar1)
                                       .replace("application", "Application")
                                       .replace("<file>", "<FILE>")
                                       .replace("</file>", "</FILE>")},
                                  "2.0.1"},
                      TChoiceCase{"NothingMatches", {Application("other", "2.0", Mar1)}, nullptr}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(ReleaseChoice, FileWithoutSourceOrTargetIsLeftOut)
{
    QDomDocument document;
    ASSERT_TRUE(
        document.setContent(QStringLiteral("<u><application><name>kickclock</name><version>2</version>"
                                           "<file><source>a</source><target>a</target><sha256>11</sha256></file>"
                                           "<file><source> </source><target>b</target></file>"
                                           "<file><source>c</source></file>"
                                           "<file><source>d</source><target>sub/d</target></file></application></u>")));
    const auto release = ChooseRelease(document, "kickclock");
    ASSERT_TRUE(release.has_value());
    // Of four files two remain: a blank source or a missing target drops a file, while a missing
    // sha256 only leaves the hash empty.
    ASSERT_EQ(release->Files.size(), 2);
    EXPECT_EQ(release->Files[0].Sha256, QString("11"));
    EXPECT_EQ(release->Files[1].Target, QString("sub/d"));
    EXPECT_TRUE(release->Files[1].Sha256.isEmpty());
}

struct TTargetCase
{
    const char *Target;
    const char *Stored; // after AddItem
    bool Accepted;
};

class UpdateTarget : public ::testing::TestWithParam<TTargetCase>
{
protected:
    TTempProgramDir Dir;
};

TEST_P(UpdateTarget, OnlyPlacesInsideProgramFolder)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), Dir.FilePath("outlink")));
    ASSERT_TRUE(QDir(Dir.Path()).mkpath("sub"));
    ASSERT_TRUE(QFile::link(Dir.FilePath("sub"), Dir.FilePath("inlink")));
    TRWUpdateFileList files;
    // Two links are made first: outlink points to a temporary folder outside, and inlink to the
    // sub folder inside.
    const TRWUpdateFile *file = files.AddItem("src", GetParam().Target);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Target, QString(GetParam().Stored));
    // CheckUpdateTarget answers empty text for an accepted target and a message otherwise; the
    // message is printed when the case fails.
    EXPECT_EQ(CheckUpdateTarget(Dir.Path(), file->Target).isEmpty(), GetParam().Accepted)
        << CheckUpdateTarget(Dir.Path(), file->Target).toStdString();
}

// Backslashes become slashes and a leading backslash is dropped, but a leading slash stays.
// Rejected are parent steps out of the folder, absolute and drive paths, a tilde, a path through a
// link that leads outside, and a target that is an existing folder. A link to a folder inside is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateTarget,
    ::testing::Values(TTargetCase{"\\data\\x.dat", "data/x.dat", true},
                      TTargetCase{"data/new/x.dat", "data/new/x.dat", true},
                      TTargetCase{"inlink/x.dat", "inlink/x.dat", true}, TTargetCase{"../x.dat", "../x.dat", false},
                      TTargetCase{"data/../../x.dat", "data/../../x.dat", false},
                      TTargetCase{"\\..\\x.dat", "../x.dat", false}, TTargetCase{"/etc/x.dat", "/etc/x.dat", false},
                      TTargetCase{"C:\\Windows\\x.dll", "C:/Windows/x.dll", false},
                      TTargetCase{"~/x.dat", "~/x.dat", false}, TTargetCase{"outlink/x.dat", "outlink/x.dat", false},
                      TTargetCase{"sub", "sub", false}));

TEST(UpdateFileList, BlankSourceOrTargetAddsNothing)
{
    TRWUpdateFileList files;
    EXPECT_EQ(files.AddItem(" ", "x"), nullptr);
    EXPECT_EQ(files.AddItem("x", ""), nullptr);
    EXPECT_TRUE(files.IsEmpty());
    // An empty list answers empty text for index 0 rather than failing.
    EXPECT_TRUE(files.BuildTargetFileName(0).isEmpty());
}

struct TBackupCase
{
    const char *FileName;
    const char *Backup;
};

class BackupName : public ::testing::TestWithParam<TBackupCase>
{};

TEST_P(BackupName, PutsModificationDateBeforeExtension)
{
    TTempProgramDir dir;
    QFile file(dir.FilePath(GetParam().FileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The modification time is set while the file is open; it supplies the date the backup name is
    // built from.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(BackupFileName(file.fileName()), dir.FilePath(GetParam().Backup));
}

// The date goes before the last extension only, so a.b.exe keeps a.b as its stem, and a name
// without an extension simply ends with the date.
INSTANTIATE_TEST_SUITE_P(Cases, BackupName,
                         ::testing::Values(TBackupCase{"kickclock", "kickclock-20260301"},
                                           TBackupCase{"X.exe", "X-20260301.exe"},
                                           TBackupCase{"a.b.exe", "a.b-20260301.exe"}));

TEST(BackupName, UnreadableDateReadsOld)
{
    TTempProgramDir dir;
    // The file does not exist, so there is no date and "old" takes its place.
    EXPECT_EQ(BackupFileName(dir.FilePath("X.exe")), dir.FilePath("X-old.exe"));
}

} // namespace
