// The data-file token reader: CRLF and LF files read the same items, and the bytes
// left (which bound every count a reader trusts) shrink to 0 at the end.
#include <gtest/gtest.h>

#include <string.h>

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
