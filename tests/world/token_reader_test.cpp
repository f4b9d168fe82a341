// The data-file token reader: CRLF and LF files read the same items, and the bytes
// left (which bound every count a reader trusts) shrink to 0 at the end.
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "support/gl_context.h"
#include "world/token_reader.h"

namespace {

TEST(TokenReader, LineEndsDoNotChangeTheItemsOrTheBytesLeft) {
    const struct { const char* name; const char* text; } files[] = {
        {"tokens_lf.txt", "3\n0x10 010\n1.5 word_one\n"},
        {"tokens_crlf.txt", "3\r\n0x10 010\r\n1.5 word_one\r\n"},
    };
    for (const auto& f : files) {
        writeTextFile(f.name, f.text);
        TokenReader reader = {};
        ASSERT_TRUE(reader.open(f.name)) << f.name;
        EXPECT_EQ(reader.remaining(), (long)strlen(f.text)) << f.name;
        int a = 0, b = 0, c = 0;
        float x = 0;
        char word[256] = {};
        EXPECT_TRUE(reader.readInt(a));
        EXPECT_TRUE(reader.readInt(b));
        EXPECT_TRUE(reader.readInt(c));
        EXPECT_TRUE(reader.readFloat(x));
        EXPECT_TRUE(reader.readWord(word));
        EXPECT_EQ(a, 3) << f.name;
        EXPECT_EQ(b, 16) << f.name;
        EXPECT_EQ(c, 8) << f.name;
        EXPECT_EQ(x, 1.5f) << f.name;
        EXPECT_STREQ(word, "word_one") << f.name;
        EXPECT_TRUE(reader.atEnd()) << f.name;
        EXPECT_EQ(reader.remaining(), 0) << f.name;
        EXPECT_FALSE(reader.readInt(a));
        EXPECT_EQ(a, 3) << "a missing item leaves its field as it was";
        reader.close();
    }
}

}  // namespace

namespace {

// A deterministic stream of text made to trip number parsing: signs, "0x", dots,
// exponents, the letters of "infinity" and "nan", digits, blanks and long words.
std::string trickyText(unsigned seed, size_t length) {
    static const char* const pieces[] = {
        "0", "1", "7", "8", "9", "00", "0x", "0X", "x", "f", "F", "a", "e", "E", "p", "P", ".", "..", "+", "-",
        "i", "n", "in", "inf", "infinity", "INFIN", "nan", "NaN(", ")", "g", "_", "#", " ", "  ", "\t", "\n",
        "\r\n", "\v", "\f", "2147483647", "2147483648", "-2147483649", "99999999999999999999", "1e38", "1e39",
        "1e-46", "0x1.8p3", "0x.8", "0xfffffffff", "077", "-0", "+.5", "5.", "1e+", "1e-x"};
    const size_t count = sizeof pieces / sizeof pieces[0];
    std::string text;
    unsigned state = seed;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        const unsigned pick = (state >> 8) % (count + 1);
        if (pick == count) {
            text += std::string(200 + (state >> 20) % 200, 'w');  // a word longer than 255 now and then
        } else {
            text += pieces[pick];
        }
    }
    return text;
}

// The same random walk of "%i", "%f" and "%s" reads through fscanf and through the
// token reader, over files much larger than the reader's buffer: every result,
// value and stream position must agree, including where conversions fail.
TEST(TokenReader, ConvertsAndStopsExactlyAsTheCLibraryDoes) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::string text = trickyText(seed, 3 * kTokenBufferSize + 777);
        writeTextFile("tokens_tricky.txt", text.c_str());
        FILE* file = fopen("tokens_tricky.txt", "rb");
        ASSERT_NE(file, nullptr);
        TokenReader reader = {};
        ASSERT_TRUE(reader.open("tokens_tricky.txt"));
        unsigned state = seed * 7919u;
        int steps = 0;
        while (ftell(file) < (long)text.size() && steps < 200000) {
            ++steps;
            state = state * 1103515245u + 12345u;
            const int kind = (state >> 16) % 3;
            const long before = ftell(file);
            if (kind == 0) {
                int expected = -7, got = -7;
                const bool converted = fscanf(file, "%i", &expected) == 1;
                ASSERT_EQ(reader.readInt(got), converted) << "%i at " << before;
                ASSERT_EQ(got, expected) << "%i at " << before;
            } else if (kind == 1) {
                float expected = -7, got = -7;
                const bool converted = fscanf(file, "%f", &expected) == 1;
                ASSERT_EQ(reader.readFloat(got), converted) << "%f at " << before;
                ASSERT_EQ(memcmp(&got, &expected, sizeof got), 0) << "%f at " << before << ": " << got << " "
                                                                  << expected;
            } else {
                char expected[256] = "unchanged", got[256] = "unchanged";
                bool converted = fscanf(file, "%255s", expected) == 1;
                if (converted) {
                    int c = fgetc(file);
                    while (c != EOF && !isspace(c)) c = fgetc(file);
                    if (c != EOF) ungetc(c, file);
                }
                ASSERT_EQ(reader.readWord(got), converted) << "%s at " << before;
                ASSERT_STREQ(got, expected) << "%s at " << before;
            }
            ASSERT_EQ(reader.position(), ftell(file)) << "after kind " << kind << " from " << before;
        }
        EXPECT_GT(steps, 1000);
        reader.close();
        fclose(file);
    }
}

// What is left to read ends at the last item, however many blanks follow it.
TEST(TokenReader, ItemBytesLeftIgnoresBlanksAfterTheLastItem) {
    for (const char* tail : {"", " ", "\n", "\r\n", " \t\r\n\r\n\f\v  "}) {
        const std::string text = std::string("12 ab") + tail;
        writeTextFile("tokens_tail.txt", text.c_str());
        TokenReader reader = {};
        ASSERT_TRUE(reader.open("tokens_tail.txt"));
        EXPECT_EQ(reader.itemBytesLeft(), 5);
        int n = 0;
        reader.readInt(n);
        EXPECT_EQ(reader.itemBytesLeft(), 3);
        char word[256];
        reader.readWord(word);
        EXPECT_EQ(reader.itemBytesLeft(), 0);
        EXPECT_EQ(reader.remaining(), (long)strlen(tail));
        reader.close();
    }
    // Blanks alone, and a file far longer than the backwards search's block.
    writeTextFile("tokens_blank.txt", std::string(10000, ' ').c_str());
    TokenReader blank = {};
    ASSERT_TRUE(blank.open("tokens_blank.txt"));
    EXPECT_EQ(blank.itemBytesLeft(), 0);
    blank.close();
    writeTextFile("tokens_long_tail.txt", ("7" + std::string(10000, '\n')).c_str());
    TokenReader longTail = {};
    ASSERT_TRUE(longTail.open("tokens_long_tail.txt"));
    EXPECT_EQ(longTail.itemBytesLeft(), 1);
    longTail.close();
}

}  // namespace
