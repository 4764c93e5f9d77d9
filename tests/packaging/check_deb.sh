#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the two Debian packages from a copy of the source tree with
# packaging/debian as debian/, holds them to lintian, checks their contents
# and hardening, extracts both into a scratch root and runs the programs
# from there.
#   check_deb.sh SOURCE_DIR VERSION MAKE_DEMO
set -euo pipefail
source_dir=$1
version=$2
make_demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$*"
  status=1
}

mkdir "$work/src"
tar -C "$source_dir" --exclude=./.git --exclude='./build*' --exclude=./debian -cf - . |
  tar -C "$work/src" -xf -
cp -r "$work/src/packaging/debian" "$work/src/debian"

changelog_version=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -S Version)
[[ ${changelog_version%-*} == "$version" ]] ||
  fail "debian/changelog is at $changelog_version, the project at $version"

if ! (cd "$work/src" && DEB_BUILD_OPTIONS="nocheck parallel=2" \
  DEB_BUILD_PROFILES=nocheck nice dpkg-buildpackage -b -us -uc >"$work/build.log" 2>&1); then
  tail -n 60 "$work/build.log"
  exit 1
fi
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
cli_deb=$work/korvalin-cli_${changelog_version}_$arch.deb
gui_deb=$work/korvalin_${changelog_version}_$arch.deb

lintian --fail-on error,warning --display-level '>=warning' --tag-display-limit 0 \
  "$cli_deb" "$gui_deb" || fail "lintian found errors or warnings"

# What each package holds, and that the command-line one needs no toolkit.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's,^\./,/,'; }
cli_files=$(contents "$cli_deb")
gui_files=$(contents "$gui_deb")
for file in /usr/bin/korvalin-cli /usr/share/man/man1/korvalin-cli.1.gz \
  /usr/share/bash-completion/completions/korvalin-cli /usr/share/doc/korvalin-cli/copyright \
  /usr/share/doc/korvalin-cli/changelog.Debian.gz; do
  grep -qx "$file" <<<"$cli_files" || fail "not in korvalin-cli: $file"
done
for file in /usr/bin/korvalin /usr/share/man/man1/korvalin.1.gz \
  /usr/share/applications/io.github.korvalin.Korvalin.desktop \
  /usr/share/metainfo/io.github.korvalin.Korvalin.metainfo.xml \
  /usr/share/mime/packages/io.github.korvalin.Korvalin.xml \
  /usr/share/icons/hicolor/scalable/apps/korvalin.svg \
  /usr/share/icons/hicolor/256x256/apps/korvalin.png \
  /usr/share/doc/korvalin/copyright /usr/share/doc/korvalin/changelog.Debian.gz; do
  grep -qx "$file" <<<"$gui_files" || fail "not in korvalin: $file"
done
grep -q korvalin-cli <<<"$gui_files" && fail "korvalin ships a korvalin-cli file"
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
[[ $cli_depends == *libstdc++6* && $cli_depends != *qt* ]] ||
  fail "korvalin-cli depends on: $cli_depends"

mkdir "$work/root"
dpkg-deb -x "$cli_deb" "$work/root"
dpkg-deb -x "$gui_deb" "$work/root"
cmp -s "$work/root/usr/share/doc/korvalin-cli/copyright" "$source_dir/packaging/debian/copyright" ||
  fail "korvalin-cli's copyright is not debian/copyright"

# Stripped, and built with dpkg-buildflags' hardening.
for program in "$work"/root/usr/bin/*; do
  name=${program##*/}
  headers=$(readelf --file-header --dynamic --program-headers --wide "$program")
  symbols=$(readelf --dyn-syms --wide "$program")
  if readelf --section-headers "$program" | grep -qF .symtab; then fail "$name is not stripped"; fi
  grep -q 'Type:.*DYN' <<<"$headers" || fail "$name is not a position-independent executable"
  grep -q 'BIND_NOW\|FLAGS_1.*NOW' <<<"$headers" || fail "$name is not linked with -z now"
  grep -q GNU_RELRO <<<"$headers" || fail "$name has no read-only relocations"
  grep -q __stack_chk_fail <<<"$symbols" || fail "$name has no stack protector"
done
# Fortified calls show only where the code calls a libc function that has a
# checked form (the window's code may call none), so the compiler lines are
# checked as well.
grep -qE '__[a-z_]+_chk@' <<<"$(readelf --dyn-syms --wide "$work/root/usr/bin/korvalin-cli")" ||
  fail "korvalin-cli has no fortified calls"
compiles=$(grep -E '^(cd [^&]* && )?/usr/bin/c\+\+ .* -o [^ ]+\.o -c ' "$work/build.log")
[[ -n $compiles ]] || fail "no compiler line in the build log"
unhardened=$(grep -v -- '-D_FORTIFY_SOURCE=' <<<"$compiles" || true)$(grep -v -- '-fstack-protector-strong' <<<"$compiles" || true)
[[ -z $unhardened ]] || fail "compiled without dpkg-buildflags' hardening: $unhardened"

# The programs, run from the scratch root.
printed=$("$work/root/usr/bin/korvalin-cli" --version)
[[ $printed == "korvalin-cli $version" ]] ||
  fail "installed korvalin-cli --version says '$printed'"
"$make_demo" "$work/demo.cil" >/dev/null
mkdir "$work/out"
"$work/root/usr/bin/korvalin-cli" --quiet --output "$work/out" "$work/demo.cil" ||
  fail "installed korvalin-cli could not extract the demo package"
[[ -n $(ls "$work/out") ]] || fail "installed korvalin-cli wrote nothing"
missing=$(LD_LIBRARY_PATH='' ldd "$work/root/usr/bin/korvalin" | grep 'not found' || true)
[[ -z $missing ]] || fail "korvalin misses libraries: $missing"
# The window program prints its version without a display.
gui_status=0
printed=$(HOME=$work/home XDG_RUNTIME_DIR='' DISPLAY='' WAYLAND_DISPLAY='' \
  timeout 20 "$work/root/usr/bin/korvalin" --version 2>"$work/korvalin.err") || gui_status=$?
[[ $gui_status -eq 0 && $printed == "korvalin $version" ]] ||
  fail "installed korvalin --version: status $gui_status, '$printed' $(cat "$work/korvalin.err")"

dpkg-deb -f "$cli_deb" Package Version Depends
dpkg-deb -f "$gui_deb" Package Version Depends
exit $status
