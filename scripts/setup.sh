#!/usr/bin/env bash
# Installs what the build, the tests and the real-peer tests need, when it is missing.
# Debian packages only; `apt-get update` runs first when anything is missing.
#   bash scripts/setup.sh        the build and the tests
#   bash scripts/setup.sh fuzz   also clang with its libFuzzer runtime (scripts/fuzz.sh)
set -euo pipefail

# zip and unzip: the default packer and unpacker of shell packets, which the tests run.
required=(g++ cmake make zlib1g-dev libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev zip unzip)
if [ "${1:-}" = fuzz ]; then
  required+=(clang libclang-rt-dev)
fi
# Real peers that the interop tests drive, tmux (the terminal the ktbsetup tests run in) and
# man (the installed manual pages are rendered); those tests skip with a message when absent.
optional=(crashmail binkd iproute2 util-linux tmux man-db)

missing() {
  local p out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || out+=("$p")
  done
  echo "${out[@]:-}"
}

need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
if [ -n "$need$want" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
  else
    SUDO=
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  if [ -n "$need" ]; then
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $need
  fi
  for p in $want; do
    $SUDO apt-get install -y -qq --no-install-recommends "$p" ||
      echo "setup: optional package $p could not be installed; the tests that need it will be skipped"
  done
fi
