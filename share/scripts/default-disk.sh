#!/bin/bash
# Disk use of the volume that holds the home folder, as card items for the "Disk" card.

unavailable() {
    printf '{"columns":2,"items":[{"title":"Disk","value":"unavailable","icon":"exclamationmark.triangle","color":"gray"},{"title":"","value":"","icon":"","color":"gray"},{"title":"","value":"","icon":"","color":"gray"},{"title":"","value":"","icon":"","color":"gray"}]}\n'
    exit 0
}

line=$(df -P -H "$HOME" 2>/dev/null | awk 'NR == 2 { print $2, $3, $4, $5 }')
read -r total used free pct <<< "$line"
pct=${pct%\%}
case "$pct" in
    '' | *[!0-9]*) unavailable ;;
esac

if [ "$pct" -ge 85 ]; then
    color=red
elif [ "$pct" -ge 70 ]; then
    color=orange
else
    color=green
fi

printf '{"columns":2,"items":[{"title":"Used","value":"%s","icon":"internaldrive.fill","color":"%s"},{"title":"Free","value":"%s","icon":"externaldrive.badge.checkmark","color":"green"},{"title":"Total","value":"%s","icon":"cylinder.fill","color":"blue"},{"title":"Usage","value":"%s%%","icon":"chart.pie.fill","color":"%s"}]}\n' \
    "$used" "$color" "$free" "$total" "$pct" "$color"
