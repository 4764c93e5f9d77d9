// SPDX-License-Identifier: MIT
#include "frmMainUnit.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "MessageBoxes.h"
#include "MessageLoop.h"
#include "RefreshInterval.h"
#include "TApplication.h"
#include "WideText.h"
#include "WindowRun.h"
#include "WindowTexts.h"

namespace {

constexpr const wchar_t* kWindowClass = L"KorvalinMainWindow";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_ACCEPTFILES;

// The form as laid out at 96 pixels per inch.
constexpr SIZE kClientSize{259, 108};
constexpr RECT kStartButton{78, 32, 78 + 89, 32 + 25};
constexpr RECT kFilesLabel{6, 71, 6 + 24, 71 + 13};
constexpr RECT kCountLabel{35, 71, 35 + 8, 71 + 13};
constexpr RECT kProgressBar{6, 87, 6 + 247, 87 + 16};

constexpr int kStartButtonId = 1;
// What a screen reader says for the bar, which shows no text of its own.
constexpr const wchar_t* kProgressName = L"Progress";
// Posted by ExtractOnceShown, handled once the message loop runs.
constexpr UINT kExtractOnceShownMessage = WM_APP + 1;

HMENU ControlId(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

HWND CreateControl(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                   int id = 0) {
  const HWND control =
      ::CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                        parent, ControlId(id), ::GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) {
    throw std::runtime_error("Cannot create the window's controls");
  }
  return control;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The one *.cil file being dropped, if that is what it is.
std::optional<std::filesystem::path> DroppedPackage(HDROP drop) {
  if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) {
    return std::nullopt;
  }
  std::wstring name(::DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
  name.resize(::DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
  const std::filesystem::path path(name);
  const std::wstring extension = path.extension().wstring();
  if (::CompareStringOrdinal(extension.c_str(), -1, L".cil", -1, TRUE) != CSTR_EQUAL) {
    return std::nullopt;
  }
  return path;
}

void MoveControl(HWND control, int left, int top, int width, int height) {
  ::SetWindowPos(control, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TfrmMain::TfrmMain() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &TfrmMain::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.lpszClassName = kWindowClass;
  if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("Cannot register the window class");
  }
  // WM_CREATE sizes, centres and fills the window; `this` arrives with it.
  if (::CreateWindowExW(kExStyle, kWindowClass, TApplication::Title().c_str(), kStyle,
                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance,
                        this) == nullptr) {
    throw std::runtime_error("Cannot create the window");
  }
  sessionEnd_ = std::make_unique<SessionEndWatch>(handle_);
}

TfrmMain::~TfrmMain() {
  if (handle_ != nullptr) {
    ::DestroyWindow(handle_);
  }
}

void TfrmMain::show() {
  ::ShowWindow(handle_, SW_SHOWDEFAULT);
  ::UpdateWindow(handle_);
}

void TfrmMain::ExtractOnceShown(const std::filesystem::path& package) {
  packageOnceShown_ = package;
  ::PostMessageW(handle_, kExtractOnceShownMessage, 0, 0);
}

void TfrmMain::btStartClick() {
  const std::optional<std::filesystem::path> package = OD.Execute(handle_);
  if (!package) {
    return;
  }
  ExtractPackage(*package);
}

void TfrmMain::ExtractPackage(const std::filesystem::path& package) {
  // The button stays off while a run goes on, so that no second run starts
  // inside this one's PumpEvents.
  struct RunScope {
    explicit RunScope(TfrmMain& window) : window_(window) {
      window_.running_ = true;
      window_.frameInterval_ = RefreshInterval(window_.handle_);
      window_.sessionEnd_->RunStarted();
      ::EnableWindow(window_.btStart, FALSE);
    }
    ~RunScope() {
      window_.running_ = false;
      window_.sessionEnd_->RunEnded();
      if (window_.handle_ == nullptr) {
        return;
      }
      // The run's last count and place, drawn now rather than with a frame
      // that might not come before the result box.
      window_.DrawProgress();
      ::UpdateWindow(window_.handle_);
      ::EnableWindow(window_.btStart, TRUE);
      if (::GetFocus() == nullptr && ::GetActiveWindow() == window_.handle_) {
        ::SetFocus(window_.btStart);  // disabling it took the focus away
      }
      // And shows that it has it, even where Windows hides the focus until
      // the keyboard is used.
      ::SendMessageW(window_.handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    TfrmMain& window_;
  };

  std::optional<std::int32_t> count;
  {
    const RunScope scope(*this);
    count = korvalin::ui::ExtractNextToPackage(package, *this, &sessionEnd_->Stop());
  }
  if (!count) {
    ::DestroyWindow(handle_);
    return;
  }
  ShowResultBox(handle_, *count);
}

void TfrmMain::SetMaximum(std::int32_t maximum) {
  maximum_ = maximum;
  ::SendMessageW(PB, PBM_SETRANGE32, 0, maximum);
  // The bar keeps its place within the new range.
  drawnPosition_ = static_cast<std::int32_t>(::SendMessageW(PB, PBM_GETPOS, 0, 0));
}

// During a run, the count and the bar take their new values only when a
// frame is due (PumpEvents), and at the run's end; outside one, at once.
void TfrmMain::SetProgress(std::int32_t position) {
  position_ = position;
  if (!running_) {
    DrawProgress();
  }
}

void TfrmMain::FillProgress() { SetProgress(maximum_); }

void TfrmMain::ShowCount(std::int32_t count) {
  count_ = count;
  if (!running_) {
    DrawProgress();
  }
}

// Only what changed since the last frame: a new text and its width, a new
// place of the bar.
void TfrmMain::DrawProgress() {
  if (count_ != drawnCount_) {
    drawnCount_ = count_;
    // The label's own handler would draw the text right away; its pixels
    // come with the next paint instead, the whole new text at once.
    const std::wstring text = std::to_wstring(count_);
    ::DefWindowProcW(laMsg, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::InvalidateRect(laMsg, nullptr, TRUE);
    SizeCountLabel(CountLabelWidth(text));
  }
  // The bar draws itself at once on a new place, which costs as much as a
  // file's writing: during a run, only a place that fills more of it.
  const bool barGrows = !running_ || BarFill(position_) != BarFill(drawnPosition_);
  if (position_ != drawnPosition_ && barGrows) {
    drawnPosition_ = position_;
    ::SendMessageW(PB, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
  }
}

// How many of the bar's pixel columns `position` fills.
std::int64_t TfrmMain::BarFill(std::int32_t position) const {
  if (maximum_ <= 0) {
    return 0;
  }
  RECT bar{};
  ::GetClientRect(PB, &bar);
  return std::int64_t{position} * bar.right / maximum_;
}

// Only a new width moves the label: most counts are as wide as the last.
void TfrmMain::SizeCountLabel(int width) {
  if (width == countWidth_) {
    return;
  }
  countWidth_ = width;
  RECT place{};
  ::GetWindowRect(laMsg, &place);
  ::MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&place), 2);
  MoveControl(laMsg, place.left, place.top, width, place.bottom - place.top);
}

void TfrmMain::PumpEvents() {
  // Between frames, everything but drawing: input, posted and sent
  // messages. What was changed meanwhile is drawn together with the next.
  const auto now = std::chrono::steady_clock::now();
  const bool frameDue = now - lastFrame_ >= frameInterval_;
  if (frameDue) {
    lastFrame_ = now;
    DrawProgress();
  }
  const UINT removal =
      frameDue ? PM_REMOVE : PM_REMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, removal) != FALSE) {
    if (message.message == WM_QUIT) {
      // Leave it for the message loop, and end this run first.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      closeRequested_ = true;
      break;
    }
    DispatchWindowMessage(message);
  }
  if (closeRequested_) {
    throw korvalin::ui::WindowClosed{};
  }
}

LRESULT CALLBACK TfrmMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* const form =
        static_cast<TfrmMain*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* const form = reinterpret_cast<TfrmMain*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  // The one place where an error that leaves a handler is shown; none may
  // unwind into the system's code that called this procedure.
  try {
    return form->HandleMessage(message, wParam, lParam);
  } catch (const std::exception& error) {
    ShowErrorBox(window, error);
    return 0;
  }
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) {
        OnSize(LOWORD(lParam), HIWORD(lParam));
      }
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case DM_GETDEFID:
      // Enter presses btStart, wherever the focus is.
      return MAKELRESULT(kStartButtonId, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      break;  // the default activates the window and gives it the focus
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case kExtractOnceShownMessage:
      OnExtractOnceShown();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // never holds the session off, not even during a run
    case WM_ENDSESSION:
      if (wParam != FALSE) {
        OnSessionEnded();
      }
      return 0;
    case SessionEndWatch::kEndedMessage:
      OnSessionEnded();
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
      handle_ = btStart = laMsg = Label1 = PB = nullptr;
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(handle_, message, wParam, lParam);
}

void TfrmMain::OnCreate() {
  dpi_ = DpiOfWindow(handle_);
  CreateComponents();
  ApplyFonts();

  // Centred on the screen, frame included.
  const SIZE client{Scale(kClientSize.cx, dpi_), Scale(kClientSize.cy, dpi_)};
  const SIZE outer = WindowSizeForClient(client, kStyle, kExStyle, dpi_);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(handle_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& area = monitor.rcWork;
  ::SetWindowPos(handle_, nullptr, area.left + (area.right - area.left - outer.cx) / 2,
                 area.top + (area.bottom - area.top - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// In tab order: btStart, then PB. The labels take no focus.
void TfrmMain::CreateComponents() {
  btStart =
      CreateControl(handle_, WC_BUTTONW, korvalin::ui::WideFromUtf8(korvalin::ui::kStartCaption),
                    WS_TABSTOP | BS_DEFPUSHBUTTON, kStartButtonId);
  // "Files:" right before the count, so that a screen reader takes it for
  // the count's label.
  Label1 =
      CreateControl(handle_, WC_STATICW, korvalin::ui::WideFromUtf8(korvalin::ui::kFilesCaption),
                    SS_LEFT | SS_NOPREFIX);
  laMsg = CreateControl(handle_, WC_STATICW, L"0", SS_LEFT | SS_NOPREFIX);
  // The bar shows no text; its window text is the name a screen reader says.
  PB = CreateControl(handle_, PROGRESS_CLASSW, kProgressName, WS_TABSTOP | PBS_SMOOTH);
  ::SendMessageW(PB, PBM_SETRANGE32, 0, maximum_);
  ::SendMessageW(PB, PBM_SETPOS, static_cast<WPARAM>(drawnPosition_), 0);
}

void TfrmMain::ApplyFonts() {
  countMeasure_.reset();  // lets go of the bold font first
  font_ = CreateFormFont(dpi_, FontWeight::regular);
  boldFont_ = CreateFormFont(dpi_, FontWeight::bold);
  countMeasure_.emplace(boldFont_.get());
  for (const HWND control : {btStart, Label1, PB}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  ::SendMessageW(laMsg, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_.get()), FALSE);
}

// Labels and bar keep their distance to the bottom edge; the bar also
// stretches with the width. The button keeps its place.
void TfrmMain::PlaceComponents(int clientWidth, int clientHeight) {
  const auto scaled = [this](LONG length) { return Scale(static_cast<int>(length), dpi_); };
  const int grownBy = clientHeight - scaled(kClientSize.cy);
  const int widenedBy = clientWidth - scaled(kClientSize.cx);
  MoveControl(btStart, scaled(kStartButton.left), scaled(kStartButton.top),
              scaled(kStartButton.right - kStartButton.left),
              scaled(kStartButton.bottom - kStartButton.top));
  // A wider stand-in font: show "Files:" whole.
  const int filesWidth = std::max(scaled(kFilesLabel.right - kFilesLabel.left),
                                  TextWidth(Label1, font_.get(), WindowText(Label1).c_str()));
  MoveControl(Label1, scaled(kFilesLabel.left), scaled(kFilesLabel.top) + grownBy, filesWidth,
              scaled(kFilesLabel.bottom - kFilesLabel.top));
  countWidth_ = CountLabelWidth(WindowText(laMsg));
  MoveControl(laMsg, scaled(kCountLabel.left), scaled(kCountLabel.top) + grownBy, countWidth_,
              scaled(kCountLabel.bottom - kCountLabel.top));
  MoveControl(PB, scaled(kProgressBar.left), scaled(kProgressBar.top) + grownBy,
              scaled(kProgressBar.right - kProgressBar.left) + widenedBy,
              scaled(kProgressBar.bottom - kProgressBar.top));
  ::InvalidateRect(handle_, nullptr, TRUE);
}

// laMsg's width follows its text.
int TfrmMain::CountLabelWidth(std::wstring_view text) const {
  return std::max(countMeasure_->Width(text), 1);
}

void TfrmMain::OnSize(int width, int height) { PlaceComponents(width, height); }

void TfrmMain::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  ApplyFonts();
  // The new size comes back through WM_SIZE, which places the components.
  ::SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  ::GetClientRect(handle_, &client);
  PlaceComponents(client.right, client.bottom);
}

void TfrmMain::OnCommand(int id, int code) {
  if (id == kStartButtonId && code == BN_CLICKED && !running_) {
    btStartClick();
  }
}

void TfrmMain::OnClose() {
  if (running_) {
    // The run stops at its next PumpEvents and closes the window then.
    closeRequested_ = true;
    return;
  }
  ::DestroyWindow(handle_);
}

void TfrmMain::OnDropFiles(HDROP drop) {
  const std::optional<std::filesystem::path> package = DroppedPackage(drop);
  ::DragFinish(drop);
  if (package && !running_) {
    ExtractPackage(*package);
  }
}

// A window that is not a dialog does not remember its focused control by
// itself; without this, the focus would be lost after every box.
void TfrmMain::OnActivate(bool active) {
  if (!active) {
    const HWND focus = ::GetFocus();
    focusWhenInactive_ = focus != nullptr && ::IsChild(handle_, focus) != FALSE ? focus : nullptr;
  }
}

void TfrmMain::OnSetFocus() {
  const HWND control =
      focusWhenInactive_ != nullptr && ::IsWindowEnabled(focusWhenInactive_) != FALSE
          ? focusWhenInactive_
          : btStart;
  if (::IsWindowEnabled(control) != FALSE) {
    ::SetFocus(control);
  }
}

// The session ends: a run stops (its unfinished file removed) and closes the
// window then, as closing it does; without a run, the window closes now.
void TfrmMain::OnSessionEnded() {
  if (running_) {
    closeRequested_ = true;
    return;
  }
  ::DestroyWindow(handle_);
}

void TfrmMain::OnExtractOnceShown() {
  if (!packageOnceShown_ || running_) {
    return;
  }
  const std::filesystem::path package = *packageOnceShown_;
  packageOnceShown_.reset();
  ExtractPackage(package);
}
