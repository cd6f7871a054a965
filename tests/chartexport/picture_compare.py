# Finds a chart's bitmap on a page rendered by another program and compares
# the two; prints JSON.
#   picture_compare.py PAGE BITMAP OUT LEFT TOP RIGHT BOTTOM
# PAGE: the page as PNG; BITMAP: the chart as the program draws it; OUT: the
# picture cut out of the page (for a person to look at). LEFT..BOTTOM: the
# plot area in the bitmap.
#   offset    where the bitmap lies on the page
#   meandiff  mean per-channel difference of the two pictures (0..255)
#   coarse    the same of the two pictures shrunk eight times (box average):
#             a one-pixel shift or a font's smoothing counts for little
#             there, a part of the picture missing does not
#   dashes    per picture, the most dashes along one row of the plot area:
#             short runs of grid grey, each followed by a short gap (a solid
#             line gives none)
#   shades    per picture, the distinct colours down the column of the plot
#             area that has the most of them in the bitmap (grid lines left
#             out), and the first and last of them
import json
import sys

from PIL import Image, ImageChops, ImageStat

page = Image.open(sys.argv[1]).convert("RGB")
bmp = Image.open(sys.argv[2]).convert("RGB")
out = sys.argv[3]
left, top, right, bottom = (int(v) for v in sys.argv[4:8])
w, h = bmp.size


def mean_diff(x, y):
    crop = page.crop((x, y, x + w, y + h))
    return sum(ImageStat.Stat(ImageChops.difference(crop, bmp)).mean) / 3


# The panel's colour fills the bitmap's corner; the first page row holding a
# long run of it is near the picture's top edge.
panel = bmp.getpixel((6, 6))
near = lambda p: all(abs(a - b) <= 12 for a, b in zip(p, panel))
start = None
px = page.load()
for y in range(page.height - h):
    run = 0
    for x in range(page.width):
        run = run + 1 if near(px[x, y]) else 0
        if run >= w // 2:
            start = (x - run + 1, y)
            break
    if start:
        break
if not start:
    print(json.dumps({"error": "the picture is not on the page"}))
    sys.exit(0)
best = min(((mean_diff(start[0] + dx, start[1] + dy), (start[0] + dx, start[1] + dy))
            for dx in range(-8, 3) for dy in range(-8, 3)))
offset = best[1]
shown = page.crop((offset[0], offset[1], offset[0] + w, offset[1] + h))
shown.save(out)


def grey(p):
    r, g, b = p
    return abs(r - g) < 24 and abs(g - b) < 24 and 90 <= r <= 200


def dashes(img):
    most = 0
    for y in range(top, bottom):
        runs, x = [], left
        while x < right:
            g = grey(img.getpixel((x, y)))
            start = x
            while x < right and grey(img.getpixel((x, y))) == g:
                x += 1
            runs.append((g, x - start))
        count = sum(1 for i in range(len(runs) - 1)
                    if runs[i][0] and runs[i][1] <= 6 and not runs[i + 1][0] and runs[i + 1][1] <= 6)
        most = max(most, count)
    return most


def shades(img, x):
    seen = []
    for y in range(top, bottom):
        p = img.getpixel((x, y))
        if grey(p) or (seen and p == seen[-1]):
            continue
        seen.append(p)
    return {"count": len(set(seen)), "first": list(seen[0]) if seen else [], "last": list(seen[-1]) if seen else []}


gradx = max(range(left, right, 2), key=lambda x: shades(bmp, x)["count"])


small = (max(1, w // 8), max(1, h // 8))
coarse = sum(ImageStat.Stat(ImageChops.difference(shown.resize(small, Image.BOX),
                                                  bmp.resize(small, Image.BOX))).mean) / 3

print(json.dumps({
    "offset": list(offset),
    "meandiff": best[0],
    "coarse": coarse,
    "dashes": {"page": dashes(shown), "bitmap": dashes(bmp)},
    "shades": {"column": gradx, "page": shades(shown, gradx), "bitmap": shades(bmp, gradx)},
}))
