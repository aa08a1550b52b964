#!/bin/sh
# Shipped in place of the stem separation add-on's installer, which does not exist for this system
# yet. It says so plainly and changes nothing.
echo "Wavelorn: stem separation add-on"
echo
echo "There is no installer for the stem separation add-on on this system yet,"
echo "so nothing was downloaded or installed."
echo
echo "Wavelorn looks for the add-on's Python environment in"
echo "  ${XDG_DATA_HOME:-$HOME/.local/share}/Kalvoren/venv"
echo
printf 'Press Enter to close this window. '
read -r _
exit 1
