// The character in flat magenta, and its pixels read back.
#include "magenta_character.h"

#include "gl_context.h"
#include "platform/platform.h"

unsigned int dressCharacterInMagenta() {
    const uint8_t texels[4 * 3] = {255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255};
    GLuint magenta = 0;
    glGenTextures(1, &magenta);
    glBindTexture(GL_TEXTURE_2D, magenta);
    // Only level 0 is uploaded, so the default mipmapped minifying filter would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A row is 2 * 3 = 6 bytes; under the default alignment of 4, GL would step 8 and read past
    // the 12-byte array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Overwrites the groups' earlier texture names without keeping them, so the character must be
    // loaded first.
    for (int g = 0; g < game.character.groupCount; ++g) game.character.groups[g].texture.id = magenta;
    return magenta;
}

std::vector<uint8_t> magentaPixels() {
    const std::vector<uint8_t> rgb = readFrame();
    std::vector<uint8_t> mask(rgb.size() / 3);
    // The match is exact: (254, 0, 255) gives 0. Flags keep readFrame's order, bottom row first.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = rgb[i * 3] == 255 && rgb[i * 3 + 1] == 0 && rgb[i * 3 + 2] == 255;
    return mask;
}

std::vector<uint8_t> magentaInGameFrame(int view, bool withDepth) {
    Room& room = game.rooms[0];
    room.currentView = view;
    DepthPicture& picture = room.views[view].depth;
    // Held so that the view gets its depth picture back after the frame.
    uint32_t* kept = picture.windowDepth;
    if (!withDepth) picture.windowDepth = nullptr;
    game.frameMs = game.scaledFrameMs = 0;
    room.keys[VK_UP] = 1;
    game.drawFrame();
    room.keys[VK_UP] = 0;
    picture.windowDepth = kept;
    return magentaPixels();
}
