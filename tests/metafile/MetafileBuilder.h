// SPDX-License-Identifier: MIT
// Builds small WMF and EMF pictures in the tests, record by record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace korvalin::testing {

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}
inline void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A WMF: records of 16-bit words after the header; placeable or plain.
class WmfBuilder {
 public:
  // The placeable header's box and units an inch.
  WmfBuilder& Placeable(std::int16_t left, std::int16_t top, std::int16_t right,
                        std::int16_t bottom, std::uint16_t inch) {
    placeable_ = true;
    box_[0] = left, box_[1] = top, box_[2] = right, box_[3] = bottom;
    inch_ = inch;
    return *this;
  }
  // A record of `function` whose parameters are these words.
  WmfBuilder& Record(std::uint16_t function, std::initializer_list<int> words) {
    return Record(function, std::vector<int>(words));
  }
  WmfBuilder& Record(std::uint16_t function, const std::vector<int>& words) {
    Put32(records_, static_cast<std::uint32_t>(3 + words.size()));
    Put16(records_, function);
    for (const int word : words) {
      Put16(records_, static_cast<std::uint32_t>(word) & 0xFFFF);
    }
    return *this;
  }
  // A record with a raw body (its size rounded up to whole words).
  WmfBuilder& RawRecord(std::uint16_t function, Bytes body) {
    if (body.size() % 2) body.push_back(0);
    Put32(records_, static_cast<std::uint32_t>(3 + body.size() / 2));
    Put16(records_, function);
    records_.insert(records_.end(), body.begin(), body.end());
    return *this;
  }
  // Bytes as they are, with no record header (for broken records).
  WmfBuilder& Raw(const Bytes& bytes) {
    records_.insert(records_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes Build(bool endRecord = true) const {
    Bytes out;
    if (placeable_) {
      Put32(out, 0x9AC6CDD7);
      Put16(out, 0);
      for (const std::int16_t v : box_) Put16(out, static_cast<std::uint16_t>(v));
      Put16(out, inch_);
      Put32(out, 0);
      std::uint16_t sum = 0;
      for (std::size_t i = 0; i + 1 < out.size(); i += 2)
        sum ^= static_cast<std::uint16_t>(out[i] | (out[i + 1] << 8));
      Put16(out, sum);
    }
    Bytes records = records_;
    if (endRecord) {
      Put32(records, 3);
      Put16(records, 0);
    }
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x0300);
    Put32(out, static_cast<std::uint32_t>((18 + records.size()) / 2));
    Put16(out, 16);
    Put32(out, 0);
    Put16(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
  }

 private:
  bool placeable_ = false;
  std::int16_t box_[4] = {0, 0, 0, 0};
  std::uint16_t inch_ = 1440;
  Bytes records_;
};

// An EMF: a header with bounds and frame, then records of 32-bit fields.
class EmfBuilder {
 public:
  // Frame in 0.01 mm (its far corner inside it); the reference device has 10 pixels a mm.
  EmfBuilder(std::int32_t frameRight = 10000, std::int32_t frameBottom = 5000) {
    Put32(out_, 1);
    Put32(out_, 88);
    for (const std::int32_t v :
         {0, 0, frameRight / 10, frameBottom / 10, 0, 0, frameRight - 1, frameBottom - 1}) {
      Put32(out_, static_cast<std::uint32_t>(v));
    }
    Put32(out_, 0x464D4520);
    Put32(out_, 0x10000);
    for (int i = 0; i < 6; ++i) Put32(out_, 0);  // sizes, counts, description, palette
    for (const std::uint32_t v : {1000u, 1000u, 100u, 100u}) Put32(out_, v);  // device, mm
  }
  EmfBuilder& Record(std::uint32_t type, std::initializer_list<std::uint32_t> fields) {
    Bytes body;
    for (const std::uint32_t field : fields) Put32(body, field);
    return RawRecord(type, body);
  }
  EmfBuilder& RawRecord(std::uint32_t type, Bytes body) {
    while (body.size() % 4) body.push_back(0);
    Put32(out_, type);
    Put32(out_, static_cast<std::uint32_t>(8 + body.size()));
    out_.insert(out_.end(), body.begin(), body.end());
    return *this;
  }
  EmfBuilder& Raw(const Bytes& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes Build() const {
    Bytes out = out_;
    for (const std::uint32_t v : {14u, 20u, 0u, 0u, 20u}) Put32(out, v);
    return out;
  }

 private:
  Bytes out_;
};

// A bottom-up DIB: BITMAPINFOHEADER, colour table, rows padded to 4 bytes.
inline Bytes Dib(std::int32_t width, std::int32_t height, std::uint16_t bits,
                 const std::vector<std::uint32_t>& table, const Bytes& rows) {
  Bytes out;
  for (const std::uint32_t v :
       {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
    Put32(out, v);
  Put16(out, 1);
  Put16(out, bits);
  for (int i = 0; i < 6; ++i) Put32(out, i == 4 ? static_cast<std::uint32_t>(table.size()) : 0u);
  for (const std::uint32_t entry : table) Put32(out, entry);
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

}  // namespace korvalin::testing
