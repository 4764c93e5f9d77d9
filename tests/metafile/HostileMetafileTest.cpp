// SPDX-License-Identifier: MIT
// Broken and hostile metafiles: each ends in a clear error or in an SVG
// within the size promised for its input, and quickly (a sanitizer build or
// a quadratic loop would show here as a test timeout).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Metafile.h"
#include "MetafileBuilder.h"

namespace {

using korvalin::testing::Bytes;
using korvalin::testing::Dib;
using korvalin::testing::EmfBuilder;
using korvalin::testing::Put16;
using korvalin::testing::Put32;
using korvalin::testing::WmfBuilder;

// One hostile input. `name` becomes the test's name. `error` is searched for as a substring of
// MetafileError::what(), so a short fragment such as "past" covers several wordings of the same
// reason.
struct HostileCase {
  std::string name;
  std::function<Bytes()> make;  // built only by the test that runs it
  std::string error;            // a part of the reason; empty: the picture converts
};

// Lets gtest print a failing parameter by its name alone instead of a dump of the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Takes the builder by value, appends `times` identical records and returns that copy, so calls
// can nest, as in Many(Many(WmfBuilder(), 100000, ...), 1, ...). The caller's builder is never
// changed.
WmfBuilder Many(WmfBuilder b, int times, std::uint16_t function, std::initializer_list<int> words) {
  for (int i = 0; i < times; ++i) b.Record(function, words);
  return b;
}

// The EMF counterpart of Many: the same by-value copy, with 32-bit fields where Many writes 16-bit
// words.
EmfBuilder ManyEmf(EmfBuilder b, int times, std::uint32_t type,
                   std::initializer_list<std::uint32_t> fields) {
  for (int i = 0; i < times; ++i) b.Record(type, fields);
  return b;
}

// Writes only a WMF record header, a 32-bit size in words and then a 16-bit function, with no
// parameters, so the size is free to lie. Header32(0, 0x0418) is 6 bytes that claim a record of 0
// words, less than the 3 words the header itself occupies.
Bytes Header32(std::uint32_t size, std::uint16_t function) {
  Bytes out;
  Put32(out, size);
  Put16(out, function);
  return out;
}

// An EMF STRETCHDIBITS whose bitmap claims `width` x `height` with `bits` bytes behind it.
Bytes EmfHugeDib(std::int32_t width, std::int32_t height, std::uint32_t compression,
                 std::size_t bits) {
  // Eight bits a pixel, an empty colour table, and `bits` bytes of 0x01 as the pixel data.
  Bytes dib = Dib(width, height, 8, {}, Bytes(bits, 0x01));
  // Byte 16 of the 40-byte bitmap header is the low byte of its compression field. Dib leaves the
  // other three bytes of that field at zero.
  dib[16] = static_cast<unsigned char>(compression);
  Bytes body;
  // Eight zero fields, then a 10 x 10 source size, so only a small corner of the bitmap's claimed
  // size is drawn.
  for (const std::uint32_t v : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 10u, 10u}) Put32(body, v);
  // The bitmap header sits at 80, which is the 8-byte record header plus these 72 bytes of body.
  // Being 40 bytes long, it puts the pixels at 120, and `bits` is their true length. The
  // destination is 100 x 100.
  for (const std::uint32_t v :
       {80u, 40u, 120u, static_cast<std::uint32_t>(bits), 0u, 0x00CC0020u, 100u, 100u})
    Put32(body, v);
  body.insert(body.end(), dib.begin(), dib.end());
  return body;
}

// An EMF STRETCHDIBITS drawing the 10 x 10 corner of a `width` x `height`
// RLE8 bitmap whose data is nothing but "end of bitmap".
Bytes EmfCroppedRleGap(std::int32_t width, std::int32_t height) {
  // One zero colour-table entry makes the bitmap header 44 bytes long. The two data bytes
  // therefore start at 80 + 44 = 124, and 2 is their count.
  Bytes dib = Dib(width, height, 8, {0}, Bytes{0x00, 0x01});
  dib[16] = 1;  // BI_RLE8
  Bytes body;
  for (const std::uint32_t v : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 10u, 10u}) Put32(body, v);
  for (const std::uint32_t v : {80u, 44u, 124u, 2u, 0u, 0x00CC0020u, 100u, 100u}) Put32(body, v);
  body.insert(body.end(), dib.begin(), dib.end());
  return body;
}

// First 65535 pens fill the object table, far beyond the 16 objects WmfBuilder's header declares.
// Then, for 20000 rounds, one of indices 0 to 6 is deleted and a brush is created in its place.
// After the first seven rounds each delete removes the brush made seven rounds earlier, so the
// table stays full throughout.
WmfBuilder ObjectChurn() {
  WmfBuilder b;
  for (int i = 0; i < 65535; ++i) b.Record(0x02FA, {0, 1, 0, 0, 0});  // CreatePenIndirect
  for (int i = 0; i < 20000; ++i) {
    b.Record(0x01F0, {i % 7});                // DeleteObject
    b.Record(0x02FC, {0, i & 0xFFFF, 0, 0});  // CreateBrushIndirect: takes the freed index
    // Selects index 65534, the last pen, in every round: 60000 records of churn against a full
    // table.
    b.Record(0x012D, {65534});
  }
  return b;
}

// The expected reasons are fragments. "past" matches both "runs past the end" and "past its end",
// and an empty one means the picture must convert.
std::vector<HostileCase> Cases() {
  std::vector<HostileCase> cases = {
      {"empty", [] { return Bytes{}; }, "not a metafile"},
      {"png_bytes", [] { return Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}; },
       "not a metafile"},
      {"placeable_header_only", [] { return Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}; }, "cut short"},
      {"emf_header_cut",
       [] {
         // The builder writes an 88-byte header and a 20-byte end record. Cutting the result to 60
         // bytes stops inside the header.
         Bytes bytes = EmfBuilder().Build();
         bytes.resize(60);
         return bytes;
       },
       "cut short"},
      {"wmf_record_size_zero", [] { return WmfBuilder().Raw(Header32(0, 0x0418)).Build(false); },
       "smaller than its header"},
      {"wmf_record_past_the_end",
       [] { return WmfBuilder().Raw(Header32(1000, 0x0418)).Build(false); },
       "record at byte 18 runs past the end of the file"},
      {"wmf_record_size_huge",
       [] { return WmfBuilder().Raw(Header32(0xFFFFFFFF, 0x0418)).Build(false); },
       "runs past the end"},
      {"wmf_polygon_count_beyond_its_record",
       [] {
         // 32767 points would need 65534 words, but the record carries only two.
         return WmfBuilder().Record(0x0324, {32767, 1, 2}).Build();
       },
       "past the end"},
      {"wmf_polypolygon_counts_beyond",
       [] {
         // Claims 65535 polygons, yet only one count word follows.
         return WmfBuilder().Record(0x0538, {65535, 65535}).Build();
       },
       "past the end"},
      {"wmf_rectangle_short_of_fields", [] { return WmfBuilder().Record(0x041B, {1}).Build(); },
       "runs past the end of its record"},
      {"wmf_without_end_record",
       [] {
         // Build(false) leaves out the end record, and the picture must still convert.
         return WmfBuilder().Record(0x041B, {1, 2, 3, 4}).Build(false);
       },
       ""},
      {"wmf_nested_save_dc",
       [] {
         // 100000 saves with no restore between them, then one restore to state 1, then a
         // rectangle drawn at whatever depth that leaves.
         return Many(Many(WmfBuilder(), 100000, 0x001E, {}), 1, 0x0127, {1})
             .Record(0x041B, {1, 2, 3, 4})
             .Build();
       },
       ""},
      {"wmf_save_restore_loop",
       [] {
         WmfBuilder b;
         // Each round saves, restores one level back, then asks to go 32768 levels back, deeper
         // than the single level ever open. That makes 150000 records in all.
         for (int i = 0; i < 50000; ++i)
           b.Record(0x001E, {}).Record(0x0127, {-1}).Record(0x0127, {-32768});
         return b.Build();
       },
       ""},
      {"wmf_65535_objects_churned", [] { return ObjectChurn().Build(); }, ""},
      {"wmf_select_missing_objects",
       [] { return Many(WmfBuilder(), 1000, 0x012D, {65535}).Build(); }, ""},
      {"wmf_text_length_negative",
       [] {
         // -5 is stored as the word 0xFFFB. A negative length must still convert.
         return WmfBuilder().Record(0x0521, {-5, 0, 0}).Build();
       },
       ""},
      {"wmf_text_length_beyond",
       [] {
         // Claims 30000 bytes of string in a record with three parameter words.
         return WmfBuilder().Record(0x0521, {30000, 0, 0}).Build();
       },
       "past the end"},
      {"wmf_dib_header_lies",
       [] {
         return WmfBuilder()
             .RawRecord(0x0F43,
                        [] {
                          // 22 zero bytes: a 32-bit raster operation and nine 16-bit words come
                          // before the bitmap, the same layout as the bitmap case in
                          // MetafileToSvgTest.
                          Bytes body(22, 0);
                          // Claims 30000 x 30000 pixels at 24 bits, with only 12 bytes of pixel
                          // data behind the header.
                          const Bytes dib = Dib(30000, 30000, 24, {}, Bytes(12, 0));
                          body.insert(body.end(), dib.begin(), dib.end());
                          return body;
                        }())
             .Build();
       },
       ""},
      {"wmf_many_ellipses_stay_within_the_size_limit",
       [] {
         // Every ellipse adds its own output, so the SVG grows with the record count. Either it
         // stays under the limit or the only accepted reason is "SVG of more than".
         return Many(WmfBuilder(), 4000, 0x0418, {1, 2, 3, 4}).Build();
       },
       ""},
      {"wmf_clip_nesting",
       [] {
         // 5000 clip rectangles, each intersected with the clip left by the ones before it.
         return Many(WmfBuilder(), 5000, 0x0416, {1, 2, 3, 4}).Record(0x041B, {1, 2, 3, 4}).Build();
       },
       ""},
      {"emf_record_size_zero",
       [] {
         // One EMF record written byte by byte, little-endian: type 43, then a size of 0.
         return EmfBuilder().Raw(Bytes{43, 0, 0, 0, 0, 0, 0, 0}).Build();
       },
       "has a size of 0 bytes"},
      {"emf_record_size_not_whole",
       [] {
         // A size of 9, which is not a multiple of 4, with exactly 9 bytes present.
         return EmfBuilder().Raw(Bytes{43, 0, 0, 0, 9, 0, 0, 0, 0}).Build();
       },
       "size of 9"},
      {"emf_record_past_the_end",
       [] {
         // The size bytes 0, 1, 0, 0 read as 256, but only this 8-byte record and the 20-byte end
         // record follow.
         return EmfBuilder().Raw(Bytes{43, 0, 0, 0, 0, 1, 0, 0}).Build();
       },
       "runs past the end of the file"},
      {"emf_polyline_count_huge",
       [] {
         // A point count of 0xFFFFFFFF after the four bounds fields, while the body holds 28 bytes
         // in all.
         return EmfBuilder().Record(4, {0, 0, 0, 0, 0xFFFFFFFF, 1, 2}).Build();
       },
       "past its end"},
      {"emf_polypolygon_count_huge",
       [] {
         // 0x40000000 polygons and 0x40000000 points. At 4 bytes each that is 0x100000000 bytes,
         // which a 32-bit product wraps to 0, yet the reason must still say the data runs past its
         // end.
         return EmfBuilder().Record(8, {0, 0, 0, 0, 0x40000000, 0x40000000, 1}).Build();
       },
       "past its end"},
      {"emf_text_count_huge",
       [] {
         // Laid out as in Emf16Text of MetafileToSvgTest. The character count 0x7FFFFFFF is
         // followed by the string offset 76, which points just past these fields.
         return EmfBuilder()
             .Record(84, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0})
             .Build();
       },
       "past"},
      {"emf_restore_far_back",
       [] { return ManyEmf(ManyEmf(EmfBuilder(), 1000, 33, {}), 3000, 34, {0x80000000}).Build(); },
       ""},
      {"emf_world_transform_not_finite",
       [] {
         // In IEEE single precision, 0x7F800000 is positive infinity and 0x7FC00000 is a NaN. They
         // are given as the two scale factors.
         return EmfBuilder()
             .Record(35, {0x7F800000, 0, 0, 0x7FC00000, 0, 0})
             .Record(43, {0, 0, 10, 10})
             .Build();
       },
       ""},
      {"emf_world_transform_huge",
       [] {
         // 0x7F000000 is 2 to the power 127, about 1.7e38, used as both scale factors. Scaled
         // coordinates cannot fit any integer type.
         return EmfBuilder()
             .Record(35, {0x7F000000, 0, 0, 0x7F000000, 0, 0})
             .Record(43, {0, 0, 10, 10})
             .Build();
       },
       ""},
      {"emf_dib_claims_huge_size",
       [] { return EmfBuilder().RawRecord(81, EmfHugeDib(0x7FFFFF, 0x7FFFFF, 0, 64)).Build(); },
       ""},
      {"emf_rle_dib_claims_huge_size",
       [] { return EmfBuilder().RawRecord(81, EmfHugeDib(60000, 60000, 1, 64)).Build(); }, ""},
      // Each record a few bytes long, each bitmap a large one that is all
      // run-length-encoded gap, cropped to a corner: expanding every one
      // whole would take time growing with the square of the input.
      {"emf_many_cropped_rle_bitmaps",
       [] {
         EmfBuilder b;
         // Each record is 128 bytes (118 of body padded to 120, plus 8), so the file is 2,304,000
         // bytes. Each bitmap claims 4096 x 9000 = 36,864,000 pixels, about 6.6e11 over all 18000
         // records.
         for (int i = 0; i < 18000; ++i) b.RawRecord(81, EmfCroppedRleGap(4096, 9000));
         return b.Build();
       },
       ""},
      {"emf_object_handles_everywhere",
       [] {
         EmfBuilder b;
         // The multiplier is odd, so multiplication by it is invertible modulo 2^32. The 20000
         // handles are therefore all distinct but scattered across the 32-bit range. Each brush is
         // created and then selected.
         for (std::uint32_t i = 0; i < 20000; ++i)
           b.Record(39, {i * 2654435761u, 0, 0xFF, 0}).Record(37, {i * 2654435761u});
         return b.Build();
       },
       ""},
      {"emf_endless_path",
       [] {
         EmfBuilder b;
         b.Record(59, {});
         // One path of 30000 line segments, closed by the end-path record and filled as a whole.
         for (int i = 0; i < 30000; ++i) b.Record(54, {static_cast<std::uint32_t>(i), 5});
         return b.Record(60, {}).Record(62, {0, 0, 0, 0}).Build();
       },
       ""},
  };
  return cases;
}

class HostileMetafile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileMetafile, EndsInAReasonOrABoundedSvg) {
  const HostileCase& c = GetParam();
  const Bytes bytes = c.make();
  // The permitted output grows in proportion to the input's length, plus a fixed allowance.
  const std::size_t limit = bytes.size() * korvalin::kSvgSizeFactor + korvalin::kSvgSizeAllowance;
  try {
    const std::string svg = korvalin::ConvertMetafileToSvg(bytes);
    EXPECT_TRUE(c.error.empty()) << "converted, but should fail with: " << c.error;
    // 1024 bytes of slack above the converter's own limit.
    EXPECT_LE(svg.size(), limit + 1024);
    // A closing tag shows the document was finished, not cut off part way.
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
  } catch (const korvalin::MetafileError& error) {
    // Any exception other than MetafileError is not caught here and fails the test.
    const std::string reason = error.what();
    if (c.error.empty()) {
      // Only the size limit may stop a picture that is otherwise readable.
      EXPECT_NE(reason.find("SVG of more than"), std::string::npos) << reason;
    } else {
      EXPECT_NE(reason.find(c.error), std::string::npos) << reason;
    }
  }
}

// Each case's name becomes its test's name, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, HostileMetafile, ::testing::ValuesIn(Cases()),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
