/*
 * Checks how TKCMobileFile::Load reads tag files: version lines starting with "!V", period lines
 * starting with '#', and tag lines split at ';' whose text is split at '|' into caption and
 * comment. Each case writes bytes with the fixture's WriteBytes, loads the returned path into a
 * fresh file, then compares Version(), GetPeriods() and every tag in Tags(). Load replaces
 * whatever the file held before, and a failed load leaves no tags and the version V2. The last
 * test loads random and cut-off inputs, and a failed load there is allowed.
 */
#include "TagFileTestSupport.h"

#include <QStringEncoder>

#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

// One expected tag; Time and PeriodTime are in ms, and -1 stands for a value the line's form does
// not carry, such as the period time of a three-field V1 line or the time of a V2 line.
struct TExpectedTag
{
    const char *Caption;
    const char *Comment;
    int Time;
    int PeriodTime;
    int Period;
    int Team;
};

// Periods defaults to an empty array, so a case without a '#' line also checks that no period
// marks appear.
struct TParseCase
{
    const char *Name;
    const char *Content;
    TKCFileVersion Version;
    std::vector<TExpectedTag> Tags;
    TPeriodArray Periods = {};
};

// Builds a TPeriodArray from alternating start and end values, pair by pair from period 1. For
// example, {60000, 2790000, 3660000} sets period 1 to 60000..2790000 and only the start of period
// 2 to 3660000; its end keeps its default.
TPeriodArray Marks(std::initializer_list<int> startsAndEnds)
{
    TPeriodArray periods;
    int number = 0;
    for (const int value : startsAndEnds) {
        // number / 2 + 1 sends values 0 and 1 to period 1, values 2 and 3 to period 2, and so on.
        TPeriodTimes &times = periods[number / 2 + 1];
        (number % 2 == 0 ? times.StartPosition : times.EndPosition) = value;
        ++number;
    }
    return periods;
}

using V = TKCFileVersion;

// Seconds in tag lines become ms (754 gives 754000). A "!V2" line switches every later line to V2,
// and no later "!V1" switches back. A twelve-number period line keeps only the first ten.
// "754;;1;;1;Situation" yields Time 754000, PeriodTime 1000, Period 1, Team 0 and an empty
// caption. The limit cases follow int ranges: 2147483 s is 2147483000 ms and still fits, 2147484 s
// is 2147484000 ms and exceeds 2147483647, so it reads as 0.
TEST_F(TagFileTest, ParsesEveryKindOfLine)
{
    const TParseCase cases[] = {
        {"V1 with three fields", "754;1;Angriff|schnell\n", V::V1, {{"Angriff", "schnell", 754000, -1, 1, 1}}},
        {"V1 with five fields",
         "754;694;1;1;Angriff\\Konter|schnell\n",
         V::V1,
         {{"Angriff\\Konter", "schnell", 754000, 694000, 1, 1}}},
        {"!V1 stays V1", "!V1\n754;694;1;1;Ecke", V::V1, {{"Ecke", "", 754000, 694000, 1, 1}}},
        {"!V alone stays V1", "!V\n3901;241;2;2;Ecke", V::V1, {{"Ecke", "", 3901000, 241000, 2, 2}}},
        {"!V2 switches the following lines",
         "754;694;1;1;Ecke\n!V2\n241;2;2;Konter|schnell",
         V::V2,
         {{"Ecke", "", 754000, 694000, 1, 1}, {"Konter", "schnell", -1, 241000, 2, 2}}},
        {"!V1 after !V2 changes nothing", "!V2\n!V1\n241;2;2;Ecke", V::V2, {{"Ecke", "", -1, 241000, 2, 2}}},
        {"!V2 with a trailing blank is no switch", "!V2 \n754;1;Ecke", V::V1, {{"Ecke", "", 754000, -1, 1, 1}}},
        {"period line with three numbers", "#60000;2790000;3660000", V::V1, {}, Marks({60000, 2790000, 3660000})},
        {"period line with twelve numbers",
         "#1;2;3;4;5;6;7;8;9;10;11;12",
         V::V1,
         {},
         Marks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"period line after the tags, with empty fields",
         "1;2;1;1;A\n#;;60000;;;-1;;3660000",
         V::V1,
         {{"A", "", 1000, 2000, 1, 1}},
         Marks({60000, -1, 3660000})},
        {"period numbers beyond 32 bits read as 0", "#3000000000;5", V::V1, {}, Marks({0, 5})},
        {"empty fields shift the layout", "754;;1;;1;Situation", V::V1, {{"", "", 754000, 1000, 1, 0}}},
        {"separators at both ends", ";;1;2;1;1;A;", V::V1, {{"A", "", 1000, 2000, 1, 1}}},
        {"three | parts lose the third", "1;2;1;1;Ecke|kurz|weg", V::V1, {{"Ecke", "kurz", 1000, 2000, 1, 1}}},
        {"runs of | count as one", "1;2;1;1;Ecke||kurz", V::V1, {{"Ecke", "kurz", 1000, 2000, 1, 1}}},
        {"a single | part is the whole caption", "1;2;1;1;|x", V::V1, {{"|x", "", 1000, 2000, 1, 1}}},
        {"text is taken as it stands", "1;2;1;1; Ecke ", V::V1, {{" Ecke ", "", 1000, 2000, 1, 1}}},
        {"blank lines add no tag",
         "1;2;1;1;A\n \t \n\n3;4;2;2;B\n",
         V::V1,
         {{"A", "", 1000, 2000, 1, 1}, {"B", "", 3000, 4000, 2, 2}}},
        {"CR, LF and CR LF end lines",
         "1;2;1;1;A\r3;4;2;2;B\r\n5;6;1;2;C\n",
         V::V1,
         {{"A", "", 1000, 2000, 1, 1}, {"B", "", 3000, 4000, 2, 2}, {"C", "", 5000, 6000, 1, 2}}},
        {"numbers are trimmed", " 12 ;\t3;2 ;1;T", V::V1, {{"T", "", 12000, 3000, 2, 1}}},
        {"words read as 0", "x;y;z;w;Text", V::V1, {{"Text", "", 0, 0, 0, 0}}},
        {"one field only", "Ecke", V::V1, {{"", "", 0, 0, 0, 0}}},
        {"largest seconds that fit", "2147483;-2147483;1;1;A", V::V1, {{"A", "", 2147483000, -2147483000, 1, 1}}},
        {"seconds beyond 32-bit ms read as 0", "2147484;-2147484;1;1;A", V::V1, {{"A", "", 0, 0, 1, 1}}},
        {"beyond 64 bits reads as 0", "99999999999999999999;1;1;1;A", V::V1, {{"A", "", 0, 1000, 1, 1}}},
        {"V2 with three fields", "!V2\n130;2;1", V::V2, {{"", "", -1, 130000, 2, 1}}},
    };
    for (const TParseCase &c : cases) {
        // Failures inside the loop carry the case's name, so a failing row can be told apart from
        // the others in the table.
        SCOPED_TRACE(c.Name);
        TKCMobileFile file;
        ASSERT_TRUE(file.Load(WriteBytes(c.Content)));
        EXPECT_EQ(file.Version(), c.Version);
        TPeriodArray periods;
        file.GetPeriods(periods);
        EXPECT_EQ(periods, c.Periods);
        // This is an ASSERT so the loop below never indexes past c.Tags. A mismatch ends the whole
        // test, so later cases are not run.
        ASSERT_EQ(file.Tags().Count(), static_cast<int>(c.Tags.size()));
        for (int i = 0; i < file.Tags().Count(); ++i) {
            const TKCMobileTag &tag = *file.Tags().Items(i);
            const TExpectedTag &expected = c.Tags[static_cast<size_t>(i)];
            EXPECT_EQ(tag.Caption(), QString::fromUtf8(expected.Caption)) << i;
            EXPECT_EQ(tag.Comment(), QString::fromUtf8(expected.Comment)) << i;
            EXPECT_EQ(tag.Time(), expected.Time) << i;
            EXPECT_EQ(tag.PeriodTime(), expected.PeriodTime) << i;
            EXPECT_EQ(tag.Period(), expected.Period) << i;
            EXPECT_EQ(tag.Team(), expected.Team) << i;
        }
    }
}

// Both the tag and the periods set before Load must vanish; "#100" leaves only period 1 with start
// 100.
TEST_F(TagFileTest, LoadReplacesTheContent)
{
    TKCMobileFile file;
    file.AddTag(1, 2, 1, 1, "alt", "");
    file.SetPeriods(Marks({5, 6}));
    ASSERT_TRUE(file.Load(WriteBytes("#100\n1;2;1;1;neu")));
    ASSERT_EQ(file.Tags().Count(), 1);
    EXPECT_EQ(file.Tags().Items(0)->Caption(), "neu");
    TPeriodArray periods;
    file.GetPeriods(periods);
    EXPECT_EQ(periods, Marks({100}));
}

// Covers a missing file, a folder, a FIFO, a 65 MiB file and an empty path. Each round first loads
// a valid file, so the checks prove that a failed Load clears the tags and resets the version.
TEST_F(TagFileTest, UnreadableFilesAnswerFalseAndLeaveNothing)
{
    const QString fifo = PathOf("pipe.tl");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile huge(PathOf("huge.tl"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // resize only extends the file, so the large file costs no writing of data.
    ASSERT_TRUE(huge.resize(65 * 1024 * 1024));
    huge.close();

    const QString unreadable[] = {PathOf("missing.tl"), Folder.path(), fifo, huge.fileName(), QString()};
    for (const QString &path : unreadable) {
        TKCMobileFile file;
        ASSERT_TRUE(file.Load(WriteBytes("1;2;1;1;A")));
        EXPECT_FALSE(file.Load(path)) << path.toStdString();
        EXPECT_EQ(file.Tags().Count(), 0) << "the previous content is cleared";
        EXPECT_EQ(file.Version(), TKCFileVersion::V2);
    }
}

// The same line is fed as UTF-8 with and without a mark, as UTF-16 in both byte orders with a
// mark, and as single Windows-1252 bytes; every form must give the same caption and comment.
TEST_F(TagFileTest, ReadsUtf8ByteOrderMarksAndWindows1252)
{
    QStringEncoder utf16le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder utf16be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    const QString text = QStringLiteral("1;2;1;1;Ärger € Ÿ|Flanke\r\n");
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16 LE", utf16le.encode(text)},
        {"UTF-16 BE", utf16be.encode(text)},
        {"Windows-1252", "1;2;1;1;\xC4rger \x80 \x9F|Flanke\r\n"},
    };
    for (const auto &c : cases) {
        TKCMobileFile file;
        ASSERT_TRUE(file.Load(WriteBytes(c.Bytes))) << c.Name;
        ASSERT_EQ(file.Tags().Count(), 1) << c.Name;
        EXPECT_EQ(file.Tags().Items(0)->Caption(), "Ärger € Ÿ") << c.Name;
        EXPECT_EQ(file.Tags().Items(0)->Comment(), "Flanke") << c.Name;
        // Time 1000 shows the byte-order mark was removed and did not stay glued to the first
        // number, which would then not read as 1.
        EXPECT_EQ(file.Tags().Items(0)->Time(), 1000) << c.Name << ": no byte-order mark in the first field";
    }
}

// The UTF-8 mark fixes the encoding, so the lone \xC4 becomes U+FFFD instead of switching the
// whole file to Windows-1252, and the second line is still read.
TEST_F(TagFileTest, ReadsUtf8WithByteOrderMarkDespiteAStrayBadByte)
{
    TKCMobileFile file;
    ASSERT_TRUE(file.Load(WriteBytes("\xEF\xBB\xBF"
                                     "1;2;1;1;\xC4rger|\xC3\xA4\r\n3;4;2;2;Ecke\r\n")));
    ASSERT_EQ(file.Tags().Count(), 2);
    EXPECT_EQ(file.Tags().Items(0)->Caption(), QStringLiteral("\uFFFDrger"));
    EXPECT_EQ(file.Tags().Items(0)->Comment(), QStringLiteral("ä")) << "the valid UTF-8 around it stays";
    EXPECT_EQ(file.Tags().Items(1)->Caption(), "Ecke");
}

// Random and truncated files must neither crash nor hang the parser; the
// sanitizer build checks the arithmetic on the way.
TEST_F(TagFileTest, SurvivesRandomAndTruncatedFiles)
{
    // Every prefix of this sample is loaded, from empty to whole, which cuts the input inside the
    // mark, inside numbers, at bare CR before LF and inside the UTF-8 bytes of "Ä".
    const QByteArray valid = "\xEF\xBB\xBF!V2\r\n#60000;2790000;3660000;-1\r\n754;694;1;1;Angriff\\Konter|schnell\r\n"
                             "!V1\r\n3901;241;2;2;Ecke\r\n99999999999;1;Ärger\r\n";
    std::vector<QByteArray> inputs;
    for (qsizetype length = 0; length <= valid.size(); ++length)
        inputs.push_back(valid.left(length));

    // The alphabet repeats separators and line ends so random files hit the parser's branches
    // often; it also holds mark bytes, bytes that are invalid as UTF-8, and a NUL.
    const QByteArray alphabet =
        QByteArray("0123456789;;;;|||#!V2- \t\r\n\r\nabc\\") + "\xC4\xEF\xBB\xBF\xFF\xFE\x80" + QByteArray(1, '\0');
    // A fixed seed makes every run produce the same inputs, so a failure can be repeated.
    std::mt19937 random(20240531);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes;
        const int length = std::uniform_int_distribution<int>(0, 600)(random);
        for (int i = 0; i < length; ++i)
            bytes.append(round % 4 == 0
                             ? char(random() & 0xFF)
                             : alphabet[std::uniform_int_distribution<qsizetype>(0, alphabet.size() - 1)(random)]);
        inputs.push_back(bytes);
    }

    for (const QByteArray &bytes : inputs) {
        TKCMobileFile file;
        const QString path = WriteBytes(bytes);
        // Refusing a file is acceptable here; only what a successful load yields is checked.
        if (!file.Load(path))
            continue;
        // A file can hold at most one tag per CR or LF plus one for the last line, so a larger
        // count means text was split into too many tags.
        EXPECT_LE(file.Tags().Count(), bytes.count('\n') + bytes.count('\r') + 1);
        for (int i = 0; i < file.Tags().Count(); ++i)
            EXPECT_FALSE(file.Tags().Items(i)->Caption().contains(u'\n'));
    }
}

} // namespace
