#!/bin/bash
# SPDX-License-Identifier: MIT
# scripts/lib/apt.sh, with stand-ins for apt-get and id on PATH: sourcing it
# changes nothing; apt-get runs only for missing packages, with only those,
# waiting for the package manager's lock; without root, nothing missing is
# success and something missing is a clear failure.
#   check_apt.sh APT_SH
set -euo pipefail
apt_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$*"
  status=1
}

mkdir "$work/bin"
printf '#!/bin/sh\necho "$*" >>"%s/apt-get.calls"\n' "$work" >"$work/bin/apt-get"
# shellcheck disable=SC2016 # expanded by the stand-in, not here
printf '#!/bin/sh\necho "${FAKE_UID:-0}"\n' >"$work/bin/id"
chmod +x "$work/bin/apt-get" "$work/bin/id"
installed=dpkg # whatever else is there, dpkg is
absent=korvalin-no-such-package

# Runs "$@" in sh with apt.sh sourced and the stand-ins first on PATH.
in_sh() {
  rm -f "$work/apt-get.calls"
  PATH=$work/bin:$PATH sh -c ". '$apt_sh'; \"\$@\"" sh "$@"
}
calls() { cat "$work/apt-get.calls" 2>/dev/null || true; }

[[ $(sh -c 'set >"$1"; . "$2"; set >"$3"; cmp -s "$1" "$3" && echo same' sh \
  "$work/before" "$apt_sh" "$work/after") == same ]] || fail "sourcing apt.sh changed variables"

[[ $(in_sh korvalin_apt_missing $installed $absent) == "$absent" ]] ||
  fail "korvalin_apt_missing: $(in_sh korvalin_apt_missing $installed $absent)"

in_sh korvalin_apt_install $installed || fail "nothing missing, as root: failed"
[[ -z $(calls) ]] || fail "nothing missing, yet apt-get ran: $(calls)"

in_sh korvalin_apt_install $installed $absent || fail "as root: failed"
expected="-o DPkg::Lock::Timeout=600 update -qq
-o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $absent"
[[ $(calls) == "$expected" ]] || fail "apt-get ran as: $(calls)"

export FAKE_UID=1000
in_sh korvalin_apt_install $installed || fail "nothing missing, without root: failed"
if message=$(in_sh korvalin_apt_install $installed $absent 2>&1); then
  fail "something missing, without root: succeeded"
fi
[[ $message == *"run as root"*"$absent"* ]] || fail "without root, it said: $message"
[[ -z $(calls) ]] || fail "without root, apt-get ran: $(calls)"
exit $status
