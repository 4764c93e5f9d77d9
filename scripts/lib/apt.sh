# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# Installing Debian packages from the project's scripts. Sourcing this file
# only defines the functions; each runs in a subshell so that it leaves no
# variables behind.

# Prints the named packages that are not installed, one a line.
korvalin_apt_missing() (
  for package in "$@"; do
    state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) || state=
    [ "$state" = installed ] || printf '%s\n' "$package"
  done
)

# Installs the named packages that are missing. Another apt or dpkg run holding
# the lock is waited for (KORVALIN_APT_LOCK_TIMEOUT seconds, 600 by default)
# instead of failing. Nothing missing: succeeds without apt-get, and so
# without root.
korvalin_apt_install() (
  missing=$(korvalin_apt_missing "$@")
  if [ -z "$missing" ]; then
    return 0
  fi
  # The list is one package a line; make it one line for the messages.
  missing=$(printf '%s\n' "$missing" | tr '\n' ' ')
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing; run as root to install them: $missing" >&2
    return 1
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "These packages are missing and there is no apt-get: $missing" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  wait_for_lock="DPkg::Lock::Timeout=${KORVALIN_APT_LOCK_TIMEOUT:-600}"
  apt-get -o "$wait_for_lock" update -qq
  # shellcheck disable=SC2086 # one word per package
  apt-get -o "$wait_for_lock" install -y -qq --no-install-recommends $missing
)
