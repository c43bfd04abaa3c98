"""Starts the real program on the X server named by DISPLAY (run under
xvfb-run) at several scale factors, set by QT_SCALE_FACTOR and once by the
desktop's Xft.dpi as desktops set it, and checks each edit's one-pixel border
in a screenshot of the window: four sides of whole device pixels, each the
scale rounded thick, in the text colour, with the window's background right
outside and the edit's base colour right inside. Keeps the screenshots.

Usage: borders_test.py PROGRAM SCREENSHOT-FOLDER
"""

import os
import sys

from Xlib import Xatom, display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import Program, main_window, screenshot, wait_for  # noqa: E402

# Name, QT_SCALE_FACTOR, Xft.dpi, and the scale they make.
SCALES = [("scale1", "1", None, 1), ("scale1.25", "1.25", None, 1.25), ("scale1.5", "1.5", None, 1.5),
          ("scale1.75", "1.75", None, 1.75), ("scale2", "2", None, 2), ("dpi144", "1", 144, 1.5)]
# Logical geometry of the edits in the client area, left to right.
EDITS = [("Edit1", 8, 24, 41, 19), ("Edit2", 56, 24, 41, 19), ("Edit3", 104, 24, 41, 19),
         ("Edit5", 105, 48, 41, 19), ("Edit4", 192, 24, 65, 19)]
TEXT = (0, 0, 0)  # the default palette's text colour


class Picture:
    def __init__(self, width, height, pixels):
        self.width, self.height = width, height
        self.pixels = [tuple(pixel) for pixel in pixels]

    def __getitem__(self, point):
        x, y = point
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.pixels[y * self.width + x]
        return None


def steady_screenshot(d, window, path):
    """Saves the window once two pictures of it in a row are the same."""
    geometry = window.get_geometry()
    origin = window.translate_coords(d.screen().root, 0, 0)
    area = (-origin.x, -origin.y, geometry.width, geometry.height)
    pictures = [None]

    def steady():
        pictures.append(screenshot(d.screen().root, *area, path))
        return pictures[-2] == pictures[-1]

    wait_for("the window to be drawn", steady)
    return Picture(geometry.width, geometry.height, pictures[-1])


def rings(picture):
    """Bounding boxes of the connected areas in the text colour that are too
    big to be glyphs, ordered by their left edge."""
    seen = set()
    boxes = []
    for start in range(len(picture.pixels)):
        if start in seen or picture.pixels[start] != TEXT:
            continue
        seen.add(start)
        todo = [start]
        left, top, right, bottom = picture.width, picture.height, -1, -1
        while todo:
            index = todo.pop()
            x, y = index % picture.width, index // picture.width
            left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                neighbour = ny * picture.width + nx
                if picture[nx, ny] == TEXT and neighbour not in seen:
                    seen.add(neighbour)
                    todo.append(neighbour)
        if right - left > 30 and bottom - top > 15:
            boxes.append((left, top, right, bottom))
    return sorted(boxes)


def sides(picture, box, background, base):
    """For each side of a border, the thicknesses met along it (one value
    when the side is even), and the colours seen right outside and right
    inside it that are not the background and the base colour."""
    left, top, right, bottom = box
    margin = 4  # keeps the corners out of the sides
    runs = {"top": [], "right": [], "bottom": [], "left": []}
    strays = []

    def walk(name, start, step):
        """Counts the border from its outer edge inwards."""
        x, y = start
        outside = picture[x - step[0], y - step[1]]
        if outside not in (background, None):
            strays.append(f"{name} outside {outside}")
        thickness = 0
        while picture[x, y] == TEXT:
            thickness += 1
            x, y = x + step[0], y + step[1]
        if picture[x, y] != base:
            strays.append(f"{name} inside {picture[x, y]}")
        runs[name].append(thickness)

    for x in range(left + margin, right - margin + 1):
        walk("top", (x, top), (0, 1))
        walk("bottom", (x, bottom), (0, -1))
    for y in range(top + margin, bottom - margin + 1):
        walk("left", (left, y), (1, 0))
        walk("right", (right, y), (-1, 0))
    return {name: sorted(set(values)) for name, values in runs.items()}, sorted(set(strays))


def check_scale(d, program, case, folder):
    name, factor_setting, dpi, factor = case
    path = os.path.join(folder, f"edits-{name}.png")
    resources = d.intern_atom("RESOURCE_MANAGER")
    root = d.screen().root
    if dpi:
        root.change_property(resources, Xatom.STRING, 8, f"Xft.dpi:\t{dpi}\n".encode())
    try:
        with Program(program, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=factor_setting) as run:
            window = wait_for("the window to map", lambda: main_window(d, run.pid))
            picture = steady_screenshot(d, window, path)
    finally:
        root.delete_property(resources)
        d.sync()
    print(f"at {name}: screenshot in {path}")

    background = max(set(picture.pixels), key=picture.pixels.count)
    boxes = rings(picture)
    if len(boxes) != len(EDITS):
        return [f"at {name}: {len(boxes)} bordered areas instead of {len(EDITS)} edits"]
    failures = []
    expected = int(factor + 0.5)  # halves round up, as in Qt
    first = boxes[0]
    for (edit, x, y, width, height), box in zip(EDITS, boxes):
        left, top, right, bottom = box
        # Where the edits are relative to the first, and their sizes, in
        # device pixels: to within a pixel, as Qt rounds each position.
        shape = (left - first[0], top - first[1], right - left + 1, bottom - top + 1)
        wanted = ((x - EDITS[0][1]) * factor, (y - EDITS[0][2]) * factor, width * factor, height * factor)
        base = picture[right - expected - 1, top + expected + 1]
        thickness, strays = sides(picture, box, background, base)
        print(f"  {edit}: {shape[2]}x{shape[3]} at {left},{top}; sides {thickness}")
        if any(abs(got - want) > 1 for got, want in zip(shape, wanted)):
            failures.append(f"at {name}: {edit} is {shape}, expected about {wanted}")
        for side, values in thickness.items():
            if values != [expected]:
                failures.append(f"at {name}: {edit}'s {side} side is {values} pixels thick, not {expected}")
        failures += [f"at {name}: {edit}: {stray}" for stray in strays]
    return failures


def main(program, folder):
    d = display.Display()
    failures = []
    for case in SCALES:
        failures += check_scale(d, program, case, folder)
    if failures:
        sys.exit("FAIL:\n" + "\n".join(failures))
    print("ok: every edit's border is whole device pixels at every scale")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
