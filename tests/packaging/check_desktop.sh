#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the window program's desktop files into a scratch prefix and checks
# them the way a desktop meets them: the validators pass, the icons have their
# sizes, and in a scratch XDG data folder a package (even one that holds an
# SVG) is a clip-gallery package that the desktop entry opens, under the
# registered type and under the x- name that is its alias; and the entry's
# "Extract as pictures" action, run as a desktop runs it, writes the
# pictures and their page beside the package and has the page opened.
#   check_desktop.sh BUILD_DIR MAKE_DEMO MAKE_PICTURE_PACKAGE
set -euo pipefail
build=$1
make_demo=$2
make_pictures=$3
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

# "Extract as pictures": the action's command line with a package's path in
# place of %f, as one argument (a desktop quotes no field code's value), run
# with the built korvalin-cli on PATH and a stand-in xdg-open that records
# the file it is asked to open and answers with the status it is told to.
entry=$share/applications/$app_id.desktop
grep -qx 'Actions=extract-pictures;' "$entry" || fail "the entry lists no pictures action"
action=$(sed -n '/^\[Desktop Action extract-pictures\]$/,/^\[/p' "$entry")
grep -qx 'Name=Extract as pictures' <<<"$action" || fail "the pictures action is named otherwise"
exec_line=$(sed -n 's/^Exec=//p' <<<"$action")
read -ra exec_words <<<"$exec_line"
[[ ${exec_words[0]:-} == korvalin-cli && ${exec_words[-1]:-} == %f ]] ||
  fail "the pictures action runs: $exec_line"
mkdir "$work/action-bin"
ln -s "$(realpath "$build/cli/korvalin-cli")" "$work/action-bin/korvalin-cli"
cat >"$work/action-bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\\n' "\$@" >>"$work/opened-pages"
echo "a handler's chatter"
exit \${OPEN_STATUS:-0}
STUB
chmod +x "$work/action-bin/xdg-open"
run_action() {  # PACKAGE [OPEN_STATUS]: runs the action for PACKAGE from another folder
  local words=("${exec_words[@]}")
  words[-1]=$1
  rm -f "$work/opened-pages"
  (cd "$work/home" && env HOME="$work/home" PATH="$work/action-bin:/usr/bin:/bin" \
    OPEN_STATUS="${2:-0}" "${words[@]}") >"$work/action.out" 2>"$work/action.err"
}
folder="$work/my pictures & more \$HOME 'q' \"x\""
mkdir -p "$folder"
"$make_pictures" "$folder/Grüße & ž.cil"
pictures="$folder/Grüße & ž"
run_action "$folder/Grüße & ž.cil" || fail "the pictures action failed: $(cat "$work/action.err")"
[[ -f $pictures/Čáp.wmf && -f $pictures/Grüße.png ]] ||
  fail "the pictures action wrote no files beside the package: $(ls -R "$folder")"
grep -q '</svg>' "$pictures/Čáp.svg" 2>/dev/null || fail "the pictures action wrote no SVG"
for link in '<img src="./%C4%8C%C3%A1p.svg"' '<img src="./Gr%C3%BC%C3%9Fe.png"'; do
  grep -qF "$link" "$pictures/index.html" 2>/dev/null || fail "the page lacks $link"
done
[[ $(cat "$work/opened-pages" 2>/dev/null) == "$pictures/index.html" ]] ||
  fail "the page opened was '$(cat "$work/opened-pages" 2>/dev/null)', not $pictures/index.html"
# What the opener prints is not the program's output.
[[ $(cat "$work/action.out") == "Done. 2 files." ]] ||
  fail "the pictures action printed: $(cat "$work/action.out")"
# A page that cannot be opened fails the run, and says why.
if run_action "$folder/Grüße & ž.cil" 3; then
  fail "the pictures action succeeded although xdg-open failed"
fi
grep -qF "cannot open $pictures/index.html: xdg-open ended with status 3" "$work/action.err" ||
  fail "a failed xdg-open was reported as: $(cat "$work/action.err")"
# Nothing is opened for a package that failed, or that wrote no page.
: >"$folder/empty.cil"
for package in "$folder/missing.cil" "$folder/empty.cil"; do
  run_action "$package" || true
  [[ ! -e $work/opened-pages ]] || fail "opened $(cat "$work/opened-pages") for $package"
done
exit $status
