/*
 * Checks the text helpers: DecodeWindows1252 and EncodeWindows1252 convert between single bytes
 * and text, and DecodeText picks an encoding for a file's bytes. DecodeText takes valid UTF-8
 * after skipping its mark and honours UTF-16 marks. Otherwise it falls back to Windows-1252 for
 * every byte.
 */
#include "KCTextEncoding.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, DecodesTheRangeThatDiffersFromLatin1)
{
    EXPECT_EQ(DecodeWindows1252("\x80\x8A\x9F\xA0\xC4\xFF"), QStringLiteral("€Š\u0178\u00A0Äÿ"));
    // Because the five unassigned bytes map to code points of the same number, all 256 bytes
    // round-trip in the next test.
    EXPECT_EQ(DecodeWindows1252("\x81\x8D\x8F\x90\x9D"), QStringLiteral("\u0081\u008D\u008F\u0090\u009D"))
        << "undefined bytes keep their number";
}

TEST(Windows1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
}

TEST(Windows1252, UnmappableCharactersBecomeQuestionMarks)
{
    // U+0080 also becomes '?', since byte 0x80 stands for € and not for U+0080.
    EXPECT_EQ(EncodeWindows1252(QStringLiteral("Ж😀\u0080x")), QByteArray("???x"))
        << "one mark per character, also for a surrogate pair";
}

TEST(DecodeText, PrefersUtf8ThenByteOrderMarkThenWindows1252)
{
    struct TCase
    {
        const char *Name;
        QByteArray Bytes;
        const char16_t *Text;
    };
    const TCase cases[] = {
        {"empty", "", u""},
        {"UTF-8", "\xC3\x84rger", u"Ärger"},
        {"UTF-8 mark skipped", "\xEF\xBB\xBF\xC3\x84", u"Ä"},
        {"UTF-16 LE", QByteArray("\xFF\xFE\xC4\x00", 4), u"Ä"},
        {"UTF-16 BE", QByteArray("\xFE\xFF\x00\xC4", 4), u"Ä"},
        {"Windows-1252", "\xC4rger \x80", u"Ärger €"},
        {"overlong UTF-8 is no UTF-8", "\xC0\xAF", u"À¯"},
        {"cut UTF-8 at the end is no UTF-8", "Stra\xC3", u"StraÃ"},
    };
    for (const TCase &c : cases) {
        const std::optional<QString> text = DecodeText(c.Bytes);
        ASSERT_TRUE(text.has_value()) << c.Name;
        EXPECT_EQ(*text, QString::fromUtf16(c.Text)) << c.Name;
    }
    // With a UTF-8 mark there is no fallback, and only the invalid byte is replaced.
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xC3\x84 \xC4").value_or(QString()), QStringLiteral("Ä \uFFFD"))
        << "a UTF-8 mark promises UTF-8: a stray bad byte is replaced, the rest kept";
}

} // namespace
