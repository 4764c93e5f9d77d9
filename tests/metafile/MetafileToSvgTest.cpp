// SPDX-License-Identifier: MIT
// Small hand-made metafiles, one feature each, against the SVG they must give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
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

// WMF record functions and EMF record types used below.
enum : std::uint16_t {
  // Each value is the 16-bit function word that WmfBuilder::Record writes after a record's 32-bit
  // size.
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kSetPolyFillMode = 0x0106,
  kSetTextColor = 0x0209,
  kSetTextAlign = 0x012E,
  kSetBkMode = 0x0102,
  kCreatePen = 0x02FA,
  kCreateBrush = 0x02FC,
  kCreateFont = 0x02FB,
  kSelectObject = 0x012D,
  kDeleteObject = 0x01F0,
  kSaveDc = 0x001E,
  kRestoreDc = 0x0127,
  kRectangle = 0x041B,
  kEllipse = 0x0418,
  kPolygon = 0x0324,
  kPolyPolygon = 0x0538,
  kPolyline = 0x0325,
  kTextOut = 0x0521,
  kExtTextOut = 0x0A32,
  kStretchDib = 0x0F43,
  kIntersectClipRect = 0x0416,
  kMoveTo = 0x0214,
  kLineTo = 0x0213,
  kArc = 0x0817,
  kPie = 0x081A,
  kRoundRect = 0x061C,
  kSetBkColor = 0x0201,
  kDibBitBlt = 0x0940,
  kDibStretchBlt = 0x0B41,
  kSetRop2 = 0x0104,
};
enum : std::uint32_t {
  // Each value is the 32-bit type that EmfBuilder writes before a record's size.
  kEmrPolygon16 = 86,
  kEmrPolyline16 = 87,
  kEmrPolyBezierTo16 = 88,
  kEmrSetPolyFillMode = 19,
  kEmrMoveTo = 27,
  kEmrLineTo = 54,
  kEmrSelectObject = 37,
  kEmrCreateBrush = 39,
  kEmrCreatePen = 38,
  kEmrRectangle = 43,
  kEmrEllipse = 42,
  kEmrBeginPath = 59,
  kEmrEndPath = 60,
  kEmrCloseFigure = 61,
  kEmrFillPath = 62,
  kEmrSetWorldTransform = 35,
  kEmrExtTextOutW = 84,
  kEmrStretchDiBits = 81,
  kEmrIntersectClipRect = 30,
  kEmrSaveDc = 33,
  kEmrRestoreDc = 34,
  kEmrExtCreateFont = 82,
  kEmrSetTextColor = 24,
  kEmrFillRgn = 71,
  kEmrPaintRgn = 74,
  kEmrPolyDraw = 56,
  kEmrPolyDraw16 = 92,
  kEmrSetMapMode = 17,
  kEmrSetWindowExt = 9,
  kEmrSetViewportExt = 11,
  kEmrSetViewportOrg = 12,
  kEmrModifyWorldTransform = 36,
  kEmrArc = 45,
  kEmrSetRop2 = 20,
};

// An EMF whose page flips y (logical y up) onto the device.
EmfBuilder EmfFlippedPage() {
  // A 100 x 100 window maps onto a 100 x -100 viewport whose origin is device 0,100. Logical y 0
  // lands at device y 100 and logical y 100 at device y 0, while x is unchanged. The cast keeps
  // -100 as its two's-complement bits.
  EmfBuilder b;
  b.Record(kEmrSetMapMode, {8})
      .Record(kEmrSetWindowExt, {100, 100})
      .Record(kEmrSetViewportExt, {100, static_cast<std::uint32_t>(-100)})
      .Record(kEmrSetViewportOrg, {0, 100});
  return b;
}

// The raster operations of pattern blits.
constexpr int kPatCopyLow = 0x0021, kPatCopyHigh = 0x00F0, kBlacknessLow = 0x0042;

// A region's data: its header, then each rectangle as left, top, right, bottom.
std::vector<std::uint32_t> RegionData(const std::vector<std::uint32_t>& rects) {
  // Header fields: 32 bytes of header, type 1, a rectangle count of rects.size() / 4, rects.size()
  // * 4 bytes of rectangle data, and four zero bounds. For {10, 20, 30, 40} that gives a count of
  // 1 and 16 bytes, 48 bytes with the header.
  std::vector<std::uint32_t> fields = {32,
                                       1,
                                       static_cast<std::uint32_t>(rects.size() / 4),
                                       static_cast<std::uint32_t>(rects.size() * 4),
                                       0,
                                       0,
                                       0,
                                       0};
  fields.insert(fields.end(), rects.begin(), rects.end());
  return fields;
}

// Each field is written as 4 little-endian bytes, for bodies passed to RawRecord.
Bytes Fields(const std::vector<std::uint32_t>& fields) {
  Bytes body;
  for (const std::uint32_t field : fields) Put32(body, field);
  return body;
}

constexpr std::uint32_t kFloatTwo = 0x40000000;  // 2.0f
constexpr std::uint32_t kFloatOne = 0x3F800000;  // 1.0f

// A WMF with a 1000 x 500 placeable box at 96 units an inch, its window the same.
WmfBuilder Placeable() {
  // WMF window records take y before x. {500, 1000} is 500 high and 1000 wide, matching the
  // placeable box, so one logical unit is one box unit. wmf_plain_viewbox_from_window shows the
  // order: origin {-20, -10} becomes viewBox "-10 -20".
  WmfBuilder b;
  b.Placeable(0, 0, 1000, 500, 96).Record(kSetWindowOrg, {0, 0}).Record(kSetWindowExt, {500, 1000});
  return b;
}

// Words of a string, padded to whole words.
std::vector<int> StringWords(const std::string& text) {
  // Two bytes per word, low byte first, and an odd last byte gets a high byte of 0. For example,
  // "abc" gives 0x6261 and 0x0063.
  std::vector<int> words;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int low = static_cast<unsigned char>(text[i]);
    const int high = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    words.push_back(low | (high << 8));
  }
  return words;
}

// Appends b to the copy of a and returns it.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first seven fields are zero bounds, graphics mode 1 and two zero scales. After them come the
// reference point 100,200, the count in UTF-16 code units, and offset 76 = 8 header bytes + 17
// fields of 4 bytes, so the text follows at once. A character beyond the BMP, such as U+1F600,
// counts as two units.
Bytes Emf16Text(const std::u16string& text) {
  Bytes body;
  for (const std::uint32_t v : {0u, 0u, 0u, 0u, 1u, 0u, 0u})
    Put32(body, v);  // bounds, mode, scales
  for (const std::uint32_t v :
       {100u, 200u, static_cast<std::uint32_t>(text.size()), 76u, 0u, 0u, 0u, 0u, 0u, 0u}) {
    Put32(body, v);  // reference, count, string offset, options, rectangle, no dx
  }
  for (const char16_t c : text) Put16(body, c);
  return body;
}

// Handle 3 is what emf_unicode_text selects. Then come the height, three zeros and weight 700, and
// a face name of 32 UTF-16 units, cut off or zero-padded.
Bytes EmfFont(std::int32_t height, const std::u16string& face) {
  Bytes body;
  Put32(body, 3);  // handle
  for (const std::int32_t v : {height, 0, 0, 0, 700}) Put32(body, static_cast<std::uint32_t>(v));
  Put32(body, 0);  // italic, underline, strikeout, charset
  Put32(body, 0);
  for (std::size_t i = 0; i < 32; ++i) Put16(body, i < face.size() ? face[i] : 0);
  return body;
}

Bytes EmfStretchDib() {
  // 2 x 1 pixels, 24 bits: red, then green.
  const Bytes dib = Dib(2, 1, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0});
  // 24-bit pixels are stored blue, green, red, so 0, 0, 255 is red. Two zero bytes pad the 6-byte
  // row to 8.
  Bytes body;
  // Four zero bounds, destination 10,20, and a source of 2 x 1 pixels taken from 0,0.
  for (const std::uint32_t v : {0u, 0u, 0u, 0u, 10u, 20u, 0u, 0u, 2u, 1u}) Put32(body, v);
  const std::uint32_t offBmi = 80, cbBmi = 40, offBits = offBmi + cbBmi, cbBits = 8;
  // The destination is 200 x 100 at 10,20, hence the expected matrix(200 0 0 100 10 20).
  for (const std::uint32_t v : {offBmi, cbBmi, offBits, cbBits, 0u, 0x00CC0020u, 200u, 100u})
    Put32(body, v);
  body.insert(body.end(), dib.begin(), dib.end());
  return body;
}

// `present` lists fragments that must occur somewhere in the SVG and `absent` lists fragments that
// must not. Both are plain substring searches.
struct Case {
  std::string name;
  Bytes bytes;
  std::vector<std::string> present;
  std::vector<std::string> absent = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// WMF records list their parameters last first. Rectangle {400, 900, 100, 100} is bottom 400,
// right 900, top 100, left 100. Under a 100 x 50 window on the 1000 x 500 box each unit becomes
// 10, so {40, 90, 10, 10} gives M100 100L900 100L900 400L100 400Z. Colours take two words, red and
// green in the first: {0x2211, 0x0033} is #112233.
std::vector<Case> Cases() {
  // Five x,y points, the last repeating the first: 10,10 100,10 100,100 10,100 10,10.
  const std::vector<int> square = {5, 10, 10, 100, 10, 100, 100, 10, 100, 10, 10};  // count, points
  return {
      {"wmf_viewbox_from_placeable_box",
       Placeable().Record(kRectangle, {400, 900, 100, 100}).Build(),
       {"xmlns=\"http://www.w3.org/2000/svg\"", "viewBox=\"0 0 1000 500\"", "width=\"10.42in\""}},
      {"wmf_window_maps_onto_placeable_box",
       WmfBuilder()
           .Placeable(0, 0, 1000, 500, 96)
           .Record(kSetWindowOrg, {0, 0})
           .Record(kSetWindowExt, {50, 100})
           .Record(kRectangle, {40, 90, 10, 10})
           .Build(),
       {"M100 100L900 100L900 400L100 400Z"}},
      {"wmf_plain_viewbox_from_window",
       WmfBuilder()
           .Record(kSetWindowOrg, {-20, -10})
           .Record(kSetWindowExt, {200, 300})
           .Record(kRectangle, {40, 90, 10, 10})
           .Build(),
       {"viewBox=\"-10 -20 300 200\""}},
      {"wmf_exact_brush_colour",
       Placeable()
           .Record(kCreateBrush, {0, 0x2211, 0x0033, 0})
           .Record(kSelectObject, {0})
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"fill=\"#112233\""}},
      {"wmf_alternate_fill_is_evenodd",
       Placeable().Record(kSetPolyFillMode, {1}).Record(kPolygon, square).Build(),
       {"fill-rule=\"evenodd\""}},
      {"wmf_winding_fill_is_nonzero",
       Placeable().Record(kSetPolyFillMode, {2}).Record(kPolygon, square).Build(),
       {"M10 10L100 10L100 100L10 100L10 10Z"},
       {"evenodd"}},
      {"wmf_polypolygon_is_one_path",
       Placeable()
           .Record(kPolyPolygon, {2, 3, 3, 0, 0, 10, 0, 0, 10, 50, 50, 60, 50, 50, 60})
           .Build(),
       {"M0 0L10 0L0 10ZM50 50L60 50L50 60Z"}},
      {"wmf_null_pen_draws_no_outline",
       Placeable()
           .Record(kCreatePen, {5, 0, 0, 0, 0})
           .Record(kSelectObject, {0})
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"fill=\"#ffffff\""},
       {"stroke="}},
      {"wmf_null_brush_fills_nothing",
       Placeable()
           .Record(kCreateBrush, {1, 0, 0, 0})
           .Record(kSelectObject, {0})
           .Record(kEllipse, {400, 900, 100, 100})
           .Build(),
       {"fill=\"none\" stroke=\"#000000\""}},
      // GDI never fills a polyline. Drawn without a pen it would show
      // nothing, and exporters write an open shape's fill just so.
      {"wmf_polyline_with_a_pen_is_only_stroked",
       Placeable()
           .Record(kCreateBrush, {0, 0x00FF, 0, 0})
           .Record(kSelectObject, {0})
           .Record(kPolyline, {3, 0, 0, 100, 0, 100, 100})
           .Build(),
       {"fill=\"none\" stroke=\"#000000\""},
       {"fill=\"#ff0000\""}},
      {"wmf_polyline_without_a_pen_is_the_fill_of_its_brush",
       Placeable()
           .Record(kCreateBrush, {0, 0x00FF, 0, 0})
           .Record(kSelectObject, {0})
           .Record(kCreatePen, {5, 0, 0, 0, 0})
           .Record(kSelectObject, {1})
           .Record(kPolyline, {3, 0, 0, 100, 0, 100, 100})
           .Build(),
       {"d=\"M0 0L100 0L100 100\" fill=\"#ff0000\""},
       {"stroke="}},
      {"emf_polyline_without_a_pen_is_the_fill_of_its_brush",
       EmfBuilder()
           .Record(kEmrCreateBrush, {1, 0, 0x000000FF, 0})
           .Record(kEmrSelectObject, {1})
           .Record(kEmrSelectObject, {0x80000008})  // NULL_PEN
           .Record(kEmrPolyline16, {0, 0, 0, 0, 3, 0, 100, 100 | 100 << 16})
           .Build(),
       {"d=\"M0 0L100 0L100 100\" fill=\"#ff0000\""},
       {"stroke="}},
      {"wmf_zero_width_pen_is_one_pixel",
       Placeable()
           .Record(kCreatePen, {0, 0, 0, 0x00FF, 0})
           .Record(kSelectObject, {0})
           .Record(kPolyline, {2, 0, 0, 100, 100})
           .Build(),
       {"stroke=\"#ff0000\" stroke-width=\"1\""}},
      {"wmf_wide_pen_keeps_its_width_through_the_mapping",
       WmfBuilder()
           .Placeable(0, 0, 1000, 500, 96)
           .Record(kSetWindowOrg, {0, 0})
           .Record(kSetWindowExt, {50, 100})
           .Record(kCreatePen, {0, 3, 0, 0, 0})
           .Record(kSelectObject, {0})
           .Record(kPolyline, {2, 0, 0, 10, 10})
           .Build(),
       {"stroke-width=\"30\""}},
      {"wmf_hatched_brush_is_a_pattern",
       Placeable()
           .Record(kCreateBrush, {2, 0x00FF, 0, 4})
           .Record(kSelectObject, {0})
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"<pattern", "stroke=\"#ff0000\"", "fill=\"url(#h"}},
      {"wmf_restore_dc_brings_back_the_brush",
       Placeable()
           .Record(kCreateBrush, {0, 0x00FF, 0, 0})
           .Record(kCreateBrush, {0, 0, 0x00FF, 0})
           .Record(kSelectObject, {0})
           .Record(kSaveDc, {})
           .Record(kSelectObject, {1})
           .Record(kRestoreDc, {-1})
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"fill=\"#ff0000\""},
       {"#0000ff"}},
      {"wmf_new_object_takes_lowest_free_index",
       Placeable()
           .Record(kCreateBrush, {0, 0x00FF, 0, 0})
           .Record(kCreateBrush, {0, 0xFF00, 0, 0})
           .Record(kDeleteObject, {0})
           .Record(kCreateBrush, {0, 0, 0x00FF, 0})
           .Record(kSelectObject, {0})
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"fill=\"#0000ff\""}},
      {"wmf_text_is_escaped_and_windows_1252",
       Placeable()
           .Record(kSetTextColor, {0x3412, 0x0056})
           .Record(kTextOut, Join(Join({6}, StringWords("a<b&\x80\"")), {20, 10}))
           .Build(),
       {">a&lt;b&amp;\xE2\x82\xAC&quot;</text>", "fill=\"#123456\"", "matrix(1 0 0 1 10 20)"}},
      {"wmf_text_controls_are_left_out",
       Placeable().Record(kTextOut, Join(Join({4}, StringWords("x\x01\x1Fy")), {20, 10})).Build(),
       {">xy</text>"}},
      {"wmf_font_face_size_and_weight",
       Placeable()
           .Record(kCreateFont,
                   Join({-40, 0, 0, 0, 700, 0, 0, 0, 0}, StringWords(std::string("Arial\0", 6))))
           .Record(kSelectObject, {0})
           .Record(kSetTextAlign, {24})
           .Record(kTextOut, Join(Join({2}, StringWords("Hi")), {20, 10}))
           .Build(),
       {"font-family=\"'Arial', sans-serif\"", "font-size=\"40\"", "font-weight=\"bold\"",
        "y=\"0\""}},
      {"wmf_ext_text_out_places_each_character",
       Placeable()
           .Record(kExtTextOut, Join(Join({20, 10, 3, 0}, StringWords("abc")), {7, 8, 9}))
           .Build(),
       {"x=\"0 7 15\"", ">abc</text>"}},
      {"wmf_dib_is_a_png_data_uri",
       Placeable()
           .RawRecord(kStretchDib,
                      [] {
                        Bytes body;
                        // Then nine words, last parameter first: colour usage 0, a source 1 high
                        // and 8 wide at 0,0, and a destination 100 high and 200 wide at y 10, x
                        // 20. That is why the expected matrix is (200 0 0 100 20 10).
                        Put32(body, 0x00CC0020);
                        for (const int v : {0, 1, 8, 0, 0, 100, 200, 10, 20})
                          Put16(body, static_cast<std::uint32_t>(v) & 0xFFFF);
                        // 8 x 1 pixels at 1 bit with a black and white table. The byte 0xA5 holds
                        // all eight pixels, and three zero bytes pad the row to 4.
                        const Bytes dib = Dib(8, 1, 1, {0x000000, 0xFFFFFF}, {0xA5, 0, 0, 0});
                        body.insert(body.end(), dib.begin(), dib.end());
                        return body;
                      }())
           .Build(),
       {"<image", "xlink:href=\"data:image/png;base64,iVBORw0KGgo", "matrix(200 0 0 100 20 10)",
        "xmlns:xlink="}},
      {"wmf_clip_rectangle",
       Placeable()
           .Record(kIntersectClipRect, {90, 80, 20, 10})
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"<clipPath id=\"c1\"><path d=\"M10 20L80 20L80 90L10 90Z\"", "clip-path=\"url(#c1)\""}},
      {"wmf_nested_clip_rectangles_meet_in_one_clip",
       Placeable()
           .Record(kIntersectClipRect, {90, 80, 20, 10})
           .Record(kIntersectClipRect, {60, 100, 40, 30})
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"<clipPath id=\"c2\"><path d=\"M30 40L80 40L80 60L30 60Z\"", "clip-path=\"url(#c2)\"/>"},
       {"<clipPath id=\"c2\" clip-path"}},
      {"wmf_clip_ends_with_restore_dc",
       Placeable()
           .Record(kSaveDc, {})
           .Record(kIntersectClipRect, {90, 80, 20, 10})
           .Record(kRestoreDc, {-1})
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"<clipPath"},
       {"clip-path=\"url"}},
      {"wmf_line_to_from_current_position",
       Placeable().Record(kMoveTo, {20, 10}).Record(kLineTo, {40, 30}).Build(),
       {"d=\"M10 20L30 40\" fill=\"none\""}},
      {"wmf_arc_is_open_pie_is_closed",
       Placeable()
           .Record(kArc, {50, 0, 50, 100, 100, 100, 0, 0})
           .Record(kPie, {50, 0, 50, 100, 100, 100, 0, 0})
           .Build(),
       {"d=\"M100 50C", "d=\"M50 50L100 50C"}},
      {"wmf_pattern_bit_blt_without_bitmap_fills_with_the_brush",
       Placeable()
           .Record(kCreateBrush, {0, 0x00FF, 0, 0})
           .Record(kSelectObject, {0})
           .Record(kDibBitBlt, {kPatCopyLow, kPatCopyHigh, 0, 0, 0, 50, 100, 20, 10})
           .Build(),
       {"d=\"M10 20L110 20L110 70L10 70Z\" fill=\"#ff0000\""}},
      {"wmf_blackness_stretch_blt_without_bitmap_fills_black",
       Placeable()
           .Record(kDibStretchBlt, {kBlacknessLow, 0, 5, 5, 0, 0, 0, 50, 100, 20, 10})
           .Build(),
       {"d=\"M10 20L110 20L110 70L10 70Z\" fill=\"#000000\""}},
      {"wmf_opaque_background_fills_the_text_cells_first",
       Placeable()
           .Record(kSetBkColor, {0x00FF, 0})
           .Record(kExtTextOut, Join(Join({20, 10, 2, 0}, StringWords("ab")), {7, 8}))
           .Build(),
       {"d=\"M10 20L25 20L25 31.635L10 31.635Z\" fill=\"#ff0000\" fill-rule=\"evenodd\"/>\n<text"}},
      {"wmf_transparent_background_leaves_the_text_cells",
       Placeable()
           .Record(kSetBkMode, {1})
           .Record(kSetBkColor, {0x00FF, 0})
           .Record(kExtTextOut, Join(Join({20, 10, 2, 0}, StringWords("ab")), {7, 8}))
           .Build(),
       {">ab</text>"},
       {"#ff0000"}},
      // From the right of the circle to its logical top, which the flipped
      // window shows at the bottom: the device's counterclockwise turn goes
      // up first, through three quarters.
      {"wmf_arc_turns_counterclockwise_on_the_device_through_a_flipped_window",
       WmfBuilder()
           .Placeable(0, 0, 1000, 500, 96)
           .Record(kSetWindowOrg, {500, 0})
           .Record(kSetWindowExt, {-500, 1000})
           .Record(kArc, {0, 50, 50, 100, 100, 100, 0, 0})
           .Build(),
       {"d=\"M100 450C100 422.386"}},
      {"wmf_nop_mix_draws_nothing",
       Placeable()
           .Record(kSetRop2, {11})
           .Record(kRectangle, {400, 900, 100, 100})
           .Record(kLineTo, {40, 30})
           .Build(),
       {},
       {"<path"}},
      {"wmf_black_mix_draws_black",
       Placeable().Record(kSetRop2, {1}).Record(kRectangle, {400, 900, 100, 100}).Build(),
       {"fill=\"#000000\" fill-rule=\"evenodd\" stroke=\"#000000\""}},
      {"wmf_opaque_background_fills_a_dashed_line_s_gaps",
       Placeable()
           .Record(kCreatePen, {1, 0, 0, 0x00FF, 0})
           .Record(kSelectObject, {0})
           .Record(kSetBkColor, {0xFF00, 0})
           .Record(kPolyline, {2, 0, 0, 100, 0})
           .Build(),
       {"d=\"M0 0L100 0\" fill=\"none\" stroke=\"#00ff00\" stroke-width=\"1\" "
        "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n<path d=\"M0 0L100 0\" "
        "fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\" stroke-dasharray="}},
      {"wmf_transparent_background_leaves_a_dashed_line_s_gaps",
       Placeable()
           .Record(kSetBkMode, {1})
           .Record(kCreatePen, {1, 0, 0, 0x00FF, 0})
           .Record(kSelectObject, {0})
           .Record(kSetBkColor, {0xFF00, 0})
           .Record(kPolyline, {2, 0, 0, 100, 0})
           .Build(),
       {"stroke-dasharray="},
       {"#00ff00"}},
      {"wmf_clipped_text_is_clipped_to_its_rectangle_alone",
       Placeable()
           .Record(kSetBkMode, {1})
           .Record(kExtTextOut,
                   Join(Join({20, 10, 2, 4, 5, 15, 50, 30}, StringWords("ab")), {7, 8}))
           .Record(kRectangle, {400, 900, 100, 100})
           .Build(),
       {"<clipPath id=\"c1\"><path d=\"M5 15L50 15L50 30L5 30Z\"",
        "clip-path=\"url(#c1)\">ab</text>"},
       {"Z\" fill=\"#ffffff\" fill-rule=\"evenodd\" stroke=\"#000000\" stroke-width=\"1\" "
        "stroke-linecap=\"round\" stroke-linejoin=\"round\" clip-path"}},
      {"wmf_round_rect_has_curved_corners",
       Placeable().Record(kRoundRect, {20, 20, 100, 100, 0, 0}).Build(),
       {"d=\"M10 0L90 0C"}},
      {"emf_viewbox_from_frame",
       EmfBuilder().Record(kEmrRectangle, {10, 10, 90, 90}).Build(),
       {"viewBox=\"0 0 1000 500\"", "width=\"100mm\"", "height=\"50mm\""}},
      {"emf_brush_colour_and_stock_null_pen",
       EmfBuilder()
           .Record(kEmrCreateBrush, {1, 0, 0x00CCBBAA, 0})
           .Record(kEmrSelectObject, {1})
           .Record(kEmrSelectObject, {0x80000008})
           .Record(kEmrRectangle, {10, 10, 90, 90})
           .Build(),
       {"fill=\"#aabbcc\""},
       {"stroke="}},
      {"emf_stock_null_brush",
       EmfBuilder()
           .Record(kEmrSelectObject, {0x80000005})
           .Record(kEmrEllipse, {10, 10, 90, 90})
           .Build(),
       {"fill=\"none\" stroke=\"#000000\""}},
      {"emf_path_filled_as_one",
       EmfBuilder()
           .Record(kEmrSetPolyFillMode, {2})
           .Record(kEmrBeginPath, {})
           .Record(kEmrMoveTo, {0, 0})
           .Record(kEmrLineTo, {100, 0})
           .Record(kEmrLineTo, {100, 100})
           .Record(kEmrCloseFigure, {})
           .Record(kEmrEndPath, {})
           .Record(kEmrFillPath, {0, 0, 0, 0})
           .Build(),
       {"d=\"M0 0L100 0L100 100Z\" fill=\"#ffffff\"/>"},
       {"evenodd"}},
      {"emf_bezier_to_continues_the_figure",
       EmfBuilder()
           .Record(kEmrBeginPath, {})
           .Record(kEmrMoveTo, {0, 0})
           .Record(kEmrPolyBezierTo16,
                   {0, 0, 0, 0, 3, 10 | (0u << 16), 20 | (10u << 16), 30 | (30u << 16)})
           .Record(kEmrLineTo, {0, 30})
           .Record(kEmrEndPath, {})
           .Record(kEmrFillPath, {0, 0, 0, 0})
           .Build(),
       {"d=\"M0 0C10 0 20 10 30 30L0 30Z\""}},
      {"emf_world_transform_scales",
       EmfBuilder()
           .Record(kEmrSetWorldTransform, {kFloatTwo, 0, 0, kFloatTwo, kFloatOne, 0})
           .Record(kEmrPolygon16, {0, 0, 0, 0, 3, 0, 10, 10 << 16})
           .Build(),
       {"d=\"M1 0L21 0L1 20Z\""}},
      {"emf_unicode_text",
       EmfBuilder()
           .Record(kEmrSetTextColor, {0x00010203})
           .RawRecord(kEmrExtCreateFont, EmfFont(-20, u"Tahoma"))
           .Record(kEmrSelectObject, {3})
           .RawRecord(kEmrExtTextOutW, Emf16Text(u"\u03A9<\U0001F600"))
           .Build(),
       {">\xCE\xA9&lt;\xF0\x9F\x98\x80</text>", "fill=\"#030201\"", "font-size=\"20\"",
        "'Tahoma'"}},
      {"emf_stretch_dib_is_a_png",
       EmfBuilder().RawRecord(kEmrStretchDiBits, EmfStretchDib()).Build(),
       {"data:image/png;base64,iVBORw0KGgo", "matrix(200 0 0 100 10 20)"}},
      {"emf_clip_rectangle_and_restore",
       EmfBuilder()
           .Record(kEmrSaveDc, {})
           .Record(kEmrIntersectClipRect, {10, 20, 80, 90})
           .Record(kEmrRectangle, {0, 0, 100, 100})
           .Record(kEmrRestoreDc, {0xFFFFFFFF})
           .Record(kEmrEllipse, {0, 0, 100, 100})
           .Build(),
       {"clip-path=\"url(#c1)\"/>",
        "Z\" fill=\"#ffffff\" fill-rule=\"evenodd\" stroke=\"#000000\" stroke-width=\"2.646\" "
        "stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\"/>"}},
      {"emf_fill_region_with_its_brush",
       EmfBuilder()
           .Record(kEmrCreateBrush, {1, 0, 0x000000FF, 0})
           .RawRecord(kEmrFillRgn, Fields([] {
                        // Four zero bounds, then 48 bytes of region data (a 32-byte header plus
                        // one 16-byte rectangle), then brush handle 1. Handle 1 is the red brush
                        // created just before, and it is used without being selected.
                        std::vector<std::uint32_t> f = {0, 0, 0, 0, 48, 1};
                        const auto data = RegionData({10, 20, 30, 40});
                        f.insert(f.end(), data.begin(), data.end());
                        return f;
                      }()))
           .Build(),
       {"d=\"M10 20L30 20L30 40L10 40Z\" fill=\"#ff0000\""},
       {"stroke="}},
      {"emf_paint_region_with_the_selected_brush",
       EmfBuilder()
           .Record(kEmrSelectObject, {0x80000004})
           .RawRecord(kEmrPaintRgn, Fields([] {
                        // No brush handle here: 64 = 32 + two 16-byte rectangles, painted with the
                        // selected stock object, which the expected black fill bears out.
                        std::vector<std::uint32_t> f = {0, 0, 0, 0, 64};
                        const auto data = RegionData({10, 20, 30, 40, 50, 60, 70, 80});
                        f.insert(f.end(), data.begin(), data.end());
                        return f;
                      }()))
           .Build(),
       {"d=\"M10 20L30 20L30 40L10 40ZM50 60L70 60L70 80L50 80Z\" fill=\"#000000\""}},
      {"emf_poly_draw_lines_curves_and_closes",
       EmfBuilder()
           .Record(kEmrMoveTo, {0, 0})
           .Record(kEmrPolyDraw16,
                   {0, 0, 0, 0, 4, 10, 20 | (10u << 16), 30 | (10u << 16), 40, 0x05040402})
           .Build(),
       {"d=\"M0 0L10 0C20 10 30 10 40 0Z\" fill=\"none\""}},
      {"emf_poly_draw_moves_within_its_points",
       EmfBuilder()
           .Record(kEmrMoveTo, {5, 5})
           .Record(kEmrPolyDraw, {0, 0, 0, 0, 3, 10, 10, 50, 50, 60, 50, 0x00020602})
           .Build(),
       {"d=\"M5 5L10 10M50 50L60 50\" fill=\"none\""}},
      {"emf_compatible_mode_arc_turns_counterclockwise_on_the_device",
       EmfFlippedPage().Record(kEmrArc, {0, 0, 100, 100, 100, 50, 50, 0}).Build(),
       {"d=\"M100 50C100 22.386"}},
      {"emf_advanced_mode_arc_turns_counterclockwise_in_logical_space",
       EmfFlippedPage()
           .Record(kEmrModifyWorldTransform, {kFloatOne, 0, 0, kFloatOne, 0, 0, 1})
           .Record(kEmrArc, {0, 0, 100, 100, 100, 50, 50, 0})
           .Build(),
       {"d=\"M100 50C100 77.614"}},
      {"emf_not_copy_pen_mix_inverts_pen_and_brush",
       EmfBuilder()
           .Record(kEmrCreateBrush, {1, 0, 0x000000FF, 0})
           .Record(kEmrSelectObject, {1})
           .Record(kEmrCreatePen, {2, 0, 7, 0, 0x0000FF00})
           .Record(kEmrSelectObject, {2})
           .Record(kEmrSetRop2, {4})
           .Record(kEmrRectangle, {0, 0, 100, 100})
           .Build(),
       {"fill=\"#00ffff\" fill-rule=\"evenodd\" stroke=\"#ff00ff\""}},
      {"emf_pen_colour_and_width",
       EmfBuilder()
           .Record(kEmrCreatePen, {2, 0, 7, 0, 0x0000FF00})
           .Record(kEmrSelectObject, {2})
           .Record(kEmrRectangle, {0, 0, 100, 100})
           .Build(),
       {"stroke=\"#00ff00\" stroke-width=\"7\""}},
  };
}

class MetafileToSvg : public ::testing::TestWithParam<Case> {};

TEST_P(MetafileToSvg, GivesTheExpectedSvg) {
  const Case& c = GetParam();
  // There is no catch, so a MetafileError ends the test as a failure with its message.
  const std::string svg = korvalin::ConvertMetafileToSvg(c.bytes);
  // For the script test that parses and draws every output, and for
  // refreshing the fuzz seeds: the SVG and the metafile, when asked for.
  if (const char* folder = std::getenv("KORVALIN_METAFILE_SVG_DIR")) {
    // The temporary stream is flushed and closed at the end of the statement. If the folder cannot
    // be written, nothing is written and the test goes on.
    std::ofstream(std::string(folder) + "/" + c.name + ".svg", std::ios::binary) << svg;
  }
  if (const char* folder = std::getenv("KORVALIN_METAFILE_INPUT_DIR")) {
    // The input bytes exactly as the case built them, under the case's name with no extension.
    std::ofstream(std::string(folder) + "/" + c.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()),
               static_cast<std::streamsize>(c.bytes.size()));
  }
  // A fragment may match anywhere in the SVG, and each miss is reported with the whole SVG.
  for (const std::string& fragment : c.present) {
    EXPECT_NE(svg.find(fragment), std::string::npos) << fragment << "\nin\n" << svg;
  }
  for (const std::string& fragment : c.absent) {
    EXPECT_EQ(svg.find(fragment), std::string::npos) << fragment << "\nin\n" << svg;
  }
}

INSTANTIATE_TEST_SUITE_P(Records, MetafileToSvg, ::testing::ValuesIn(Cases()),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(MetafileKind, IsToldFromTheHeader) {
  // Placeable() sets a box, so its output starts with the placeable header. A bare WmfBuilder
  // writes only the plain header.
  EXPECT_EQ(korvalin::DetectMetafile(Placeable().Build()), korvalin::MetafileKind::wmfPlaceable);
  EXPECT_EQ(korvalin::DetectMetafile(WmfBuilder().Build()), korvalin::MetafileKind::wmf);
  EXPECT_EQ(korvalin::DetectMetafile(EmfBuilder().Build()), korvalin::MetafileKind::emf);
  // A PNG signature followed by zeros up to 20 bytes.
  const Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(korvalin::IsMetafile(png));
}

}  // namespace
