#!/usr/bin/env bash
# Installs the program into a temporary prefix, then asks the desktop's own tools what they make
# of it: the desktop entry validates, a .kalvoren file (by its name, and a saved project by its
# content) is a project file, project files open with the program, and the entry starts the
# installed program, which finds its shipped files beside itself.
set -euo pipefail
build=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "install"; }
entry=$prefix/share/applications/com.tolvanne.kalvoren.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"

for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/com.tolvanne.kalvoren.png
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}px icon: $(file "$icon")"
done

# Only the installed prefix: what the desktop finds there, not what this machine has.
export XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$scratch/data HOME=$scratch/home
mkdir -p "$XDG_DATA_HOME" "$HOME"
printf 'x' >"$scratch/Set.kalvoren"
printf 'KALVOREN\0\1' >"$scratch/saved-without-extension"
for project in "$scratch/Set.kalvoren" "$scratch/saved-without-extension"; do
  type=$(gio info -a standard::content-type "$project" | sed -n 's/^ *standard::content-type: //p')
  [[ $type == application/x-kalvoren ]] || fail "$project is taken for '$type'"
done
# Read whole first: grep -q stops reading at its match, and gio, still writing, would end on a broken
# pipe, which pipefail counts as a failure.
mime=$(gio mime application/x-kalvoren)
grep -q "^Default application for .application/x-kalvoren.: com.tolvanne.kalvoren.desktop$" <<<"$mime" ||
  fail "project files do not open with the program: $mime"

exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $exec_line == "\"$prefix/bin/wavelorn\" %f" ]] || fail "the entry starts '$exec_line'"
program=$(realpath "$prefix/bin/wavelorn")
for shipped in LICENSE.txt THIRD-PARTY-NOTICES.txt lame.js "Install Stem Separation.sh" "Install Voice Changer.sh"; do
  [[ -f $(dirname "$program")/$shipped ]] || fail "$shipped is not beside the program"
done

# The installed program starts (in browser mode, no window needed) and reads a shipped text.
coproc served { DISPLAY= WAYLAND_DISPLAY= exec "$prefix/bin/wavelorn" --serve; }
trap 'kill "$served_PID" 2>/dev/null; rm -rf "$scratch"' EXIT
read -r -t 30 url <&"${served[0]}" || fail "the installed program printed no address"
origin=${url%%/#key=*}
key=${url##*#key=}
answer=$(curl -s -H "Host: ${origin#http://}" -H "X-Wavelorn-Key: $key" -H 'Content-Type: application/json' \
  --data '{"name": "LICENSE.txt"}' "$origin/cmd/resource_text")
[[ $answer == \"* && ${#answer} -gt 100 ]] || fail "resource_text answered: ${answer:0:200}"
echo "installed into $prefix: entry valid, icons, MIME type and default application, program runs"
