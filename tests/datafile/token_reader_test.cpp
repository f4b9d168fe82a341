// The data-file token reader: CRLF and LF files read the same items, the bytes left
// (which bound every count a reader trusts) shrink to 0 at the end, every item reads
// as fscanf reads it, and real numbers on and around the exact float shortcut read
// as strtof reads them, bit for bit.
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "datafile/token_reader.h"
#include "support/gl_context.h"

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

// Real numbers at the edges of the reader's exact shortcut (a mantissa of at most
// 2^24 digits' worth and a power of ten of at most 10 either way) and past them:
// every value must be strtof's, bit for bit, and the whole text is taken.
TEST(TokenReader, RealNumbersAtTheShortcutsEdgesMatchStrtof) {
    const char* const texts[] = {
        "16777216", "16777217", "16777215", "16777218", "1677721.6", "1677721.7", "0.16777216",
        "0.16777217", "-16777217", "+16777216", "1e10", "1e11", "1e-10", "1e-11", "3e10", "7e-11",
        "16777216e10", "16777217e10", "16777216e-10", "16777216e-11", "16777215e-11", "1.5e-9",
        "1.5e-10", "0.0000000001", "0.00000000001", "12345.6789e5", "12345.6789e6", "0.1", "0.2",
        "0.3", "0.7", "2.5", "123456789", "1234567.8", "3.14159265358979323846", "9.999999e10",
        "0.000000000000000000000000000000000000000000001", "-0", "+0.0", "-0.0e5", "0e99",
        "000000000000000000000000001", "0000.000001", "00000000000000000000016777217",
        "0.00000000000000000000016777216e22", "1e+", "1e-", "5.", ".5", "-.5e1", "1e0010",
        "7e-0000000000000000000003", "1e99999999999", "1e-99999999999", "1e38", "3.4028235e38",
        "1.17549435e-38", "1e-45", "13.2217", "0.50781", "0.00781", "-5.8", "45.8951721",
        "0.350000024", "16777216.0", "16777216.00000000001", "8388608.5", "8388609.5"};
    std::string text;
    for (const char* t : texts) text += std::string(t) + "\n";
    writeTextFile("tokens_edges.txt", text.c_str());
    TokenReader reader = {};
    ASSERT_TRUE(reader.open("tokens_edges.txt"));
    long end = 0;
    for (const char* t : texts) {
        const float expected = strtof(t, nullptr);
        float got = -7;
        EXPECT_TRUE(reader.readFloat(got)) << t;
        EXPECT_EQ(memcmp(&got, &expected, sizeof got), 0) << t << ": " << got << " " << expected;
        end += (long)strlen(t);
        EXPECT_EQ(reader.position(), end) << t;
        ++end;
    }
    reader.close();
}

// Many made-up decimal numbers around the shortcut's limits (mantissas near 2^24,
// powers of ten from -14 to 14, leading zeros, signs): each must read as strtof
// reads it, bit for bit.
TEST(TokenReader, RealNumbersAroundTheShortcutsLimitsMatchStrtof) {
    unsigned state = 12345u;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 40000; ++i) {
        unsigned long long mantissa;
        switch (next(4)) {
        case 0: mantissa = (1u << 24) - 50 + next(100); break;
        case 1: mantissa = next(1000); break;
        case 2: mantissa = 1 + next(1u << 24); break;
        default: mantissa = (unsigned long long)next(1u << 20) * 977 + next(977); break;
        }
        std::string digits = std::to_string(mantissa);
        digits = std::string(next(3) ? 0 : next(4), '0') + digits;
        const size_t point = next((unsigned)digits.size() + 2);
        std::string t = next(4) == 0 ? "-" : (next(8) == 0 ? "+" : "");
        if (point <= digits.size()) t += digits.substr(0, point) + "." + digits.substr(point);
        else t += digits;
        if (next(2)) t += (next(2) ? "e" : "E") + std::to_string((int)next(29) - 14);
        texts.push_back(t);
    }
    std::string text;
    for (const std::string& t : texts) text += t + " ";
    writeTextFile("tokens_shortcut.txt", text.c_str());
    TokenReader reader = {};
    ASSERT_TRUE(reader.open("tokens_shortcut.txt"));
    int wrong = 0;
    for (const std::string& t : texts) {
        const float expected = strtof(t.c_str(), nullptr);
        float got = -7;
        const bool read = reader.readFloat(got);
        if (!read || memcmp(&got, &expected, sizeof got) != 0) {
            ADD_FAILURE() << t << ": " << got << " " << expected;
            if (++wrong == 20) break;
        }
    }
    reader.close();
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
