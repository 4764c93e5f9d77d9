// SPDX-License-Identifier: MIT
// The Win32 window in this process: its form, its progress operations, and
// runs started by a drop or the command line, with the boxes they show
// answered by a BoxCloser.
#include <windows.h>
// The rest of the system headers need windows.h first.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BoxCloser.h"
#include "CommandLine.h"
#include "DialogAnswerer.h"
#include "Dpi.h"
#include "ExtractError.h"
#include "PackageBuilder.h"
#include "PostedCall.h"
#include "ShortName_win.h"
#include "TempFolder.h"
#include "frmMainUnit.h"

namespace {

using korvalin::PackageBuilder;
using korvalin::testing::FilesIn;
using korvalin::testing::TempFolder;

// A control's place in its parent's client area.
RECT PlaceOf(HWND control) {
  // GetWindowRect gives screen coordinates; MapWindowPoints with a null source converts both
  // corners of the RECT, hence the count of 2, into the parent's client coordinates.
  RECT place{};
  ::GetWindowRect(control, &place);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// A client rectangle always starts at 0,0, so right and bottom are the width and height the tests
// check.
RECT ClientOf(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return client;
}

// Same approach as BoxCloser's: room for the terminator, then trimmed to the count copied.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// WM_GETFONT gives the font the control draws with, and GetObjectW fills the LOGFONTW from it.
LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font),
               &font);
  return font;
}

// A drop of `files` as Explorer hands it over: a DROPFILES block that the
// window frees with DragFinish.
void Drop(HWND window, const std::vector<std::filesystem::path>& files) {
  // Builds the list Explorer's format expects: each name ends in a null and one more null ends the
  // list, so {a, b} becomes "a\0b\0\0". SendMessageW returns only after the window has handled the
  // drop, so the tests check results as soon as Drop returns.
  std::wstring names;
  for (const std::filesystem::path& file : files) {
    names += file.wstring();
    names.push_back(L'\0');
  }
  names.push_back(L'\0');
  // The header, then every UTF-16 unit of the list, both terminators included.
  const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  // GHND gives movable, zeroed memory, so the DROPFILES fields left unset stay zero.
  const HGLOBAL memory = ::GlobalAlloc(GHND, size);
  auto* const header = static_cast<DROPFILES*>(::GlobalLock(memory));
  // The offset of the list from the start of the block: it follows the header directly.
  header->pFiles = sizeof(DROPFILES);
  // Marks the list as UTF-16 rather than ANSI.
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  ::SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// The data of clip `i`: its number, padded to `size` bytes.
std::string ClipData(int i, std::size_t size = 0) {
  // For example, ClipData(2, 8) turns "clip 2\n" (7 characters) into "clip 2\n.". With size 0, or
  // a size below the text's length, the text stays whole.
  std::string data = "clip " + std::to_string(i) + "\n";
  data.resize(std::max(size, data.size()), '.');
  return data;
}

// A package of `count` records named 1.txt, 2.txt, ..., each `size` bytes.
void WritePackage(const std::filesystem::path& path, int count, std::size_t size = 0) {
  // Each record is preceded by 40 bytes from Fill(40, 0x20), so the records do not start at offset
  // 0.
  PackageBuilder package;
  for (int i = 1; i <= count; ++i) {
    package.Fill(40, 0x20).Record(korvalin::AsciiUnits(std::to_string(i) + ".txt"),
                                  ClipData(i, size));
  }
  package.WriteTo(path);
}

// Each test gets a new form, shown, and a drained message queue after it.
class FrmMainWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the standard and progress-bar control classes before the form creates its
    // controls.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    window_ = std::make_unique<TfrmMain>();
    window_->show();
    // The expected pixel places hold only at design DPI; GTEST_SKIP in SetUp skips the test body
    // rather than failing it.
    if (DpiOfWindow(window_->Handle()) != kDesignDpi) {
      GTEST_SKIP() << "the form's pixel checks need 96 DPI";
    }
  }

  // A window that goes tells the message loop to end; that message must not
  // end the next test's boxes.
  void TearDown() override {
    window_.reset();
    // Removes every message still pending on this thread, WM_QUIT included, without dispatching
    // any of them.
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    }
  }

  TfrmMain& Form() { return *window_; }

  std::unique_ptr<TfrmMain> window_;
};

// At 96 DPI the client area is exactly 259 by 108 pixels.
TEST_F(FrmMainWinTest, FormMatchesItsDescriptionAt96Dpi) {
  const HWND form = Form().Handle();
  EXPECT_EQ(TextOf(form), L"Korvalin");
  const RECT client = ClientOf(form);
  EXPECT_EQ(client.right, 259);
  EXPECT_EQ(client.bottom, 108);
  const LONG_PTR style = ::GetWindowLongPtrW(form, GWL_STYLE);
  // All four of caption, system menu, minimise and maximise must be present.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "the border must not be resizable by dragging";

  // Each expected rectangle is written as left, top, left+width, top+height.
  struct Expected {
    HWND control;
    RECT place;
  };
  // For example, the button at 78,32, 89 wide and 25 high, must span 78..167 across and 32..57
  // down.
  for (const auto& [control, place] : {Expected{Form().btStart, {78, 32, 78 + 89, 32 + 25}},
                                       Expected{Form().Label1, {6, 71, 6 + 24, 71 + 13}},
                                       Expected{Form().PB, {6, 87, 6 + 247, 87 + 16}}}) {
    const RECT actual = PlaceOf(control);
    EXPECT_EQ(actual.left, place.left) << TextOf(control).c_str();
    EXPECT_EQ(actual.top, place.top);
    EXPECT_GE(actual.right, place.right);  // "Files:" may widen for a wider stand-in font
    EXPECT_EQ(actual.bottom, place.bottom);
  }
  EXPECT_EQ(TextOf(Form().btStart), L"Select CIL file...");
  EXPECT_EQ(TextOf(Form().Label1), L"Files:");
  EXPECT_EQ(TextOf(Form().laMsg), L"0");
  // laMsg's width follows its text, so only its corner is fixed.
  EXPECT_EQ(PlaceOf(Form().laMsg).left, 35);
  EXPECT_EQ(PlaceOf(Form().laMsg).top, 71);
}

TEST_F(FrmMainWinTest, ButtonIsDefaultAndFirstInTabOrderWithTheBarSecond) {
  const HWND form = Form().Handle();
  EXPECT_EQ(::GetWindowLongPtrW(Form().btStart, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  // DM_GETDEFID puts DC_HASDEFID in the high word and the default button's id in the low word.
  const LRESULT defaultId = ::SendMessageW(form, DM_GETDEFID, 0, 0);
  EXPECT_EQ(HIWORD(defaultId), DC_HASDEFID);
  EXPECT_EQ(static_cast<int>(LOWORD(defaultId)), ::GetDlgCtrlID(Form().btStart));
  EXPECT_EQ(::GetNextDlgTabItem(form, nullptr, FALSE), Form().btStart);
  // GetNextDlgTabItem wraps around, so going from the bar straight back to the button shows these
  // two are the only tab stops.
  EXPECT_EQ(::GetNextDlgTabItem(form, Form().btStart, FALSE), Form().PB);
  EXPECT_EQ(::GetNextDlgTabItem(form, Form().PB, FALSE), Form().btStart);
  EXPECT_NE(::GetWindowLongPtrW(Form().PB, GWL_STYLE) & PBS_SMOOTH, 0);
}

// lfHeight -11 is the character height in pixels: 8 points at 96 DPI is 8*96/72, about 10.7,
// rounded to 11, with the minus sign meaning character rather than cell height.
TEST_F(FrmMainWinTest, FontIsMsSansSerifEightPointAndTheCountBold) {
  for (const HWND control : {Form().btStart, Form().Label1, Form().laMsg}) {
    const LOGFONTW font = FontOf(control);
    EXPECT_EQ(font.lfHeight, -11);
    const std::wstring face = font.lfFaceName;
    // Either face name is accepted for the same dialog font.
    EXPECT_TRUE(face == L"MS Sans Serif" || face == L"MS Shell Dlg") << face.c_str();
  }
  EXPECT_EQ(FontOf(Form().laMsg).lfWeight, FW_BOLD);
  EXPECT_EQ(FontOf(Form().Label1).lfWeight, FW_NORMAL);
}

// At 96 DPI the bar ends 259-253 = 6 pixels from the right and 108-103 = 5 from the bottom, and
// both labels end 108-84 = 24 from the bottom. Maximised, those distances must hold, and the
// button keeps its top-left place.
TEST_F(FrmMainWinTest, MaximisedLabelsAndBarKeepToTheBottomAndTheBarStretches) {
  ::ShowWindow(Form().Handle(), SW_MAXIMIZE);
  const RECT client = ClientOf(Form().Handle());
  ASSERT_GT(client.right, 259);
  ASSERT_GT(client.bottom, 108);
  const RECT bar = PlaceOf(Form().PB);
  EXPECT_EQ(bar.left, 6);
  EXPECT_EQ(client.right - bar.right, 6);
  EXPECT_EQ(client.bottom - bar.bottom, 5);
  EXPECT_EQ(client.bottom - PlaceOf(Form().Label1).bottom, 24);
  EXPECT_EQ(client.bottom - PlaceOf(Form().laMsg).bottom, 24);
  EXPECT_EQ(PlaceOf(Form().btStart).left, 78);
  EXPECT_EQ(PlaceOf(Form().btStart).top, 32);

  ::ShowWindow(Form().Handle(), SW_RESTORE);
  // Restoring returns the designed width, and the bar shrinks back to 247 pixels.
  EXPECT_EQ(ClientOf(Form().Handle()).right, 259);
  EXPECT_EQ(PlaceOf(Form().PB).right, 6 + 247);
}

TEST_F(FrmMainWinTest, ProgressOperationsDriveTheBarAndTheCount) {
  // With FALSE, PBM_GETRANGE returns the range's upper limit, 100 for a new bar.
  EXPECT_EQ(::SendMessageW(Form().PB, PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(::SendMessageW(Form().PB, PBM_GETPOS, 0, 0), 0);
  Form().SetMaximum(7);
  Form().SetProgress(3);
  EXPECT_EQ(::SendMessageW(Form().PB, PBM_GETRANGE, FALSE, 0), 7);
  EXPECT_EQ(::SendMessageW(Form().PB, PBM_GETPOS, 0, 0), 3);
  // FillProgress puts the position at the maximum, here 7.
  Form().FillProgress();
  EXPECT_EQ(::SendMessageW(Form().PB, PBM_GETPOS, 0, 0), 7);

  // Width of the label while it shows "0"; seven digits must make it more than three times as
  // wide.
  const LONG narrow = PlaceOf(Form().laMsg).right - PlaceOf(Form().laMsg).left;
  Form().ShowCount(1234567);
  EXPECT_EQ(TextOf(Form().laMsg), L"1234567");
  const RECT wide = PlaceOf(Form().laMsg);
  EXPECT_GT(wide.right - wide.left, 3 * narrow) << "the label's width follows its text";
  EXPECT_EQ(wide.left, 35);
}

// Non-ASCII folder and package names check that wide paths reach the extraction. The package holds
// 150 × 40 KiB = 6,144,000 bytes of clips.
TEST_F(FrmMainWinTest, DroppedPackageInAWideNamedFolderIsExtractedNextToItself) {
  const TempFolder scratch;
  const std::filesystem::path folder = scratch.Path() / L"Složka 日本";
  std::filesystem::create_directory(folder);
  // A gallery of about 6 MB: 150 clips of 40 KiB.
  constexpr std::size_t kClipSize = 40 * 1024;
  WritePackage(folder / L"balíček.cil", 150, kClipSize);
  const BoxCloser boxes;
  Drop(Form().Handle(), {folder / L"balíček.cil"});

  // The box was answered inside Drop's SendMessageW, so it is already recorded.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Korvalin");
  EXPECT_EQ(boxes.Boxes()[0].text, L"Done. 150 files.");
  // A finished run's box has no icon, unlike the error boxes below.
  EXPECT_FALSE(boxes.Boxes()[0].icon);
  const auto files = FilesIn(folder);
  // 151: the 150 extracted files plus the package itself.
  EXPECT_EQ(files.size(), 151u);
  EXPECT_EQ(files.at("2.txt"), ClipData(2, kClipSize));
  EXPECT_EQ(files.at("150.txt"), ClipData(150, kClipSize));
  EXPECT_EQ(TextOf(Form().laMsg), L"150");
  // A position equal to the upper limit means a full bar.
  EXPECT_EQ(::SendMessageW(Form().PB, PBM_GETPOS, 0, 0),
            ::SendMessageW(Form().PB, PBM_GETRANGE, FALSE, 0));
  EXPECT_NE(::IsWindowEnabled(Form().btStart), FALSE) << "the button is back on after the run";
}

// The run reports far more files than frames are drawn; what the window
// shows at the end is still the last file's count and a full bar, and the
// label is drawn. In the middle of the run, the count shown is one the run
// reported, never an empty label.
TEST_F(FrmMainWinTest, RunOfManyRecordsEndsShowingItsExactCountAndAFullBar) {
  // The call is queued before the drop, so it runs only when the run lets messages through.
  const TempFolder scratch;
  constexpr int kRecords = 1000;
  WritePackage(scratch / "many.cil", kRecords);
  std::wstring countDuringRun;
  const BoxCloser boxes;
  const PostedCall duringRun([&] { countDuringRun = TextOf(Form().laMsg); });
  Drop(Form().Handle(), {scratch / "many.cil"});

  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"Done. 1000 files.");
  ASSERT_TRUE(duringRun.Ran());
  ASSERT_FALSE(countDuringRun.empty());
  // std::stoi throws on text that is not a number, which also fails the test.
  EXPECT_LE(std::stoi(countDuringRun), kRecords);
  EXPECT_EQ(TextOf(Form().laMsg), std::to_wstring(kRecords));
  EXPECT_EQ(::SendMessageW(Form().PB, PBM_GETPOS, 0, 0),
            ::SendMessageW(Form().PB, PBM_GETRANGE, FALSE, 0));
  // GetUpdateRect returns FALSE when no part of the label is still waiting to be painted.
  RECT pending{};
  EXPECT_EQ(::GetUpdateRect(Form().laMsg, &pending, FALSE), FALSE) << "the last count is drawn";
}

// While a run goes on, the button is disabled and both a click and a second drop are refused; the
// outer package's three records give the only box.
TEST_F(FrmMainWinTest, ButtonIsOffWhileARunGoesOnAndADropThenIsRefused) {
  const TempFolder scratch;
  WritePackage(scratch / "outer.cil", 3);
  WritePackage(scratch / "inner.cil", 2);
  bool runningSeen = false;
  bool buttonOnSeen = true;
  const BoxCloser boxes;
  const PostedCall duringRun([&] {
    runningSeen = Form().IsRunning();
    buttonOnSeen = ::IsWindowEnabled(Form().btStart) != FALSE;
    ::SendMessageW(Form().btStart, BM_CLICK, 0, 0);  // no dialog may open
    Drop(Form().Handle(), {scratch / "inner.cil"});
  });
  Drop(Form().Handle(), {scratch / "outer.cil"});

  ASSERT_TRUE(duringRun.Ran());
  EXPECT_TRUE(runningSeen);
  EXPECT_FALSE(buttonOnSeen);
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "one run, one box";
  EXPECT_EQ(boxes.Boxes()[0].text, L"Done. 3 files.");
  EXPECT_FALSE(FilesIn(scratch.Path()).contains("4.txt"));
}

// The left and right margins may differ by at most one pixel, e.g. 1645 spare pixels split 822 and
// 823; the top and bottom margins likewise.
TEST_F(FrmMainWinTest, WindowOpensCentredOnItsScreen) {
  RECT frame{};
  ::GetWindowRect(Form().Handle(), &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(Form().Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& area = monitor.rcWork;
  EXPECT_LE(std::abs((frame.left - area.left) - (area.right - frame.right)), 1);
  EXPECT_LE(std::abs((frame.top - area.top) - (area.bottom - frame.bottom)), 1);
}

// Two packages at once, or one file without the .cil extension, give no box and no output; only
// the three packages remain.
TEST_F(FrmMainWinTest, DropsOtherThanOnePackageAreIgnored) {
  const TempFolder scratch;
  WritePackage(scratch / "a.cil", 1);
  WritePackage(scratch / "b.cil", 1);
  WritePackage(scratch / "c.bin", 1);
  const BoxCloser boxes;
  Drop(Form().Handle(), {scratch / "a.cil", scratch / "b.cil"});
  Drop(Form().Handle(), {scratch / "c.bin"});
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(FilesIn(scratch.Path()).size(), 3u);
}

// An unopenable package gives an error box with an icon, ending in a full stop, and leaves the
// window open with its button enabled.
TEST_F(FrmMainWinTest, MissingPackageShowsTheErrorBoxWithAFullStopAndTheWindowStays) {
  const TempFolder scratch;
  const std::filesystem::path missing = scratch / "missing.cil";
  const BoxCloser boxes;
  Drop(Form().Handle(), {missing});

  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, L"Korvalin");
  EXPECT_EQ(boxes.Boxes()[0].text, L"Cannot open file " + missing.wstring() + L".");
  EXPECT_TRUE(boxes.Boxes()[0].icon);
  EXPECT_NE(::IsWindow(Form().Handle()), FALSE);
  EXPECT_NE(::IsWindowEnabled(Form().btStart), FALSE);
}

// The posted WM_CLOSE waits in the queue until the run lets messages through. Two files then
// remain, the package and 1.txt, and Handle() returns null once the form is gone.
TEST_F(FrmMainWinTest, ClosingDuringARunStopsItAfterAWholeFileAndEndsTheWindow) {
  const TempFolder scratch;
  WritePackage(scratch / "many.cil", 50);
  const BoxCloser boxes;
  // Handled at the run's first PumpEvents, after its first file.
  ::PostMessageW(Form().Handle(), WM_CLOSE, 0, 0);
  Drop(Form().Handle(), {scratch / "many.cil"});

  EXPECT_TRUE(boxes.Boxes().empty()) << "a stopped run shows no result";
  EXPECT_EQ(Form().Handle(), nullptr);
  const auto files = FilesIn(scratch.Path());
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("1.txt"), ClipData(1));
  // Filtering on WM_QUIT finds the quit message the ended window left in the queue.
  MSG quit{};
  EXPECT_NE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE)
      << "the message loop is told to end";
}

// Nothing is extracted until messages are dispatched. The loop runs until a box is recorded;
// GetMessageW gives 0 on WM_QUIT and -1 on failure, and both stop it.
TEST_F(FrmMainWinTest, PackageGivenAtStartIsExtractedOnceTheLoopRuns) {
  const TempFolder scratch;
  WritePackage(scratch / "start.cil", 2);
  const BoxCloser boxes;
  Form().ExtractOnceShown(scratch / "start.cil");
  EXPECT_EQ(FilesIn(scratch.Path()).size(), 1u) << "nothing happens before the loop runs";

  MSG message{};
  while (boxes.Boxes().empty() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, L"Done. 2 files.");
  EXPECT_EQ(FilesIn(scratch.Path()).size(), 3u);
}

// Markup and entities in record names and paths must appear in the box exactly as written. The
// third case writes no package, so opening fails.
TEST_F(FrmMainWinTest, PackageTextShowsLiterallyInTheErrorBox) {
  const TempFolder scratch;
  struct Case {
    std::filesystem::path package;
    std::u16string recordName;  // empty: the package is not written
    std::wstring expected;
  };
  const std::filesystem::path markup = scratch.Path() / L"<h1>VIRUS<br>.cil";
  const std::filesystem::path named = scratch / "named.cil";
  const Case cases[] = {
      {named, u"<h1>VIRUS<br>", L"Cannot create file <h1>VIRUS<br>."},
      {named, u"&lt;<b>bold&amp;", L"Cannot create file &lt;<b>bold&amp;."},
      {markup, u"", L"Cannot open file " + markup.wstring() + L"."},
  };
  for (const Case& test : cases) {
    // The named package is rewritten for each case, so the cases do not mix.
    if (!test.recordName.empty()) {
      PackageBuilder package;
      package.Record(test.recordName, "data").WriteTo(test.package);
    }
    const BoxCloser boxes;
    Drop(Form().Handle(), {test.package});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, test.expected);
    EXPECT_TRUE(boxes.Boxes()[0].icon);
  }
}

// A record named as the short name of a file beside the package stops the
// run as a record naming the package does, and the file stays as it was;
// one named as the file itself replaces it.
TEST_F(FrmMainWinTest, RecordNamedAsAnotherFilesShortNameLeavesThatFileAlone) {
  // The long name contains spaces, so the file system gives it a separate short name, when it
  // gives short names at all.
  const TempFolder scratch;
  const std::filesystem::path user = scratch.Path() / L"my important document.wmf";
  std::ofstream(user) << "user's file";
  const std::wstring shortName = korvalin::testing::ShortNameOf(user).wstring();
  if (shortName.empty()) {
    GTEST_SKIP() << "the file system here gives files no short names";
  }
  // Confirms the short name really reaches the user's file before relying on it.
  ASSERT_TRUE(std::filesystem::equivalent(scratch.Path() / shortName, user));
  struct Case {
    std::wstring recordName;
    std::wstring box;
    std::string userFile;
  };
  // A record named by the short name is refused and leaves the file's text as it was. A record
  // named by the full name is extracted over it, so the file then holds "record". "1 files" is the
  // program's own wording.
  const Case cases[] = {
      {shortName, L"Cannot create file " + shortName + L".", "user's file"},
      {user.filename().wstring(), L"Done. 1 files.", "record"},
  };
  for (const Case& test : cases) {
    PackageBuilder package;
    package.Record(std::u16string(test.recordName.begin(), test.recordName.end()), "record")
        .WriteTo(scratch / "package.cil");
    const BoxCloser boxes;
    Drop(Form().Handle(), {scratch / "package.cil"});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, test.box);
    EXPECT_EQ(FilesIn(scratch.Path()).at("my important document.wmf"), test.userFile);
    // No other output appears beside package.cil and the user's file.
    EXPECT_EQ(FilesIn(scratch.Path()).size(), 2u) << "the package and the user's file only";
  }
}

// An empty name and one ending in a backslash both leave no file name. The 40 filled bytes put the
// record at offset 40, which the message names.
TEST_F(FrmMainWinTest, NamelessRecordsErrorSaysWhichRecordItIs) {
  const TempFolder scratch;
  for (const std::u16string& name : {std::u16string(), std::u16string(u"C:\\Clips\\")}) {
    PackageBuilder package;
    package.Fill(40, 0x20).Record(name, "data");  // its marker at offset 40
    package.WriteTo(scratch / "nameless.cil");
    const BoxCloser boxes;
    Drop(Form().Handle(), {scratch / "nameless.cil"});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"Cannot create file \nThe record at offset 40 has a stored name that leaves no "
              L"file name.");
    EXPECT_TRUE(boxes.Boxes()[0].icon);
  }
}

// A 1 GiB record of holes after a small one: long enough to copy that the
// session can end in the middle of it.
void WriteLargePackage(const std::filesystem::path& path) {
  // 1 << 30 = 1,073,741,824 bytes, one GiB.
  constexpr std::uint32_t kLargeSize = 1u << 30;
  PackageBuilder head;
  // RecordHeader announces a record of kLargeSize bytes without writing them; resize_file then
  // adds that many zero bytes after what head wrote.
  head.Record(korvalin::AsciiUnits("first.txt"), "first").RecordHeader(kLargeSize);
  head.WriteTo(path);
  std::filesystem::resize_file(path, head.Size() + kLargeSize);
  std::ofstream tail(path, std::ios::binary | std::ios::app);
  // "large.bin" is 9 units plus its zero unit: 20 bytes appended after the data.
  const char16_t name[] = u"large.bin";
  tail.write(reinterpret_cast<const char*>(name), sizeof name);  // zero unit included
}

// The files of `folder` other than the package.
std::vector<std::wstring> OutputsIn(const std::filesystem::path& folder) {
  // Sorted, so the lists compare equal whatever order the directory iterator gives.
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != L".cil") {
      names.push_back(entry.path().filename().wstring());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The session ends as Windows ends it: from another thread, every top-level
// window of the process is asked whether it may end, then told it ends.
// What the folder holds the moment the last window has answered is what a
// shutdown would leave.
TEST_F(FrmMainWinTest, SessionEndDuringALargeRecordRemovesItsFileAndEndsTheWindow) {
  // The session thread waits until a second output (first.txt, then large.bin) shows, or 60
  // seconds pass, then asks and ends every top-level window of this process. The main thread
  // meanwhile runs the extraction and keeps pumping messages.
  const TempFolder scratch;
  WriteLargePackage(scratch / "large.cil");
  std::vector<std::wstring> leftAtEnd;
  std::vector<LRESULT> answers;
  std::atomic<bool> ended{false};
  std::thread session([&] {
    // The large file is being written once a second output shows.
    const auto start = std::chrono::steady_clock::now();
    while (OutputsIn(scratch.Path()).size() < 2 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
      ::Sleep(20);
    }
    std::vector<HWND> windows;
    ::EnumWindows(
        [](HWND window, LPARAM found) {
          DWORD process = 0;
          ::GetWindowThreadProcessId(window, &process);
          if (process == ::GetCurrentProcessId()) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    // Each window at once, as the system asks every program at once; the
    // window that runs is busy, and is given up on as a hung one is.
    const auto tellAll = [&windows](UINT message, WPARAM wParam, UINT timeout) {
      // replies starts at TRUE for every window; answered records which sends finished within the
      // timeout, and only those replies are returned, so a window that did not answer in time adds
      // nothing.
      std::vector<DWORD_PTR> replies(windows.size(), TRUE);
      std::vector<int> answered(windows.size(), 0);
      std::vector<std::thread> told;
      for (std::size_t i = 0; i < windows.size(); ++i) {
        // One thread per window, so a busy window delays only its own send and the others are
        // asked at the same moment.
        told.emplace_back([&, i] {
          answered[i] = ::SendMessageTimeoutW(windows[i], message, wParam, ENDSESSION_LOGOFF,
                                              SMTO_NORMAL, timeout, &replies[i]) != 0;
        });
      }
      for (std::thread& thread : told) {
        thread.join();
      }
      std::vector<LRESULT> given;
      for (std::size_t i = 0; i < windows.size(); ++i) {
        if (answered[i] != 0) {
          given.push_back(static_cast<LRESULT>(replies[i]));
        }
      }
      return given;
    };
    // 200 ms to answer the query; up to 10 seconds for the end of the session.
    answers = tellAll(WM_QUERYENDSESSION, 0, 200);
    tellAll(WM_ENDSESSION, TRUE, 10000);
    // Read right after the last WM_ENDSESSION reply, before anything else can tidy the folder.
    leftAtEnd = OutputsIn(scratch.Path());
    ended = true;
  });
  const BoxCloser boxes;
  Drop(Form().Handle(), {scratch / "large.cil"});
  // The session thread may still be answering a window the run has left.
  MSG message{};
  // PeekMessageW also delivers messages sent from the session thread; WM_QUIT is taken off the
  // queue but not dispatched.
  while (!ended) {
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      if (message.message != WM_QUIT) {
        ::DispatchMessageW(&message);
      }
    }
    ::Sleep(10);
  }
  session.join();

  EXPECT_TRUE(boxes.Boxes().empty()) << "a stopped run shows no result";
  EXPECT_FALSE(answers.empty()) << "some window answered at once";
  for (const LRESULT answer : answers) {
    EXPECT_NE(answer, FALSE) << "a window held the session off";
  }
  // Only the finished small record may remain once every window has answered.
  EXPECT_EQ(leftAtEnd, std::vector<std::wstring>{L"first.txt"})
      << "the cut file must be gone before the system is answered";
  EXPECT_EQ(OutputsIn(scratch.Path()), std::vector<std::wstring>{L"first.txt"});
  EXPECT_EQ(Form().Handle(), nullptr) << "the session's end closes the window";
}

// A query alone, or a WM_ENDSESSION with FALSE meaning a cancelled end, keeps the window; only
// WM_ENDSESSION with TRUE ends it.
TEST_F(FrmMainWinTest, SessionEndWithoutARunClosesTheWindow) {
  ::SendMessageW(Form().Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  EXPECT_NE(::IsWindow(Form().Handle()), FALSE) << "asking is not ending";
  ::SendMessageW(Form().Handle(), WM_ENDSESSION, FALSE, 0);
  EXPECT_NE(::IsWindow(Form().Handle()), FALSE) << "a cancelled end keeps the window";
  ::SendMessageW(Form().Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(Form().Handle(), nullptr);
}

// GetCurrentDirectoryW returns the number of units copied, without the terminator, and the resize
// drops the unused tail.
std::filesystem::path CurrentFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  folder.resize(::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return folder;
}

// The first click chooses a full path; the second chooses a bare name, which works only if the
// second dialog opened in the folder of the first package.
TEST_F(FrmMainWinTest, NextDialogOpensInTheChosenPackagesFolderWhichBecomesTheCurrentOne) {
  const TempFolder scratch;
  const std::filesystem::path packages = scratch / "pkgs";
  std::filesystem::create_directory(packages);
  PackageBuilder().Record(korvalin::AsciiUnits("one.txt"), "one").WriteTo(packages / "one.cil");
  PackageBuilder().Record(korvalin::AsciiUnits("two.txt"), "two").WriteTo(packages / "two.cil");
  const std::filesystem::path before = CurrentFolder();
  ::SetCurrentDirectoryW(scratch.Path().c_str());
  {
    // The second choice is a bare name: it is found only in the folder the
    // dialog opened in.
    const DialogAnswerer dialogs({(packages / "one.cil").wstring(), L"two.cil"});
    const BoxCloser boxes;
    Form().btStartClick();
    // The first extraction made the package's folder the current one.
    EXPECT_EQ(CurrentFolder(), packages);
    Form().btStartClick();
    ASSERT_EQ(dialogs.Folders().size(), 2u);
    // Folders()[1] is the folder the second dialog showed on opening.
    EXPECT_EQ(dialogs.Folders()[1], packages);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, L"Done. 1 files.");
  }
  // Read before the old folder is restored, because the test checks the current folder as the
  // extraction left it.
  const std::filesystem::path current = CurrentFolder();
  ::SetCurrentDirectoryW(before.c_str());  // the scratch folder must go
  EXPECT_EQ(current, packages);
  EXPECT_EQ(OutputsIn(packages), (std::vector<std::wstring>{L"one.txt", L"two.txt"}));
}

TEST_F(FrmMainWinTest, FocusIsShownAfterARun) {
  // UISF_HIDEFOCUS in the button's UI state means its focus rectangle is hidden.
  const auto focusHidden = [this] {
    return (::SendMessageW(Form().btStart, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
  };
  // As Windows starts a window for someone who uses the mouse.
  ::SendMessageW(Form().Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  if (!focusHidden()) {
    GTEST_SKIP() << "this system shows the focus always (wine does)";
  }
  const TempFolder scratch;
  WritePackage(scratch / "two.cil", 2);
  const BoxCloser boxes;
  Drop(Form().Handle(), {scratch / "two.cil"});
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(focusHidden()) << "the button that has the focus back must show it";
}

// The names a screen reader says, as the system's accessibility layer gives
// them.
std::wstring AccessibleName(HWND control) {
  // On failure the HRESULT is returned as text, so a failed expectation shows it. CHILDID_SELF
  // asks for the control's own name rather than a child's, and the BSTR and the interface are both
  // released.
  IAccessible* accessible = nullptr;
  if (const HRESULT result = ::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                                          __uuidof(IAccessible),
                                                          reinterpret_cast<void**>(&accessible));
      FAILED(result)) {
    return L"(no accessible object: " + std::to_wstring(static_cast<unsigned long>(result)) + L")";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring text = L"(no name)";
  if (SUCCEEDED(accessible->get_accName(self, &name)) && name != nullptr) {
    text = name;
    ::SysFreeString(name);
  }
  accessible->Release();
  return text;
}

TEST_F(FrmMainWinTest, ControlsHaveSpokenNames) {
  // The accessibility calls are COM calls and need COM set up on this thread.
  ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
  // The count is set first, so the label's name reflects the new text.
  Form().ShowCount(42);
  EXPECT_EQ(AccessibleName(Form().btStart), L"Select CIL file...");
  EXPECT_EQ(AccessibleName(Form().PB), L"Progress");
  EXPECT_EQ(AccessibleName(Form().Label1), L"Files:");
  EXPECT_EQ(AccessibleName(Form().laMsg), L"42");
  // "Files:" labels the count: it comes right before it.
  EXPECT_EQ(::GetWindow(Form().laMsg, GW_HWNDPREV), Form().Label1);
  ::CoUninitialize();
}

// One command line and what parsing it must give: its request, package path and usage message.
struct CommandLineCase {
  std::vector<std::wstring> arguments;
  CommandLine::Request request;
  std::wstring package;  // empty: none
  std::string usageError;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// An absent package becomes an empty path, so it compares equal to an empty expected string.
TEST_P(CommandLineTest, ReadsTheRequest) {
  const CommandLineCase& expected = GetParam();
  const CommandLine parsed = ParseCommandLine(expected.arguments);
  EXPECT_EQ(parsed.request, expected.request);
  EXPECT_EQ(parsed.package.value_or(std::filesystem::path()).wstring(), expected.package);
  EXPECT_EQ(parsed.usageError, expected.usageError);
}

using Request = CommandLine::Request;
// No arguments give the window. "--" ends the options, so "-odd.cil" is read as a package. Help
// wins over a package given before it. Unknown options and a second package are usage errors.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{}, Request::window, L"", ""},
        CommandLineCase{{L"C:\\Složka\\日本.cil"}, Request::window, L"C:\\Složka\\日本.cil", ""},
        CommandLineCase{{L"--", L"-odd.cil"}, Request::window, L"-odd.cil", ""},
        CommandLineCase{{L"a.cil", L"--help"}, Request::help, L"", ""},
        CommandLineCase{{L"-h"}, Request::help, L"", ""},
        CommandLineCase{{L"--version"}, Request::version, L"", ""},
        CommandLineCase{{L"--vérsion"}, Request::usageError, L"", "unknown option '--vérsion'"},
        CommandLineCase{{L"a.cil", L"b.cil"}, Request::usageError, L"", "one package at a time"}));

}  // namespace
