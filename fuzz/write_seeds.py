#!/usr/bin/env python3
"""Writes the hand-made seeds of each fuzz target into DIR/<target>/.

These are the program's own values (eye values of real frames, the map
build's square sizes, its bias, the palette load, its command lines) and
the edge cases around them, in the byte layouts the targets read
(little-endian fields, see each target's header comment). The checked-in
corpus is these seeds plus what `-merge=1` added from fuzzing runs.
Usage: write_seeds.py DIR
"""
import pathlib
import struct
import sys

MASK = 0xFFFFFFFF
CELL = 65536


def eye(frame):
    """EyeX, EyeY, EyeHeight of a frame of the run, as raw 32-bit values."""
    quarter = (frame << 14) & MASK
    return 0, quarter, (26214400 - quarter) & MASK


def render(x, y, height, map_kind, extra=b""):
    return struct.pack("<IIIBB", x & MASK, y & MASK, height & MASK, 0x5A, map_kind) + extra


def square(corner_x, corner_y, size, seed, map_kind, extra=b""):
    return struct.pack("<HHIB", corner_y << 8 | corner_x, size, seed, map_kind) + extra


def smooth(bias, map_kind, extra=b""):
    return struct.pack("<hB", bias, map_kind) + extra


def arguments(*args):
    return b"\0".join(arg.encode() for arg in args)


REAL, PRESET, SUBDIVIDED, RANDOM, PATTERN = 0, 1, 2, 3, 4
SEEDS = {
    "render_plane": {
        "first-frame": render(*eye(-1499), REAL),
        "frame-0": render(*eye(0), REAL),
        "frame-1550": render(*eye(1550), REAL),
        "last-frame": render(*eye(1551), REAL),
        "height-0": render(CELL // 2, 5 * CELL, 0, RANDOM, struct.pack("<I", 7)),
        "height-top-bit": render(0, 0, 1 << 31, RANDOM, struct.pack("<I", 8)),
        "height-max": render(MASK, MASK, MASK, RANDOM, struct.pack("<I", 9)),
        "offset-65535": render(0, 239 * CELL, 400 * CELL, REAL),
        "pattern-map": render(*eye(0), PATTERN, bytes(range(1, 18))),
    },
    "subdivide_square": {
        "map-build": square(0, 0, 256, 2, PRESET),
        "size-128": square(128, 128, 128, 2, PRESET),
        "size-2-wrapping": square(255, 255, 2, 2, RANDOM, struct.pack("<I", 1)),
        "size-0": square(10, 10, 0, 2, RANDOM, struct.pack("<I", 2)),
        "size-1": square(10, 10, 1, 2, RANDOM, struct.pack("<I", 3)),
        "size-3": square(250, 3, 3, 2, PATTERN, b"\xff\xff\x80"),
        "size-255": square(1, 2, 255, 12345, RANDOM, struct.pack("<I", 4)),
    },
    "smooth_map": {
        "map-build": smooth(20, SUBDIVIDED),
        "zeros-bias-minus-5": smooth(-5, PATTERN),
        "uniform-250": smooth(20, PATTERN, b"\xfa"),
        "bias-max": smooth(32767, RANDOM, struct.pack("<I", 5)),
        "bias-min": smooth(-32768, RANDOM, struct.pack("<I", 6)),
    },
    "dac_ports": {
        "load-palette": b"\x07",
        # Index 254, then eight data values: the index wraps from 255 to 0.
        "index-wrap": b"\x00\xfe" + b"\x01\x3f\x02\x40\x03\xff\x04\x10\x05\x20\x01\x21\x02\x22\x03\x23",
        # 3C7h and 3C8h through the any-port form, then a data value.
        "other-ports": b"\x06\xc7\x03\x05\x06\xc8\x03\x10\x01\x2a\x06\x00\x00\x11",
        "palette-then-writes": b"\x07\x00\x80\x01\x3f\x02\x3f",
    },
    "command_line": {
        "none": b"",
        "headless": arguments("--headless"),
        "screenshots": arguments("--headless", "--screenshot", "0:a.png", "--screenshot=-1499:b.png"),
        "record": arguments("--headless", "--record", "run.gif", "--export-map", "map.png", "--stats"),
        "window": arguments("--fps", "max", "--scale", "3", "--fullscreen", "--record", "-"),
        "free-memory": arguments("--headless", "--free-memory", "131072", "--fps=70.5"),
        "help": arguments("--help"),
        "version": arguments("--version"),
        "bad-option": arguments("--bogus"),
        "seed-keyboard": arguments("--headless", "--seed", "2147483646", "--keyboard", "none"),
        "screenshot-dir": arguments("--screenshot-dir", "shots", "--scale", "2"),
        "same-path": arguments("--screenshot", "0:a.png", "--export-map", "./a.png"),
        "window-only": arguments("--headless", "--fullscreen"),
        "missing-value": arguments("--fps"),
        "twice": arguments("--scale", "2", "--scale", "3"),
        "separator": arguments("--", "--fps"),
        "remaster": arguments("--headless", "--view", "remaster", "--widescreen", "--size", "640x360",
                              "--screenshot", "250.25:a.png", "--screenshot=-1499:b.png"),
        "remaster-window": arguments("--view=remaster", "--size=7680x5760", "--fps", "140"),
        "terminal": arguments("--terminal", "--loop", "--stats", "--screenshot", "0:a.png"),
        "screensaver": arguments("-window-id", "0x1f", "--view", "remaster", "--seed", "7"),
        "root": arguments("-root", "--widescreen", "--view=remaster"),
    },
}


def main():
    root = pathlib.Path(sys.argv[1])
    for target, seeds in SEEDS.items():
        folder = root / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
