#!/usr/bin/env python3
"""Draws the skin pictures of content/skins.json as SVG into content/art/.

For every hero skin: skin_<Name>.svg (the shop and new-skin picture), skin_<Name>_locked.svg
(its dark silhouette, shown while locked) and portrait_<Name>.svg (beside the hearts).
For every weapon skin: skin_<Name>.svg and skin_<Name>_locked.svg. Run it again after
changing a look; the art build rasterises the files.
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "content", "art")
SILHOUETTE = "#20233a"
SILHOUETTE_EDGE = "#3a3f63"


def colour(c, default):
    c = c or default
    return c[:7], (int(c[7:9], 16) / 255.0 if len(c) == 9 else 1.0)


def hero_svg(name, look, locked, size=256, portrait=False):
    suit, _ = colour(look.get("suit"), "#1a1a1f")
    mask, _ = colour(look.get("mask"), suit)
    band, _ = colour(look.get("headband"), "#c8242b")
    belt, _ = colour(look.get("belt"), band)
    skin, _ = colour(look.get("skin"), "#edc29e")
    hood = look.get("hood", True)
    scarf = look.get("scarf", False)
    bulk = float(look.get("bulk", 1.0))
    if locked:
        suit = mask = band = belt = skin = SILHOUETTE
    eye = SILHOUETTE_EDGE if locked else "#ffffff"
    sw = 4 if not locked else 3
    edge = SILHOUETTE_EDGE if locked else "#0d0e14"
    out = []
    if not portrait:
        # Shoulders and chest with the belt.
        w = 150 * bulk
        out.append(f'<path d="M{128 - w / 2:.1f} 256 C{128 - w / 2:.1f} 196 {128 - w / 4:.1f} 176 128 176 '
                   f'C{128 + w / 4:.1f} 176 {128 + w / 2:.1f} 196 {128 + w / 2:.1f} 256 Z" fill="{suit}" '
                   f'stroke="{edge}" stroke-width="{sw}"/>')
        out.append(f'<path d="M{128 - w / 2.6:.1f} 236 H{128 + w / 2.6:.1f} V250 H{128 - w / 2.6:.1f} Z" fill="{belt}"/>')
        if scarf:
            out.append(f'<path d="M92 178 C70 190 50 186 34 200 C54 204 72 204 96 192 Z" fill="{band}" '
                       f'stroke="{edge}" stroke-width="3"/>')
    cy = 112 if not portrait else 128
    r = 62 if not portrait else 74
    # The head: a hood of the mask colour, or bare skin with hair.
    out.append(f'<circle cx="128" cy="{cy}" r="{r}" fill="{mask if hood else skin}" stroke="{edge}" stroke-width="{sw}"/>')
    if not hood:
        out.append(f'<path d="M{128 - r} {cy - 6} C{128 - r} {cy - r - 10} {128 + r} {cy - r - 10} {128 + r} {cy - 6} '
                   f'C{128 + r / 2} {cy - r / 2} {128 - r / 2} {cy - r / 2} {128 - r} {cy - 6} Z" fill="{mask}"/>')
        out.append(f'<path d="M{128 - r * 0.8:.1f} {cy + r * 0.35:.1f} H{128 + r * 0.8:.1f} '
                   f'C{128 + r * 0.6:.1f} {cy + r * 0.9:.1f} {128 - r * 0.6:.1f} {cy + r * 0.9:.1f} '
                   f'{128 - r * 0.8:.1f} {cy + r * 0.35:.1f} Z" fill="{suit}"/>')
    else:
        # The face opening of the hood.
        out.append(f'<rect x="{128 - r * 0.78:.1f}" y="{cy - r * 0.12:.1f}" width="{r * 1.56:.1f}" '
                   f'height="{r * 0.42:.1f}" rx="{r * 0.2:.1f}" fill="{skin}"/>')
    # The headband with its tails.
    out.append(f'<rect x="{128 - r:.1f}" y="{cy - r * 0.42:.1f}" width="{2 * r:.1f}" height="{r * 0.24:.1f}" '
               f'fill="{band}" stroke="{edge}" stroke-width="2"/>')
    out.append(f'<path d="M{128 + r - 6:.1f} {cy - r * 0.36:.1f} C{128 + r + 30:.1f} {cy - r * 0.6:.1f} '
               f'{128 + r + 40:.1f} {cy - r * 0.1:.1f} {128 + r + 46:.1f} {cy + r * 0.1:.1f} '
               f'C{128 + r + 20:.1f} {cy - r * 0.05:.1f} {128 + r + 8:.1f} {cy - r * 0.12:.1f} '
               f'{128 + r - 6:.1f} {cy - r * 0.2:.1f} Z" fill="{band}" stroke="{edge}" stroke-width="2"/>')
    # The eyes.
    for dx in (-1, 1):
        ex = 128 + dx * r * 0.36
        ey = cy + r * 0.08
        out.append(f'<path d="M{ex - r * 0.2:.1f} {ey:.1f} Q{ex:.1f} {ey - r * 0.16:.1f} {ex + r * 0.2:.1f} {ey:.1f} '
                   f'Q{ex:.1f} {ey + r * 0.08:.1f} {ex - r * 0.2:.1f} {ey:.1f} Z" fill="{eye}"/>')
        if not locked:
            out.append(f'<circle cx="{ex + dx * 2:.1f}" cy="{ey - 1:.1f}" r="{r * 0.06:.1f}" fill="#0d0e14"/>')
    if locked:
        out.append(f'<text x="128" y="{cy + 26}" font-family="DejaVu Sans" font-weight="bold" font-size="72" '
                   f'text-anchor="middle" fill="{SILHOUETTE_EDGE}">?</text>')
    return svg(size, "".join(out), name)


def weapon_svg(name, look, locked, size=256):
    blade, _ = colour(look.get("blade"), "#d8dde6")
    hilt, _ = colour(look.get("hilt"), "#2b1b14")
    glow, glow_a = colour(look.get("glow"), "#ffffff00")
    if look.get("glow") is None:
        glow_a = 0.0
    length = float(look.get("length", 1.0))
    width = float(look.get("width", 1.0))
    curve = float(look.get("curve", 0.15))
    edge = SILHOUETTE_EDGE if locked else "#0d0e14"
    if locked:
        blade = hilt = SILHOUETTE
        glow_a = 0
    # The blade runs from the guard (bottom left) towards the top right, bowed by its curve.
    L = 190 * min(length, 1.3) / 1.3 + 30
    ang = math.radians(-45)
    gx, gy = 86, 170
    tx, ty = gx + L * math.cos(ang), gy + L * math.sin(ang)
    nx, ny = math.cos(ang - math.pi / 2), math.sin(ang - math.pi / 2)
    bow = 60 * curve
    mx, my = (gx + tx) / 2 + nx * bow, (gy + ty) / 2 + ny * bow
    hw = 9 * width
    out = []
    path = (f'M{gx + nx * hw:.1f} {gy + ny * hw:.1f} Q{mx + nx * hw * 1.4:.1f} {my + ny * hw * 1.4:.1f} '
            f'{tx:.1f} {ty:.1f} Q{mx - nx * hw * 0.6:.1f} {my - ny * hw * 0.6:.1f} '
            f'{gx - nx * hw:.1f} {gy - ny * hw:.1f} Z')
    if glow_a > 0:
        out.append(f'<path d="{path}" fill="none" stroke="{glow}" stroke-opacity="{glow_a * 0.5:.2f}" '
                   f'stroke-width="30" stroke-linejoin="round"/>')
        out.append(f'<path d="{path}" fill="none" stroke="{glow}" stroke-opacity="{glow_a:.2f}" '
                   f'stroke-width="14" stroke-linejoin="round"/>')
    out.append(f'<path d="{path}" fill="{blade}" stroke="{edge}" stroke-width="4" stroke-linejoin="round"/>')
    if not locked:
        out.append(f'<path d="M{gx + nx * hw * 0.3:.1f} {gy + ny * hw * 0.3:.1f} Q{mx + nx * hw * 0.9:.1f} '
                   f'{my + ny * hw * 0.9:.1f} {tx:.1f} {ty:.1f}" fill="none" stroke="#ffffff" '
                   f'stroke-opacity="0.55" stroke-width="3"/>')
    # The guard and the grip.
    out.append(f'<path d="M{gx - nx * 26:.1f} {gy - ny * 26:.1f} L{gx + nx * 26:.1f} {gy + ny * 26:.1f}" '
               f'stroke="{edge}" stroke-width="16" stroke-linecap="round"/>')
    out.append(f'<path d="M{gx - nx * 24:.1f} {gy - ny * 24:.1f} L{gx + nx * 24:.1f} {gy + ny * 24:.1f}" '
               f'stroke="{hilt if locked else "#c9a227"}" stroke-width="10" stroke-linecap="round"/>')
    hx, hy = gx - 58 * math.cos(ang), gy - 58 * math.sin(ang)
    out.append(f'<path d="M{gx:.1f} {gy:.1f} L{hx:.1f} {hy:.1f}" stroke="{edge}" stroke-width="20" stroke-linecap="round"/>')
    out.append(f'<path d="M{gx:.1f} {gy:.1f} L{hx:.1f} {hy:.1f}" stroke="{hilt}" stroke-width="14" stroke-linecap="round"/>')
    if not locked:
        for k in range(1, 4):
            px, py = gx - 14 * k * math.cos(ang), gy - 14 * k * math.sin(ang)
            out.append(f'<path d="M{px - nx * 7:.1f} {py - ny * 7:.1f} L{px + nx * 7:.1f} {py + ny * 7:.1f}" '
                       f'stroke="#ffffff" stroke-opacity="0.35" stroke-width="3"/>')
    if locked:
        out.append(f'<text x="150" y="200" font-family="DejaVu Sans" font-weight="bold" font-size="72" '
                   f'text-anchor="middle" fill="{SILHOUETTE_EDGE}">?</text>')
    return svg(size, "".join(out), name)


def svg(size, body, name):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 256 256">\n'
            f'  <!-- {name}: drawn by scripts/skin_art.py from content/skins.json -->\n  {body}\n</svg>\n')


def main():
    with open(os.path.join(ROOT, "content", "skins.json")) as f:
        cat = json.load(f)
    written = 0
    for h in cat["heroes"]:
        n, look = h["name"], h.get("look", {})
        files = {f"skin_{n}.svg": hero_svg(n, look, False),
                 f"skin_{n}_locked.svg": hero_svg(n, look, True),
                 f"portrait_{n}.svg": hero_svg(n, look, False, size=128, portrait=True)}
        for fn, text in files.items():
            with open(os.path.join(ART, fn), "w") as out:
                out.write(text)
            written += 1
    for w in cat["weapons"]:
        n, look = w["name"], w.get("look", {})
        for fn, text in {f"skin_{n}.svg": weapon_svg(n, look, False),
                         f"skin_{n}_locked.svg": weapon_svg(n, look, True)}.items():
            with open(os.path.join(ART, fn), "w") as out:
                out.write(text)
            written += 1
    print(f"wrote {written} pictures to {ART}", file=sys.stderr)


if __name__ == "__main__":
    main()
