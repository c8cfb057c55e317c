// The expander byte for byte: directives, text-mode reading and writing,
// the skip rule, the end of the input, escaping, and the progress steps it
// reports.
#include "buildmenu.h"

#include <gtest/gtest.h>

#include <string>

#include "case.h"
#include "generator_test.h"
#include "graphics.h"
#include "screen_test.h"
#include "scritem.h"

using generator_test::ReadFile;
using generator_test::Visible;
using generator_test::WriteFile;

namespace {

using namespace std::string_literals;

// The progress the expander reports: directive steps, and whether it was
// told to stay responsive at all.
int g_steps = 0;
int g_working = 0;
// Anything other than kDirective lands in g_working, so a further kind of progress event would be
// counted there too.
void CountProgress(BuildProgress event) {
    (event == BuildProgress::kDirective ? g_steps : g_working) += 1;
}

}  // namespace

// Every expansion of these tests reports to CountProgress.
class ExpanderTest : public GeneratorTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last. The counters are globals that
        // outlive a test, so they are zeroed here, before the hook is installed.
        GeneratorTest::SetUp();
        g_steps = g_working = 0;
        buildProgress = CountProgress;
    }
    void TearDown() override {
        // The hook is a global as well; left set, it would go on counting in whatever test runs
        // next in this process.
        buildProgress = nullptr;
        GeneratorTest::TearDown();
    }
};

namespace {

// Kept apart from the code that follows because a hex escape takes every hex digit after it:
// "\x025" in one literal would be a single character, not 0x02 and then "5". Being a std::string,
// it also lets + join the literals around it.
const std::string D = "\x02"s;  // the directive byte
// Sized to the skip's limit of 79 characters, line end included: 78 and the LF fit exactly, a 79th
// character leaves the LF to be written, and an 80th is written itself.
const std::string x78(78, 'x');
// With this in front, a directive byte is the last byte of a 65536-byte block and its code the
// first of the next; a CR and its LF are parted the same way.
const std::string big(65535, 'a');  // one byte short of a read block

// Ten thousand lines of 0 to 40 bytes (about 210 KB), LF ends (CR LF ends
// with `crlf`): line ends fall at every offset of the read and write blocks
// and of the copy loop's chunks.
std::string ShortLines(bool crlf) {
    // 41 lengths and 26 letters have no common factor, so a length meets the same letter again
    // only after 1066 lines, and lost or shifted text shows. The text is 199926 bytes: 209926 with
    // LF ends, 219926 with CR LF. The CR LF form is also the expected output for both.
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += std::string(static_cast<size_t>(i % 41), static_cast<char>('a' + i % 26)) +
                 (crlf ? "\r\n" : "\n");
    return bytes;
}

struct ExpandCase {
    const char* name;
    std::string bytes;     // the template
    std::string expected;  // the output, with the default record
    // Counts the directive bytes the expander acts on: the end directive, a skip, an unknown code
    // and a directive byte with no code after it are one each. Those inside skipped text or after
    // the end are not counted.
    int directives;        // progress steps made
};

}  // namespace

TEST_F(ExpanderTest, TemplatesExpandByteForByte) {
    // A directive takes the next character as its code, whatever it is. In "codes that write
    // nothing" the second 0x02 is the code of the first, which makes six steps from seven
    // directive bytes. A line end can be a code too and then vanishes; of CR LF it is the LF, as
    // the CR is dropped before.
    const ExpandCase cases[] = {
        {"field and line end", "A" + D + "1B\n" + D + "#", "A8B\r\n", 2},
        {"CR LF reads as LF", "A" + D + "1B\r\n" + D + "#", "A8B\r\n", 2},
        {"every field",
         D + "5|" + D + "8|" + D + "3|" + D + "7|" + D + "4|" + D + "1|" + D + "2|" + D + "6" + D +
             "#",
         "A Skeleton Program|Enter your choice :|9|15|0|8|7|Written with Zentrello v1.01", 9},
        {"directive at line end swallows it", "A" + D + "\nB" + D + "#", "AB", 2},
        {"directive before CR LF swallows the LF", "A" + D + "\r\nB", "AB", 1},
        {"codes that write nothing",
         "x" + D + D + "y" + D + "0" + D + "9" + D + "/z" + D + "a" + D + "#", "xyz", 6},
        {"nothing after the end directive", "a" + D + "#b" + D + "5\n", "a", 1},
        {"skip line vanishes with its end", D + "* a note " + D + "5\nA" + D + "#", "A", 2},
        {"skip after text", "A" + D + "*B\n C" + D + "#", "A C", 2},
        {"skip of 78 takes the line end", D + "*" + x78 + "\nZ", "Z", 1},
        {"skip of 79 leaves the line end", D + "*" + x78 + "x\nZ", "\r\nZ", 1},
        {"skip of 80 leaves one and the end", D + "*" + x78 + "xY\nZ", "Y\r\nZ", 1},
        {"skip counts after CR dropping", D + "*" + x78 + "\r\nZ", "Z", 1},
        {"skip at the end of the file", "A" + D + "*bc", "A", 1},
        {"0x1A ends the input",
         "A\x1a"
         "B" +
             D + "5" + D + "#",
         "A", 0},
        {"0x1A ends a skip and the input",
         D + "*ab\x1a"
             "cd\nZ",
         "", 1},
        {"0x1A as directive code", "A" + D + "\x1a" + D + "5", "A", 1},
        {"no end directive", "A\nB", "A\r\nB", 0},
        {"directive byte at end of file", "A" + D, "A", 1},
        {"empty template", "", "", 0},
        {"lone CR dropped", "A\rB\r" + D + "#", "AB", 1},
        {"high and control bytes pass", "\x80\xff\x01\x7f" + D + "#", "\x80\xff\x01\x7f", 1},
        {"directive split over read blocks", big + D + "5" + D + "#", big + "A Skeleton Program",
         2},
        {"CR LF split over read blocks", big + "\r\nB", big + "\r\nB", 0},
        {"line ends at every offset", ShortLines(false), ShortLines(true), 0},
        // The line end lands on the write block's last byte and the next.
        {"CR LF across the end of the write block",
         std::string(65520, 'a') + std::string(15, 'b') + "\n" + D + "#",
         std::string(65520, 'a') + std::string(15, 'b') + "\r\n", 1},
        {"CR LF ends at every offset", ShortLines(true), ShortLines(true), 0},
        {"directives at every offset", ShortLines(false) + D + "5" + ShortLines(true) + D + "#",
         ShortLines(true) + "A Skeleton Program" + ShortLines(true), 2},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(support::Case(c.name).With("template", Visible(c.bytes.substr(0, 120))));
        // The hook adds up over calls, so each case needs its own start from zero.
        g_steps = 0;
        WriteFile("t.scr", c.bytes);
        // Verbatim leaves the record's texts unescaped, so the expected bytes depend on the
        // expansion alone.
        const BuildOutcome outcome = buildMenu("t.scr", "out.txt", Language::Verbatim);
        EXPECT_EQ(outcome.status, BuildStatus::kWritten) << buildReason(outcome);
        const std::string out = ReadFile("out.txt");
        // Size and the first 200 bytes are compared first because they print readably. The full
        // comparison is a bare truth test, which keeps some 400 KB of text out of a failure
        // message.
        EXPECT_EQ(out.size(), c.expected.size());
        EXPECT_EQ(Visible(out.substr(0, 200)), Visible(c.expected.substr(0, 200)));
        EXPECT_TRUE(out == c.expected) << "the outputs differ beyond the first 200 bytes";
        // Each directive is one step, whatever its code.
        EXPECT_EQ(g_steps, c.directives);
    }
}

namespace {

struct EscapeCase {
    Language language;
    const char* title;
    const char* written;  // what 0x02 "5" writes
};

// Without a default label, compilers can warn when a Language is added and not named here; the
// last return serves a value outside the enum.
const char* Name(Language language) {
    switch (language) {
        case Language::C:
            return "C";
        case Language::Pascal:
            return "Pascal";
        case Language::Verbatim:
            return "Verbatim";
    }
    return "?";
}

}  // namespace

TEST_F(ExpanderTest, TextFieldsAreStringLiteralBodies) {
    // C codes have three octal digits, the most an octal escape takes, so a tab before "12" gives
    // \01112 and the digits stay text. A question mark right after another is escaped, which
    // breaks up trigraphs. Pascal closes the literal, writes #130 and reopens it; neighbouring
    // codes therefore have an empty literal between them, and an apostrophe is doubled.
    const EscapeCase cases[] = {
        {Language::C, "A Skeleton Program", "A Skeleton Program"},
        {Language::C, "Today's Tasks", "Today's Tasks"},
        {Language::C, "say \"hi\"", "say \\\"hi\\\""},
        {Language::C, "C:\\dir\\", "C:\\\\dir\\\\"},
        {Language::C, "100%s %n", "100%s %n"},
        {Language::C, "what?\?=", "what?\\?="},
        {Language::C, "???", "?\\?\\?"},
        {Language::C, "?a?", "?a?"},
        {Language::C, "Caf\x82 \xe9", "Caf\\202 \\351"},
        {Language::C, "\x01\x1f\x7f\xff", "\\001\\037\\177\\377"},
        {Language::C, "a\nb", "a\\012b"},
        {Language::C, "\t12", "\\01112"},
        {Language::C, "", ""},
        {Language::Pascal, "A Skeleton Program", "A Skeleton Program"},
        {Language::Pascal, "Today's Tasks", "Today''s Tasks"},
        {Language::Pascal, "''", "''''"},
        {Language::Pascal, "say \"hi\" \\ %d ?\?=", "say \"hi\" \\ %d ?\?="},
        {Language::Pascal, "Caf\x82", "Caf'#130'"},
        {Language::Pascal, "\x01\x7f\xff'", "'#001''#127''#255'''"},
        {Language::Pascal, "a\nb", "a'#010'b"},
        {Language::Pascal, "", ""},
        {Language::Verbatim, "a\nb", "a\r\nb"},
        {Language::Verbatim, "\"'\\%\x82\x01", "\"'\\%\x82\x01"},
    };
    // The brackets make an empty title visible as "[]" and show that no enclosing quotes are
    // written: those are the template's to supply.
    WriteFile("t.scr", "[" + D + "5]" + D + "#");
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(
            support::Case().With("language", Name(c.language)).With("title", Visible(c.title)));
        // The title goes through "%s" because some of them hold percent signs, which would be read
        // as conversions if used as the format.
        std::snprintf(ScrItem.title, sizeof ScrItem.title, "%s", c.title);
        ASSERT_EQ(buildMenu("t.scr", "out.txt", c.language).status, BuildStatus::kWritten);
        EXPECT_EQ(Visible(ReadFile("out.txt")), Visible("["s + c.written + "]"));
    }
}

TEST_F(ExpanderTest, EveryTextFieldIsEscapedAndColoursAreDecimal) {
    std::snprintf(ScrItem.title, sizeof ScrItem.title, "t\"");
    std::snprintf(ScrItem.author, sizeof ScrItem.author, "a\"");
    std::snprintf(ScrItem.prompt, sizeof ScrItem.prompt, "p\"");
    ScrItem.backColor = 15;
    ScrItem.menuColor = 0;
    WriteFile("t.scr", D + "5 " + D + "6 " + D + "8 " + D + "1 " + D + "3" + D + "#");
    ASSERT_EQ(buildMenu("t.scr", "out.c", Language::C).status, BuildStatus::kWritten);
    // The same record gives two outputs: C puts a backslash before the double quote, while Pascal
    // leaves it, since its literals are delimited by apostrophes. The colours are plain digits in
    // both.
    EXPECT_EQ(ReadFile("out.c"), "t\\\" a\\\" p\\\" 15 0");
    ASSERT_EQ(buildMenu("t.scr", "out.pas", Language::Pascal).status, BuildStatus::kWritten);
    EXPECT_EQ(ReadFile("out.pas"), "t\" a\" p\" 15 0");
}

TEST_F(ExpanderTest, LongestTextsAreWrittenWhole) {
    // 33 and 25 letters must fit their arrays with the closing zero; snprintf would cut them
    // otherwise, and the comparison below would fail.
    std::snprintf(ScrItem.title, sizeof ScrItem.title, "%s", std::string(33, 'T').c_str());
    std::snprintf(ScrItem.prompt, sizeof ScrItem.prompt, "%s", std::string(25, 'P').c_str());
    WriteFile("t.scr", D + "5|" + D + "8" + D + "#");
    ASSERT_EQ(buildMenu("t.scr", "out.txt", Language::C).status, BuildStatus::kWritten);
    EXPECT_EQ(ReadFile("out.txt"), std::string(33, 'T') + "|" + std::string(25, 'P'));
}

TEST_F(ExpanderTest, ProgressIsReportedAndNothingDrawn) {
    // Five directives, the end directive included, then three more: the
    // steps add up over calls, the screen stays as it was, and the copying
    // is interrupted to stay responsive.
    WriteFile("five.scr", D + "1" + D + "*skip\n" + D + "x" + D + "5" + D + "#");
    // Three steps on top of the five, hence the 8 below; the counters are deliberately not reset
    // between the two calls.
    WriteFile("three.scr", D + "2" + D + "3" + D + "#");
    ASSERT_EQ(buildMenu("five.scr", "a.txt", Language::Verbatim).status, BuildStatus::kWritten);
    EXPECT_EQ(g_steps, 5);
    ASSERT_EQ(buildMenu("three.scr", "b.txt", Language::Verbatim).status, BuildStatus::kWritten);
    EXPECT_EQ(g_steps, 8);
    EXPECT_GT(g_working, 0);
    // The corners are inclusive, so this is the whole screen of 307200 pixels; one pixel drawn in
    // another colour would lower the count.
    EXPECT_EQ(CountColor({0, 0, 639, 479}, 0), 640 * 480);

    // With nobody to tell, the expansion is the same.
    buildProgress = nullptr;
    ASSERT_EQ(buildMenu("five.scr", "c.txt", Language::Verbatim).status, BuildStatus::kWritten);
    EXPECT_EQ(ReadFile("c.txt"), ReadFile("a.txt"));
    // Still 8: the run without a hook reached no counter.
    EXPECT_EQ(g_steps, 8);
}

TEST_F(ExpanderTest, MissingTemplateTouchesNothing) {
    WriteFile("out.txt", "old");
    const BuildOutcome outcome = buildMenu("absent.scr", "out.txt", Language::C);
    EXPECT_EQ(outcome.status, BuildStatus::kTemplateMissing);
    EXPECT_EQ(outcome.error, ENOENT);
    EXPECT_STREQ(buildReason(outcome), "not found");
    EXPECT_EQ(ReadFile("out.txt"), "old");
    EXPECT_EQ(g_steps, 0);
    // The folder holds the old output alone, so neither a backup nor a temporary was made before
    // the template was found to be absent.
    EXPECT_EQ(generator_test::Listing(), "out.txt");
}
