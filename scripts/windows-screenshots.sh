#!/usr/bin/env bash
# Voktolm.exe as a bookmaker on Chinese Windows sees it, after scripts/build-windows.sh: under Wine
# on a virtual screen, started from a folder with a Chinese name, with the Wine prefix of the build
# (Chinese locale, a Chinese font in its Fonts folder). It pastes the slip "龙马各88，18=99发财"
# from the clipboard, tallies it and copies the result, takes a screenshot of each of the six pages
# and of 统计明细, and checks what the program wrote beside itself.
#
#   scripts/windows-screenshots.sh OUTDIR
#
# OUTDIR receives page1.png ... page6.png, audit.png and copied.txt (what 复制 put on the
# clipboard, UTF-8). Xvfb runs without a window manager, so a window's X window is exactly its
# client area at its position on the screen; the clicks below are the designed places of the
# controls inside it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:?Usage: scripts/windows-screenshots.sh OUTDIR}")

if [ -z "${LORVANE_ON_XVFB:-}" ]; then
    scripts/ensure-packages.sh xvfb xauth xdotool xclip imagemagick
    exec xvfb-run -a -s "-screen 0 1280x800x24" env LORVANE_ON_XVFB=1 "$0" "$out"
fi

export WINEPREFIX="$root/build-windows/wine" WINEDEBUG=-all LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
folder=/tmp/测试
slip='龙马各88，18=99发财'
rm -rf "$folder"
mkdir -p "$folder" "$out"
cp "$root/build-windows/dist/Voktolm.exe" "$folder/"

(cd "$folder" && exec wine Voktolm.exe) >/dev/null 2>&1 &
program=$!
trap 'kill $program 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT

# The main window, by its title; its top-left corner is where the clicks are measured from.
window=
for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name '^Lorvane build' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "Voktolm.exe showed no window" >&2; exit 1; }
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
origin_x=$X
origin_y=$Y

click() {
    xdotool mousemove $((origin_x + $1)) $((origin_y + $2)) click 1
    sleep "${3:-1}"
}
shot() {
    import -window root "$out/$1.png"
}

# The pages sit 24 pixels in from the window's corner, below the row of tabs.
page=24
tab_y=37
tab_x=(63 141 218 291 363 439)

# Page 1: the slip pasted from the clipboard (粘贴单子), tallied (统计), the result copied (复制).
printf '%s' "$slip" | xclip -selection clipboard
sleep 1
click $((page + 710 + 48)) $((page + 589 + 20))
click $((page + 816 + 48)) $((page + 589 + 20)) 3
# With no customer chosen the tally is only counted, and a message box says so: its 确定 sits at
# the bottom right of the box.
shot notice
notice=$(xdotool search --onlyvisible --name '' 2>/dev/null | grep -vx "$window" | tail -n 1)
eval "$(xdotool getwindowgeometry --shell "$notice")"
xdotool mousemove $((X + WIDTH - 49)) $((Y + HEIGHT - 23)) click 1
sleep 1
printf 'nothing copied' | xclip -selection clipboard
sleep 1
click $((page + 500 + 48)) $((page + 589 + 20))
xclip -o -selection clipboard >"$out/copied.txt"
shot page1

for number in 2 3 4 5 6; do
    click "${tab_x[number - 1]}" "$tab_y" 2
    shot "page$number"
done
click "${tab_x[0]}" "$tab_y" 1

# 统计明细 (查看明细 under 统计) opens in a window of its own.
click $((page + 816 + 48)) $((page + 646))  3
shot audit

kill "$program" 2>/dev/null || true
sleep 2
wineserver -w
echo "Screenshots and copied.txt in $out; files in $folder:"
ls -la "$folder"
# The settings file as Windows' private-profile functions write it: GBK, every line ended by CR LF.
iconv -f GBK -t UTF-8 "$folder/Voktolm.ini" >/dev/null || { echo "Voktolm.ini is not GBK" >&2; exit 1; }
if grep -q $'[^\r]$' "$folder/Voktolm.ini"; then echo "Voktolm.ini has a line without CR LF" >&2; exit 1; fi
[ -s "$folder/TolmUser.db" ] || { echo "No TolmUser.db" >&2; exit 1; }
echo "Voktolm.ini (GBK, CR LF) and TolmUser.db written in $folder"
