#!/usr/bin/env python3
"""Writes the state icons and the twelve animation frames of the main window.

state-enabled.svg and anim-00.svg come from the same template and are
byte-for-byte identical: the idle picture is the first frame of the run
animation. In frames 01 to 11 a sheet of paper rises out of the blue source
folder, follows the arrow and sinks into the teal destination folder; in
frame 00 it is out of sight, so the loop restarts without a jump.

Run it from any folder: python3 make-frames.py
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

FRAMES = 12

# Arrow centre line: up the left leg, round the corner, across, round, down.
LEFT_X = 7.5
RIGHT_X = 24.5
TOP_Y = 4.5
RADIUS = 3.5
LEG_END_Y = 20.0
DOC_LOW_Y = 19.5  # document centre when it is half inside a folder

ENABLED = {
    "src_back": "#1565C0",
    "src_front": "#1E88E5",
    "dst_back": "#00796B",
    "dst_front": "#14A38B",
    "arrow_from": "#1976D2",
    "arrow_to": "#00897B",
    "shine": "#FFFFFF",
}

DISABLED = {
    "src_back": "#8E8E8E",
    "src_front": "#B4B4B4",
    "dst_back": "#8E8E8E",
    "dst_front": "#B4B4B4",
    "arrow_from": "#A6A6A6",
    "arrow_to": "#A6A6A6",
    "shine": "#FFFFFF",
}


def folder_back(x, color):
    return (
        f'  <rect x="{x}" y="14" width="7" height="4" rx="1.5" fill="{color}"/>\n'
        f'  <rect x="{x}" y="16" width="13" height="13" rx="1.5" fill="{color}"/>\n'
    )


def folder_front(x, color, shine):
    return (
        f'  <rect x="{x}" y="20" width="13" height="9" rx="1.5" fill="{color}"/>\n'
        f'  <rect x="{x + 1}" y="20" width="11" height="1" fill="{shine}" fill-opacity="0.3"/>\n'
    )


def arrow(gradient_id):
    return (
        f'  <path d="M{LEFT_X} {LEG_END_Y}V{TOP_Y + RADIUS}'
        f'A{RADIUS} {RADIUS} 0 0 1 {LEFT_X + RADIUS} {TOP_Y}'
        f'H{RIGHT_X - RADIUS}A{RADIUS} {RADIUS} 0 0 1 {RIGHT_X} {TOP_Y + RADIUS}V9"'
        f' fill="none" stroke="url(#{gradient_id})" stroke-width="3"/>\n'
        f'  <path d="M20 8.5H29L24.5 13Z" fill="url(#{gradient_id})"/>\n'
    )


def document(cx, cy):
    """A 7x9 sheet with a folded corner, centred near (cx, cy).

    The sheet is snapped to whole pixels so that its outline stays sharp at
    the icon's own size.
    """
    x = round(cx - 3.5)
    y = round(cy - 4.5)
    return (
        f'  <path d="M{x + 0.5} {y + 0.5}H{x + 4.5}L{x + 6.5} {y + 2.5}V{y + 8.5}H{x + 0.5}Z"'
        f' fill="#FFFFFF" stroke="#0D47A1" stroke-width="1" stroke-linejoin="round"/>\n'
        f'  <path d="M{x + 2} {y + 3.5}H{x + 5}M{x + 2} {y + 5.5}H{x + 5}'
        f'M{x + 2} {y + 7.5}H{x + 4}" stroke="#64B5F6" stroke-width="1"/>\n'
    )


def path_point(s):
    """Point at arc length s along the arrow, starting low in the left folder."""
    leg = DOC_LOW_Y - (TOP_Y + RADIUS)
    quarter = math.pi * RADIUS / 2
    across = (RIGHT_X - RADIUS) - (LEFT_X + RADIUS)
    if s <= leg:
        return LEFT_X, DOC_LOW_Y - s
    s -= leg
    if s <= quarter:
        a = math.pi - s / RADIUS
        return LEFT_X + RADIUS + RADIUS * math.cos(a), TOP_Y + RADIUS - RADIUS * math.sin(a)
    s -= quarter
    if s <= across:
        return LEFT_X + RADIUS + s, TOP_Y
    s -= across
    if s <= quarter:
        a = math.pi / 2 - s / RADIUS
        return RIGHT_X - RADIUS + RADIUS * math.cos(a), TOP_Y + RADIUS - RADIUS * math.sin(a)
    s -= quarter
    return RIGHT_X, TOP_Y + RADIUS + s


def path_length():
    leg = DOC_LOW_Y - (TOP_Y + RADIUS)
    return 2 * leg + math.pi * RADIUS + (RIGHT_X - LEFT_X - 2 * RADIUS)


def icon(colors, title, doc=None, extra=""):
    gid = "flow"
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny"'
        ' width="32" height="32" viewBox="0 0 32 32">\n',
        f'  <title>{title}</title>\n',
        '  <defs>\n',
        f'    <linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="6" y1="0" x2="26" y2="0">\n',
        f'      <stop offset="0" stop-color="{colors["arrow_from"]}"/>\n',
        f'      <stop offset="1" stop-color="{colors["arrow_to"]}"/>\n',
        '    </linearGradient>\n',
        '  </defs>\n',
        folder_back(1, colors["src_back"]),
        folder_back(18, colors["dst_back"]),
        arrow(gid),
    ]
    if doc is not None:
        out.append(document(*doc))
    out += [
        folder_front(1, colors["src_front"], colors["shine"]),
        folder_front(18, colors["dst_front"], colors["shine"]),
        extra,
        '</svg>\n',
    ]
    return "".join(out)


OFF_MARK = (
    '  <circle cx="16" cy="6" r="5.25" fill="#E53935" stroke="#FFFFFF" stroke-width="1.5"/>\n'
    '  <rect x="12.5" y="5" width="7" height="2" fill="#FFFFFF"/>\n'
)


def write(name, text):
    with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    enabled = icon(ENABLED, "Folvex enabled")
    write("state-enabled.svg", enabled)
    write("anim-00.svg", enabled)
    write("state-disabled.svg", icon(DISABLED, "Folvex disabled", extra=OFF_MARK))
    total = path_length()
    for k in range(1, FRAMES):
        s = total * (k - 1) / (FRAMES - 2)
        x, y = path_point(s)
        write(f"anim-{k:02d}.svg", icon(ENABLED, f"Folvex synchronizing, frame {k}", doc=(x, y)))


if __name__ == "__main__":
    main()
