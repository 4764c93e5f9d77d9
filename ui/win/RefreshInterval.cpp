// SPDX-License-Identifier: MIT
#include "RefreshInterval.h"

#include <algorithm>

namespace {

constexpr DWORD kUsualHertz = 60;
// Rates outside these are taken for a report the system got wrong.
constexpr DWORD kLowestHertz = 24;
constexpr DWORD kHighestHertz = 500;

DWORD RefreshHertz(HWND window) {
  MONITORINFOEXW monitor{};
  monitor.cbSize = sizeof(monitor);
  if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor) == FALSE) {
    return kUsualHertz;
  }
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (::EnumDisplaySettingsW(monitor.szDevice, ENUM_CURRENT_SETTINGS, &mode) == FALSE ||
      (mode.dmFields & DM_DISPLAYFREQUENCY) == 0) {
    return kUsualHertz;
  }
  // 0 and 1 stand for the hardware's default rate.
  if (mode.dmDisplayFrequency <= 1) {
    return kUsualHertz;
  }
  return std::clamp(mode.dmDisplayFrequency, kLowestHertz, kHighestHertz);
}

}  // namespace

std::chrono::steady_clock::duration RefreshInterval(HWND window) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / RefreshHertz(window)));
}
