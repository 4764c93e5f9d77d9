// SPDX-License-Identifier: MIT
#include <nettle/sha2.h>

#include "Sha256.h"

namespace korvalin::cli {

// Nettle rather than a larger cryptography library: loading that one cost
// every start of the program a few milliseconds, a tenth of a fast run.
struct Sha256::State {
  sha256_ctx context{};
};

Sha256::Sha256() : state_(std::make_unique<State>()) { sha256_init(&state_->context); }

Sha256::~Sha256() = default;

void Sha256::Update(std::span<const unsigned char> bytes) {
  sha256_update(&state_->context, bytes.size(), bytes.data());
}

Sha256::Digest Sha256::Finish() {
  Digest digest{};
  static_assert(sizeof digest == SHA256_DIGEST_SIZE);
  sha256_digest(&state_->context, digest.size(), digest.data());
  return digest;
}

}  // namespace korvalin::cli
