#!/bin/sh
# Reads desktop shortcuts made by the wizard's code (write_shortcut.exe under Wine) with
# lnkinfo, a parser of the link file format of its own, and checks the fields we set.
# Usage: shortcut-lnkinfo.sh <wine-exec> <write_shortcut.exe> <work folder>
set -eu
WINE_EXEC=$1
WRITER=$2
WORK=$3
export LC_ALL=ru_RU.UTF-8
command -v lnkinfo >/dev/null || { echo "lnkinfo is missing (scripts/setup installs liblnk-utils)"; exit 1; }

SCRATCH=$(mktemp -d "$WORK/lnkinfo.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
# Wine's drive Z: is the host's root.
WIN_SCRATCH="Z:$(printf '%s' "$SCRATCH" | tr / '\\')\\"
COMMENT="Запись через интернет"
failures=0

check() {  # what actual expected
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n  read:     [%s]\n  expected: [%s]\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

# The value of one "name : value" line of lnkinfo's output.
field() {
    printf '%s\n' "$INFO" | sed -n "s/^[[:space:]]*$1[[:space:]]*: \{0,1\}//p" | head -n 1
}

# install folder name | desktop folder name | desktop value with a final backslash | target checked
# Wine's link object writes the target only in the link format's ANSI fields: a name outside
# the ANSI code page keeps its letters in the Unicode fields (working folder, comment) only.
while IFS='|' read -r install desktop backslash checkTarget; do
    echo "case: $install (desktop \"$desktop\", final backslash $backslash)"
    "$WINE_EXEC" "$WRITER" "$WIN_SCRATCH" "$install" "$desktop" "$backslash" 2>/dev/null ||
        { echo "FAIL write_shortcut ended with $?"; failures=$((failures + 1)); continue; }
    link="$SCRATCH/$desktop/vel_client.exe.lnk"
    if [ ! -f "$link" ]; then
        echo "FAIL no vel_client.exe.lnk in $desktop: $(ls -A "$SCRATCH/$desktop")"
        failures=$((failures + 1))
        continue
    fi
    check "no other file on the desktop" "$(ls -A "$SCRATCH/$desktop")" "vel_client.exe.lnk"
    INFO=$(lnkinfo -c windows-1251 "$link")
    folder="$WIN_SCRATCH$install\\"
    if [ "$checkTarget" = yes ]; then
        check "target" "$(field 'Local path')" "${folder}vel_client.exe"
    fi
    check "working folder" "$(field 'Working directory')" "$folder"
    check "comment" "$(field 'Description')" "$COMMENT"
    check "arguments present" "$(printf '%s\n' "$INFO" | grep -c 'Contains a command line arguments string')" 1
    check "arguments" "$(field 'Command line arguments')" ""
    # The header's show command (offset 60): a normal window.
    check "show command" "$(od -An -tu4 -j60 -N4 "$link" | tr -d ' ')" 1
done <<'CASES'
velserver|Desktop|0|yes
Клиника 7|Рабочий стол|1|yes
Клиника Zoë 日本語|Desktop Zoë 日本語|0|no
CASES

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all shortcut fields read back by lnkinfo"
