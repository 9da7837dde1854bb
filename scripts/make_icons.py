#!/usr/bin/env python3
"""Writes the program's icons (simple vector drawings) into resources/icons/."""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "icons")

def svg(size, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 38 38">{body}</svg>\n')

def key(color, glyph):
    return svg(38, f'<rect x="2" y="2" width="34" height="34" rx="6" fill="{color}"/>'
                   f'<g fill="none" stroke="white" stroke-width="3" stroke-linecap="round" '
                   f'stroke-linejoin="round">{glyph}</g>')

ARROW_IN = '<path d="M10 19h16M20 12l7 7-7 7"/>'
REFRESH = '<path d="M27 15a9 9 0 1 0 1 7"/><path d="M28 9v7h-7"/>'
CROSS = '<path d="M12 12l14 14M26 12L12 26"/>'
ICONS = {
    "insert": key("#2e7d32", '<path d="M19 10v18M10 19h18"/>'),
    "update-selection": key("#1565c0", REFRESH),
    "update-layout-selection": key("#6a1b9a", REFRESH + '<circle cx="19" cy="19" r="2" fill="white"/>'),
    "update-document": key("#00838f", '<path d="M12 9h10l5 5v15H12z"/><path d="M16 20h8M16 24h8"/>'),
    "delete-selection": key("#c62828", CROSS),
    "delete-layout-selection": key("#ad1457", CROSS + '<circle cx="19" cy="19" r="2" fill="white"/>'),
    "edit-grid": key("#ef6c00", '<path d="M11 27l3-1 12-12-2-2-12 12z"/><path d="M10 29h18"/>'),
    "save-database": key("#283593", '<path d="M11 10h13l4 4v14H11z"/><path d="M15 10v6h8v-6M15 28v-7h9v7"/>'),
    "reload-database": key("#455a64", REFRESH),
    "disconnect": key("#6d4c41", '<path d="M10 19h7M21 19h7M17 14v10M21 14v10"/>'),
    "find": key("#37474f", '<circle cx="17" cy="17" r="6"/><path d="M21.5 21.5L28 28"/>'),
    "method": key("#558b2f", '<path d="M10 13h18M10 19h12M10 25h6"/>'),
    "database": key("#283593", '<ellipse cx="19" cy="12" rx="8" ry="3"/><path d="M11 12v14c0 2 16 2 16 0V12"/>'),
    "sheet": key("#2e7d32", '<rect x="10" y="10" width="18" height="18"/><path d="M10 16h18M10 22h18M16 10v18"/>'),
    "unique-code": key("#00695c", '<path d="M13 11l-2 16M21 11l-2 16M9 16h16M8 22h16"/>'),
    "tag": key("#4527a0", '<path d="M10 10h9l9 9-9 9-9-9z"/><circle cx="15" cy="15" r="1.5" fill="white"/>'),
    "panel-open": key("#546e7a", '<rect x="9" y="10" width="20" height="18"/><path d="M22 10v18M17 16l-3 3 3 3"/>'),
    "panel-close": key("#546e7a", '<rect x="9" y="10" width="20" height="18"/><path d="M22 10v18M14 16l3 3-3 3"/>'),
    "quindro": key("#0d47a1", '<rect x="10" y="10" width="12" height="12"/><path d="M22 22l6 6"/>'),
    "locked": key("#6d4c41", '<rect x="12" y="18" width="14" height="11"/><path d="M15 18v-4a4 4 0 0 1 8 0v4"/>'),
    "unlocked": key("#ef6c00", '<rect x="12" y="18" width="14" height="11"/><path d="M15 18v-4a4 4 0 0 1 8 0"/>'),
    "msg-info": key("#1976d2", '<path d="M19 17v11"/><circle cx="19" cy="11" r="1.5" fill="white"/>'),
    "msg-error": key("#d32f2f", CROSS),
    "msg-hint": key("#f9a825", '<path d="M15 26h8M16 29h6M19 9a7 7 0 0 0-4 12.5V24h8v-2.5A7 7 0 0 0 19 9z"/>'),
    "msg-question": key("#388e3c", '<path d="M14 14a5 5 0 1 1 7 4.5c-1.5.8-2 1.5-2 3.5"/><circle cx="19" cy="28" r="1.5" fill="white"/>'),
    "msg-warning": key("#f57c00", '<path d="M19 11v10"/><circle cx="19" cy="27" r="1.5" fill="white"/>'),
}

# The error pictures of the image preview, 90 by 80: a picture frame, crossed out when
# the file is missing, torn when it cannot be read.
def picture(glyph):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="90" height="80" viewBox="0 0 90 80">'
            f'<rect x="6" y="8" width="78" height="58" rx="4" fill="#eceff1" stroke="#90a4ae" stroke-width="3"/>'
            f'<circle cx="28" cy="26" r="6" fill="#b0bec5"/>'
            f'<path d="M12 60l20-20 12 12 14-16 20 24z" fill="#b0bec5"/>{glyph}</svg>\n')

ICONS["picture-missing"] = picture(
    '<circle cx="66" cy="58" r="15" fill="#d32f2f"/>'
    '<path d="M60 52l12 12M72 52L60 64" stroke="white" stroke-width="3.5" stroke-linecap="round"/>')
ICONS["picture-unreadable"] = picture(
    '<path d="M50 6l-8 16 10 12-9 14 7 20" fill="none" stroke="white" stroke-width="6" stroke-linejoin="round"/>'
    '<circle cx="66" cy="58" r="15" fill="#f57c00"/>'
    '<path d="M66 50v10" stroke="white" stroke-width="3.5" stroke-linecap="round"/>'
    '<circle cx="66" cy="66" r="2.2" fill="white"/>')

# The corners of the floating preview: a sheet with the chosen corner filled, 16 by 16.
def corner(x, y):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
            '<rect x="1.5" y="1.5" width="13" height="13" fill="white" stroke="#546e7a"/>'
            f'<rect x="{x}" y="{y}" width="6" height="5" fill="#1565c0"/></svg>\n')

ICONS["corner-lu"] = corner(3, 3)
ICONS["corner-ru"] = corner(7, 3)
ICONS["corner-ld"] = corner(3, 8)
ICONS["corner-rd"] = corner(7, 8)

os.makedirs(OUT, exist_ok=True)
for name, text in ICONS.items():
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)
