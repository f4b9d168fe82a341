// Logical fonts and glyph display lists, over fontconfig and FreeType.
//
// CreateFontA asks fontconfig for the face that best fits the name, weight, slant
// and pitch, as the system's font mapping would, and sizes it the way GDI does: a
// positive height is the cell height (ascent + descent), a negative one the em
// height, and the width is the average character width, so the em may be non-square.
// wglUseFontBitmapsA turns character codes of the Windows-1252 code page into
// glBitmap display lists of 1-bit glyphs that sit on the baseline at the raster
// position and move it on by the glyph's advance.
//
// Limits: escapement, orientation, underline, strike-out, character set, precision
// and quality are accepted and ignored; every text is Windows-1252. A regular face
// is drawn bolder when a bold one was asked for and none exists; italics are only
// matched, never slanted. A code the face has no glyph for draws the face's default
// glyph (glyph 0) with its advance. Codes above 255 are taken as Unicode code points.
// platformPrepareFonts lets fontconfig set itself up on a thread while the program
// starts its window. Ems are at most 2048 pixels either way. A device context without a selected font
// makes no glyphs (GDI would use its stock font). Fonts are never freed here: the
// layer has no DeleteObject, since the game never deletes its font.
#include <math.h>
#include <pthread.h>
#include <string.h>

#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "platform/linux/layer.h"

namespace {

// Cell height used when a font is asked for with height 0.
const int kDefaultCellHeight = 16;
// Largest em, in pixels, either way: bigger requests are drawn at this size.
const double kMaxEmPixels = 2048;

// Pitch and family bits of CreateFontA's pitch-and-family argument.
const DWORD kFixedPitch = 1;
const DWORD kVariablePitch = 2;
const DWORD kFamilyMask = 0xF0;

// Unicode code points of Windows-1252 codes 0x80 to 0x9F; the five codes the code
// page leaves undefined keep their own value.
const uint32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Unicode code point of a Windows-1252 character code.
uint32_t codePoint(uint32_t code) {
    if (code >= 0x80 && code <= 0x9F) return kWindows1252High[code - 0x80];
    return code;
}

// A FreeType library with one face open; closes both when it goes out of scope.
struct OpenFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // Opens face index of file; false (and nothing open) on failure.
    bool open(const char* file, int index) {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return false;
        }
        if (FT_New_Face(library, file, index, &face) != 0) {
            face = nullptr;
            return false;
        }
        return true;
    }
    ~OpenFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// The face's ascent and descent in font units, as GDI measures the cell: the
// Windows metrics of the OS/2 table, else the horizontal header's.
void cellUnits(FT_Face face, double& ascent, double& descent) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
        return;
    }
    ascent = face->ascender;
    descent = -face->descender;
    if (ascent + descent <= 0) {
        ascent = face->units_per_EM * 0.8;
        descent = face->units_per_EM * 0.2;
    }
}

// The face's average character width in font units: the OS/2 table's, else the
// advance of "x", else half an em.
double averageUnits(FT_Face face) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) return os2->xAvgCharWidth;
    FT_UInt x = FT_Get_Char_Index(face, 'x');
    if (x != 0 && FT_Load_Glyph(face, x, FT_LOAD_NO_SCALE) == 0 && face->glyph->advance.x > 0)
        return face->glyph->advance.x;
    if (FT_IS_FIXED_WIDTH(face) && face->max_advance_width > 0) return face->max_advance_width;
    return face->units_per_EM * 0.5;
}

// Sizes the open face as the font says; false when FreeType refuses.
bool applySize(FT_Face face, const PlatformFont& font) {
    if (FT_IS_SCALABLE(face)) {
        FT_F26Dot6 w = static_cast<FT_F26Dot6>(lround(font.emWidth * 64));
        FT_F26Dot6 h = static_cast<FT_F26Dot6>(lround(font.emHeight * 64));
        if (w < 64) w = 64;
        if (h < 64) h = 64;
        return FT_Set_Char_Size(face, w, h, 72, 72) == 0;
    }
    // A bitmap-only face: the strike nearest the asked height.
    if (face->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (fabs(face->available_sizes[i].height - font.emHeight) <
            fabs(face->available_sizes[best].height - font.emHeight))
            best = i;
    return FT_Select_Size(face, best) == 0;
}

// Family names fontconfig falls back to for the family bits of pitch-and-family.
const char* genericFamily(DWORD pitchAndFamily) {
    switch (pitchAndFamily & kFamilyMask) {
    case 0x10: return "serif";
    case 0x20: return "sans-serif";
    case 0x30: return "monospace";
    case 0x40: return "cursive";
    case 0x50: return "fantasy";
    default: return nullptr;
    }
}

// fontconfig's set-up (reading its configuration and font caches, a few
// milliseconds), started early on a thread of its own by platformPrepareFonts.
pthread_t preparing;
bool preparingStarted = false;

void* prepareFontconfig(void*) {
    FcInit();
    return nullptr;
}

// Waits for the early set-up, if one was started, before fontconfig is used here.
void waitForPreparedFonts() {
    if (!preparingStarted) return;
    pthread_join(preparing, nullptr);
    preparingStarted = false;
}

// Fills the face fields of font with fontconfig's best match; false when none.
bool matchFace(PlatformFont& font, const char* faceName, int weight, bool italic,
               DWORD pitchAndFamily) {
    waitForPreparedFonts();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (faceName && faceName[0])
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    if (const char* generic = genericFamily(pitchAndFamily))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    if (weight > 0) FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if ((pitchAndFamily & 3) == kFixedPitch) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    if ((pitchAndFamily & 3) == kVariablePitch)
        FcPatternAddInteger(pattern, FC_SPACING, FC_PROPORTIONAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;

    bool found = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
        strlen(reinterpret_cast<const char*>(file)) < sizeof(font.file)) {
        strcpy(font.file, reinterpret_cast<const char*>(file));
        found = true;
    }
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) font.faceIndex = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
        strncpy(font.family, reinterpret_cast<const char*>(family), sizeof(font.family) - 1);
        font.family[sizeof(font.family) - 1] = 0;
    }
    int matchedWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    font.weight = FcWeightToOpenType(matchedWeight);
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    font.monospaced = spacing == FC_MONO;
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    font.embolden = embolden == FcTrue;
    FcPatternDestroy(match);
    return found;
}

// The glyph's 1-bit image as glBitmap takes it: rows bottom-up, each padded to a
// whole byte, most significant bit leftmost. Returns false for an empty image.
bool packBitmap(const FT_Bitmap& bitmap, std::vector<GLubyte>& bits) {
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    if (width <= 0 || rows <= 0 || !bitmap.buffer) return false;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    const int stride = (width + 7) / 8;
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    bits.assign(static_cast<size_t>(stride) * rows, 0);
    for (int row = 0; row < rows; ++row) {
        // Row 0 of the image is its top row, whichever way the buffer runs.
        const int memoryRow = bitmap.pitch < 0 ? rows - 1 - row : row;
        const unsigned char* source = bitmap.buffer + static_cast<size_t>(memoryRow) * pitch;
        GLubyte* target = &bits[static_cast<size_t>(rows - 1 - row) * stride];
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            memcpy(target, source, stride);
        } else {
            for (int x = 0; x < width; ++x)
                if (source[x] >= 128) target[x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
        }
    }
    return true;
}

// Compiles display list `list` drawing the face's glyph for `code`; an unreadable
// glyph gives a list that only moves the raster position by its advance, if known.
void compileGlyph(FT_Face face, bool embolden, uint32_t code, GLuint list,
                  std::vector<GLubyte>& bits) {
    FT_UInt index = FT_Get_Char_Index(face, codePoint(code));
    GLfloat advance = 0;
    bool drawn = false;
    int width = 0, rows = 0, left = 0, top = 0;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot slot = face->glyph;
        if (embolden) FT_GlyphSlot_Embolden(slot);
        advance = static_cast<GLfloat>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && packBitmap(slot->bitmap, bits)) {
            drawn = true;
            width = static_cast<int>(slot->bitmap.width);
            rows = static_cast<int>(slot->bitmap.rows);
            left = slot->bitmap_left;
            top = slot->bitmap_top;
        }
    }
    glNewList(list, GL_COMPILE);
    if (drawn)
        glBitmap(width, rows, static_cast<GLfloat>(-left), static_cast<GLfloat>(rows - top),
                 advance, 0, bits.data());
    else
        glBitmap(0, 0, 0, 0, advance, 0, nullptr);
    glEndList();
}

}  // namespace

void platformPrepareFonts() {
    if (preparingStarted) return;
    preparingStarted = pthread_create(&preparing, nullptr, prepareFontconfig, nullptr) == 0;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outputPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName) {
    PlatformFont* font = new PlatformFont();
    if (!matchFace(*font, faceName, weight, italic != 0, pitchAndFamily)) {
        delete font;
        return nullptr;
    }
    OpenFace open;
    if (!open.open(font->file, font->faceIndex)) {
        delete font;
        return nullptr;
    }
    FT_Face face = open.face;
    const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    double ascentUnits = 0, descentUnits = 0;
    cellUnits(face, ascentUnits, descentUnits);
    const double cellUnitsTotal = ascentUnits + descentUnits;

    // Heights: positive is the cell, negative the em, zero the default cell.
    if (height > 0)
        font->emHeight = height * unitsPerEm / cellUnitsTotal;
    else if (height < 0)
        font->emHeight = -static_cast<double>(height);
    else
        font->emHeight = kDefaultCellHeight * unitsPerEm / cellUnitsTotal;
    // Width: the average character width; zero keeps the face's own proportions.
    const double averageWidth = fabs(static_cast<double>(width));
    font->emWidth = width != 0 ? averageWidth * unitsPerEm / averageUnits(face) : font->emHeight;
    font->emHeight = fmin(font->emHeight, kMaxEmPixels);
    font->emWidth = fmin(font->emWidth, kMaxEmPixels);
    if (FT_IS_FIXED_WIDTH(face)) font->monospaced = true;

    const double yScale = font->emHeight / unitsPerEm;
    const double xScale = font->emWidth / unitsPerEm;
    font->ascent = static_cast<int>(lround(ascentUnits * yScale));
    font->descent = static_cast<int>(lround(descentUnits * yScale));
    font->averageWidth = static_cast<int>(lround(averageUnits(face) * xScale));
    if (!applySize(face, *font)) {
        delete font;
        return nullptr;
    }
    return font;
}

HGDIOBJ SelectObject(HDC deviceContext, HGDIOBJ object) {
    if (!deviceContext || !object) return nullptr;
    PlatformFont* previous = deviceContext->font;
    deviceContext->font = static_cast<PlatformFont*>(object);
    return previous;
}

BOOL wglUseFontBitmapsA(HDC deviceContext, DWORD first, DWORD count, DWORD listBase) {
    if (!deviceContext || !deviceContext->font || !SDL_GL_GetCurrentContext()) return FALSE;
    if (count == 0) return TRUE;
    if (listBase == 0 || first > 0xFFFFFFFFu - (count - 1) ||
        listBase > 0xFFFFFFFFu - (count - 1))
        return FALSE;
    const PlatformFont& font = *deviceContext->font;
    OpenFace open;
    if (!open.open(font.file, font.faceIndex) || !applySize(open.face, font)) return FALSE;

    // The images are packed byte by byte; the lists keep the unpacked bits, so the
    // caller's unpack state only has to be set aside while they are compiled.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    std::vector<GLubyte> bits;
    for (DWORD i = 0; i < count; ++i)
        compileGlyph(open.face, font.embolden, first + i, listBase + i, bits);
    glPopClientAttrib();
    return TRUE;
}

bool platformDrawText(HFONT font, const char* text, int length, SDL_Surface* surface, int x, int y,
                      uint32_t colour, int* width) {
    if (width) *width = 0;
    if (!font) return false;
    OpenFace open;
    if (!open.open(font->file, font->faceIndex) || !applySize(open.face, *font)) return false;
    FT_Face face = open.face;
    if (surface && SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const bool drawable = surface && surface->format->BytesPerPixel == 4;
    int pen = x;
    for (int i = 0; i < length; ++i) {
        const FT_UInt index = FT_Get_Char_Index(face, codePoint((unsigned char)text[i]));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        if (font->embolden) FT_GlyphSlot_Embolden(slot);
        if (drawable && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
            slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& bitmap = slot->bitmap;
            for (int row = 0; row < (int)bitmap.rows; ++row) {
                const int sy = y - slot->bitmap_top + row;
                if (sy < 0 || sy >= surface->h) continue;
                const unsigned char* source = bitmap.buffer + (ptrdiff_t)row * bitmap.pitch;
                uint32_t* target = (uint32_t*)((uint8_t*)surface->pixels + (size_t)sy * surface->pitch);
                for (int column = 0; column < (int)bitmap.width; ++column) {
                    const int sx = pen + slot->bitmap_left + column;
                    const unsigned cover = source[column];
                    if (sx < 0 || sx >= surface->w || cover == 0) continue;
                    Uint8 r, g, b;
                    SDL_GetRGB(target[sx], surface->format, &r, &g, &b);
                    const Uint8 channel[3] = {(Uint8)(colour >> 16), (Uint8)(colour >> 8), (Uint8)colour};
                    Uint8* mixed[3] = {&r, &g, &b};
                    for (int c = 0; c < 3; ++c)
                        *mixed[c] = (Uint8)((channel[c] * cover + *mixed[c] * (255 - cover) + 127) / 255);
                    target[sx] = SDL_MapRGB(surface->format, r, g, b);
                }
            }
        }
        pen += (int)((slot->advance.x + 32) >> 6);
    }
    if (surface && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (width) *width = pen - x;
    return true;
}
