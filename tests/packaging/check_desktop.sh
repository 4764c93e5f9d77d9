#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the window program's desktop files into a scratch prefix and checks
# them the way a desktop meets them: the validators pass, the icons have their
# sizes, and in a scratch XDG data folder a package (even one that holds an
# SVG) is a clip-gallery package that the desktop entry opens, under the
# registered type and under the x- name that is its alias.
#   check_desktop.sh BUILD_DIR MAKE_DEMO
set -euo pipefail
build=$1
make_demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app_id=io.github.korvalin.Korvalin
mime_type=application/vnd.ms-artgalry
alias_type=application/x-clip-gallery-package
status=0
fail() {
  echo "$*"
  status=1
}

cmake --install "$build" --prefix "$work/usr" --component gui >/dev/null
share=$work/usr/share

desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop-file-validate failed"
appstreamcli validate --pedantic --no-net --no-color "$share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate failed"
grep -qx "MimeType=$mime_type;$alias_type;" "$share/applications/$app_id.desktop" ||
  fail "MimeType= does not list both types"
grep -qx 'Exec=korvalin %f' "$share/applications/$app_id.desktop" || fail "Exec= takes no file"
# The metainfo names the programs of this component, and no other package's,
# and the types that the desktop entry opens.
metainfo=$share/metainfo/$app_id.metainfo.xml
provided=$(sed -n 's,^ *<binary>\(.*\)</binary>$,\1,p' "$metainfo" | sort)
installed=$(ls "$work/usr/bin")
[[ $provided == "$installed" ]] || fail "the metainfo provides '$provided', the component installs '$installed'"
media_types=$(sed -n 's,^ *<mediatype>\(.*\)</mediatype>$,\1;,p' "$metainfo" | tr -d '\n')
grep -qx "MimeType=$media_types" "$share/applications/$app_id.desktop" ||
  fail "the metainfo's media types ($media_types) are not the desktop entry's"

for size in 16 24 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x$size/apps/korvalin.png
  [[ $(file -b "$icon" 2>&1) == "PNG image data, $size x $size,"* ]] ||
    fail "$icon: $(file -b "$icon" 2>&1)"
done
[[ -f $share/icons/hicolor/scalable/apps/korvalin.svg ]] || fail "no scalable icon"

# A scratch desktop: only the system's own MIME database and desktop entries
# besides the ones installed above.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$share
export XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS=$work/etc-xdg
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"
update-mime-database "$share/mime"
update-desktop-database "$share/applications"

"$make_demo" "$work/demo.cil" >/dev/null
cp "$work/demo.cil" "$work/LOUD.CIL"
for package in "$work/demo.cil" "$work/LOUD.CIL"; do
  type=$(gio info --attributes=standard::content-type "$package" |
    sed -n 's/^ *standard::content-type: //p')
  [[ $type == "$mime_type" ]] || fail "gio info $package: $type"
done
# The demo holds an SVG: without the glob the content would decide.
grep -q '<svg' "$work/demo.cil" || fail "the demo package no longer holds an SVG"

# Opening a package starts the desktop entry's command with the package. A
# stand-in korvalin on PATH records what it was given.
mkdir "$work/bin"
cat >"$work/bin/korvalin" <<STUB
#!/bin/sh
printf '%s\\n' "\$@" >"$work/opened"
STUB
chmod +x "$work/bin/korvalin"
export PATH=$work/bin:$PATH
for type in "$mime_type" "$alias_type"; do
  default=$(xdg-mime query default "$type")
  [[ $default == "$app_id.desktop" ]] || fail "xdg-mime: default application for $type: '$default'"
done

mv "$work/demo.cil" "$work/my clips.cil"
gio open "$work/my clips.cil" || fail "gio open failed"
for _ in $(seq 100); do
  [[ -s $work/opened ]] && break
  sleep 0.1
done
[[ $(cat "$work/opened" 2>/dev/null) == "$work/my clips.cil" ]] ||
  fail "opening a package ran korvalin with '$(cat "$work/opened" 2>/dev/null)'"

# A choice of program made under the x- name holds for the registered type.
cat >"$share/applications/other-viewer.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Other viewer
Exec=true %f
MimeType=application/x-clip-gallery-package;
ENTRY
printf '[Default Applications]\n%s=other-viewer.desktop\n' "$alias_type" \
  >"$XDG_CONFIG_HOME/mimeapps.list"
default=$(gio mime "$mime_type" | sed -n 1p)
[[ $default == *other-viewer.desktop ]] || fail "a default set for $alias_type is lost: $default"
exit $status
