"""Pictures as RGB bytes for the scripted tests' measures of screenshots.

ImageMagick's convert turns a screenshot or a bitmap into a binary PPM, which is
read here. The tests' scripts find this module through PYTHONPATH, which
tests/e2e/lib.sh and scripts/windows-check.sh set. Needs convert on PATH.
"""
import re
import subprocess


def load(path, *extra):
    """(width, height, pixels) of a picture: 3 bytes a pixel, top row first.

    Any extra arguments go to convert before the output (e.g. "-flop").
    """
    data = subprocess.run(["convert", path, *extra, "-depth", "8", "ppm:-"],
                          capture_output=True, check=True).stdout
    head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
    return int(head.group(1)), int(head.group(2)), data[head.end():]


def unlike_pixels(shot, picture, width, rows=600):
    """(x, y) of the pixels above row `rows` (counted from the top) where two
    pictures of the same width differ clearly: more than 60 over the three channels."""
    found = []
    for y in range(rows):
        row = y * width * 3
        for x in range(width):
            i = row + x * 3
            if abs(shot[i] - picture[i]) + abs(shot[i + 1] - picture[i + 1]) + abs(shot[i + 2] - picture[i + 2]) > 60:
                found.append((x, y))
    return found


def figure_below_head(pixels):
    """(count, top, bottom, middle) of a standing figure among changed pixels: a band
    of 49 columns round its highest pixels (the head), from the top down to the first
    gap of more than 3 rows, so that something below it (a candlestick's foot) is left
    out. (0, -1, -1, -1) when there are no pixels."""
    if not pixels:
        return 0, -1, -1, -1
    top = min(y for x, y in pixels)
    head = [x for x, y in pixels if y < top + 6]
    middle = sum(head) // len(head)
    band = [y for x, y in pixels if abs(x - middle) <= 24]
    rows = sorted(set(band))
    bottom = rows[0]
    for row in rows[1:]:
        if row > bottom + 3:
            break
        bottom = row
    return sum(1 for y in band if y <= bottom), top, bottom, middle
