// The message overlay: its state table (when a message goes up, stays, is replaced
// or taken down, and how the timer moves), and what a visible message leaves in
// GL: identity modelview, white, and white glyphs near the bottom left.
#include "text/message_overlay.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "support/gl_context.h"

namespace {

// The one call each row makes.
enum Call { kShow, kForce, kDraw, kDrawHeld };

// The overlay before, one call, and the overlay after.
struct OverlayCase {
    const char* name;
    bool visibleBefore;
    float timerBefore;
    Call call;
    const char* message;  // offered by kShow and kForce; for the draws, the text up if set
    bool visibleAfter;
    float timerAfter;
    const char* textAfter;
    bool drawn;  // for kDraw and kDrawHeld
};

const std::string kLong(300, 'x');

// Every draw below runs with a 16 ms frame; the text before each call is "old".
const OverlayCase kOverlayCases[] = {
    {"first message at the 500 ms start", false, 500, kShow, "hello", true, 0, "hello", false},
    {"refused below 500", false, 499.9f, kShow, "hello", false, 499.9f, "old", false},
    {"refused while one is up", true, 900, kShow, "hello", true, 900, "old", false},
    {"forced replaces one that is up", true, 100, kForce, "hello", true, 0, "hello", false},
    {"forced goes up below 500", false, 10, kForce, "hello", true, 0, "hello", false},
    {"empty message counts as up", false, 500, kShow, "", true, 0, "", false},
    {"copied unchanged, % included", false, 500, kShow, "100%s %d", true, 0, "100%s %d", false},
    {"cut to 255 characters", false, 500, kShow, kLong.c_str(), true, 0, nullptr, false},
    {"held at exactly 500: stays up", true, 500, kDrawHeld, nullptr, true, 516, "old", true},
    {"held past 500: taken down", true, 500.5f, kDrawHeld, nullptr, false, 16, "old", false},
    {"not held: stays up", true, 900, kDraw, nullptr, true, 916, "old", true},
    {"held, none up, past 500: timer reset", false, 600, kDrawHeld, nullptr, false, 16, "old", false},
    {"held, none up, below 500: timer grows", false, 400, kDrawHeld, nullptr, false, 416, "old", false},
    {"an empty message up counts as drawn", true, 0, kDraw, "", true, 16, "", true},
};

TEST(MessageOverlay, StateTable) {
    testGLContext();
    const MessageOverlay fresh;
    EXPECT_FALSE(fresh.visible);
    EXPECT_EQ(fresh.sinceShownMs, 500.0f);

    for (const OverlayCase& c : kOverlayCases) {
        SCOPED_TRACE(c.name);
        MessageOverlay overlay;
        memset(overlay.text, 'z', sizeof(overlay.text));  // the fill must clear it
        strcpy(overlay.text, "old");
        if ((c.call == kDraw || c.call == kDrawHeld) && c.message) strcpy(overlay.text, c.message);
        overlay.visible = c.visibleBefore;
        overlay.sinceShownMs = c.timerBefore;

        bool drawn = false;
        switch (c.call) {
            case kShow: overlay.show(c.message, false); break;
            case kForce: overlay.show(c.message, true); break;
            case kDraw: drawn = overlay.draw(16, false); break;
            case kDrawHeld: drawn = overlay.draw(16, true); break;
        }

        EXPECT_EQ(overlay.visible != 0, c.visibleAfter);
        EXPECT_FLOAT_EQ(overlay.sinceShownMs, c.timerAfter);
        EXPECT_EQ(drawn, c.drawn);
        if (c.textAfter) {
            EXPECT_STREQ(overlay.text, c.textAfter);
        } else {
            EXPECT_EQ(std::string(overlay.text), kLong.substr(0, 255));
        }
        if (c.call == kShow || c.call == kForce) {
            if (c.visibleAfter && !c.visibleBefore) {
                for (size_t i = strlen(overlay.text); i < sizeof(overlay.text); ++i)
                    ASSERT_EQ(overlay.text[i], 0) << i;
            }
        }
    }
}

// Counts near-white pixels in the bottom-left band where the message line sits.
int whitePixelsInMessageBand(const std::vector<uint8_t>& frame, int* rightmost) {
    int count = 0;
    *rightmost = -1;
    for (int y = 40; y < 140; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const uint8_t* p = &frame[(y * 1024 + x) * 3];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                ++count;
                if (x > *rightmost) *rightmost = x;
            }
        }
    }
    return count;
}

// A visible message is printed under the identity modelview in opaque white, near
// the bottom left, with "%" drawn as itself; a hidden one leaves GL alone.
TEST(MessageOverlay, DrawPrintsWhiteTextAtTheBottomLeft) {
    HDC dc = testGLContext();
    resetGame();
    MessageOverlay& overlay = game.overlay;
    overlay.font.setDeviceContext(dc);
    overlay.font.create("Courier", 20, 30);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(3, 4, 5);  // stands in for the camera transform
    glColor4f(1, 0, 0, 1);
    EXPECT_FALSE(overlay.draw(16, false));
    GLfloat m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 3.0f);  // nothing drawn, nothing changed
    std::vector<uint8_t> frame = readFrame();
    int rightmost = 0;
    EXPECT_EQ(whitePixelsInMessageBand(frame, &rightmost), 0);

    overlay.show("%%", false);
    EXPECT_TRUE(overlay.draw(16, false));
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colour[i], 1.0f) << i;

    frame = readFrame();
    int rightShort = 0;
    const int shortCount = whitePixelsInMessageBand(frame, &rightShort);
    EXPECT_GT(shortCount, 20);
    // The first glyph starts about 56 pixels from the left edge.
    EXPECT_GT(rightShort, 50);
    EXPECT_LT(rightShort, 56 + 2 * 40);

    // Four "%" are drawn as four glyphs, not formatted down to two.
    glClear(GL_COLOR_BUFFER_BIT);
    overlay.show("%%%%", true);
    EXPECT_TRUE(overlay.draw(16, false));
    frame = readFrame();
    int rightLong = 0;
    EXPECT_GT(whitePixelsInMessageBand(frame, &rightLong), shortCount);
    EXPECT_GT(rightLong, rightShort + 20);
}

}  // namespace
