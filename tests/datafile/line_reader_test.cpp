// The line files' reader: lines and their numbers from text with and without a last
// line break and with CR LF, words cut at blanks and ended by '#' or a NUL byte, one
// word more cut from a line with too many, the whole-file read's bounds, and the
// one report format "FILE:LINE: what".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string.h>

#include <string>
#include <vector>

#include "datafile/line_reader.h"
#include "support/gl_context.h"

namespace {

// Every line of text as its words joined by '|', a line with a NUL byte before any
// '#' marked with a trailing '!'.
std::vector<std::string> linesOf(std::string text) {
    std::vector<std::string> lines;
    text.push_back(0);  // the reader's text has a NUL after it
    LineReader reader;
    reader.start("t.txt", &text[0], text.size() - 1);
    FileLine line;
    int expected = 0;
    while (reader.next(line)) {
        EXPECT_EQ(line.number, ++expected);
        std::string joined;
        for (int i = 0; i < line.wordCount; ++i) joined += (i ? "|" : "") + std::string(line.words[i]);
        if (line.nul) joined += "!";
        lines.push_back(joined);
    }
    return lines;
}

TEST(LineReader, CutsLinesIntoWords) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"one line without its break", "a b", {"a|b"}},
        {"blank lines count", "a\n\n b \n", {"a", "", "b"}},
        {"CR LF and tabs", "a\tb\r\n c\r\n", {"a|b", "c"}},
        {"a comment line and a comment after words", "# all\nx y # z\nx#y z\n", {"", "x|y", "x"}},
        {"a NUL byte ends the words", std::string("a b\0c d\ne\n", 10), {"a|b!", "e"}},
        {"a NUL after a comment is no word", std::string("a #\0\n", 5), {"a"}},
        {"a NUL after blanks", std::string("a \0\n", 4), {"a!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linesOf(c.text), c.lines);
    }
}

TEST(LineReader, ALineOfTooManyWordsGivesOneMore) {
    std::string text;
    for (int i = 0; i < kMaxFileLineWords + 3; ++i) text += "w" + std::to_string(i) + " ";
    text.push_back(0);
    LineReader reader;
    reader.start("t.txt", &text[0], text.size() - 1);
    FileLine line;
    ASSERT_TRUE(reader.next(line));
    ASSERT_EQ(line.wordCount, kMaxFileLineWords + 1);
    EXPECT_STREQ(line.words[kMaxFileLineWords], ("w" + std::to_string(kMaxFileLineWords)).c_str());
    EXPECT_STREQ(line.word(kMaxFileLineWords + 1), "");
    EXPECT_FALSE(reader.next(line));
}

TEST(LineReader, NextWithWordsSkipsBlankLinesAndKeepsTheirNumbers) {
    std::string text = "\n# c\n\n  x\n\ny\n";
    LineReader reader;
    reader.start("t.txt", &text[0], text.size());
    FileLine line;
    ASSERT_TRUE(reader.nextWithWords(line));
    EXPECT_EQ(line.number, 4);
    EXPECT_STREQ(line.words[0], "x");
    ASSERT_TRUE(reader.nextWithWords(line));
    EXPECT_EQ(line.number, 6);
    EXPECT_FALSE(reader.nextWithWords(line));
}

TEST(LineReader, ReadsWholeRegularFilesWithinTheirBound) {
    static char buffer[65];
    size_t length = 99;
    writeTextFile("lines.txt", "a b\nc\n");
    EXPECT_EQ(readLineFile("lines.txt", buffer, 64, length), kLineFileRead);
    EXPECT_EQ(length, 6u);
    EXPECT_STREQ(buffer, "a b\nc\n");
    writeTextFile("long.txt", std::string(65, 'x').c_str());
    EXPECT_EQ(readLineFile("long.txt", buffer, 64, length), kLineFileTooLong);
    writeTextFile("full.txt", std::string(64, 'x').c_str());
    EXPECT_EQ(readLineFile("full.txt", buffer, 64, length), kLineFileRead);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(buffer[64], 0);
    EXPECT_EQ(readLineFile("missing.txt", buffer, 64, length), kLineFileAbsent);
    EXPECT_EQ(readLineFile(".", buffer, 64, length), kLineFileNotRegular);
    ASSERT_EQ(mkfifo("lines.fifo", 0600), 0);
    EXPECT_EQ(readLineFile("lines.fifo", buffer, 64, length), kLineFileNotRegular);
    unlink("lines.fifo");
}

TEST(LineReader, ReportsAsFileLineWhat) {
    LineReader reader;
    char text[] = "";
    reader.start("room.story", text, 0);
    testing::internal::CaptureStderr();
    reader.report("adventure: ", 7, "\"%s\" is not a number", "x1");
    reportFileLine("", "hall.sound", 2, "too long");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "adventure: room.story:7: \"x1\" is not a number\nhall.sound:2: too long\n");
    char word[kReportedWordSize];
    EXPECT_STREQ(reportedWord("short", word), "short");
    EXPECT_EQ(std::string(reportedWord(std::string(100, 'a').c_str(), word)), std::string(kMaxReportedWord, 'a') + "...");
}

}  // namespace
