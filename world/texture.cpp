// Textures from bitmap files. (Loading arrives with the bitmap reader.)
#include "world/texture.h"

#include "platform/platform.h"

void Texture::loadOpaqueTexture(const char*) {}
void Texture::loadColourKeyTexture(const char*) {}
void Texture::bind() { glBindTexture(GL_TEXTURE_2D, id); }
