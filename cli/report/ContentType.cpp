// SPDX-License-Identifier: MIT
#include "ContentType.h"

#include <cstdint>
#include <initializer_list>

namespace korvalin::cli {
namespace {

class Head {
 public:
  explicit Head(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  bool Has(std::size_t offset, std::string_view text) const {
    if (offset + text.size() > bytes_.size()) {
      return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (bytes_[offset + i] != static_cast<unsigned char>(text[i])) {
        return false;
      }
    }
    return true;
  }

  // Little-endian fields, 0 past the end.
  std::uint32_t Word(std::size_t offset) const {
    if (offset + 2 > bytes_.size()) {
      return 0;
    }
    return std::uint32_t{bytes_[offset]} | (std::uint32_t{bytes_[offset + 1]} << 8);
  }
  std::uint32_t DoubleWord(std::size_t offset) const {
    return Word(offset) | (Word(offset + 2) << 16);
  }

 private:
  std::span<const unsigned char> bytes_;
};

bool IsOneOf(std::uint32_t value, std::initializer_list<std::uint32_t> choices) {
  for (const std::uint32_t choice : choices) {
    if (value == choice) {
      return true;
    }
  }
  return false;
}

// A metafile header without the placeable prefix: memory or disk type, a
// header of nine words, version 1 or 3.
bool IsMetafileHeader(const Head& head) {
  return IsOneOf(head.Word(0), {1, 2}) && head.Word(2) == 9 &&
         IsOneOf(head.Word(4), {0x100, 0x300});
}

// A bitmap information header as a clipboard bitmap starts: its own size,
// one of the known header versions, then one colour plane.
bool IsBitmapInfoHeader(const Head& head, std::size_t at) {
  const std::uint32_t size = head.DoubleWord(at);
  if (size == 12) {
    return head.Word(at + 8) == 1;  // the old core header
  }
  return IsOneOf(size, {40, 52, 56, 64, 108, 124}) && head.Word(at + 12) == 1;
}

}  // namespace

std::string_view DetectContentType(std::span<const unsigned char> bytes) {
  const Head head(bytes);
  if (head.DoubleWord(0) == 0x9AC6CDD7) return "wmf-placeable";
  if (IsMetafileHeader(head)) return "wmf";
  if (head.DoubleWord(0) == 1 && head.Has(40, " EMF")) return "emf";
  if (head.Has(0, "BM") && IsBitmapInfoHeader(head, 14)) return "bmp";
  if (head.Has(0, "GIF87a") || head.Has(0, "GIF89a")) return "gif";
  if (head.Has(0, "\xFF\xD8\xFF")) return "jpeg";
  if (head.Has(0, "\x89PNG\r\n\x1A\n")) return "png";
  if (head.Has(0, std::string_view("II*\0", 4)) || head.Has(0, std::string_view("MM\0*", 4))) {
    return "tiff";
  }
  if (head.Has(0, "RIFF")) {
    if (head.Has(8, "WAVE")) return "wav";
    if (head.Has(8, "AVI ")) return "avi";
    if (head.Has(8, "RMID")) return "midi";
    return "riff";
  }
  if (head.Has(0, "MThd")) return "midi";
  if (IsBitmapInfoHeader(head, 0)) return "dib";
  return "data";
}

}  // namespace korvalin::cli
