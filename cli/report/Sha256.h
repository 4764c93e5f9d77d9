// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>

namespace korvalin::cli {

// A SHA-256 digest computed piece by piece, by the system's own
// cryptography library (one version per system).
class Sha256 {
 public:
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256();

  void Update(std::span<const unsigned char> bytes);
  // The digest of everything given, as 64 lower-case hex digits.
  std::string HexDigest();

 private:
  using Digest = std::array<unsigned char, 32>;
  Digest Finish();  // the system's side

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvalin::cli
