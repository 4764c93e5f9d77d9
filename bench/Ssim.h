// SPDX-License-Identifier: MIT
// The structural similarity of two grey images of one size: the mean over
// 8x8 windows (every 4 pixels) of the usual SSIM with K1 = 0.01, K2 = 0.03.
#pragma once

#include "PngGray.h"

namespace korvalin::bench {

double Ssim(const GrayImage& a, const GrayImage& b);

}  // namespace korvalin::bench
