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
echo "== demo node: $node"
echo "== ktb IMPORT node.cfg"
"$ktb" IMPORT node.cfg
echo
echo "== ktb"
"$ktb"
echo
echo "== $node/KTB.LOG"
cat "$node/KTB.LOG"
