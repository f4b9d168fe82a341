// The bitmap font. (Arrives with the message overlay.)
#include "text/bitmap_font.h"

void BitmapFont::setDeviceContext(HDC dc) { deviceContext = dc; }
void BitmapFont::create(const char*, int, int) {}
void BitmapFont::print(float, float, float, const char*, ...) {}
