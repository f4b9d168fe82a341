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
