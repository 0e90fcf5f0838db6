// The tag-list file handler: choosing the file, loading a file's tags and marks,
// writing the open match's tags, and the round trip between the two.

#include "KCFileDialogs.h"
#include "KCFileHandler.h"
#include "KCLibClasses.h"
#include "KCMatch.h"
#include "KCSettings.h"
#include "RWExceptions.h"
#include "TagFileTestSupport.h"

#include <QHash>

#include <sys/resource.h>

#include <csignal>

namespace {

// The tree paths a tag view would give, without a tree.
class TFakeTagPaths : public IMatchTagView
{
public:
    // Every view call but the tree path succeeds or does nothing; TagTreePath gives the mapped
    // path, or an empty string for a tag not in Paths.
    bool SaveMatchNodes() override { return true; }
    void UpdateTags(TVideoTagList &) override {}
    void StoreRolledBack() override {}
    QString TagTreePath(const TVideoTag &pTag) const override { return Paths.value(&pTag); }

    QHash<const TVideoTag *, QString> Paths;
};

// Fills marks in pairs from period 1 on: even places set a start, odd places the end of the same
// period. Example: {60000, 2790000, 3660000} gives period 1 from 60000 to 2790000 and period 2
// starting at 3660000; marks not listed keep what ClearPeriods set.
TPeriodArray Periods(std::initializer_list<int> pMarks)
{
    TPeriodArray periods;
    ClearPeriods(periods);
    int index = 0;
    for (const int mark : pMarks) {
        TPeriodTimes &times = periods[index / 2 + 1];
        (index % 2 == 0 ? times.StartPosition : times.EndPosition) = mark;
        ++index;
    }
    return periods;
}

class FileHandlerTest : public TagFileTest
{
protected:
    FileHandlerTest()
    {
        // File works on the handler, and the handler asks TreePaths for tree paths; the match gets
        // home team 1, guest team 2 and kick-off at 60000 ms, so saved team fields read 1, 2 or 0.
        File.SetMatch(&Handler);
        Handler.SetTreeView(&TreePaths);
        TMatch &match = Handler.Match();
        match.SetIDHomeTeam(1);
        match.SetHomeTeam("Bayern");
        match.SetIDGuestTeam(2);
        match.SetGuestTeam("Schalke");
        match.Periods = Periods({60000, 2790000, 3660000});
    }

    // Checks the UTF-8 byte-order mark and the closing CRLF, drops the three mark bytes and splits
    // into lines; SkipEmptyParts keeps the last CRLF from adding an empty line.
    QStringList WrittenLines(const QString &pPath) const
    {
        const QByteArray bytes = ReadBytes(pPath);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        return QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    TTempProgramDir ProgramDir;
    TKCSettings Settings;
    TDialogRecorder Dialogs;
    TMessageRecorder Messages;
    // Members are built in declaration order, so FileDialogs exists before File takes its address.
    TKickclockFileDialogs FileDialogs{nullptr};
    TFakeTagPaths TreePaths;
    TMatchHandler Handler;
    TKickclockTaglistFile File{&FileDialogs};
};

TEST_F(FileHandlerTest, LoadFileWithAnExistingNameAsksNothingAndAppends)
{
    // A period line starting with # and two five-field tags: time, period time, period, team, and
    // caption with the comment after |, all times in seconds.
    const QString path =
        WriteBytes("#60000;2790000;3660000\r\n754;694;1;1;Angriff\\Konter|schnell\r\n3901;241;2;2;Ecke\r\n");
    TKCMobileTagListLo tags;
    // An existing tag, which stays first because loaded tags are appended.
    tags.AddItem("alt", "", 1, 1000, -1, 0);
    // Ten marks that the file's period line must replace in full.
    TPeriodArray periods = Periods({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

    ASSERT_TRUE(File.LoadFile(path, &tags, periods));
    EXPECT_TRUE(Dialogs.FileRequests.isEmpty());
    EXPECT_EQ(periods, Periods({60000, 2790000, 3660000})) << "every period of the file, unset ones as -1";
    ASSERT_EQ(tags.Count(), 3);
    EXPECT_EQ(tags.Items(0)->Caption(), "alt");
    const TKCMobileTag &first = *tags.Items(1);
    EXPECT_EQ(first.Caption(), "Angriff\\Konter");
    EXPECT_EQ(first.Comment(), "schnell");
    EXPECT_EQ(first.Team(), 1);
    EXPECT_EQ(first.Time(), 754000);
    EXPECT_EQ(first.PeriodTime(), 694000);
    EXPECT_EQ(first.Period(), 1);
    EXPECT_EQ(tags.Items(2)->Caption(), "Ecke");
}

TEST_F(FileHandlerTest, LoadFileLeavesOutLinesWithoutTimeOrWithNeitherTeamNorText)
{
    const QString noTime = "keine gültige Zeit";
    const QString nothing = "weder Team noch Text";
    const struct
    {
        const char *Line;
        QString Skipped; // empty: the line brings a tag
    } lines[] = {
        {"754;1;Ecke", {}},
        {"abc;1;Ecke", noTime},
        {"", {}}, // blank: no tag, nothing to tell
        {"-5;1;Ecke", noTime},
        {"754;0;", nothing},
        {"754;694;1;3;Angriff", {}}, // team 3 is none, the text is enough
        {"x;694;1;2;", {}},          // a period time and a team
        {"x;y;z;w;Text", noTime},
        {"Ecke", noTime},
        {"754;1;Ecke|kurz", {}},
        {"99999999999;1;Tor", noTime},
        {"!V2", {}},
        {"241;2;2;Tor", {}},
        {"241;0;2;Tor", noTime}, // a period time needs its period
        {"241;2;0; ", nothing},
        {"abc;2;1;Tor", noTime},
    };
    QByteArray content;
    QList<TSkippedTagLine> expected;
    // Lines are numbered from 1, counting blank and version lines; only lines with a reason are
    // expected as skipped, and only non-blank lines not starting with ! are expected as tags.
    int kept = 0;
    for (int i = 0; i < int(std::size(lines)); ++i) {
        content += QByteArray(lines[i].Line) + "\r\n";
        if (!lines[i].Skipped.isEmpty())
            expected.append({i + 1, lines[i].Skipped});
        else if (*lines[i].Line && lines[i].Line[0] != '!')
            ++kept;
    }
    TKCMobileTagListLo tags;
    TPeriodArray periods;
    QList<TSkippedTagLine> skipped;
    ASSERT_TRUE(File.LoadFile(WriteBytes(content), &tags, periods, &skipped));
    ASSERT_EQ(skipped.size(), expected.size());
    for (int i = 0; i < skipped.size(); ++i) {
        EXPECT_EQ(skipped[i].Line, expected[i].Line) << i;
        EXPECT_EQ(skipped[i].Reason, expected[i].Reason) << "line " << expected[i].Line;
    }
    ASSERT_EQ(tags.Count(), kept);
    EXPECT_EQ(tags.Items(3)->Caption(), "Ecke");
    EXPECT_EQ(tags.Items(3)->Comment(), "kurz") << "three fields split their text as five do";
    EXPECT_EQ(tags.Items(3)->Line(), 10);

    TKCMobileTagListLo quiet;
    // Loading again without the skipped list shows that leaving lines out does not depend on
    // having it.
    EXPECT_TRUE(File.LoadFile(WriteBytes(content), &quiet, periods)) << "without a list the lines are left out too";
    EXPECT_EQ(quiet.Count(), kept);
}

TEST_F(FileHandlerTest, LoadFileAsksForAMissingNameAndCancelChangesNothing)
{
    const QString path = WriteBytes("12;1;Tor\r\n");
    // An empty name, a blank name and a missing file each open the file dialog once.
    for (const QString &given : {QString(), QStringLiteral(" "), PathOf("missing.tl")}) {
        for (const bool cancel : {true, false}) {
            Dialogs.FileRequests.clear();
            // Only the accepted run gets a file name from the recorder; the other counts as
            // cancelled.
            if (!cancel)
                Dialogs.FileNames = {path};
            TKCMobileTagListLo tags;
            TPeriodArray periods = Periods({5});
            EXPECT_EQ(File.LoadFile(given, &tags, periods), !cancel) << given.toStdString();
            ASSERT_EQ(Dialogs.FileRequests.size(), 1);
            const TFileDialogRequest &request = Dialogs.FileRequests.constFirst();
            EXPECT_EQ(request.Dir, Settings.ImportPath());
            EXPECT_EQ(request.Filter, "TL (*.tl);;TXT (*.txt);;CSV (*.csv);;Alle Dateien (*)");
            EXPECT_EQ(tags.Count(), cancel ? 0 : 1);
            // Cancel leaves tags and marks as the caller gave them.
            EXPECT_EQ(periods, cancel ? Periods({5}) : Periods({})) << "a file without period line has no marks";
        }
    }
    TPeriodArray periods;
    // Without a tag list LoadFile fails even for a file that exists.
    EXPECT_FALSE(File.LoadFile(path, nullptr, periods));
}

TEST_F(FileHandlerTest, SaveFileAsksForTheNameOnlyWhenThereAreTags)
{
    // With no tags, saving fails before any dialog.
    EXPECT_FALSE(File.SaveFile(QString()));
    EXPECT_TRUE(Dialogs.FileRequests.isEmpty()) << "no tags: nothing asked";

    Handler.Tags().AddPosition(754000, "Tor", "", QVariant(), QVariant());
    EXPECT_FALSE(File.SaveFile(QString())) << "cancelled";
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    const TFileDialogRequest &request = Dialogs.FileRequests.constFirst();
    EXPECT_EQ(request.Filter, "TL (*.tl)");
    EXPECT_EQ(request.DefaultSuffix, "tl");
    EXPECT_TRUE(request.ConfirmOverwrite);
    EXPECT_EQ(request.Dir, Settings.ImportPath());
    // The cancelled save created no file.
    EXPECT_TRUE(QDir(Folder.path()).isEmpty());

    Dialogs.FileNames = {PathOf("chosen.tl")};
    EXPECT_TRUE(File.SaveFile(QString()));
    // The period line and the one tag.
    EXPECT_EQ(WrittenLines(PathOf("chosen.tl")).size(), 2);
}

// Every tag gets a period and a period time: its own, else the match clock's.
TEST_F(FileHandlerTest, SaveFileWritesPeriodsTeamsTimesAndTreePaths)
{
    TVideoTagList &tags = Handler.Tags();
    struct TCase
    {
        TVideoTag *Tag;
        QString Line;
    };
    // AddKickclock takes the time from kick-off, the period time, the period, the texts and the
    // team; AddPosition takes a video position, the texts and the team. Worked lines: 754900 ms is
    // written as 754 s, and 754900 − 60000 gives period time 694 s; period 2's start 3660000 plus
    // 130900 gives 3790 s; team 7 matches neither team and becomes 0; 3000000 lies in the break
    // and counts on in period 1 as 2940 s; 30000 is before kick-off, so period 0 with period time
    // 0.
    const TCase cases[] = {
        {tags.AddKickclock(-1, 130900, 2, "Ecke", "", 1), "3790;130;2;1;Ecke"},
        {tags.AddPosition(754900, "Angriff", "", 7, QVariant()), "754;694;1;0;Angriff"},
        {tags.AddPosition(3000000, "Pause", "", 2, QVariant()), "3000;2940;1;2;Pause"},
        {tags.AddKickclock(90000, -1, 0, "Foul", "hart", 1), "150;90;1;1;Foul|hart"},
        {tags.AddPosition(30000, "Aufwärmen", "", QVariant(), QVariant()), "30;0;0;0;Aufwärmen"},
        {tags.AddPosition(3700000, "Flanke", "schnell", 2, QVariant()), "3700;40;2;2;Angriff\\Konter\\Flanke|schnell"},
    };
    // A tree path is written before the caption, joined by a backslash.
    TreePaths.Paths[cases[5].Tag] = "Angriff\\Konter";

    ASSERT_TRUE(File.SaveFile(PathOf("out.tl")));
    const QStringList lines = WrittenLines(PathOf("out.tl"));
    ASSERT_EQ(lines.size(), 1 + std::size(cases));
    // The period line lists start and end of five periods, unset marks as -1.
    EXPECT_EQ(lines[0], "#60000;2790000;3660000;-1;-1;-1;-1;-1;-1;-1");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[int(i) + 1], cases[i].Line) << cases[i].Tag->Situation().toStdString();

    // Both teams now have key 1.
    Handler.Match().SetIDGuestTeam(1);
    ASSERT_TRUE(File.SaveFile(PathOf("same.tl")));
    EXPECT_TRUE(WrittenLines(PathOf("same.tl"))[1].startsWith("3790;130;2;2;")) << "equal keys: the guest side wins";
}

// What the dialog does with a file: each tag by its file entry, placed through the
// match's marks. Every tag comes back to its video position: before kick-off, in
// each period, in a break and after the end.
TEST_F(FileHandlerTest, ExportedTagsReadBackAtTheirVideoPositions)
{
    const struct
    {
        const char *Name;
        TPeriodArray Marks;
    } setups[] = {
        {"both halves marked", Periods({60000, 2790000, 3660000, 6500000})},
        {"kick-off only", Periods({60000})},
        {"late kick-off only", Periods({900000})},
        {"second half only", Periods({-1, -1, 3660000})},
        {"extra time marked", Periods({60000, 2790000, 3660000, 6500000, 6800000, 7700000, 7800000})},
        {"all five periods marked",
         Periods({60000, 2790000, 3660000, 6500000, 6800000, 7700000, 7800000, 8700000, 8800000, 8900000})},
        {"nothing marked", Periods({})},
    };
    // Positions around the marks, from before kick-off to after the last mark.
    const int positions[] = {1500,    30000,   59999,   60000,   754900,  2790000, 3000000,
                             3659999, 3660000, 3790500, 6600000, 7000000, 8850000, 9000000};
    for (const auto &setup : setups) {
        Handler.Tags().Clear();
        Handler.Match().Periods = setup.Marks;
        for (const int position : positions) {
            Handler.Tags().AddPosition(position, "Pos", "", 1, QVariant());
            // A time-from-kick-off twin is added only for positions after kick-off.
            const int kickclock = position - Handler.Match().CalcPeriodStart(1);
            if (kickclock > 0)
                Handler.Tags().AddKickclock(kickclock, -1, 0, "Kick", "", 1);
        }
        // A tag placed by period time in period 2, for team 2.
        Handler.Tags().AddKickclock(-1, 130900, 2, "Period", "", 2);
        ASSERT_TRUE(File.SaveFile(PathOf("round.tl")));

        TKCMobileTagListLo fileTags;
        TPeriodArray marks;
        ASSERT_TRUE(File.LoadFile(PathOf("round.tl"), &fileTags, marks));
        EXPECT_EQ(marks, setup.Marks) << setup.Name;
        // The imported list works on the same match, so its marks place the entries.
        TVideoTagList imported(&Handler.Match());
        ASSERT_EQ(fileTags.Count(), Handler.Tags().Count()) << setup.Name;
        for (int i = 0; i < fileTags.Count(); ++i) {
            // As the dialog does, each file tag is read into an entry with the loaded marks, then
            // added for team 1.
            const TVideoTag *tag = AddTagFileEntry(imported, ReadTagFileEntry(*fileTags.Items(i), marks), 1);
            const int before = Handler.Tags().Items(i)->GetVideoPosition();
            const int after = tag->GetVideoPosition();
            // The file keeps whole seconds, so a tag may come back up to 999 ms early but never
            // late; 754900 returns as 754000.
            EXPECT_TRUE(after <= before && before - after < 1000)
                << setup.Name << ": tag " << i << " at " << before << " came back at " << after;
        }
    }
}

// The format has no escape: separators inside a text are written as look-alikes, so
// every line reads back as one tag with the text the user sees, and a text never
// becomes a period or version line. The export says how many texts it adjusted.
TEST_F(FileHandlerTest, TextsWithSeparatorsReadBackAsOneTagWithLookAlikes)
{
    const struct
    {
        const char *Path, *Caption, *Comment;
        const char *ReadCaption, *ReadComment;
        int Adjusted;
    } cases[] = {
        {"", "Angriff; über links", "", "Angriff, über links", "", 1},
        {"", "Ecke", "a|b", "Ecke", "a/b", 1},
        {"", "A|B", "", "A/B", "", 1},
        {"", "Tor;;Abseits", "x;y|z", "Tor,,Abseits", "x,y/z", 2},
        {"", ";Ecke|", "|", ",Ecke/", "/", 2},
        {"", "#60000;1", "#", "#60000,1", "#", 1},
        {"", "!V2", "!V1", "!V2", "!V1", 0},
        {"", "#", "", "#", "", 0},
        {"Angriff|Konter", "Flanke", "", "Angriff/Konter\\Flanke", "", 1},
        {"", "Foul", "zwei\r\nZeilen", "Foul", "zwei  Zeilen", 0},
        {"", "Tor", "schön", "Tor", "schön", 0},
    };
    int adjusted = 0;
    int position = 754000;
    for (const auto &c : cases) {
        // The += happens before the call, so the first tag sits at 755000 and each next one 1000
        // later, which the read checks expect.
        TVideoTag *tag = Handler.Tags().AddPosition(position += 1000, c.Caption, c.Comment, 1, QVariant());
        TreePaths.Paths[tag] = c.Path;
        // Each case counts its adjusted texts; the tree path counts as a text of its own, as the
        // Angriff|Konter case shows.
        adjusted += c.Adjusted;
    }
    Handler.Tags().AddPosition(3700000, "Ende", "", 2, QVariant());
    ASSERT_TRUE(File.SaveFile(PathOf("texts.tl")));

    TKCMobileFile reread;
    ASSERT_TRUE(reread.Load(PathOf("texts.tl")));
    EXPECT_EQ(reread.Version(), TKCFileVersion::V1) << "no text became a version line";
    TPeriodArray marks;
    reread.GetPeriods(marks);
    EXPECT_EQ(marks, Handler.Match().Periods) << "no text became a period line";
    ASSERT_EQ(reread.Tags().Count(), int(std::size(cases)) + 1);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const TKCMobileTag &read = *reread.Tags().Items(i);
        SCOPED_TRACE(cases[i].Caption);
        EXPECT_EQ(read.Caption(), QString::fromUtf8(cases[i].ReadCaption));
        EXPECT_EQ(read.Comment(), QString::fromUtf8(cases[i].ReadComment));
        // 755000 minus kick-off at 60000 gives the period time 695000.
        EXPECT_EQ(read.Time(), 755000 + i * 1000);
        EXPECT_EQ(read.PeriodTime(), 695000 + i * 1000);
        EXPECT_EQ(read.Period(), 1);
        EXPECT_EQ(read.Team(), 1);
    }
    const TKCMobileTag &last = *reread.Tags().Items(int(std::size(cases)));
    EXPECT_EQ(last.Caption(), "Ende");
    EXPECT_EQ(last.Time(), 3700000) << "the tag after them is read in the same format";
    EXPECT_EQ(last.Team(), 2);

    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests[0].Kind, TMessageKind::Info);
    // One info message with the sum of adjusted texts, plural here and singular for one.
    EXPECT_EQ(Messages.Requests[0].Text,
              QStringLiteral("%1 Texte enthielten „;“ oder „|“ und wurden angepasst!").arg(adjusted));

    Messages.Requests.clear();
    Handler.Tags().Clear();
    Handler.Tags().AddPosition(754000, "Ecke", "kurz; scharf", 1, QVariant());
    ASSERT_TRUE(File.SaveFile(PathOf("one.tl")));
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests[0].Text, "1 Text enthielt „;“ oder „|“ und wurde angepasst!");

    Messages.Requests.clear();
    Handler.Tags().Clear();
    Handler.Tags().AddPosition(754000, "Ecke", "kurz, scharf", 1, QVariant());
    ASSERT_TRUE(File.SaveFile(PathOf("clean.tl")));
    EXPECT_TRUE(Messages.Requests.isEmpty()) << "nothing adjusted, nothing said";
}

TEST_F(FileHandlerTest, AWriteErrorIsReportedAndKeepsTheExistingFile)
{
    // Enough tags that the written file outgrows the 4 KB limit set below.
    for (int i = 0; i < 2000; ++i)
        Handler.Tags().AddPosition(60000 + i * 1000, QStringLiteral("Situation %1").arg(i), "", 1, QVariant());
    const QString existing = WriteBytes("alt\r\n", "existing.tl");
    const QString noFolder = PathOf("fehlt/out.tl");

    // A disk that is full after 4 KB: the write fails half way.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // SIGXFSZ would end the process when the size limit is passed; ignoring it lets the write fail
    // with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool fullDiskThrew = false;
    try {
        File.SaveFile(existing);
    } catch (const ERWError &e) {
        fullDiskThrew = e.Message().startsWith("Die Datei");
    }
    // Limit and signal handler are restored before any expectation, so later writes are not cut
    // off.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(fullDiskThrew) << "a German error for the full disk";
    EXPECT_EQ(ReadBytes(existing), "alt\r\n") << "the old file stays until the new one is complete";
    // A target in a folder that does not exist also throws.
    EXPECT_THROW(File.SaveFile(noFolder), ERWError);
    EXPECT_FALSE(QFile::exists(noFolder));
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"existing.tl"}) << "no temporary file left";
}

// Period 0 names a tag before the first period only where the file has marks to
// place it by; otherwise, and for other periods without a period time, the time
// counts from kick-off.
TEST(ReadTagFileEntry, SplitsTheCaptionAndPlacesOnlyValidPeriodTimes)
{
    struct TCase
    {
        const char *Name;
        QString Caption;
        int Time, PeriodTime, Period;
        QString Category, Situation;
        int WantTime, WantPeriodTime, WantPeriod;
        bool VideoPositionWithMarks;
    };
    // The caption splits at its last backslash into category and situation; without one, both take
    // the whole caption. Periods 1, 2 and 5 keep their period time; with period 0, 6 or -1, a
    // negative period time or none, the period time becomes -1 and the period 0. A negative time
    // becomes -1.
    const TCase cases[] = {
        {"categories", "A\\B\\C", 754000, 694000, 1, "A\\B", "C", 754000, 694000, 1, false},
        {"no category, no period time", "Ecke", 754000, -1, 1, "Ecke", "Ecke", 754000, -1, 0, false},
        {"empty situation", "A\\", 1000, 0, 5, "A", "", 1000, 0, 5, false},
        {"period 0", "x", 754000, 694000, 0, "x", "x", 754000, -1, 0, true},
        {"period 0 without time", "x", -1, 0, 0, "x", "x", -1, -1, 0, true},
        {"period 6", "x", 754000, 694000, 6, "x", "x", 754000, -1, 0, false},
        {"period -1", "x", 754000, 694000, -1, "x", "x", 754000, -1, 0, false},
        {"negative period time", "x", 754000, -5000, 2, "x", "x", 754000, -1, 0, false},
        {"negative time", "x", -5000, 694000, 2, "x", "x", -1, 694000, 2, false},
    };
    for (const TCase &c : cases) {
        for (const bool marks : {false, true}) {
            TKCMobileTag tag;
            tag.SetCaption(c.Caption);
            tag.SetComment("k");
            tag.SetTeam(3);
            tag.SetTime(c.Time);
            tag.SetPeriodTime(c.PeriodTime);
            tag.SetPeriod(c.Period);
            const TTagFileEntry entry = ReadTagFileEntry(tag, marks ? Periods({60000}) : Periods({}));
            const std::string name = std::string(c.Name) + (marks ? ", file with marks" : ", file without marks");
            // Only period 0 in a file with marks yields a video position; every other entry
            // carries its time as time from kick-off.
            const bool atPosition = marks && c.VideoPositionWithMarks;
            EXPECT_EQ(entry.Category, c.Category) << name;
            EXPECT_EQ(entry.Situation, c.Situation) << name;
            EXPECT_EQ(entry.Position, atPosition ? c.WantTime : -1) << name;
            EXPECT_EQ(entry.Kickclock, atPosition ? -1 : c.WantTime) << name;
            EXPECT_EQ(entry.PeriodTime, c.WantPeriodTime) << name;
            EXPECT_EQ(entry.Period, c.WantPeriod) << name;
            // Team and comment pass through unchanged.
            EXPECT_EQ(entry.Team, 3) << name;
            EXPECT_EQ(entry.Comment, "k") << name;
        }
    }
}

// The entry's tag takes the kind its times give.
TEST(AddTagFileEntry, PlacesByVideoPositionPeriodTimeOrTimeFromKickOff)
{
    TMatch match;
    match.Periods = Periods({60000, 2790000, 3660000});
    TVideoTagList tags(&match);
    // Worked cases: a video position is used as it is; period time 130000 in period 2 adds to its
    // start 3660000 for 3790000 and wins over the time from kick-off; 754000 from kick-off adds to
    // kick-off at 60000 for 814000; with no time the tag is absolute at -1.
    const struct
    {
        const char *Name;
        int Position, Kickclock, PeriodTime, Period;
        TPositionType Kind;
        int VideoPosition;
    } cases[] = {
        {"video position", 30000, -1, -1, 0, ptAbsolute, 30000},
        {"period time", -1, 754000, 130000, 2, ptPeriodTime, 3790000},
        {"time from kick-off", -1, 754000, -1, 0, ptKickclock, 814000},
        {"no time", -1, -1, -1, 0, ptAbsolute, -1},
    };
    for (const auto &c : cases) {
        TTagFileEntry entry;
        entry.Position = c.Position;
        entry.Kickclock = c.Kickclock;
        entry.PeriodTime = c.PeriodTime;
        entry.Period = c.Period;
        entry.Situation = "Ecke";
        entry.Comment = "kurz";
        // The last argument sets the tag's team.
        const TVideoTag *tag = AddTagFileEntry(tags, entry, 2);
        ASSERT_NE(tag, nullptr) << c.Name;
        EXPECT_EQ(tag->PositionType(), c.Kind) << c.Name;
        EXPECT_EQ(tag->GetVideoPosition(), c.VideoPosition) << c.Name;
        EXPECT_EQ(tag->Situation(), "Ecke") << c.Name;
        EXPECT_EQ(tag->Comment(), "kurz") << c.Name;
        EXPECT_EQ(tag->IDTeam(), 2) << c.Name;
    }
}

} // namespace
