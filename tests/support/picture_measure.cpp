// picture_measure: the scripted tests' measures of screenshots, in one pass over the
// pixels each: binary PPM (P6, as the game's GAME_SCREENSHOT and ImageMagick's ppm:
// write it) and uncompressed 24-bit BMP (as our tools write backgrounds). Coordinates
// are counted from the top left. Two pixels are unlike when their three channels
// differ by more than 60 in sum. Depends on the C++ library only. Limits: the two
// pictures of a measure must be the same size.
//
//   picture_measure unlike SHOT PICTURE [ROWS]   pixels above row ROWS (600) unlike
//   picture_measure figure SHOT PICTURE          "count top bottom middle" of the
//       standing figure among the unlike pixels above row 600: a band of 49 columns
//       round its highest pixels (the head), from the top down to the first gap of
//       more than 3 rows; "0 -1 -1 -1" when there is none
//   picture_measure centre SHOT PICTURE          "x y n": mean place and number of
//       the unlike pixels above row 600, every second row and column
//   picture_measure gone BEFORE AFTER PICTURE    "changed plain": pixels above row
//       600 that changed from BEFORE to AFTER, and how many of those AFTER shows as
//       PICTURE
//   picture_measure bright SHOT X Y W H          near-white pixels (luma over 85%)
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // top row first
    const unsigned char* at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

bool readFile(const char* name, std::string& bytes) {
    FILE* f = fopen(name, "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    return true;
}

// The next number of a PPM header, skipping blanks and comments.
long ppmNumber(const std::string& b, size_t& i) {
    while (i < b.size() && (isspace((unsigned char)b[i]) || b[i] == '#')) {
        if (b[i] == '#')
            while (i < b.size() && b[i] != '\n') ++i;
        else
            ++i;
    }
    long v = 0;
    while (i < b.size() && isdigit((unsigned char)b[i])) v = v * 10 + (b[i++] - '0');
    return v;
}

unsigned little(const std::string& b, size_t at, int bytes) {
    unsigned v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | (unsigned char)b[at + k];
    return v;
}

bool load(const char* name, Picture& p) {
    std::string b;
    if (!readFile(name, b)) return false;
    if (b.size() > 2 && b[0] == 'P' && b[1] == '6') {
        size_t i = 2;
        p.width = (int)ppmNumber(b, i);
        p.height = (int)ppmNumber(b, i);
        const long maximum = ppmNumber(b, i);
        ++i;
        const size_t need = (size_t)p.width * p.height * 3;
        if (maximum != 255 || p.width <= 0 || p.height <= 0 || b.size() < i + need) return false;
        p.rgb.assign(b.begin() + i, b.begin() + i + need);
        return true;
    }
    if (b.size() > 54 && b[0] == 'B' && b[1] == 'M') {
        const unsigned offset = little(b, 10, 4);
        p.width = (int)little(b, 18, 4);
        int height = (int)little(b, 22, 4);
        const bool bottomUp = height > 0;
        p.height = bottomUp ? height : -height;
        if (little(b, 28, 2) != 24 || little(b, 30, 4) != 0 || p.width <= 0) return false;
        const size_t row = ((size_t)p.width * 3 + 3) / 4 * 4;
        if (b.size() < offset + row * p.height) return false;
        p.rgb.resize((size_t)p.width * p.height * 3);
        for (int y = 0; y < p.height; ++y) {
            const size_t from = offset + row * (size_t)(bottomUp ? p.height - 1 - y : y);
            for (int x = 0; x < p.width; ++x) {
                unsigned char* to = &p.rgb[((size_t)y * p.width + x) * 3];
                to[0] = (unsigned char)b[from + 3 * x + 2];
                to[1] = (unsigned char)b[from + 3 * x + 1];
                to[2] = (unsigned char)b[from + 3 * x];
            }
        }
        return true;
    }
    return false;
}

bool unlike(const unsigned char* a, const unsigned char* b) {
    return abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) > 60;
}

int fail(const char* what) {
    fprintf(stderr, "picture_measure: %s\n", what);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage: picture_measure unlike|figure|centre|gone|bright FILE...");
    const std::string command = argv[1];
    std::vector<Picture> pictures;
    const int pictureCount = command == "gone" ? 3 : command == "bright" ? 1 : 2;
    if (argc < 2 + pictureCount) return fail("too few pictures");
    for (int k = 0; k < pictureCount; ++k) {
        pictures.emplace_back();
        if (!load(argv[2 + k], pictures.back())) return fail((std::string("cannot read ") + argv[2 + k]).c_str());
        if (pictures.back().width != pictures[0].width || pictures.back().height != pictures[0].height)
            return fail("the pictures differ in size");
    }
    const Picture& a = pictures[0];
    const int rows = command == "unlike" && argc > 4 ? atoi(argv[4]) : 600;
    const int top = rows < a.height ? rows : a.height;
    if (command == "unlike") {
        long n = 0;
        for (int y = 0; y < top; ++y)
            for (int x = 0; x < a.width; ++x) n += unlike(a.at(x, y), pictures[1].at(x, y));
        printf("%ld\n", n);
    } else if (command == "figure") {
        std::vector<int> xs, ys;
        for (int y = 0; y < top; ++y)
            for (int x = 0; x < a.width; ++x)
                if (unlike(a.at(x, y), pictures[1].at(x, y))) xs.push_back(x), ys.push_back(y);
        if (xs.empty()) {
            printf("0 -1 -1 -1\n");
            return 0;
        }
        const int highest = ys[0];  // rows are visited top down
        long sum = 0, count = 0;
        for (size_t i = 0; i < xs.size() && ys[i] < highest + 6; ++i) sum += xs[i], ++count;
        const int middle = (int)(sum / count);
        std::vector<char> rowHas(top, 0);
        for (size_t i = 0; i < xs.size(); ++i)
            if (abs(xs[i] - middle) <= 24) rowHas[ys[i]] = 1;
        int first = -1;
        for (int y = 0; y < top && first < 0; ++y)
            if (rowHas[y]) first = y;
        int bottom = first;
        for (int y = first + 1; y < top; ++y) {
            if (!rowHas[y]) continue;
            if (y > bottom + 3) break;
            bottom = y;
        }
        long inBand = 0;
        for (size_t i = 0; i < xs.size(); ++i) inBand += abs(xs[i] - middle) <= 24 && ys[i] <= bottom;
        printf("%ld %d %d %d\n", inBand, highest, bottom, middle);
    } else if (command == "centre") {
        long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < top; y += 2)
            for (int x = 0; x < a.width; x += 2)
                if (unlike(a.at(x, y), pictures[1].at(x, y))) sx += x, sy += y, ++n;
        printf("%ld %ld %ld\n", sx / (n ? n : 1), sy / (n ? n : 1), n);
    } else if (command == "gone") {
        long changed = 0, plain = 0;
        for (int y = 0; y < top; ++y)
            for (int x = 0; x < a.width; ++x)
                if (unlike(a.at(x, y), pictures[1].at(x, y))) {
                    ++changed;
                    plain += !unlike(pictures[1].at(x, y), pictures[2].at(x, y));
                }
        printf("%ld %ld\n", changed, plain);
    } else if (command == "bright") {
        if (argc < 7) return fail("bright SHOT X Y W H");
        const int x0 = atoi(argv[3]), y0 = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
        long n = 0;
        for (int y = y0; y < y0 + h && y < a.height; ++y)
            for (int x = x0; x < x0 + w && x < a.width; ++x) {
                const unsigned char* p = a.at(x, y);
                n += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2] > 0.85 * 255;
            }
        printf("%ld\n", n);
    } else {
        return fail("unknown measure");
    }
    return 0;
}
