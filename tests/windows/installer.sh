#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows installer under wine, in a prefix of its own: the downloads'
# checksums, a silent install (twice), the installed korvalin-cli.exe, also
# by name from a new console through the user's PATH, the Start-menu entry
# and the uninstall entry, a package opened with its file type's command (the
# window extracts it and reports it), its "Extract as pictures" command run
# for a package at a path that a shell would take apart (the pictures and
# the page beside the package, the page handed to the program that opens
# web pages), then a silent uninstall that leaves the prefix as it found it:
# the user's own PATH entries as they were, no file type commands, and no
# copy of the uninstaller in the temporary folder.
#
#   installer.sh SETUP_EXE READ_BOX_EXE MAKE_DEMO_EXE VERSION MAKE_PICTURE_PACKAGE_EXE
#                RUN_VERB_EXE RECORD_OPEN_EXE
set -euo pipefail
setup=$1
read_box=$(realpath "$2")
make_demo=$(realpath "$3")
version=$4
make_pictures=$(realpath "$5")
run_verb=$(realpath "$6")
record_open=$(realpath "$7")

if [[ ! -f $setup ]]; then
  echo "installer: $setup is not built (packaging/windows/build-packages.sh makes it)" >&2
  exit 77
fi
setup=$(realpath "$setup")
for tool in Xvfb openbox xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "installer: $tool is not installed" >&2; exit 1; }
done
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine.sh
source "$(dirname "$0")/../../scripts/lib/wine.sh"

work=$(mktemp -d)
cleanup() {
  wine_stop "$work/state"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "installer: $*" >&2
  exit 1
}

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvalin'
classes='HKCU\Software\Classes'
# The prefix's files (wine's temporary ones aside) and the user's registry
# keys, for comparing before and after.
snapshot() {
  "$(wine_server)" -w  # the registry reaches its files when wine stops
  (cd "$WINEPREFIX/drive_c" && find . -not -ipath '*/temp/*' | sort)
  # Windows always has the two keys that hold file types and uninstall
  # entries; a fresh prefix may not until something is installed.
  grep '^\[' "$WINEPREFIX/user.reg" | sed 's/\] [0-9]*$/]/' |
    grep -vxF -e '[Software\\Classes]' -e '[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]' |
    sort
}
registry_value() {  # KEY VALUE-OPTION...: the data of one value, or nothing
  wine_run reg query "$@" 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *[^ ].*REG_\(EXPAND_\)\{0,1\}SZ *//p; s/^ *[^ ].*REG_DWORD *//p'
}
# What the uninstaller's copy of itself may leave in the temporary folder.
uninstaller_copies() {
  find "$WINEPREFIX/drive_c" -ipath '*/temp/~nsu*' 2>/dev/null
}

(cd "$(dirname "$setup")" && sha256sum --check --quiet SHA256SUMS) ||
  fail "SHA256SUMS does not match the downloads"
grep -q -- '-setup\.exe$' "$(dirname "$setup")/SHA256SUMS" || fail "SHA256SUMS lacks the installer"
grep -q '\.zip$' "$(dirname "$setup")/SHA256SUMS" || fail "SHA256SUMS lacks the zip"

wine_new_prefix "$work/wine"
# The user's own PATH entries, which the installer must keep.
environment='HKCU\Environment'
user_path='C:\Tools;%USERPROFILE%\bin'
wine_run reg add "$environment" /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null
snapshot >"$work/before"

wine_run "$setup" /S || fail "the silent install failed"
wine_run "$setup" /S || fail "installing again failed"
install_dir=$(registry_value "$uninstall_key" /v InstallLocation)
[[ -n $install_dir ]] || fail "the install left no uninstall entry"
installed=$(wine_run winepath -u "$install_dir" | tr -d '\r')
for file in korvalin.exe korvalin-cli.exe README-windows.txt uninstall.exe; do
  [[ -f $installed/$file ]] || fail "$file was not installed"
done
shortcuts=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Korvalin.lnk')
[[ -n $shortcuts ]] || fail "no Start-menu entry"

cli_version=$(wine_run "$installed/korvalin-cli.exe" --version | tr -d '\r')
[[ $cli_version == *"$version" ]] || fail "korvalin-cli.exe --version says: $cli_version"

# Apps & features: the publisher and the size.
publisher=$(registry_value "$uninstall_key" /v Publisher)
[[ $publisher == "Korvalin developers" ]] || fail "the uninstall entry names the publisher $publisher"
size=$(registry_value "$uninstall_key" /v EstimatedSize)
((size > 100)) || fail "the uninstall entry gives the size $size KiB"

# On the user's PATH once, after the user's own entries; a new console
# (a new wine session, which reads the environment from the registry) finds
# korvalin-cli by name.
path=$(registry_value "$environment" /v Path)
[[ $path == "$user_path;$install_dir" ]] || fail "after installing twice, PATH is $path"
"$(wine_server)" -w
new_console=$(cd "$work" && wine_run cmd /c korvalin-cli --version | tr -d '\r')
[[ $new_console == "korvalin-cli $version" ]] ||
  fail "korvalin-cli --version in a new console says: $new_console"

command=$(registry_value "$classes\\Korvalin.Package\\shell\\open\\command" /ve)
[[ $command == "\"$install_dir\\korvalin.exe\" \"%1\"" ]] || fail "*.cil opens with: $command"
[[ $(registry_value "$classes\\.cil" /ve) == Korvalin.Package ]] || fail ".cil is not associated"

# "Extract as pictures" on the package's menu: its command, run as Explorer
# runs it (Explorer puts the path in place of %1 and starts the line as it
# is), for a package at a path with spaces, "&", "^", "%" and letters beyond
# ASCII, which no shell may read. The page goes to the program registered
# for web pages: here a stand-in that records what it was given. (Wine's
# file opener reads the machine's file types, so the stand-in is one.)
pictures_verb=$classes\\Korvalin.Package\\shell\\KorvalinExtractPictures
[[ $(registry_value "$pictures_verb" /ve) == "Extract as pictures" ]] ||
  fail "the pictures command is named '$(registry_value "$pictures_verb" /ve)'"
pictures_command=$(registry_value "$pictures_verb\\command" /ve)
[[ $pictures_command == "\"$install_dir\\korvalin-cli.exe\" --convert svg --gallery -d --open \"%1\"" ]] ||
  fail "Extract as pictures runs: $pictures_command"
page_record=$work/opened-pages
machine_classes='HKLM\Software\Classes'
web_page_type=$(registry_value "$machine_classes\\.html" /ve || true)  # none in a bare prefix
wine_run reg add "$machine_classes\\.html" /ve /d Korvalin.TestPage /f >/dev/null
wine_run reg add "$machine_classes\\Korvalin.TestPage\\shell\\open\\command" /ve \
  /d "\"$(wine_path "$record_open")\" \"$(wine_path "$page_record")\" \"%1\"" /f >/dev/null
pictures_folder="$work/pkgs/Kliparty & spol ^ 100% done"
pictures_package="$pictures_folder/Grüße & ž.cil"
mkdir -p "$pictures_folder"
wine_run "$make_pictures" "$(wine_path "$pictures_package")"
wine_run "$run_verb" "$pictures_command" "$(wine_path "$pictures_package")" \
  >"$work/pictures.log" 2>&1 || fail "Extract as pictures failed: $(cat "$work/pictures.log")"
pictures="$pictures_folder/Grüße & ž"
[[ -f $pictures/Čáp.wmf && -f $pictures/Grüße.png ]] ||
  fail "Extract as pictures wrote no files beside the package: $(ls -R "$pictures_folder")"
grep -q '</svg>' "$pictures/Čáp.svg" 2>/dev/null || fail "Extract as pictures wrote no SVG"
for link in '<img src="./%C4%8C%C3%A1p.svg"' '<img src="./Gr%C3%BC%C3%9Fe.png"'; do
  grep -qF "$link" "$pictures/index.html" 2>/dev/null || fail "the page lacks $link"
done
# The shell starts the page's program and returns: wait for its record.
for _ in $(seq 200); do
  [[ -s $page_record ]] && break
  sleep 0.1
done
[[ $(tr -d '\r' <"$page_record" 2>/dev/null) == "$(wine_path "$pictures/index.html")" ]] ||
  fail "the page opened was '$(cat "$page_record" 2>/dev/null)', not $(wine_path "$pictures/index.html")"
wine_run reg delete "$machine_classes\\Korvalin.TestPage" /f >/dev/null
if [[ -n $web_page_type ]]; then
  wine_run reg add "$machine_classes\\.html" /ve /d "$web_page_type" /f >/dev/null
else
  wine_run reg delete "$machine_classes\\.html" /f >/dev/null
fi

# Opening a package runs the registered command with it. (Wine's own file
# opener reads only the machine's file types, not the user's, so the command
# is run here as Explorer would run it.)
wine_start_display "$work/state" 1024x768
mkdir -p "$work/pkgs"
wine_run "$make_demo" "$(wine_path "$work/pkgs/demo.cil")"
mv "$work/pkgs/demo.cil" "$work/pkgs/ukázka.cil"
program=${command#\"}
program=${program%%\"*}
opener=$(wine_run winepath -u "$program" | tr -d '\r')
wine_run "$opener" "$(wine_path "$work/pkgs/ukázka.cil")" >"$work/opener.log" 2>&1 &
opened=$!
report=$(wine_run "$read_box" Korvalin 60 | tr -d '\r') ||
  fail "opening the package showed no box: $(cat "$work/opener.log")"
[[ $report == $'caption: Korvalin\ntext: Done. 3 files.\nicon: none' ]] ||
  fail "opening the package showed: $report"
[[ -f "$work/pkgs/read me.txt" ]] || fail "opening the package wrote no files next to it"
for window in $(xdotool search --onlyvisible --name '^Korvalin$'); do
  [[ $(wine_client_size "$window") == 259x108 ]] && main=$window && continue
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers Return  # OK on the box
  wine_wait_gone "$window" || fail "OK did not close the box"
done
[[ -n ${main:-} ]] || fail "the window is gone"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
wine_wait_exit "$opened" || fail "closing the window did not end the program"
wine_stop "$work/state"

wine_run "$installed/uninstall.exe" /S || fail "the silent uninstall failed"
snapshot >"$work/after"  # waits for the uninstaller's copy of itself too
[[ ! -e $installed ]] || fail "the uninstall left $installed"
diff -u "$work/before" "$work/after" >&2 || fail "the uninstall left the above behind"
path=$(registry_value "$environment" /v Path)
[[ $path == "$user_path" ]] || fail "after the uninstall, PATH is $path, not $user_path"
[[ -z $(uninstaller_copies) ]] || fail "the uninstall left $(uninstaller_copies)"
# Above all, no command on the menu of *.cil that runs a program now gone.
! wine_run reg query "$pictures_verb" >/dev/null 2>&1 || fail "the uninstall left $pictures_verb"
echo "installer: installed, opened a package, uninstalled without a trace"
