/*
 * Checks the shared helpers for texts and messages. JoinNonEmpty, IsBlank and SameName work on
 * trimmed text. With a TMessageRecorder in scope, ShowError, ShowInfo, AskYesNo and RunCommand put
 * their requests into its Requests list instead of showing dialogs. Each request records its kind,
 * its final text and its default button. QueueAnswers supplies, in order, what AskYesNo returns.
 */
#include "RWExceptions.h"
#include "RWMessages.h"
#include "RWUtils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

struct TJoinCase
{
    const char *a, *b, *expected;
};

// Both parts are trimmed and empty ones dropped; the separator appears only between two non-empty
// parts, so two blank parts give "".
TEST(JoinNonEmpty, JoinsTrimmedNonEmptyParts)
{
    const TJoinCase cases[] = {
        {"Kickclock", "Bayern - Köln", "Kickclock - Bayern - Köln"},
        {"  Kickclock ", "", "Kickclock"},
        {"", " Köln  ", "Köln"},
        {"   ", "\t", ""},
        {" a ", " b ", "a - b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoinNonEmpty(c.a, c.b, " - "), QString(c.expected)) << c.a << "|" << c.b;
}

TEST(NameCompare, BlankAndSameName)
{
    EXPECT_TRUE(IsBlank(" \t\n"));
    EXPECT_FALSE(IsBlank(" x "));
    // SameName ignores surrounding blanks and letter case, umlauts included, but "ö" and "oe" stay
    // different.
    EXPECT_TRUE(SameName(" Köln", "KÖLN "));
    EXPECT_FALSE(SameName("Köln", "Koeln"));
}

// Errors and infos end in '!', and questions in '?'. A list is joined with newlines before the
// mark. AskYesNo defaults to No unless its second argument is true.
TEST(Messages, SuffixesAndDefaultButtons)
{
    TMessageRecorder recorder;
    ShowError("Datei fehlt");
    ShowInfo("Fertig");
    ShowInfo(QStringList{"Zeile 1", "Zeile 2"});
    recorder.QueueAnswers({true, false});
    EXPECT_TRUE(AskYesNo("Spiel löschen"));
    EXPECT_FALSE(AskYesNo("Wirklich?", true));

    ASSERT_EQ(recorder.Requests.size(), 5);
    EXPECT_EQ(recorder.Requests[0].Kind, TMessageKind::Error);
    EXPECT_EQ(recorder.Requests[0].Text, "Datei fehlt!");
    EXPECT_EQ(recorder.Requests[1].Text, "Fertig!");
    EXPECT_EQ(recorder.Requests[2].Text, "Zeile 1\nZeile 2!");
    EXPECT_EQ(recorder.Requests[3].Text, "Spiel löschen?");
    EXPECT_FALSE(recorder.Requests[3].DefaultYes);
    EXPECT_EQ(recorder.Requests[4].Text, "Wirklich?");
    EXPECT_TRUE(recorder.Requests[4].DefaultYes);
}

// The mark follows the last word without a blank, and never doubles a sentence's own.
TEST(Messages, EndMarkFollowsTheLastWord)
{
    const struct
    {
        const char *Text, *Error, *Question; // no question without a question mark
    } cases[] = {
        {"Datei fehlt", "Datei fehlt!", "Datei fehlt?"}, {"Datei fehlt ", "Datei fehlt!", "Datei fehlt?"},
        {"Nicht gefunden!", "Nicht gefunden!", nullptr}, {"Wird noch verwendet.", "Wird noch verwendet.", nullptr},
        {"Wirklich?", "Wirklich?", "Wirklich?"},         {"", "!", "?"},
    };
    for (const auto &c : cases) {
        TMessageRecorder recorder;
        ShowError(c.Text);
        ASSERT_EQ(recorder.Requests.size(), 1);
        EXPECT_EQ(recorder.Requests[0].Text, c.Error) << c.Text;
        if (!c.Question)
            continue;
        AskYesNo(c.Text);
        ASSERT_EQ(recorder.Requests.size(), 2);
        EXPECT_EQ(recorder.Requests[1].Text, c.Question) << c.Text;
    }
}

// RunCommand answers true only when the action returns normally. ESilentAbort answers false
// without a message. Another error shows its own message as an error, with no '!' added.
TEST(Messages, RunCommandShowsErrorsAndSwallowsSilentAbort)
{
    TMessageRecorder recorder;
    EXPECT_TRUE(RunCommand([] {}));
    EXPECT_FALSE(RunCommand([] { throw ESilentAbort(); }));
    EXPECT_TRUE(recorder.Requests.isEmpty());

    EXPECT_FALSE(RunCommand([] { throw EProgrammingError("Feld \"ID\" fehlt"); }));
    ASSERT_EQ(recorder.Requests.size(), 1);
    EXPECT_EQ(recorder.Requests[0].Kind, TMessageKind::Error);
    EXPECT_EQ(recorder.Requests[0].Text, "Feld \"ID\" fehlt");
}
