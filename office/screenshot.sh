#!/bin/sh
# Takes the README's picture of Writer with a Mass 11 document open: a
# virtual X display (Xvfb), a fresh LibreOffice profile with the extension
# added, the document opened from its .m11 file, the screen saved as PNG.
#   office/screenshot.sh OXT DOCUMENT PNG
# SOFFICE names the office program (default: soffice on PATH); it needs a
# build with an X11 interface (Debian: libreoffice-writer, not -nogui).
# UNOPKG names the program that adds the extension (default: unopkg on
# PATH).
# Needs Xvfb, xwininfo and ImageMagick's import (Debian: xvfb, x11-utils,
# imagemagick).
set -eu
[ $# -eq 3 ] || { echo "usage: office/screenshot.sh OXT DOCUMENT PNG" >&2; exit 2; }
oxt=$(realpath "$1") document=$(realpath "$2") png=$3
soffice=${SOFFICE:-soffice}
unopkg=${UNOPKG:-unopkg}
for tool in Xvfb xwininfo import; do
  command -v $tool >/dev/null 2>&1 || { echo "screenshot.sh: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 755 "$work"
profile=$work/profile
mkdir "$profile"
# Writer keeps a lock file beside the document it opens: it opens a copy.
# The extension too is copied, for nobody to read below.
cp "$document" "$oxt" "$work/"
chmod 644 "$work/$(basename "$document")" "$work/$(basename "$oxt")"
document=$work/$(basename "$document")
oxt=$work/$(basename "$oxt")
pids=
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The office's Python takes its standard library from the first python3 on
# PATH: the system's comes first.
PATH=/usr/bin:/bin:$PATH
export PATH
# unopkg will not add an extension for the user as root: there it runs as
# nobody, who owns the profile, started in the profile (unopkg enters the
# folder it was started in, which nobody may not enter).
if [ "$(id -u)" = 0 ]; then
  chown nobody "$profile"
  (cd "$profile" && setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$profile" \
    "$unopkg" add "$oxt" "-env:UserInstallation=file://$profile")
else
  "$unopkg" add "$oxt" "-env:UserInstallation=file://$profile"
fi

# A display number that no X server holds.
display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp &
pids="$pids $!"
export DISPLAY=":$display"
tries=0
until xwininfo -root >/dev/null 2>&1; do
  tries=$((tries + 1))
  [ $tries -lt 100 ] || { echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

SAL_USE_VCLPLUGIN=gen "$soffice" "-env:UserInstallation=file://$profile" --norestore \
  --nologo --writer "$document" &
pids="$pids $!"
# The window is named after the document once Writer has opened it; the
# layout settles a moment later.
name=$(basename "$document")
tries=0
until xwininfo -root -tree | grep -q "\"$name - LibreOffice Writer\""; do
  tries=$((tries + 1))
  [ $tries -lt 600 ] || { echo "screenshot.sh: Writer did not open $name" >&2; exit 1; }
  sleep 0.1
done
sleep 5
import -window root "$png"
echo "screenshot.sh: wrote $png"
