// The width of the message line the checks use: that many characters of the real
// message font, printed by the real overlay on real GL, are all on screen, and one
// more runs off the right edge.
#include <gtest/gtest.h>

#include <string>

#include "message_line.h"
#include "support/gl_context.h"

namespace {

// White pixels after the overlay has drawn this text on black.
int inkOf(const std::string& text) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    game.overlay.show(text.c_str(), true);
    game.overlay.draw(16, false);
    const std::vector<uint8_t> frame = readFrame();
    int n = 0;
    for (size_t i = 0; i < frame.size(); i += 3) n += frame[i] > 128 && frame[i + 1] > 128 && frame[i + 2] > 128;
    return n;
}

TEST(MessageLine, TheCharactersThatFitAreAllOnScreenAndOneMoreIsNot) {
    HDC dc = testGLContext();
    resetGame();
    game.overlay.font.setDeviceContext(dc);
    game.overlay.font.create("Courier", kMessageFontWidth, kMessageFontHeight);
    const int fit = messageLineCharacters();
    EXPECT_EQ(fit, 48);
    EXPECT_NEAR(messageLineStartPixel(), 56, 0.5);
    // A wide letter, whose ink reaches across most of its advance.
    const int one = inkOf("W");
    ASSERT_GT(one, 50);
    EXPECT_EQ(inkOf(std::string(fit, 'W')), fit * one);
    EXPECT_LT(inkOf(std::string(fit + 1, 'W')), (fit + 1) * one);
}

}  // namespace
