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
grep -q "^Korvalin $version " "$source_dir/NEWS" || fail "NEWS has no notes for $version"
# One maintainer, with an address on a real domain, in debian/control and in
# the changelog's trailer.
maintainer=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -S Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@([a-z0-9-]+\.)+[a-z]{2,}\>$ ]] ||
  fail "not a name and address: '$maintainer'"
case ${maintainer,,} in
  *.example\> | *.invalid\> | *.test\> | *.localhost\> | *@example.* | *@localhost*)
    fail "a placeholder address: $maintainer"
    ;;
esac
grep -qxF "Maintainer: $maintainer" "$work/src/debian/control" ||
  fail "debian/control's maintainer is not the changelog's, $maintainer"

# The source package too, from an upstream tarball of the tree without debian/.
tar -C "$work" --exclude=src/debian -czf "$work/korvalin_${changelog_version%-*}.orig.tar.gz" src
# Debug information is stripped from the packages anyway and nothing here
# looks at it, so this build makes none (and no -dbgsym packages): that is a
# good part of the build's time.
if ! (cd "$work/src" && DEB_BUILD_OPTIONS="nocheck noddebs parallel=$(nproc)" \
  DEB_BUILD_PROFILES=nocheck DEB_CFLAGS_APPEND=-g0 DEB_CXXFLAGS_APPEND=-g0 \
  nice dpkg-buildpackage -us -uc >"$work/build.log" 2>&1); then
  tail -n 60 "$work/build.log"
  exit 1
fi
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
cli_deb=$work/korvalin-cli_${changelog_version}_$arch.deb
gui_deb=$work/korvalin_${changelog_version}_$arch.deb

# Not a tag, down to the pedantic ones, on the source or either package.
lintian --pedantic --fail-on error,warning,info,pedantic --display-level '>=pedantic' \
  --tag-display-limit 0 "$work/korvalin_${changelog_version}_$arch.changes" ||
  fail "lintian --pedantic found tags"

# What each package holds, and that the command-line one needs no toolkit.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's,^\./,/,'; }
cli_files=$(contents "$cli_deb")
gui_files=$(contents "$gui_deb")
for file in /usr/bin/korvalin-cli /usr/share/man/man1/korvalin-cli.1.gz \
  /usr/share/bash-completion/completions/korvalin-cli /usr/share/doc/korvalin-cli/copyright \
  /usr/share/doc/korvalin-cli/changelog.Debian.gz /usr/share/doc/korvalin-cli/changelog.gz; do
  grep -qx "$file" <<<"$cli_files" || fail "not in korvalin-cli: $file"
done
for file in /usr/bin/korvalin /usr/share/man/man1/korvalin.1.gz \
  /usr/share/applications/io.github.korvalin.Korvalin.desktop \
  /usr/share/metainfo/io.github.korvalin.Korvalin.metainfo.xml \
  /usr/share/mime/packages/io.github.korvalin.Korvalin.xml \
  /usr/share/icons/hicolor/scalable/apps/korvalin.svg \
  /usr/share/icons/hicolor/256x256/apps/korvalin.png \
  /usr/bin/korvalin-thumbnailer /usr/share/man/man1/korvalin-thumbnailer.1.gz \
  /usr/share/thumbnailers/korvalin.thumbnailer \
  /usr/share/doc/korvalin/copyright /usr/share/doc/korvalin/changelog.Debian.gz \
  /usr/share/doc/korvalin/changelog.gz /usr/lib/mime/packages/korvalin; do
  grep -qx "$file" <<<"$gui_files" || fail "not in korvalin: $file"
done
grep -q korvalin-cli <<<"$gui_files" && fail "korvalin ships a korvalin-cli file"
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
[[ $cli_depends == *libstdc++6* && $cli_depends != *qt* ]] ||
  fail "korvalin-cli depends on: $cli_depends"
# The desktop entry's "Extract as pictures" runs korvalin-cli of the same build.
gui_depends=$(dpkg-deb -f "$gui_deb" Depends)
[[ $gui_depends == *"korvalin-cli (= $(dpkg-deb -f "$cli_deb" Version))"* ]] ||
  fail "korvalin depends on: $gui_depends"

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
hardening_flags=(-D_FORTIFY_SOURCE= -fstack-protector-strong)
# debian/rules adds these where dpkg-buildflags does not yet.
case $arch in
  amd64 | i386) hardening_flags+=(-fstack-clash-protection -fcf-protection) ;;
esac
for flag in "${hardening_flags[@]}"; do
  unhardened=$(grep -v -e "$flag" <<<"$compiles" || true)
  [[ -z $unhardened ]] || fail "compiled without $flag: $unhardened"
done
# And devscripts' judgement of each program. It finds stack clash protection
# only in a function with a large frame, and never fails for it (the compiler
# lines above show the flag). It looks for x86's note of control-flow
# protection, which a program has only when every object linked in has it,
# and Debian 12's C start-up files do not; there, and on other machines, the
# compiler lines are the evidence.
hardening_options=(--nocfprotection)
if [[ $arch == amd64 || $arch == i386 ]] &&
  readelf --notes "$(gcc -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT, SHSTK'; then
  hardening_options=()
fi
for program in "$work"/root/usr/bin/*; do
  hardening-check "${hardening_options[@]}" "$program" >"$work/hardening.txt" ||
    fail "hardening-check ${program##*/}: $(cat "$work/hardening.txt")"
done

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

# The thumbnailer needs no display either: a package without pictures is
# one line of reason and exit status 1.
printed=$(DISPLAY='' WAYLAND_DISPLAY='' timeout 20 "$work/root/usr/bin/korvalin-thumbnailer" --version)
[[ $printed == "korvalin-thumbnailer $version" ]] ||
  fail "installed korvalin-thumbnailer --version says '$printed'"
thumbnail_status=0
DISPLAY='' WAYLAND_DISPLAY='' timeout 20 "$work/root/usr/bin/korvalin-thumbnailer" -s 128 \
  "$work/demo.cil" "$work/demo.png" 2>"$work/thumbnailer.err" || thumbnail_status=$?
[[ $thumbnail_status -eq 1 && $(wc -l <"$work/thumbnailer.err") -eq 1 && ! -e $work/demo.png ]] ||
  fail "installed korvalin-thumbnailer on the demo: status $thumbnail_status, $(cat "$work/thumbnailer.err")"

dpkg-deb -f "$cli_deb" Package Version Depends
dpkg-deb -f "$gui_deb" Package Version Depends
exit $status
