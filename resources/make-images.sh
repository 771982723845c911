#!/usr/bin/env bash
# Regenerates the program's icon and logo images with ImageMagick. The images
# are kept in the repository; run this only to change them.
# Needs: imagemagick, fonts-dejavu-extra (DejaVu Sans Bold Oblique).
set -euo pipefail
cd "$(dirname "$0")"

font=$(fc-match -f '%{file}' 'DejaVu Sans:bold:oblique')
id=com.varnholt.ZEVSearch

# The product word in dark, italic, lower-case letters on a transparent ground.
icon() {
    local size=$1 out=$2
    convert -size "${size}x${size}" xc:none -font "$font" -fill '#1f2328' \
        -gravity center -pointsize "$((size * 11 / 20))" -annotate +0+0 'zev' \
        -trim +repage -gravity center -background none -extent "${size}x${size}" \
        -define png:color-type=6 "PNG32:$out"
}

mkdir -p icons
for size in 16 32 48 64 128 256; do
    icon "$size" "icons/zev-search-$size.png"
    mkdir -p "hicolor/${size}x${size}/apps"
    cp "icons/zev-search-$size.png" "hicolor/${size}x${size}/apps/$id.png"
done

# Windows icon group: 64, 48, 32 and 16 pixels, in that order, 32 bits with alpha.
convert icons/zev-search-64.png icons/zev-search-48.png icons/zev-search-32.png \
    icons/zev-search-16.png zev-search.ico

# The title bar logo: 79 x 37 with alpha. Only its top-left 61 x 32 shows.
convert -size 79x37 xc:none -fill none -stroke white -strokewidth 2 \
    -draw 'roundrectangle 2,3 58,29 6,6' \
    -font "$font" -stroke none -fill white -pointsize 17 -gravity northwest \
    -annotate +9+5 'ZEV' -define png:color-type=6 "PNG32:logo.png"
