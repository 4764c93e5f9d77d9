// SPDX-License-Identifier: MIT
#include "Ssim.h"

namespace korvalin::bench {

double Ssim(const GrayImage& a, const GrayImage& b) {
  // Images of different sizes, or smaller than one 8x8 window, score 0.
  if (a.width != b.width || a.height != b.height || a.width < 8 || a.height < 8) {
    return 0;
  }
  constexpr int kWindow = 8, kStep = 4;
  // The usual SSIM constants, (K times 255) squared: 6.5025 and 58.5225.
  constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
  double total = 0;
  int windows = 0;
  // Windows overlap by half, so a 16x16 image has 3 x 3 = 9; rows or columns past the last whole
  // window, such as the last two of a 10-wide image, are not sampled.
  for (int top = 0; top + kWindow <= a.height; top += kStep) {
    for (int left = 0; left + kWindow <= a.width; left += kStep) {
      double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
      for (int y = top; y < top + kWindow; ++y) {
        for (int x = left; x < left + kWindow; ++x) {
          const auto i = static_cast<std::size_t>(y * a.width + x);
          const double pa = a.pixels[i], pb = b.pixels[i];
          sa += pa;
          sb += pb;
          saa += pa * pa;
          sbb += pb * pb;
          sab += pa * pb;
        }
      }
      constexpr double n = kWindow * kWindow;
      const double ma = sa / n, mb = sb / n;
      // Variance and covariance as the mean of products minus the product of means.
      const double va = saa / n - ma * ma, vb = sbb / n - mb * mb, cov = sab / n - ma * mb;
      total += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
      ++windows;
    }
  }
  return total / windows;
}

}  // namespace korvalin::bench
