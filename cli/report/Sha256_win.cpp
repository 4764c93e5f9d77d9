// SPDX-License-Identifier: MIT
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "Sha256.h"

namespace korvalin::cli {

struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;

  State() {
    // If either call fails, Release closes whatever was opened, because the destructor does not
    // run after a constructor throws. Release checks each handle for null, so a half-opened state
    // is handled.
    if (!BCRYPT_SUCCESS(
            ::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
      Release();
      throw std::runtime_error("SHA-256 is not available");
    }
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { Release(); }

  void Release() {
    if (hash != nullptr) ::BCryptDestroyHash(hash);
    if (algorithm != nullptr) ::BCryptCloseAlgorithmProvider(algorithm, 0);
    // Nulling the handles makes a later Release, such as the destructor's, do nothing.
    hash = nullptr;
    algorithm = nullptr;
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}

Sha256::~Sha256() = default;

void Sha256::Update(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    // BCryptHashData takes a ULONG length, so data is hashed in pieces of at most 2^30 bytes; 3
    // GiB takes three calls.
    const auto piece = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!BCRYPT_SUCCESS(
            ::BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), piece, 0))) {
      throw std::runtime_error("SHA-256 failed");
    }
    bytes = bytes.subspan(piece);
  }
}

Sha256::Digest Sha256::Finish() {
  Digest digest{};
  // A failure throws rather than returning an all-zero digest.
  if (!BCRYPT_SUCCESS(
          ::BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

}  // namespace korvalin::cli
