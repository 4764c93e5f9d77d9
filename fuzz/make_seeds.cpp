// SPDX-License-Identifier: MIT
// Writes the seed inputs of the fuzz corpus.
#include <string>

#include "PackageBuilder.h"

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is taken; anything else returns 2.
  if (argc != 2) {
    return 2;
  }
  const std::string folder = argv[1];
  using korvalin::PackageBuilder;
  PackageBuilder().Fill(8, 'x').Record(u"a.wmf", "data").WriteTo(folder + "/one-record");
  // Two records, the second named as the file part of the first's full path: empty data, then
  // some.
  PackageBuilder()
      .Record(u"C:\\Clips\\b.bmp", "")
      .Record(u"b.bmp", "again")
      .WriteTo(folder + "/duplicate-names");
  PackageBuilder inner;
  inner.Record(u"inner", "in");
  // The inner package's whole bytes become the outer record's data.
  PackageBuilder()
      .Record(u"outer", std::string(inner.Data().begin(), inner.Data().end()))
      .WriteTo(folder + "/nested");
  PackageBuilder().Record(u"", "x").WriteTo(folder + "/empty-name");
  PackageBuilder().RecordHeader(0xFFFFFFFF).Fill(40, 'd').WriteTo(folder + "/huge-size");
  PackageBuilder().Record(std::u16string(70, u'n'), "long").WriteTo(folder + "/long-name");
  // Raw bytes with no record around them.
  PackageBuilder().Bytes(std::string_view("S\0P\0L\x01S\0P\0", 10)).WriteTo(folder + "/near-miss");
  return 0;
}
