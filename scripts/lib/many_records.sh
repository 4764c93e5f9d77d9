# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Packages of many small records, for the window tests and benchmarks.

# Writes a package of COUNT records clip00001.wmf onward, each holding its
# own name, with filler before and between them.
write_many_records() {  # PATH COUNT
  perl -e '
    my ($path, $count) = @ARGV;
    open(my $out, ">:raw", $path) or die "$path: $!";
    print $out " " x 64;
    for my $i (1 .. $count) {
      my $name = sprintf("clip%05d.wmf", $i);
      (my $units = $name) =~ s/(.)/$1\0/g;
      print $out "S\0P\0L\0", "\0" x 14, pack("V", length $name), $name, $units, "\0\0", "\0" x 16;
    }
    close($out) or die "$path: $!";' "$1" "$2"
}
