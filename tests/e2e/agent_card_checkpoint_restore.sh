#!/bin/sh
# A user looks at an AI agent's card in the real program and restores a checkpoint from it:
# under a private X server with a tray host, the program runs in a home of its own where Claude
# Code is enabled and its logs tell of a session in a git project. A second session in the log
# takes a checkpoint of the project; the settings window's "AI Agents" tab shows the agent's
# card under its row, with the checkpoint. "Restore" asks first: Escape leaves the project as
# it is; confirming puts the checkpoint's files back.
# Usage: agent_card_checkpoint_restore.sh <path to quillpane> <folder for screenshots>.
# Exits 77 (skipped) when a tool is missing. A failure names its stage.
set -u

program=$1
shots=$2

failure_shot="$shots/agent_card_failed.png"
. "$(dirname "$0")/e2e_desktop.sh"
e2e_need Xvfb trayer xdotool xwininfo curl import python3 git base64

# "x y n" of the pixels of window $1 within 40 of the colour $2 ("r,g,b") below the tab bar:
# their middle and how many there are; nothing when there are none.
find_colour() {
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
    import -window "$1" -depth 8 rgb:- 2>/dev/null | python3 -c '
import sys
width, target = int(sys.argv[1]), [int(v) for v in sys.argv[2].split(",")]
data = sys.stdin.buffer.read()
points = []
for offset in range(0, len(data) - 2, 3):
    y, x = divmod(offset // 3, width)
    if y > 110 and all(abs(data[offset + i] - target[i]) <= 40 for i in range(3)):
        points.append((x, y))
if points:
    xs = sorted(p[0] for p in points)
    ys = sorted(p[1] for p in points)
    print(xs[len(xs) // 2], ys[len(ys) // 2], len(points))
' "$WIDTH" "$2"
}

# The project: one commit; the program's git runs as this author, with no other configuration.
repo="$home/work/app"
mkdir -p "$repo"
export GIT_AUTHOR_NAME=E2E GIT_AUTHOR_EMAIL=e2e@example.com GIT_COMMITTER_NAME=E2E
export GIT_COMMITTER_EMAIL=e2e@example.com GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
export GIT_CEILING_DIRECTORIES="$home/work"
printf 'first\n' >"$repo/tracked.txt"
git -C "$repo" init -q -b main && git -C "$repo" add . && git -C "$repo" commit -q -m initial ||
    fail "a git project to work in"

# Claude Code's logs: a prompt of session s1 in the project ten seconds ago (today, but within
# ten seconds of midnight), and its answer of a million input and 2000 output tokens ($3.03 at
# the model's prices).
claude="$home/.claude"
mkdir -p "$claude/projects/app"
prompt() {
    ms=$(python3 -c 'import time; print(int(time.time() * 1000) - int(__import__("sys").argv[1]) * 1000)' "$2")
    printf '{"display":"x","timestamp":%s,"sessionId":"%s","project":"%s"}\n' "$ms" "$1" "$repo" \
        >>"$claude/history.jsonl"
}
prompt s1 10
stamp=$(date -u -d '-10 seconds' +%Y-%m-%dT%H:%M:%SZ)
printf '{"type":"assistant","timestamp":"%s","sessionId":"s1","message":{"model":"claude-sonnet-4-20250514","usage":{"input_tokens":1000000,"output_tokens":2000}}}\n' \
    "$stamp" >"$claude/projects/app/s1.jsonl"
bookmark=$(printf '{"version":1,"path":"%s"}' "$claude" | base64 -w0)
installation=$(printf '"aiAgentInstallations":[{"trackerId":"claude-code","directory":"%s","historyFile":"%s","isEnabled":true,"bookmarkData":"%s"}]' \
    "$claude" "$claude/history.jsonl" "$bookmark")

e2e_start "$installation"

# A new session in the project: the agent takes a checkpoint of it.
prompt s2 1
snapshots() { git -C "$repo" for-each-ref 'refs/Quillpane-snapshots/app/' | grep -q .; }
wait_for 30 snapshots || fail "a checkpoint taken when the second session started"
printf 'changed\n' >"$repo/tracked.txt"

e2e_tray_menu
e2e_settings_from_menu

# The tab bar: seven tiles centred along the top; AI Agents is the fourth.
click_until_changed "$settings" 350 42 660x300+20+120 || fail "the AI Agents tab shown"
# Under the agent's row its card: today's cost as the full-height bar of the seven-day chart, a
# green block far larger than the row's and the card's activity dots.
chart_shown() {
    set -- $(find_colour "$settings" 52,199,89)
    [ "${3:-0}" -ge 1000 ]
}
wait_for 20 chart_shown || fail "the agent's card with today's cost under its row"
import -window "$settings" "$shots/agent_card_1_tab.png" 2>/dev/null

# To the end of the page, where the checkpoint section lists the checkpoint with "Restore",
# the only blue on the page.
xdotool mousemove --window "$settings" 350 300 click --repeat 30 --delay 10 5
restore_shown() { [ -n "$(find_colour "$settings" 0,122,255)" ]; }
wait_for 20 restore_shown || fail "the checkpoint listed with its Restore button"
import -window "$settings" "$shots/agent_card_2_checkpoint.png" 2>/dev/null
set -- $(find_colour "$settings" 0,122,255)
restore_x=$1
restore_y=$2

# Restore asks first; Escape keeps the project as it is.
xdotool mousemove --window "$settings" "$restore_x" "$restore_y" click 1
question=$(window_named 'Restore Checkpoint\?' 10)
[ -n "$question" ] || fail "Restore asks before restoring"
import -window root "$shots/agent_card_3_question.png" 2>/dev/null
xdotool windowfocus --sync "$question" 2>/dev/null
xdotool key Escape
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Restore Checkpoint\\?\$'" || fail "Escape closes the question"
[ "$(cat "$repo/tracked.txt")" = changed ] || fail "Escape restores nothing"

# Asked again and confirmed: the checkpoint's files are back.
xdotool mousemove --window "$settings" "$restore_x" "$restore_y" click 1
question=$(window_named 'Restore Checkpoint\?' 10)
[ -n "$question" ] || fail "Restore asks again"
xdotool windowfocus --sync "$question" 2>/dev/null
# Cancel, the default button, has the focus; the only other button is "Restore".
xdotool key Tab space
restored() { [ "$(cat "$repo/tracked.txt")" = first ]; }
wait_for 20 restored || fail "the checkpoint restored after confirming"
# A restore takes a safety checkpoint of the project first. The only one is the confirmed
# restore's, of the changed file: Escape started none, however slowly it would have run.
safety=$(git -C "$repo" for-each-ref --format='%(refname)' 'refs/Quillpane-snapshots/app-pre-restore/')
[ "$(printf '%s\n' "$safety" | grep -c .)" = 1 ] || fail "one safety checkpoint, of the confirmed restore: $safety"
[ "$(git -C "$repo" show "$safety:tracked.txt")" = changed ] || fail "Escape restores nothing"
import -window "$settings" "$shots/agent_card_4_restored.png" 2>/dev/null
echo "passed"
exit 0
