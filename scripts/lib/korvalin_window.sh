# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Functions that drive Korvalin's window in an X server the way a person
# does, shared by the end-to-end test, the screenshot and the benchmark.
# Sourcing this file only defines them. Needs xdotool.
#
#   open_dialog_title              prints the file dialog's title
#   wait_for_main_window           prints the id of the program's window (15 s
#                                  at most), not one of its boxes
#   wait_for_box MAIN SECONDS      prints the id of a box over window MAIN, once
#                                  one shows (within SECONDS)
#   focus_window ID                gives window ID the keyboard
#   click_start_button MAIN        clicks "Select CIL file..." in window MAIN
#   choose_in_open_dialog MAIN PATH
#                                  clicks the button, types PATH into the file
#                                  dialog and presses Enter; returns once the
#                                  dialog has closed (typing again if it did not)
#   press_ok BOX                   closes a message box with Enter and waits
#                                  until it has gone
#   box_text BOX                   prints the text of a message box (by OCR;
#                                  needs ImageMagick and tesseract)

open_dialog_title() {
  echo 'Vyber soubor s kopií karty'
}

wait_for_main_window() {
  local id
  for _ in $(seq 150); do
    for id in $(xdotool search --onlyvisible --name '^Korvalin$' 2>/dev/null); do
      [[ $(xdotool getwindowname "$id" 2>/dev/null) == Korvalin ]] || continue
      # The boxes are transient for the window; the window is for none.
      [[ $(xprop -id "$id" WM_TRANSIENT_FOR) == *'not found'* ]] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

wait_for_box() {
  local deadline=$((SECONDS + $2)) id
  while ((SECONDS < deadline)); do
    for id in $(xdotool search --onlyvisible --name '^Korvalin$' 2>/dev/null); do
      [[ $id != "$1" && $(xdotool getwindowname "$id" 2>/dev/null) == Korvalin ]] &&
        { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

focus_window() {
  xdotool windowactivate --sync "$1" 2>/dev/null || timeout 5 xdotool windowfocus --sync "$1"
}

click_start_button() {
  xdotool mousemove --window "$1" 122 44 click 1  # the middle of the button
}

choose_in_open_dialog() {
  local main=$1 path=$2 dialog
  click_start_button "$main"
  dialog=$(wait_for_window "^$(open_dialog_title)\$") || {
    echo "the file dialog did not open" >&2
    return 1
  }
  # On a busy machine the dialog can take the keyboard late, and the first
  # keys go astray: then a person types the name again.
  for _ in 1 2 3; do
    focus_window "$dialog" || true
    xdotool key ctrl+a
    xdotool type --delay 2 "$path"
    sleep 0.2
    xdotool key Return
    for _ in $(seq 50); do
      is_visible "$dialog" || return 0
      sleep 0.1
    done
  done
  return 1
}

press_ok() {
  focus_window "$1" || true
  xdotool key Return
  wait_until_gone "$1"
}

box_text() {
  # Read off the screen: the box's first line of text, above its button.
  sleep 0.3  # drawn by then
  import -window "$1" png:- | convert png:- -resize 400% -colorspace Gray png:- |
    tesseract - - 2>/dev/null | awk 'NF && !found { print; found = 1 }'
}
