#!/usr/bin/env python3
"""Writes the brand marks: src/ui/kit/brands/<brand>.svg.

Each mark is our own simple geometric drawing: a shape in the brand's
colour with one motif on it, on a 64 x 64 canvas that the mark fills. They
are not the companies' logos; the colour carries the recognition, the motif
keeps marks of similar colour apart. Run it after changing a row, and
commit the SVGs with it.

    python3 scripts/brand-marks.py
"""
import math
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "src/ui/kit/brands"

# brand: (shape, ground colour, motif colour, motif)
MARKS = {
    "amazon": ("squircle", "#FF9900", "#232F3E", "arc"),
    "blender": ("circle", "#E87D0D", "#265787", "ring"),
    "brave": ("squircle", "#FB542B", "#FFFFFF", "hexagon"),
    "chrome": ("circle", "#1A73E8", "#FBBC04", "ring"),
    "chromium": ("circle", "#5B8DEF", "#FFFFFF", "ring"),
    "claude": ("circle", "#D97757", "#FFFFFF", "spark"),
    "cursor": ("squircle", "#1B1B1F", "#FFFFFF", "diamond"),
    "discord": ("squircle", "#5865F2", "#FFFFFF", "trio"),
    "docker": ("squircle", "#1D63ED", "#FFFFFF", "grid"),
    "docs": ("squircle", "#4285F4", "#FFFFFF", "stripes"),
    "drive": ("squircle", "#1FA463", "#FFD04B", "triangle"),
    "edge": ("circle", "#0C82D8", "#50E6A8", "wave"),
    "element": ("circle", "#0DBD8B", "#FFFFFF", "arc"),
    "facebook": ("circle", "#1877F2", "#FFFFFF", "half"),
    "figma": ("squircle", "#A259FF", "#FFFFFF", "grid"),
    "firefox": ("circle", "#FF7139", "#FFE14D", "crescent"),
    "gemini": ("circle", "#8E75FF", "#FFFFFF", "star"),
    "github": ("circle", "#24292F", "#FFFFFF", "trio"),
    "gitlab": ("squircle", "#FC6D26", "#FFFFFF", "vee"),
    "gmail": ("squircle", "#EA4335", "#FFFFFF", "vee"),
    "google": ("circle", "#4285F4", "#FFFFFF", "arc"),
    "hackernews": ("squircle", "#FF6600", "#FFFFFF", "fork"),
    "huggingface": ("circle", "#FFD21E", "#2D2D2D", "trio"),
    "instagram": ("squircle", "#E1306C", "#FFFFFF", "ring"),
    "jetbrains": ("squircle", "#1B1B1F", "#FE2857", "bars"),
    "linear": ("circle", "#5E6AD2", "#FFFFFF", "slashes"),
    "linkedin": ("squircle", "#0A66C2", "#FFFFFF", "square"),
    "medium": ("squircle", "#121212", "#FFFFFF", "half"),
    "netflix": ("squircle", "#E50914", "#1B1B1F", "bars"),
    "notion": ("squircle", "#191919", "#FFFFFF", "square"),
    "obsidian": ("squircle", "#7C3AED", "#FFFFFF", "diamond"),
    "openai": ("circle", "#10A37F", "#FFFFFF", "spark"),
    "opencode": ("squircle", "#211E1E", "#FFFFFF", "brackets"),
    "opera": ("circle", "#FF1B2D", "#FFFFFF", "half"),
    "outlook": ("squircle", "#0078D4", "#FFFFFF", "ring"),
    "perplexity": ("squircle", "#20808D", "#FFFFFF", "hexagon"),
    "postman": ("circle", "#FF6C37", "#FFFFFF", "spark"),
    "reddit": ("circle", "#FF4500", "#FFFFFF", "dot"),
    "signal": ("circle", "#3A76F0", "#FFFFFF", "ring"),
    "skype": ("circle", "#00AFF0", "#FFFFFF", "wave"),
    "slack": ("squircle", "#4A154B", "#ECB22E", "plus"),
    "spotify": ("circle", "#1DB954", "#191414", "stripes"),
    "stackoverflow": ("squircle", "#F48024", "#FFFFFF", "stripes"),
    "steam": ("circle", "#1B2838", "#66C0F4", "dot"),
    "telegram": ("circle", "#26A5E4", "#FFFFFF", "chevron"),
    "thunderbird": ("circle", "#0A84FF", "#FFD04B", "wave"),
    "tiktok": ("squircle", "#111111", "#25F4EE", "wave"),
    "twitch": ("squircle", "#9146FF", "#FFFFFF", "bars"),
    "vivaldi": ("circle", "#EF3939", "#FFFFFF", "chevron"),
    "vlc": ("squircle", "#FF8800", "#FFFFFF", "triangle"),
    "vscode": ("squircle", "#007ACC", "#FFFFFF", "brackets"),
    "whatsapp": ("circle", "#25D366", "#FFFFFF", "ring"),
    "wikipedia": ("circle", "#3366CC", "#FFFFFF", "spark"),
    "x": ("squircle", "#14171A", "#FFFFFF", "saltire"),
    "youtube": ("squircle", "#FF0000", "#FFFFFF", "triangle"),
    "zed": ("squircle", "#084CCF", "#FFFFFF", "bolt"),
    "zoom": ("squircle", "#0B5CFF", "#FFFFFF", "square"),
}


def shape(kind, colour):
    if kind == "circle":
        return f'<circle cx="32" cy="32" r="32" fill="{colour}"/>'
    return f'<rect width="64" height="64" rx="16" fill="{colour}"/>'


def polygon(points, colour):
    text = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
    return f'<polygon points="{text}" fill="{colour}"/>'


def regular(n, r, turn=0.0):
    return [(32 + r * math.cos(turn + 2 * math.pi * i / n), 32 + r * math.sin(turn + 2 * math.pi * i / n)) for i in range(n)]


def stroke(d, colour, width=6):
    return f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"/>'


def motif(kind, c):
    if kind == "dot":
        return f'<circle cx="32" cy="32" r="12" fill="{c}"/>'
    if kind == "ring":
        return f'<circle cx="32" cy="32" r="15" fill="none" stroke="{c}" stroke-width="7"/>'
    if kind == "triangle":
        return polygon([(25, 19), (25, 45), (46, 32)], c)
    if kind == "bars":
        return "".join(f'<rect x="{x}" y="{64 - 14 - h}" width="8" height="{h}" rx="2" fill="{c}"/>' for x, h in ((17, 18), (28, 30), (39, 24)))
    if kind == "stripes":
        return "".join(f'<rect x="17" y="{y}" width="{w}" height="6" rx="3" fill="{c}"/>' for y, w in ((19, 30), (29, 24), (39, 18)))
    if kind == "diamond":
        return polygon([(32, 14), (50, 32), (32, 50), (14, 32)], c)
    if kind == "hexagon":
        return polygon(regular(6, 17, math.pi / 6), c)
    if kind == "chevron":
        return stroke("M24 18 L40 32 L24 46", c, 7)
    if kind == "vee":
        return stroke("M16 22 L32 36 L48 22", c, 7)
    if kind == "fork":
        return stroke("M20 18 L32 32 L44 18 M32 32 L32 47", c, 7)
    if kind == "wave":
        return stroke("M14 34 C20 22 26 22 32 32 S44 42 50 30", c, 6)
    if kind == "arc":
        return stroke("M18 30 A14 14 0 0 0 46 30", c, 7)
    if kind == "grid":
        return "".join(f'<circle cx="{x}" cy="{y}" r="6.5" fill="{c}"/>' for x in (23, 41) for y in (23, 41))
    if kind == "trio":
        return "".join(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="6.5" fill="{c}"/>' for x, y in regular(3, 11, -math.pi / 2))
    if kind == "plus":
        return stroke("M32 17 L32 47 M17 32 L47 32", c, 8)
    if kind == "saltire":
        return stroke("M20 20 L44 44 M44 20 L20 44", c, 7)
    if kind == "slashes":
        return stroke("M18 38 L30 26 M26 46 L46 26", c, 6)
    if kind == "square":
        return f'<rect x="19" y="19" width="26" height="26" rx="5" fill="{c}"/>'
    if kind == "half":
        return f'<path d="M32 14 A18 18 0 0 0 32 50 Z" fill="{c}"/><circle cx="32" cy="32" r="18" fill="none" stroke="{c}" stroke-width="3"/>'
    if kind == "crescent":
        return f'<path d="M38 14 A18 18 0 1 0 50 38 A14 14 0 1 1 38 14 Z" fill="{c}"/>'
    if kind == "star":
        return f'<path d="M32 12 Q34 30 52 32 Q34 34 32 52 Q30 34 12 32 Q30 30 32 12 Z" fill="{c}"/>'
    if kind == "spark":
        lines = " ".join(f"M{32 + 7 * math.cos(a):.1f} {32 + 7 * math.sin(a):.1f} L{32 + 17 * math.cos(a):.1f} {32 + 17 * math.sin(a):.1f}" for a in (math.pi * i / 3 for i in range(6)))
        return stroke(lines, c, 6)
    if kind == "brackets":
        return stroke("M26 20 L16 32 L26 44 M38 20 L48 32 L38 44", c, 6)
    if kind == "bolt":
        return polygon([(36, 12), (20, 35), (31, 35), (27, 52), (45, 28), (34, 28)], c)
    raise ValueError(kind)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for brand, (kind, ground, colour, drawing) in sorted(MARKS.items()):
        svg = f'<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">{shape(kind, ground)}{motif(drawing, colour)}</svg>\n'
        (OUT / f"{brand}.svg").write_text(svg)


if __name__ == "__main__":
    main()
