#!/bin/sh
# A user adds a push card from the settings window of the real program: under a private X server
# with a tray host, the program runs in a home of its own with its push server on a free port.
# xdotool opens "Settings..." from the tray icon's menu, the Cards tab, "Add Card", chooses
# "Push", types the name and saves; curl then pushes a value and reads it back over HTTP and MCP.
# Last, the General tab's MCP block is copied and the clipboard must hold it byte for byte.
# Usage: settings_add_push_card.sh <path to quillpane> <folder for screenshots>.
# Exits 77 (skipped) when a tool is missing. A failure names its stage.
set -u

program=$1
shots=$2

failure_shot="$shots/settings_failed.png"
. "$(dirname "$0")/e2e_desktop.sh"
e2e_need Xvfb trayer xdotool xwininfo xclip curl import python3

e2e_start

wait_for 20 tray_icon || fail "tray icon embedded in the tray host"
import -window root "$shots/settings_1_tray.png" 2>/dev/null

e2e_tray_menu
import -window root "$shots/settings_2_menu.png" 2>/dev/null
e2e_settings_from_menu

# The tab bar: seven tiles centred along the top; Cards is the third.
click_until_changed "$settings" 274 42 100x60+0+100 || fail "the Cards tab shown"
import -window "$settings" "$shots/settings_3_cards_tab.png" 2>/dev/null
xdotool mousemove --window "$settings" 628 138 click 1
sheet=$(window_named 'Add Card' 20)
[ -n "$sheet" ] || fail "the add sheet opened by Add Card in the Cards tab"

# The sheet is 520 x 720: the "Push" tile, then the name field below the card type.
click_until_changed "$sheet" 364 190 120x60+304+160 || fail "Push chosen in the add sheet"
xdotool mousemove --window "$sheet" 250 361 click 1
xdotool type --delay 20 "E2E Card"
import -window "$sheet" "$shots/settings_4_sheet.png" 2>/dev/null
xdotool key Return
wait_for 10 grep -q '"e2e-card"' "$home/.config/quillpane/defaults.json" || fail "card saved to defaults.json"
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Add Card\$'" || fail "the sheet closed after saving"

e2e_push_and_read_back
import -window "$settings" "$shots/settings_5_card_row.png" 2>/dev/null || fail "screenshot of the card's row"

# General, the first tab: the MCP block's copy button puts the whole block on the clipboard.
click_until_changed "$settings" 129 42 100x60+0+100 || fail "the General tab shown"
# Its page scrolls: to the end, then three notches back up shows the block and its copy button.
# A busy machine may pause a scroll long enough to look settled: when the click copies nothing,
# the page is scrolled the same way again (to the end first, so it lands in the same place).
settled() {
    first=$(area "$settings" 120x40+570+312)
    sleep 0.3
    [ "$(area "$settings" 120x40+570+312)" = "$first" ] || return 1
    sleep 0.3
    [ "$(area "$settings" 120x40+570+312)" = "$first" ]
}
expected="$home/expected.json"
printf '{\n  "mcpServers": {\n    "quillpane": {\n      "type": "http",\n      "url": "http://localhost:%s/mcp"\n    }\n  }\n}' \
    "$port" >"$expected"
copied_matches() {
    xclip -o -selection clipboard >"$home/copied.json" 2>/dev/null && cmp -s "$home/copied.json" "$expected"
}
copied=
for attempt in 1 2 3; do
    xdotool mousemove --window "$settings" 350 300 click --repeat 80 --delay 10 5 click --repeat 3 --delay 10 4
    wait_for 20 settled || fail "the General page scrolled to the MCP block"
    import -window "$settings" "$shots/settings_6_general.png" 2>/dev/null
    xdotool mousemove --window "$settings" 630 332 click 1
    if wait_for 10 copied_matches; then
        copied=1
        break
    fi
done
[ -n "$copied" ] || { cat "$home/copied.json"; echo; fail "the MCP block copied to the clipboard"; }
echo "passed"
exit 0
