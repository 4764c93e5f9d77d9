# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Reading the count of written files off a screenshot of a window, for the
# end-to-end tests of both windows. Needs ImageMagick and tesseract.

# Whether a picture of the count shows digits: dark pixels, read as a number
# (with a white margin: OCR misses digits that touch the picture's edge).
# Prints the number.
count_shown() {  # FILE
  local dark text
  dark=$(convert "$1" -colorspace Gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  ((dark >= 8)) || return 1
  text=$(convert "$1" -colorspace Gray -bordercolor white -border 8 -resize 400% png:- |
    tesseract - - --psm 7 -c tessedit_char_whitelist=0123456789 2>/dev/null | tr -d '[:space:]')
  [[ $text =~ ^[0-9]+$ ]] && echo "$text"
}
