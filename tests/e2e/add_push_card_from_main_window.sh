#!/bin/sh
# A user adds a push card from the main window of the real program, and other programs feed it:
# under a private X server with a tray host, the program runs in a home of its own with its push
# server on a free port. xdotool opens the main window, presses Ctrl+N, chooses "Push", types the
# name and presses Return; curl then pushes a value and reads it back over HTTP and MCP.
# Usage: add_push_card_from_main_window.sh <path to quillpane> <folder for screenshots>.
# Exits 77 (skipped) when a tool is missing.
set -u

program=$1
shots=$2

failure_shot="$shots/add_push_card_failed.png"
. "$(dirname "$0")/e2e_desktop.sh"
e2e_need Xvfb trayer xdotool curl import python3
# With hide-on-click-outside on: the sheet and its dialogs belong to the program, so the main
# window stays while they show.
e2e_start '"hideOnClickOutside":true'

# The running copy shows its main window when asked.
(run_program --toggle-main-window) >/dev/null 2>&1 || fail "ask the running copy for its main window"
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillpane$' | head -1)
[ -n "$main" ] || fail "main window shown"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key --window "$main" ctrl+n
sheet=$(timeout 20 xdotool search --sync --onlyvisible --name '^Add Card$' | head -1)
[ -n "$sheet" ] || fail "the add sheet opened by Ctrl+N"

# The sheet is 520 x 720: the "Push" tile, then the name field below the card type.
# Without a window manager the keyboard follows the X focus, and the program learns of it a
# moment later: keys sent before it has are lost. So the typing is repeated (all of the field
# replaced) until the card is saved, a few times at most.
xdotool windowfocus --sync "$sheet" || fail "keyboard focus on the sheet"
xdotool mousemove --window "$sheet" 364 190 click 1
saved=
for attempt in 1 2 3; do
    xdotool windowfocus --sync "$sheet" 2>/dev/null
    xdotool mousemove --window "$sheet" 250 361 click 1
    xdotool key ctrl+a
    xdotool type --delay 20 "E2E Card"
    [ $attempt = 1 ] && import -window "$sheet" "$shots/add_push_card_sheet.png" 2>/dev/null
    xdotool key Return
    if wait_for 5 grep -q '"e2e-card"' "$home/.config/quillpane/defaults.json"; then
        saved=1
        break
    fi
done
[ -n "$saved" ] || fail "card saved to defaults.json"
timeout 10 sh -c "while xdotool search --onlyvisible --name '^Add Card\$' >/dev/null 2>&1; do sleep 0.1; done" ||
    fail "the sheet closed after saving"

e2e_push_and_read_back

xdotool search --onlyvisible --name '^Quillpane$' | grep -qx "$main" || fail "the main window stayed open over the sheet"
import -window "$main" "$shots/add_push_card_tile.png" 2>/dev/null || fail "screenshot of the tile"
echo "passed"
exit 0
