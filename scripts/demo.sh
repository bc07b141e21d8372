#!/usr/bin/env bash
# The demo: builds the programs when needed, copies the demo node (demo/) to a scratch
# directory, imports its configuration script, runs ktb there once and shows the log.
# The scratch node is kept for a look around; KTB_DEMO_DIR chooses where it goes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$root/scripts/build.sh")
ktb="$build/apps/ktb"
node=${KTB_DEMO_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/ktb-demo-XXXXXX")}
mkdir -p "$node"
cp -R "$root/demo/." "$node/"
export KTB_HOME="$node"

# One *.MSG stored message: the 190-byte header (from, to, subject, date text, times read,
# destination node, origin node, cost, origin net, destination net, 8 fill bytes,
# reply-to, attribute, next reply), then the text of CR-ended lines and a NUL.
text_field() { printf '%s' "$1"; head -c $(( $2 - ${#1} )) /dev/zero; }
word() { printf "\\x$(printf %02x $(( $1 & 255 )))\\x$(printf %02x $(( $1 >> 8 )))"; }
write_command_message() {
  {
    text_field "Ann Example" 36
    text_field "KTB" 36
    text_field "SECRET" 72
    text_field "$(LC_ALL=C date '+%d %b %y  %H:%M:%S')" 20
    word 0; word 999; word 100; word 0; word 332; word 332
    head -c 8 /dev/zero
    word 0; word 0; word 0
    printf '\001INTL 2:332/999 2:332/100\r\001MSGID: 2:332/100 00000001\r'
    printf 'Status\rAreas\rFiles $FILES\rEND\r\0'
  } > "$1"
}

# The text of every report message the robot wrote (from "KTB"), without kludge lines.
show_reports() {
  for msg in "$node"/netmail/*.[Mm][Ss][Gg]; do
    [ "$(head -c 36 "$msg" | tr -d '\0')" = "KTB" ] || continue
    echo "-- $(basename "$msg"): $(tail -c +73 "$msg" | head -c 72 | tr -d '\0')"
    tail -c +191 "$msg" | tr -d '\0\n' | tr '\r' '\n' | grep -v $'^\x01' || true
  done
}

echo "== demo node: $node"
echo "== ktb IMPORT node.cfg"
"$ktb" IMPORT node.cfg
echo
echo "== a command message from Ann Example in $node/netmail: Status, Areas, Files \$FILES"
write_command_message "$node/netmail/1.MSG"
echo
echo "== ktb"
"$ktb"
echo
echo "== the report ktb wrote"
show_reports
echo
echo "== $node/KTB.LOG"
cat "$node/KTB.LOG"
