// SPDX-License-Identifier: MIT
#include "TradePlaces.h"

namespace korvalin {

bool TradePlaces(const NativeFile& /*folder*/, const std::filesystem::path& /*from*/,
                 const std::filesystem::path& /*to*/, const FileIdentity& /*own*/) {
  return false;
}

bool CanTradePlaces() { return false; }

}  // namespace korvalin
