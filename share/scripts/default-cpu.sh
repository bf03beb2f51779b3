#!/bin/bash
# CPU, memory and load of this machine, as card items for the "System" card.

# CPU: the user and system share of the time between two samples a second apart.
sample() { awk '$1 == "cpu" { print $2, $4, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' /proc/stat 2>/dev/null; }
read -r user1 system1 total1 <<< "$(sample)"
sleep 1
read -r user2 system2 total2 <<< "$(sample)"
cpu=$(awk -v u1="${user1:-0}" -v s1="${system1:-0}" -v t1="${total1:-0}" \
          -v u2="${user2:-0}" -v s2="${system2:-0}" -v t2="${total2:-0}" \
    'BEGIN { d = t2 - t1; if (d <= 0) { print 0; exit } printf "%.0f\n", 100 * ((u2 - u1) + (s2 - s1)) / d }')

# Memory: used = MemTotal - MemAvailable; free = MemAvailable.
size() {
    awk -v b="$1" 'BEGIN { if (b >= 1073741824) printf "%.0fG\n", b / 1073741824; else printf "%.0fM\n", b / 1048576 }'
}
read -r used_bytes free_bytes <<< "$(awk '
    $1 == "MemTotal:" { total = $2 * 1024 }
    $1 == "MemAvailable:" { avail = $2 * 1024 }
    END { printf "%.0f %.0f\n", total - avail, avail }' /proc/meminfo 2>/dev/null)"
used=$(size "${used_bytes:-0}")
free=$(size "${free_bytes:-0}")

# Load: the one-minute average.
read -r load _ < /proc/loadavg 2>/dev/null
load=${load:-0}

if [ "$cpu" -ge 80 ]; then
    color=red
elif [ "$cpu" -ge 50 ]; then
    color=orange
else
    color=blue
fi

printf '{"columns":2,"items":[{"title":"CPU","value":"%s%%","icon":"cpu","color":"%s"},{"title":"Memory","value":"%s used","icon":"memorychip","color":"purple"},{"title":"Load","value":"%s","icon":"waveform.path.ecg","color":"orange"},{"title":"Free Mem","value":"%s","icon":"memorychip.fill","color":"green"}]}\n' \
    "$cpu" "$color" "$used" "$load" "$free"
