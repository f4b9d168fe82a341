#!/usr/bin/env python3
"""Writes the hand-made seed corpora of the reader fuzz targets into OUT/<target>/,
and, when a built world folder is given, copies its files in as seeds too: the room
list, the room files, the animation, the smaller pictures, the sound side files
and the smaller sounds, and the model cut down to its first few triangles (the
whole sample model is 757 KB, which would hold the model target to tens of runs
a second).

    fuzz/seeds.py OUT [WORLD_FOLDER]

Depends on Python 3 alone. Every seed is made here or comes from a world our own
tools built; pictures larger than MAX_PICTURE bytes are left out so that mutation
stays fast.
"""
import base64
import json
import os
import shutil
import struct
import sys
import zlib

MAX_PICTURE = 64 * 1024


def info_header(width, height, bits, compression=0, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 2835, 2835, colours, 0)


def core_header(width, height, bits):
    return struct.pack("<IHHHH", 12, width, height, 1, bits)


def bm(headers, pixels):
    return b"BM" + struct.pack("<IHHI", 14 + len(headers) + len(pixels), 0, 0, 14 + len(headers)) + headers + pixels


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def quads(colours):
    return b"".join(struct.pack("<BBBB", c & 255, (c >> 8) & 255, c >> 16, 0) for c in colours)


def bitmaps():
    red, green, blue, white = 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF
    row24 = pad(bytes([0, 0, 255, 0, 255, 0, 255, 0, 0]))
    return {
        "24bit.bmp": bm(info_header(3, 2, 24), row24 * 2),
        "24bit_topdown.bmp": bm(info_header(3, -2, 24), row24 * 2),
        "24bit_noheader.bmp": info_header(4, 1, 24) + bytes(range(12)),
        "8bit.bmp": bm(info_header(3, 1, 8, 0, 3) + quads([red, green, blue]), pad(bytes([0, 1, 2]))),
        "4bit.bmp": bm(info_header(5, 1, 4, 0, 4) + quads([red, green, blue, white]), pad(bytes([0x01, 0x23, 0x10]))),
        "1bit.bmp": bm(info_header(9, 2, 1) + quads([0, white]), pad(bytes([0xA5, 0x80])) * 2),
        "rle8.bmp": bm(info_header(4, 3, 8, 1, 3) + quads([0, red, green]),
                       bytes([4, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 0, 2, 1, 0, 0, 1])),
        "rle4.bmp": bm(info_header(5, 2, 4, 2, 3) + quads([0, red, green]),
                       bytes([5, 0x12, 0, 0, 0, 3, 0x12, 0x10, 0, 1])),
        "16bit_fields.bmp": bm(info_header(2, 1, 16, 3) + struct.pack("<III", 0xF800, 0x07E0, 0x001F),
                               struct.pack("<HH", 0xF800, 0x07E0)),
        "16bit.bmp": bm(info_header(2, 1, 16), struct.pack("<HH", 0x7C00, 0x03E0)),
        "32bit.bmp": bm(info_header(2, 1, 32), struct.pack("<II", 0x00FF0000, 0x0000FF00)),
        "core8.bmp": bm(core_header(2, 1, 8) + bytes([0, 0, 255, 0, 255, 0]) + bytes(762), pad(bytes([0, 1]))),
        "core24.bmp": bm(core_header(1, 1, 24), pad(bytes([1, 2, 3]))),
    }


ROOM_FILES = {
    "one_view.txt": "1 p.bmp 0 90 0 1 2 3 0 0\n",
    "kinds.txt": "1\np.bmp 45 0 0 0 -5 -6\n4\n0 0 0 1 1 1 1\n0 0 0 1 1 1 2\n0\n0 0 -2 1 1 1 3\nA_note\n"
                 "5 0 0 1 1 1 4\n1\n-1 -1 -3 1 1 -3 p.bmp 1 1 1 1 1 1 0 0 -3 1 1 1 The_lamp\n",
    "radix.txt": "0x1 p.bmp 1e1 -2.5e-1 0x1.8p1 inf nan -0 010 " + "0 0 0 1 1 1 1 " * 8 + "0\n",
    "cut.txt": "2 p.bmp 10 20 30 4 5 6\r\n",
}

STORY_FILES = {
    "all.story": "# every kind\nstory 1\nthing lamp a_lamp\ncarry 0 lamp\ncarry 1 key\n"
                 "door 9 -1 11 1 1 0 0 90 walk\ndoor -1 -1 1 1 0 3 0 0 space\nsay door 1 Click.\n"
                 "need door 0 lamp keep Too_dark.\nneed message 0 key use Locked.\nneed object 1 map keep No.\n"
                 "give message 0 map\ngive door 1 lamp\n",
    "bad.story": "story 1\ndoor 9 -1 11 1 37 0 0 90 walk\nneed door 0 torch keep Dark\n",
    "cut.story": "story 1\nthing lamp a_lamp\ndoor 9 -1 11",
}

# The bodies of saves: what follows the header, fingerprint and folder lines.
SAVES = {
    "hall.save": "room 0\nplace 1.5 0 -2\nheading 0.5\nview 1\ncarried lamp key\n"
                 "state 0 1 3 1\nstate 1 0 0 0\nend\n",
    "closet.save": "room 1\nplace 0 0 0\nheading 3\nview 0\ncarried\nstate 0 3 0 0\nstate 1 0 0 0\nend\n",
    "cut.save": "room 1\nplace 0 0",
}

ROOM_LISTS = {
    "two.txt": "2\na.txt\nb.txt\n",
    "one.txt": "1 a.txt",
    "many.txt": "12 a.txt b.txt a.txt b.txt a.txt b.txt a.txt b.txt a.txt b.txt a.txt b.txt",
    "negative.txt": "-1 a.txt\n",
}

MODELS = {
    "two_bones.txt": "1\n0 0 0 0 0 0\n1 1 0 0 1 0\n0 0 1 0 0 1\n1\nmissing.bmp 1 0\n2\n-1 0 0 0 0 0 0\n0 0 0 1 0 0 0\n",
    "groups.txt": "2  0 0 0 0 0 0  0 1 0 0 1 0  0 0 1 0 0 1  0 1 1 1 0 0  0 0 1 1 1 1  0 1 0 1 0 1"
                  "  2 a.bmp 2 0x1 00  b.bmp 1 1  1 -1 1 2 3 0.1 0.2 0.3\n",
    "empty.txt": "0 0 0\n",
}

ANIMATIONS = {
    "walk.txt": "3 2\n" + "0 0 0 0 0 0\n1 0 0 0.5 0 0\n0 1 0 0 0.5 0\n" * 2,
    "more_bones.txt": "5 1\n" + "0.25 0 0 0 0 0.125\n" * 5,
    "cut.txt": "2 3\n0.5 0.5 0.5 0.5 0.5 0.5\n",
}


def character_gltf():
    """A one-joint character: a triangle on "Hips", the walk "Walk" turning it."""
    binary = struct.pack("<9f", -0.1, 0, 0, 0.1, 0, 0, 0, 1.7, 0)            # 0: positions
    binary += bytes(12)                                                     # 36: joints
    binary += struct.pack("<12f", 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)        # 48: weights
    binary += struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)  # 96: inverse bind
    binary += struct.pack("<2f", 0, 1)                                      # 160: times
    binary += struct.pack("<8f", 0, 0, 0, 1, 0, 0.38268343, 0, 0.92387953)   # 168: turns
    binary += struct.pack("<3H", 0, 1, 2)                                   # 200: indices
    binary += bytes(2)
    views = [(0, 36), (36, 12), (48, 48), (96, 64), (160, 8), (168, 32), (200, 6)]
    accessors = [(0, 5126, 3, "VEC3"), (1, 5121, 3, "VEC4"), (2, 5126, 3, "VEC4"), (3, 5126, 1, "MAT4"),
                 (4, 5126, 2, "SCALAR"), (5, 5126, 2, "VEC4"), (6, 5123, 3, "SCALAR")]
    document = {
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
        "nodes": [{"name": "Hips", "translation": [0, 0.1, 0]}, {"name": "Body", "mesh": 0, "skin": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2},
                                    "indices": 6, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.2, 0.2, 1]}}],
        "skins": [{"inverseBindMatrices": 3, "joints": [0]}],
        "animations": [{"name": "Walk", "samplers": [{"input": 4, "output": 5, "interpolation": "LINEAR"}],
                        "channels": [{"sampler": 0, "target": {"node": 0, "path": "rotation"}}]}],
        "accessors": [{"bufferView": v, "componentType": c, "count": n, "type": t} for v, c, n, t in accessors],
        "bufferViews": [{"buffer": 0, "byteOffset": o, "byteLength": n} for o, n in views],
        "buffers": [{"byteLength": len(binary)}],
    }
    return document, binary


def textured_glb(document, binary):
    """The character with its material's colour from a 2 x 2 PNG in the BIN chunk,
    as exporters embed images: the image decoder's way in."""
    document = json.loads(json.dumps(document))
    image = png(2, 2, 8, b"\0\x10\x80\0\xff\x40")
    binary = binary + image + bytes(-len(image) % 4)
    document["bufferViews"].append({"buffer": 0, "byteOffset": len(binary) - len(image) - (-len(image) % 4),
                                    "byteLength": len(image)})
    document["buffers"] = [{"byteLength": len(binary)}]
    document["images"] = [{"bufferView": len(document["bufferViews"]) - 1, "mimeType": "image/png"}]
    document["textures"] = [{"source": 0}]
    document["materials"] = [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}]
    return glb_of(document, binary)


def glb_of(document, binary):
    chunk = json.dumps(document, separators=(",", ":")).encode()
    chunk += b" " * (-len(chunk) % 4)
    glb = b"glTF" + struct.pack("<II", 2, 12 + 8 + len(chunk) + 8 + len(binary))
    return glb + struct.pack("<I", len(chunk)) + b"JSON" + chunk + struct.pack("<I", len(binary)) + b"BIN\0" + binary


def gltf_seeds():
    document, binary = character_gltf()
    text = dict(document)
    text["buffers"] = [{"byteLength": len(binary),
                        "uri": "data:application/octet-stream;base64," + base64.b64encode(binary).decode()}]
    glb = glb_of(document, binary)
    stepped = json.loads(json.dumps(text))
    stepped["animations"][0]["samplers"][0]["interpolation"] = "STEP"
    return {"character.gltf": json.dumps(text), "character.glb": glb, "step.gltf": json.dumps(stepped),
            "textured.glb": textured_glb(document, binary)}


def png(width, height, bits, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, bits, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def depth_image_seeds():
    width, height = 1024, 768
    ramp = b"".join(b"\0" + struct.pack(">H", (y * 85) & 0xFFFF) * width for y in range(height))
    return {
        "ramp16.png": png(width, height, 16, ramp),
        "grey8.png": png(4, 2, 8, b"\0\1\2\3\4\0\5\6\7\x08"),
        "header.pfm": b"Pf\n1024 768\n-1.0\n" + struct.pack("<4f", 1, 2.5, 99, float("inf")),
        "big_endian.pfm": b"Pf 1024 768 1.0 " + struct.pack(">2f", 3, 4),
    }


def depth_picture_seeds():
    header = b"DEPTH v1" + struct.pack("<II", 1024, 768)
    return {
        "whole.depth": header + struct.pack("<4f", 1, 2, 50, 100) + b"\0",
        "short.depth": header + struct.pack("<2f", 5, 6) + b"\1",
        "nan.depth": header + struct.pack("<2f", 5, float("nan")) + b"\0",
        "small.depth": b"DEPTH v1" + struct.pack("<II", 2, 2) + struct.pack("<4f", 1, 2, 3, 4),
    }


def room_patch_seeds():
    def patch(kind, index, view, x, y, w, h, distance):
        return (struct.pack("<7I", kind, index, view, x, y, w, h) + bytes([200, 100, 50, 255]) * (w * h)
                + struct.pack("<f", distance) * (w * h))
    head = lambda n: b"PATCH v1" + struct.pack("<I", n)
    return {
        "one.patch": head(1) + patch(0, 0, 0, 10, 20, 3, 2, 4.5),
        "two.patch": head(2) + patch(0, 1, 2, 1000, 700, 24, 68, 0) + patch(1, 0, 1, 0, 0, 2, 2, 7),
        "none.patch": head(0),
        "short.patch": head(1) + patch(0, 0, 0, 10, 20, 3, 2, 4.5)[:-3],
    }


def cut_model(text, keep=24):
    """The model file with its first keep triangles, its groups listing only those,
    and every bone: the same kinds of line in a few kilobytes."""
    words = text.split()
    at = 0
    triangles = int(words[at]); at += 1
    corners = words[at:at + 18 * triangles]; at += 18 * triangles
    kept = min(keep, triangles)
    out = [str(kept)] + [" ".join(corners[6 * i:6 * i + 6]) for i in range(3 * kept)]
    groups = int(words[at]); at += 1
    out.append(str(groups))
    for _ in range(groups):
        name, count = words[at], int(words[at + 1]); at += 2
        listed = [t for t in words[at:at + count] if int(t) < kept]; at += count
        out.append("%s %d" % (name, len(listed)))
        out.append(" ".join(listed))
    out.extend(words[at:at + 1])
    bones = int(words[at]); at += 1
    out.extend(" ".join(words[at + 7 * b:at + 7 * b + 7]) for b in range(bones))
    return "\n".join(out) + "\n"


def wave(channels, rate, bits, data, extra=b""):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + extra + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


WAVES = {
    "mono16.wav": wave(1, 44100, 16, struct.pack("<4h", 0, 1000, -1000, 32767)),
    "stereo8.wav": wave(2, 22050, 8, bytes([0, 255, 128, 128, 200, 50])),
    "mono8_11025.wav": wave(1, 11025, 8, bytes(range(0, 256, 16))),
    "stereo16_48000.wav": wave(2, 48000, 16, struct.pack("<6h", 1, -1, 2, -2, 3, -3)),
    "list_chunk.wav": wave(1, 44100, 16, struct.pack("<2h", 5, 6), b"LIST" + struct.pack("<I", 3) + b"abc\0"),
}

SOUND_SIDES = {
    "room.sound": "sound 1\nsteps sounds/a.wav 0.5\nfloor -1 -1 1 1 sounds/b.wav 1\n"
                  "ambience sounds/c.wav 0.3 0 0 1 4\nambience sounds/c.wav 0.2\non message sounds/d.wav 0.6\n"
                  "on take sounds/d.wav 1  # a comment\non door x.wav 0\non locked y.wav 0.1\n",
    "steps.steps": "steps 1\nland 5\nland 13\n",
    "bad.sound": "sound 1\nfloor 1 2 3\n",
}


def write_all(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode())


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: seeds.py OUT [WORLD_FOLDER]")
    out = sys.argv[1]
    write_all(os.path.join(out, "bitmap"), bitmaps())
    write_all(os.path.join(out, "room_file"), ROOM_FILES)
    write_all(os.path.join(out, "room_list"), ROOM_LISTS)
    write_all(os.path.join(out, "model"), MODELS)
    write_all(os.path.join(out, "animation"), ANIMATIONS)
    write_all(os.path.join(out, "gltf"), gltf_seeds())
    write_all(os.path.join(out, "depth_image"), depth_image_seeds())
    write_all(os.path.join(out, "depth_picture"), depth_picture_seeds())
    write_all(os.path.join(out, "story_file"), STORY_FILES)
    write_all(os.path.join(out, "saved_game"), SAVES)
    write_all(os.path.join(out, "wave"), WAVES)
    write_all(os.path.join(out, "sound_side"), SOUND_SIDES)
    write_all(os.path.join(out, "room_patch"), room_patch_seeds())
    world = sys.argv[2] if len(sys.argv) == 3 else None
    if world and os.path.isdir(world):
        for name in sorted(os.listdir(world)):
            path = os.path.join(world, name)
            if name == "Room.txt":
                target = "room_list"
            elif name == "terror.txt":
                with open(path) as f:
                    write_all(os.path.join(out, "model"), {"world_terror_cut.txt": cut_model(f.read())})
                continue
            elif name == "run.txt":
                target = "animation"
            elif name.endswith(".txt"):
                target = "room_file"
            elif name.endswith(".bmp") and os.path.getsize(path) <= MAX_PICTURE:
                target = "bitmap"
            elif name.endswith(".sound") or name.endswith(".steps"):
                target = "sound_side"
            elif name.endswith(".patch") and os.path.getsize(path) <= MAX_PICTURE:
                target = "room_patch"
            else:
                continue
            shutil.copy(path, os.path.join(out, target, "world_" + name))
        sounds = os.path.join(world, "sounds")
        if os.path.isdir(sounds):
            for name in sorted(os.listdir(sounds)):
                path = os.path.join(sounds, name)
                if name.endswith(".wav") and os.path.getsize(path) <= MAX_PICTURE:
                    shutil.copy(path, os.path.join(out, "wave", "world_" + name))


if __name__ == "__main__":
    main()
