#!/bin/sh
# Prints a status-bar line and a drop-down, as menu-style plug-ins do.
echo "CPU: 42% | color=red"
echo "---"
echo "Load - 1.20 0.80 0.50"
echo "--Top process: sh | font=Menlo"
echo "Activity Monitor | href=https://example.com/activity"
