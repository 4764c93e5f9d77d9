#!/bin/bash
# SPDX-License-Identifier: MIT
# `xdg-open package.cil` starts the window program with the package: under a
# desktop that xdg-open hands the file to (GNOME, Xfce: gio), and outside one
# (i3, sway, openbox: xdg-open's own way, which asks `mimetype` or file(1) for
# the type and falls back to run-mailcap and then to a web browser); also for
# a package that begins with an SVG image, and for names with spaces and
# other characters that run-mailcap passes as a link in TMPDIR.
#
# Each opening runs in an empty environment with a scratch HOME and TMPDIR,
# XDG folders that hold only the project's installed files, the base MIME
# database and a stand-in SVG viewer, the mailcap that Debian's update-mime
# makes of them, and a PATH of chosen tools, so that what else the machine
# has installed (a desktop, a browser, an SVG editor) cannot decide.
#   check_xdg_open.sh BUILD_DIR SOURCE_DIR MAKE_DEMO
set -euo pipefail
build=$1
source_dir=$2
make_demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$*"
  status=1
}

# The project's files, as `cmake --install` lays them out.
cmake --install "$build" --prefix "$work/usr" --component gui >/dev/null
# The rest of a minimal desktop: the base MIME types, and an SVG viewer that
# claims image/svg+xml both as a desktop entry and in mailcap.
mkdir -p "$work/system/mime/packages" "$work/system/applications" "$work/mime-packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$work/system/mime/packages/"
cat >"$work/system/applications/svg-viewer.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=SVG viewer
Exec=svg-viewer %f
MimeType=image/svg+xml;
ENTRY
export XDG_DATA_DIRS=$work/usr/share:$work/system
for share in "$work/usr/share" "$work/system"; do
  update-mime-database "$share/mime"
  update-desktop-database "$share/applications"
done

# /etc/mailcap as update-mime makes it from the mailcap entries of packages
# and from desktop entries: here the Debian package's entries, the viewer's,
# and both folders of desktop entries.
home=$work/home
mkdir -p "$home" "$work/tmp" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$source_dir/packaging/debian/korvalin.mime" "$work/mime-packages/korvalin"
# shellcheck disable=SC2016 # $DISPLAY is for run-mailcap to expand
echo 'image/svg+xml; svg-viewer %s; test=test -n "$DISPLAY"' >"$work/mime-packages/svg-viewer"
perl -pe "s{^my \\\$mimedir\\s*=.*}{my \\\$mimedir = '$work/mime-packages';};
  s{^my \\\$appsdir\\s*=.*}{my \\\$appsdir = '$work/usr/share/applications:$work/system/applications';}" \
  "$(command -v update-mime)" >"$work/update-mime"
if ! grep -qF "'$work/mime-packages'" "$work/update-mime" ||
  ! grep -qF "'$work/usr/share/applications:" "$work/update-mime"; then
  echo "update-mime no longer names its folders as expected"
  exit 1
fi
HOME=$home perl "$work/update-mime" --local
mailcap=$home/.mailcap
grep -q '^application/vnd.ms-artgalry;' "$mailcap" || { echo "no mailcap entry made"; exit 1; }

# The tools xdg-open may use, and stand-ins that record what was started.
mkdir "$work/tools" "$work/with-mimetype" "$work/stand-ins"
for tool in sh sed grep egrep awk cut tr head basename dirname cat which file readlink mktemp uname \
  xdg-mime gio run-mailcap; do
  path=$(command -v "$tool") || { echo "missing tool: $tool"; exit 1; }
  ln -s "$path" "$work/tools/$tool"
done
path=$(command -v mimetype) || { echo "missing tool: mimetype (libfile-mimeinfo-perl)"; exit 1; }
ln -s "$path" "$work/with-mimetype/mimetype"
opened=$work/opened
# Each writes its name and arguments, one a line; the window program takes
# "--" before its package, as QCommandLineParser does.
for program in korvalin svg-viewer x-www-browser; do
  cat >"$work/stand-ins/$program" <<STAND_IN
#!/bin/sh
[ "$program" = korvalin ] && [ "\$1" = -- ] && shift
printf '%s\\n' $program "\$@" >"$opened.new" && $(command -v mv) "$opened.new" "$opened"
STAND_IN
  chmod +x "$work/stand-ins/$program"
done

"$make_demo" "$work/demo.cil" >/dev/null
grep -q '<svg' "$work/demo.cil" || fail "the demo package no longer holds an SVG"
mkdir "$work/packages"

# Opens `name` (made as `content`: plain, the demo package; svg-first, the
# same after an SVG image) and prints what was started, one word a line.
open_package() {
  local desktop=$1 finder=$2 name=$3 content=$4
  local package=$work/packages/$name tools=$work/tools
  case $content in
    plain) cp "$work/demo.cil" "$package" ;;
    svg-first) { printf '<svg xmlns="http://www.w3.org/2000/svg"/>\n' && cat "$work/demo.cil"; } >"$package" ;;
  esac
  [[ $finder == mimetype ]] && tools=$work/with-mimetype:$tools
  rm -f "$opened"
  # A display name is all xdg-open and the mailcap test look for; nothing
  # here draws a window.
  (cd "$work/packages" && env -i HOME="$home" TMPDIR="$work/tmp" LANG=C.UTF-8 DISPLAY=:77 \
    PATH="$work/stand-ins:$tools" XDG_CURRENT_DESKTOP="$desktop" \
    XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS="$XDG_DATA_DIRS" \
    XDG_CONFIG_HOME="$home/.config" XDG_CONFIG_DIRS="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime" MAILCAPS="$mailcap" GIO_USE_VFS=local \
    DBUS_SESSION_BUS_ADDRESS=disabled: "$(command -v xdg-open)" "$package") >"$work/xdg-open.log" 2>&1 || true
  # gio starts the program and returns: wait for its record.
  for _ in $(seq 100); do
    [[ -e $opened ]] && break
    sleep 0.1
  done
  cat "$opened" 2>/dev/null || echo "nothing (xdg-open said: $(cat "$work/xdg-open.log"))"
  rm -f "$package"
}

# desktop (XDG_CURRENT_DESKTOP) | type finder besides file(1) | name | content
cases=(
  "GNOME|none|demo.cil|plain"
  "GNOME|none|svg first.cil|svg-first"
  "XFCE|none|LOUD.CIL|plain"
  "|mimetype|demo.cil|plain"
  "|mimetype|my clips.cil|plain"
  "sway|none|demo.cil|plain"
  "|none|my clips.cil|plain"
  "i3|none|it's a (test) \$HOME;.cil|plain"
  "|none|Grüße.cil|plain"
)
# Outside a desktop, a package that begins right with "<svg" is an SVG image
# to both file(1) and `mimetype`, whichever the name; where an SVG viewer is
# installed, that opens it. No file of the package can change this.
for row in "${cases[@]}"; do
  IFS='|' read -r desktop finder name content <<<"$row"
  expected=$(printf 'korvalin\n%s' "$work/packages/$name")
  actual=$(open_package "$desktop" "$finder" "$name" "$content")
  [[ $actual == "$expected" ]] ||
    fail "xdg-open '$name' (desktop '${desktop:-none}', $finder): started $actual"
done
[[ -z $(ls -A "$work/tmp") ]] || fail "left in TMPDIR: $(ls -A "$work/tmp")"
exit $status
