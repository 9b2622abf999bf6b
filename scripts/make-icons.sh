#!/usr/bin/env bash
# Converts the pictures of the Qt front end (src/app/resources/images/*.png)
# into the Windows icons the Windows programs carry as resources
# (src/app/win32/resources/*.ico). Run once after an image changes and commit
# the results; the build only reads them. Installs ImageMagick when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh imagemagick

images=src/app/resources/images
out=src/app/win32/resources
mkdir -p "$out"

# The program's icon: the 32x32 picture, with a 16x16 one scaled from it for
# title bars and small views.
convert "$images/program.png" -define icon:auto-resize=32,16 "$out/vi36dova.ico"

# The pictures of the windows (buttons, the account prompt, the folder list),
# 16x16 each, kept as icons so that their transparency survives.
for name in browse prompt folder account; do
  convert "$images/$name.png" -define icon:auto-resize=16 "$out/$name.ico"
done

ls -l "$out"/*.ico
