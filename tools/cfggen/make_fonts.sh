#!/usr/bin/env bash
# Makes the readable font sources of velm.cfg (tools/cfggen/fonts/*.txt)
# from the misc-fixed fonts of Debian's xfonts-base (font-misc-misc,
# "Public domain font.  Share and enjoy.").  Run from the repository with a
# built cfggen:  tools/cfggen/make_fonts.sh <path of cfggen>
set -euo pipefail
gen="${1:?path of the cfggen program}"
here="$(cd "$(dirname "$0")" && pwd)"
misc=/usr/share/fonts/X11/misc
ver="$(dpkg-query -W -f='${Version}' xfonts-base 2>/dev/null || echo unknown)"

# name            cell w  cell h  source font
table="
system            8  13  8x13
fnt0_6x13         6  13  6x13
fnt1_6x4          4   6  4x6
fnt1_6x5          5   6  4x6
fnt1_6x6          6   6  4x6
fnt1_8x5          5   8  5x8
fnt1_8x6          6   8  5x8
fnt1_10x5         5  10  5x8
fnt1_8x7          7   8  5x8
fnt1_10x6         6  10  6x10
fnt1_8x8          8   8  5x8
fnt1_10x7         7  10  6x10
fnt1_12x6         6  12  6x12
fnt1_13x6         6  13  6x13
fnt1_10x8         8  10  6x10
fnt1_12x7         7  12  6x12
fnt1_12x8         8  12  6x12
fnt1_14x7         7  14  7x14
fnt1_13x8         8  13  8x13
fnt1_14x8         8  14  8x13
fnt1_16x8         8  16  8x16
fnt1_15x9         9  15  9x15
"
# In 5x8 the A with circumflex (194) is drawn as the A with ring (197);
# its circumflex becomes a narrow caret so that the two stay apart.
mend_5x8() {
    awk 'BEGIN { row = -1 }
         /^glyph / { row = ($2 == 194) ? 0 : -1 }
         row >= 0 && /^[.#]+$/ {
             if (row == 0 && substr($0, 1, 3) == ".##") $0 = ".#." substr($0, 4)
             else if (row == 1 && substr($0, 1, 4) == "#..#") $0 = "#.#." substr($0, 5)
             if (index($0, "#")) row++
         }
         { print }' "$1" > "$1.mended" && mv "$1.mended" "$1"
}

: > "$here/fonts/fonts.list.new"
echo "# The fonts of velm.cfg in the order they are written; the last is the default font" >> "$here/fonts/fonts.list.new"
echo "# until start-up applies the setting default_font.name.  Made by make_fonts.sh." >> "$here/fonts/fonts.list.new"
while read -r name w h src; do
    [ -n "$name" ] || continue
    note="$name: misc-fixed $src from Debian xfonts-base $ver ($misc/$src.pcf.gz), public domain (\"Public domain font.  Share and enjoy.\")"
    "$gen" pcf2txt "$misc/$src.pcf.gz" "$name" "$w" "$h" "$here/fonts/$name.txt" "$note"
    [ "$src" = 5x8 ] && mend_5x8 "$here/fonts/$name.txt"
done <<< "$table"
# fnt1 fonts first, then fnt0_6x13, and "system" last (the default font).
for f in $(printf '%s\n' "$table" | awk 'NF{print $1}' | grep '^fnt1_'); do echo "$f.txt"; done >> "$here/fonts/fonts.list.new"
echo "fnt0_6x13.txt" >> "$here/fonts/fonts.list.new"
echo "system.txt" >> "$here/fonts/fonts.list.new"
mv "$here/fonts/fonts.list.new" "$here/fonts/fonts.list"
