// vi36dova.exe driven through its windows from another process, with window
// messages and keys posted to its controls as a user's input would arrive:
// the main window's start state, the Convert rule, the tab order, Enter and
// Esc, the Done box (its keys, its report, the main window in sight beside
// it), and a whole migration of the bundled sample with the account prompt,
// the password question and the closing boxes answered here.
//
// VI36_GUI_RUN_FOLDER, when set, is where the run's destination "tr36" is
// written and kept (the test stage compares it with the command line's);
// VI36_SCREENSHOT_FOLDER, when set, receives pictures of the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DrivenProgram.h"
#include "SampleWriter.h"
#include "app/ui/MainWindowLogic.h"
#include "app/win32/ControlIds.h"
#include "app/win32/Win32.h"
#include "support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
namespace win = app::win32;
namespace fs = std::filesystem;
using driven::ClickCloseBox;
using driven::PressKey;
using driven::Program;
using driven::SetText;
using driven::TextOf;
using driven::WaitFor;

// The colour the screen shows most of inside `control` among red, yellow
// and blue (the error, warning and information icons), or "none".
std::string IconColour(HWND control) {
  RECT area;
  ::GetWindowRect(control, &area);
  HDC screen = ::GetDC(nullptr);
  int red = 0, yellow = 0, blue = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF pixel = ::GetPixel(screen, x, y);
      const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
      if (r > 160 && g < 90 && b < 90) ++red;
      if (r > 160 && g > 140 && b < 90) ++yellow;
      if (b > 150 && r < 110) ++blue;
    }
  }
  ::ReleaseDC(nullptr, screen);
  const int most = std::max({red, yellow, blue});
  if (most < 20) return "none";
  return most == red ? "red" : most == yellow ? "yellow" : "blue";
}

// The icon colour of `control` once the screen shows one: a box is painted
// after it has been shown and has taken the focus. "none" if it never is.
std::string ShownIconColour(HWND control) {
  std::string colour = "none";
  WaitFor([&] { return (colour = IconColour(control)) != "none"; }, 5s);
  return colour;
}

// Saves what the screen shows of `window` as a 24-bit bitmap file.
void Screenshot(HWND window, const std::string& name) {
  const char* folder = std::getenv("VI36_SCREENSHOT_FOLDER");
  if (folder == nullptr || *folder == '\0' || window == nullptr) return;
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  std::this_thread::sleep_for(300ms);
  RECT frame;
  ::GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  ::GdiFlush();
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  const std::size_t size = stride * static_cast<std::size_t>(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info.bmiHeader;
  header.bfSize = static_cast<DWORD>(header.bfOffBits + size);
  std::string file(reinterpret_cast<const char*>(&header), sizeof header);
  file.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  file.append(static_cast<const char*>(bits), size);
  testing_support::WriteFile(std::string(folder) + "/" + name + ".bmp", file);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

// Whether the main window's controls take input (they do not during a run).
bool ControlsTakeInput(const Program& program) {
  return ::IsWindowEnabled(program.Control(win::kIdConvertMail)) != FALSE;
}

bool Ticked(HWND box) {
  return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

TEST(WindowsProgram, StartsWithTheDesignedMainWindow) {
  Program program;
  HWND main = program.Main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(TextOf(main), L"Mail converter");
  RECT client;
  ::GetClientRect(main, &client);
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(client.right, ::MulDiv(347, dpi, 96));
  EXPECT_EQ(client.bottom, ::MulDiv(241, dpi, 96));
  EXPECT_EQ(::GetWindowLongW(main, GWL_STYLE) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            0);

  for (int id : {win::kIdConvertMail, win::kIdConvertAddressBook, win::kIdConvertSignatures}) {
    EXPECT_TRUE(Ticked(program.Control(id))) << id;
  }
  HWND notice = program.Control(win::kIdRulesNotice);
  EXPECT_FALSE(Ticked(notice));
  EXPECT_FALSE(::IsWindowEnabled(notice));
  EXPECT_EQ(TextOf(program.Control(win::kIdSourceEdit)), win::Wide(app::ui::kDefaultSourceFolder));
  EXPECT_EQ(TextOf(program.Control(win::kIdDestEdit)), L"H:\\TR36");
  EXPECT_TRUE(::IsWindowEnabled(program.Control(win::kIdOk)));
  // The flat edit: 19 pixels high at 96 dots per inch, a 3-pixel band around
  // its client area.
  HWND edit = program.Control(win::kIdSourceEdit);
  RECT frame, inner;
  ::GetWindowRect(edit, &frame);
  ::GetClientRect(edit, &inner);
  EXPECT_EQ(frame.right - frame.left - inner.right, 6);
  EXPECT_EQ(frame.bottom - frame.top - inner.bottom, 6);
  Screenshot(main, "main");
}

// The Convert rule's cases are the window logic's; here, that what is typed
// into an edit reaches the rule and the button shows what it decided.
TEST(WindowsProgram, ConvertFollowsWhatIsTypedIntoTheFolderEdits) {
  Program program;
  ASSERT_NE(program.Main(), nullptr);
  HWND source = program.Control(win::kIdSourceEdit);
  HWND convert = program.Control(win::kIdOk);
  SetText(source, L"");
  ASSERT_FALSE(::IsWindowEnabled(convert));
  // Typing one character into the emptied source edit enables Convert again.
  ::SendMessageW(source, WM_CHAR, L'x', 1);
  EXPECT_EQ(TextOf(source), L"x");
  EXPECT_TRUE(::IsWindowEnabled(convert));
}

TEST(WindowsProgram, TabVisitsTheControlsInOrderAndEscCloses) {
  Program program;
  ASSERT_NE(program.Main(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return program.Focus() == program.Control(win::kIdConvertMail); }));
  const int order[] = {
      win::kIdConvertAddressBook, win::kIdSourceEdit, win::kIdDestEdit, win::kIdOk, win::kIdCancel,
      win::kIdConvertSignatures,  win::kIdConvertMail};
  for (int id : order) {
    PressKey(program.Focus(), VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return program.Focus() == program.Control(id); }, 5s))
        << "expected control " << id << ", focus on " << ::GetDlgCtrlID(program.Focus());
  }
  PressKey(program.Focus(), VK_ESCAPE);
  EXPECT_TRUE(program.Ended(10s));
  EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(WindowsProgram, AccessKeysToggleTheirBoxes) {
  Program program;
  ASSERT_NE(program.Main(), nullptr);
  const struct {
    wchar_t key;
    int box;
  } cases[] = {{L'm', win::kIdConvertMail},
               {L'a', win::kIdConvertAddressBook},
               {L's', win::kIdConvertSignatures}};
  for (const auto& c : cases) {
    HWND box = program.Control(c.box);
    ASSERT_TRUE(Ticked(box));
    // The letter with Alt held, as the keyboard's translation delivers it.
    ::PostMessageW(program.Main(), WM_SYSCHAR, c.key, 1 | (1 << 29));
    EXPECT_TRUE(WaitFor([&] { return !Ticked(box); }, 5s)) << win::Narrow(std::wstring(1, c.key));
  }
}

// A control's place and size within its parent.
RECT PlaceOf(HWND control) {
  RECT frame;
  ::GetWindowRect(control, &frame);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&frame), 2);
  return frame;
}

TEST(WindowsProgram, ControlsFollowAChangeOfScreenDensity) {
  Program program;
  HWND main = program.Main();
  ASSERT_NE(main, nullptr);
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  HWND convert = program.Control(win::kIdOk);
  HWND edit = program.Control(win::kIdDestEdit);
  const RECT editBefore = PlaceOf(edit);

  // The window moved to a screen of one and a half times the density (no
  // suggested rectangle: a pointer would not cross the process boundary).
  const int to = dpi * 3 / 2;
  ::SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(to, to), 0);
  const RECT moved = PlaceOf(convert);
  EXPECT_NEAR(moved.left, ::MulDiv(97, to, 96), 1);
  EXPECT_NEAR(moved.top, ::MulDiv(214, to, 96), 1);
  EXPECT_NEAR(moved.right - moved.left, ::MulDiv(73, to, 96), 1);
  // The edit's height follows its larger font.
  const RECT editMoved = PlaceOf(edit);
  EXPECT_GT(editMoved.bottom - editMoved.top, editBefore.bottom - editBefore.top);

  // And back: the design places again.
  ::SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
  const RECT back = PlaceOf(convert);
  EXPECT_NEAR(back.left, ::MulDiv(97, dpi, 96), 1);
  EXPECT_NEAR(back.right - back.left, ::MulDiv(73, dpi, 96), 1);
  const RECT editBack = PlaceOf(edit);
  EXPECT_EQ(editBack.bottom - editBack.top, editBefore.bottom - editBefore.top);
}

// A destination typed with a character the code page lacks is refused in
// a box before anything starts, instead of going to a best-fit other name.
TEST(WindowsProgram, AFolderNameTheCodePageCannotHoldIsRefused) {
  testing_support::TempFolder temp;
  sample::SampleOptions options;
  options.messages = 2;
  options.mailboxes = 1;
  sample::WriteInstallation(temp / "Old35\\", options);
  Program program;
  ASSERT_NE(program.Main(), nullptr);
  SetText(program.Control(win::kIdSourceEdit), win::Wide(temp / "Old35"));
  // "Łódź": "Ł" is outside Windows-1252 and would become "L".
  const std::wstring inTemp = win::Wide(temp / "x");  // "x" gives way to the name
  SetText(program.Control(win::kIdDestEdit),
          inTemp.substr(0, inTemp.size() - 1) + L"\u0141\u00F3d\u017A");
  ::PostMessageW(program.Control(win::kIdOk), BM_CLICK, 0, 0);
  HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  const std::wstring text = driven::MessageBoxText(box);
  EXPECT_NE(text.find(L"cannot be used"), std::wstring::npos) << win::Narrow(text);
  EXPECT_NE(text.find(L"?\u00F3d?"), std::wstring::npos) << win::Narrow(text);
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }));
  EXPECT_EQ(program.FindWindow(win::kProgressWindowClass), nullptr);
  EXPECT_TRUE(ControlsTakeInput(program));
  EXPECT_FALSE(fs::exists(fs::path(temp.Path()) / "Lodz"));
  EXPECT_FALSE(fs::exists(fs::path(temp.Path()) / L"L\u00F3dz"));
}

TEST(WindowsProgram, EnterStartsNoRunWhileConvertIsDisabled) {
  Program program;
  ASSERT_NE(program.Main(), nullptr);
  HWND source = program.Control(win::kIdSourceEdit);
  HWND dest = program.Control(win::kIdDestEdit);
  SetText(source, L"");
  ASSERT_FALSE(::IsWindowEnabled(program.Control(win::kIdOk)));
  PressKey(program.Focus(), VK_RETURN);
  // A Tab queued after Enter: once the focus has moved, Enter was handled.
  HWND before = program.Focus();
  PressKey(before, VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return program.Focus() != before; }));
  // A run would have added the separator to the folders and disabled the window.
  EXPECT_EQ(TextOf(dest), L"H:\\TR36");
  EXPECT_TRUE(::IsWindowEnabled(program.Main()));
  EXPECT_EQ(program.FindWindow(win::kProgressWindowClass), nullptr);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Whether some part of `window` is outside `cover` on the screen.
bool PeeksOutFrom(HWND window, HWND cover) {
  RECT a, b;
  ::GetWindowRect(window, &a);
  ::GetWindowRect(cover, &b);
  HRGN rest = ::CreateRectRgnIndirect(&a);
  HRGN covered = ::CreateRectRgnIndirect(&b);
  const int kind = ::CombineRgn(rest, rest, covered, RGN_DIFF);
  ::DeleteObject(rest);
  ::DeleteObject(covered);
  return kind != NULLREGION && kind != ERROR;
}

TEST(WindowsProgram, MigratesTheSampleThroughItsWindows) {
  // The sample as the command line's run sees it: "samples" in the working
  // folder, which its messages' relative attachment paths start from.
  testing_support::TempFolder temp;
  std::string runFolder = temp.Path();
  if (const char* kept = std::getenv("VI36_GUI_RUN_FOLDER"); kept != nullptr && *kept != '\0') {
    runFolder = kept;
    fs::remove_all(runFolder);
    fs::create_directories(runFolder);
  }
  const fs::path run = fs::absolute(fs::path(runFolder)).lexically_normal();
  runFolder = run.string();
  while (runFolder.size() > 3 && (runFolder.back() == '\\' || runFolder.back() == '/')) {
    runFolder.pop_back();
  }
  testing_support::CopyTree(VI36_SAMPLES_DIR, (fs::path(runFolder) / "samples").string());
  const std::string sourceFolder = (fs::path(runFolder) / "samples" / "tr35").string();
  const std::string destFolder = (fs::path(runFolder) / "tr36").string();
  const std::string password =
      Trimmed(testing_support::ReadFile(std::string(VI36_SAMPLES_DIR) + "/tr35-password.txt"));

  Program program(runFolder);
  HWND main = program.Main();
  ASSERT_NE(main, nullptr);
  // Unticked and ticked again: the box's state reaches the run through the click.
  HWND mail = program.Control(win::kIdConvertMail);
  ::SendMessageW(mail, BM_CLICK, 0, 0);
  ::SendMessageW(mail, BM_CLICK, 0, 0);
  ASSERT_TRUE(Ticked(mail));
  const std::wstring sourceText = win::Wide(testing_support::NativePath(sourceFolder));
  const std::wstring destText = win::Wide(testing_support::NativePath(destFolder));
  SetText(program.Control(win::kIdSourceEdit), sourceText);
  SetText(program.Control(win::kIdDestEdit), destText);
  ::PostMessageW(program.Control(win::kIdOk), BM_CLICK, 0, 0);

  int prompts = 0, passwords = 0;
  bool progressShown = false;
  std::vector<std::wstring> errorBoxes;
  std::wstring doneText, doneDetails;
  std::string doneIcon;
  const auto deadline = std::chrono::steady_clock::now() + 300s;
  while (doneText.empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run did not end";
    if (HWND progress = program.FindWindow(win::kProgressWindowClass)) {
      if (!progressShown) {
        EXPECT_EQ(TextOf(progress), L"Mail conversion progress");
        EXPECT_EQ(TextOf(Program::Control(progress, win::kIdSourceFolder)), sourceText + L"\\");
      }
      progressShown = true;
    }
    // Each dialog is answered once it has taken the focus: keys sent before
    // that would reach the window below it.
    if (HWND prompt = program.FindDialog(win::kPromptWindowClass)) {
      ++prompts;
      EXPECT_FALSE(::IsWindowEnabled(main));
      HWND accounts = Program::Control(prompt, win::kIdAccounts);
      EXPECT_GT(::SendMessageW(accounts, CB_GETCOUNT, 0, 0), 0);
      EXPECT_EQ(::SendMessageW(accounts, CB_GETCURSEL, 0, 0), 0);
      EXPECT_TRUE(PeeksOutFrom(main, prompt));
      Screenshot(prompt, "prompt");
      // Moved aside, as a user would, to see the progress window below it.
      ::SetWindowPos(prompt, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Screenshot(program.FindWindow(win::kProgressWindowClass), "progress-start");
      // Esc does nothing (the prompt has no cancel button): once the Tab
      // queued after it has moved the focus to Proceed, the prompt is still
      // there. Then Enter presses Proceed.
      HWND proceed = Program::Control(prompt, win::kIdOk);
      PressKey(program.Focus(), VK_ESCAPE);
      PressKey(program.Focus(), VK_TAB);
      ASSERT_TRUE(WaitFor([&] { return program.Focus() == proceed; }));
      EXPECT_TRUE(::IsWindowVisible(prompt));
      PressKey(proceed, VK_RETURN);
      ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(prompt); })) << "Enter left the prompt";
      continue;
    }
    if (HWND question = program.FindDialog(win::kPasswordWindowClass)) {
      ++passwords;
      EXPECT_TRUE(PeeksOutFrom(main, question));
      ::SetWindowPos(question, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Screenshot(question, "password");
      Screenshot(program.FindWindow(win::kProgressWindowClass), "progress");
      SetText(Program::Control(question, win::kIdPasswordEdit), win::Wide(password));
      ::PostMessageW(Program::Control(question, win::kIdOk), BM_CLICK, 0, 0);
      ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(question); }));
      continue;
    }
    if (HWND box = program.FindDialog(win::kDetailsBoxClass)) {
      EXPECT_TRUE(PeeksOutFrom(main, box));
      Screenshot(box, "done");
      doneText = TextOf(Program::Control(box, win::kIdBoxText));
      doneIcon = ShownIconColour(Program::Control(box, win::kIdBoxIcon));
      doneDetails = TextOf(Program::Control(box, win::kIdDetails));
      EXPECT_EQ(TextOf(box), L"Done");
      ::PostMessageW(Program::Control(box, win::kIdOk), BM_CLICK, 0, 0);
      break;
    }
    if (HWND box = program.FindMessageBox()) {
      // A message box of the run (a mailbox that could not be converted).
      EXPECT_TRUE(PeeksOutFrom(main, box));
      errorBoxes.push_back(driven::MessageBoxText(box));
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
      ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }));
      continue;
    }
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(prompts, 1);
  EXPECT_GE(passwords, 1);
  EXPECT_TRUE(progressShown);
  // The sample's damaged mailbox is converted only as far as it could be
  // rescued; the rest is converted whole.
  EXPECT_EQ(doneText.rfind(L"Not everything was converted: ", 0), 0u) << win::Narrow(doneText);
  EXPECT_NE(doneText.find(L"\\Damaged.trm is damaged: "), std::wstring::npos)
      << win::Narrow(doneText);
  EXPECT_TRUE(doneText.ends_with(L"\n\nMigration completed!"));
  EXPECT_EQ(doneIcon, "yellow");
  // The report: the chosen account and the mailboxes.
  EXPECT_NE(doneDetails.find(L"Destination account: "), std::wstring::npos)
      << win::Narrow(doneDetails);
  EXPECT_NE(doneDetails.find(L"Mailboxes converted: "), std::wstring::npos);
  for (const std::wstring& text : errorBoxes) {
    std::cout << "message box: " << win::Narrow(text) << "\n";
  }

  // The window takes input again, with the separator added to both folders;
  // the progress window has gone.
  ASSERT_TRUE(WaitFor([&] { return ControlsTakeInput(program); }));
  EXPECT_EQ(TextOf(program.Control(win::kIdSourceEdit)), sourceText + L"\\");
  EXPECT_EQ(TextOf(program.Control(win::kIdDestEdit)), destText + L"\\");
  EXPECT_EQ(program.FindWindow(win::kProgressWindowClass), nullptr);
  EXPECT_TRUE(fs::exists(fs::path(destFolder) / "Mail"));
  EXPECT_TRUE(fs::exists(fs::path(destFolder) / "Mailboxes.txt"));

  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.Ended(10s));
}

// Answers the run's boxes until `until` holds: the account prompt with
// Proceed, message boxes with their first button. Returns false on timeout.
bool AnswerUntil(const Program& program, const std::function<bool()>& until,
                 std::chrono::seconds limit) {
  return WaitFor(
      [&] {
        if (HWND prompt = program.FindDialog(win::kPromptWindowClass)) {
          ::PostMessageW(Program::Control(prompt, win::kIdOk), BM_CLICK, 0, 0);
          WaitFor([&] { return !::IsWindowVisible(prompt); });
        }
        return until();
      },
      limit);
}

// Starts a run of a small installation written in `temp`, answers the
// account prompt and returns the Done box once it is up (null on timeout).
HWND RunToTheDoneBox(const Program& program, const testing_support::TempFolder& temp) {
  sample::SampleOptions options;
  options.messages = 6;
  options.mailboxes = 2;
  sample::WriteInstallation(temp / "Old35\\", options);
  SetText(program.Control(win::kIdSourceEdit), win::Wide(temp / "Old35"));
  SetText(program.Control(win::kIdDestEdit), win::Wide(temp / "New36"));
  ::PostMessageW(program.Control(win::kIdOk), BM_CLICK, 0, 0);
  HWND done = nullptr;
  AnswerUntil(
      program, [&] { return (done = program.FindDialog(win::kDetailsBoxClass)) != nullptr; }, 120s);
  return done;
}

// Presses Tab until `target` has the focus, at most `limit` times.
bool TabTo(const Program& program, HWND target, int limit = 4) {
  for (int i = 0; i < limit && program.Focus() != target; ++i) {
    HWND from = program.Focus();
    PressKey(from, VK_TAB);
    WaitFor([&] { return program.Focus() != from; }, 5s);
  }
  return program.Focus() == target;
}

// Alt+D, as the keyboard's translation delivers it to the Done box.
void PressAltD(HWND done) {
  ::PostMessageW(done, WM_SYSCHAR, L'd', 1 | (1 << 29));
}

TEST(WindowsProgram, TheDoneBoxLeavesTheMainWindowInSightAndItsKeysCloseIt) {
  // The keys on OK, which has the focus when the box opens, and in the
  // report once the user has opened it and moved into it.
  const struct {
    const char* name;
    UINT key;
    bool inReport;
  } cases[] = {{"Enter", VK_RETURN, false},
               {"Space", VK_SPACE, false},
               {"Esc", VK_ESCAPE, false},
               {"Enter in the report", VK_RETURN, true},
               {"Esc in the report", VK_ESCAPE, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempFolder temp;
    Program program;
    HWND main = program.Main();
    ASSERT_NE(main, nullptr);
    HWND done = RunToTheDoneBox(program, temp);
    ASSERT_NE(done, nullptr) << "no Done box";
    // The box belongs to the main window, which stays shown beside it.
    EXPECT_EQ(::GetWindow(done, GW_OWNER), main);
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_TRUE(PeeksOutFrom(main, done)) << "the Done box hides the main window";
    HWND ok = Program::Control(done, win::kIdOk);
    ASSERT_TRUE(WaitFor([&] { return program.Focus() == ok; }, 5s));
    HWND target = ok;
    if (c.inReport) {
      target = Program::Control(done, win::kIdDetails);
      PressAltD(done);
      ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(target) != FALSE; }, 5s));
      ASSERT_TRUE(TabTo(program, target));
    }
    PressKey(target, c.key);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(done); }, 5s)) << "the box stayed";
    ASSERT_TRUE(WaitFor([&] { return ControlsTakeInput(program); }));
    // The main window takes the keys again: Esc ends the program.
    ASSERT_TRUE(WaitFor([&] { return ::IsChild(main, program.Focus()) != FALSE; }, 5s));
    PressKey(program.Focus(), VK_ESCAPE);
    EXPECT_TRUE(program.Ended(10s));
    EXPECT_EQ(program.ExitCode(), 0u);
  }
}

TEST(WindowsProgram, TheDoneBoxOpensAndClosesItsReportWithItsAccessKey) {
  testing_support::TempFolder temp;
  Program program;
  ASSERT_NE(program.Main(), nullptr);
  HWND done = RunToTheDoneBox(program, temp);
  ASSERT_NE(done, nullptr) << "no Done box";
  HWND details = Program::Control(done, win::kIdDetails);
  HWND toggle = Program::Control(done, win::kIdShowDetails);
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(::IsWindowVisible(details));
  EXPECT_EQ(TextOf(toggle), L"Show &Details...");
  RECT closed;
  ::GetWindowRect(done, &closed);
  Screenshot(done, "done-box");

  // Alt+D opens the report below the buttons; the box grows down to hold it.
  // The report is shown first, the label and the size follow in the same
  // handler: once the box answers, they are in place.
  PressAltD(done);
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(details) != FALSE; }, 5s));
  ASSERT_TRUE(driven::Answers(done));
  EXPECT_EQ(TextOf(toggle), L"Hide &Details...");
  RECT open, field;
  ::GetWindowRect(done, &open);
  ::GetWindowRect(details, &field);
  EXPECT_EQ(open.top, closed.top);
  EXPECT_EQ(open.right - open.left, closed.right - closed.left);
  EXPECT_GT(open.bottom, closed.bottom);
  EXPECT_LE(field.bottom, open.bottom);
  EXPECT_NE(TextOf(details).find(L"Destination account: "), std::wstring::npos);
  Screenshot(done, "done-box-details");

  // Once more, with the focus in the report: it closes again and the focus
  // does not stay on a hidden field.
  ASSERT_TRUE(TabTo(program, details));
  PressAltD(done);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(details); }, 5s));
  ASSERT_TRUE(driven::Answers(done));
  RECT again;
  ::GetWindowRect(done, &again);
  EXPECT_EQ(again.bottom, closed.bottom);
  EXPECT_TRUE(WaitFor([&] { return program.Focus() == toggle; }, 5s));
  // Enter still presses OK.
  PressKey(program.Focus(), VK_RETURN);
  EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(done); }, 5s));
}

TEST(WindowsProgram, KeepsThePromptsRowAndStopsARunHalfWayWhenTheUserSaysYes) {
  testing_support::TempFolder temp;
  sample::SampleOptions options;
  // Enough messages that the run cannot end before the test has seen it
  // move and pressed Esc, even when both programs share a busy machine.
  constexpr int kMessages = 150000;
  options.messages = kMessages;
  options.mailboxes = 1;
  options.bodyBytes = 200;
  sample::WriteInstallation(temp / "Old35\\", options);

  Program program;
  HWND main = program.Main();
  ASSERT_NE(main, nullptr);
  SetText(program.Control(win::kIdSourceEdit), win::Wide(temp / "Old35"));
  SetText(program.Control(win::kIdDestEdit), win::Wide(temp / "New36"));
  ::PostMessageW(program.Control(win::kIdOk), BM_CLICK, 0, 0);

  // The second account chosen, and the prompt closed by its close box: the
  // run takes the row that was selected.
  HWND prompt = program.WaitForDialog(win::kPromptWindowClass, 120s);
  ASSERT_NE(prompt, nullptr);
  HWND accounts = Program::Control(prompt, win::kIdAccounts);
  ASSERT_EQ(::SendMessageW(accounts, CB_GETCOUNT, 0, 0), 2);
  ::SendMessageW(accounts, CB_SETCURSEL, 1, 0);
  ::PostMessageW(prompt, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(prompt); }));

  // Under way: the count of the progress window moves, and the window
  // answers at once while it does.
  HWND progress = program.WaitForWindow(win::kProgressWindowClass, 120s);
  ASSERT_NE(progress, nullptr);
  HWND count = Program::Control(progress, win::kIdMessageCount);
  const std::wstring total = std::to_wstring(kMessages);
  ASSERT_TRUE(WaitFor(
      [&] { return TextOf(count).find(L" of " + total + L" messages") != std::wstring::npos; },
      120s))
      << win::Narrow(TextOf(count));
  const std::wstring first = TextOf(count);
  ASSERT_TRUE(WaitFor([&] { return TextOf(count) != first; }, 10s)) << win::Narrow(first);
  DWORD_PTR ignored = 0;
  EXPECT_NE(::SendMessageTimeoutW(progress, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored), 0);
  // The controls take no input, the window does.
  EXPECT_FALSE(ControlsTakeInput(program));
  EXPECT_TRUE(::IsWindowEnabled(main));

  // The main window's close box asks as Esc does; no, and the run goes on.
  ASSERT_TRUE(ClickCloseBox(main));
  HWND question = program.WaitForMessageBox();
  ASSERT_NE(question, nullptr) << "the close box asked nothing";
  EXPECT_EQ(driven::MessageBoxText(question), win::Wide(app::ui::kStopQuestion));
  ::PostMessageW(question, WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(question) || !::IsWindowVisible(question); }));
  const std::wstring goesOn = TextOf(count);
  ASSERT_TRUE(WaitFor([&] { return TextOf(count) != goesOn; }, 10s));

  // Esc on the progress window asks first. The question is answered only
  // once it shows its text.
  PressKey(progress, VK_ESCAPE);
  question = program.WaitForMessageBox(win::Wide(app::ui::kStopQuestion), 30s);
  ASSERT_NE(question, nullptr) << "no stop question; the count shows "
                               << win::Narrow(TextOf(count));
  // The run waits for the answer: the count comes to rest (a refresh handed
  // over just before the question may still land) while a running count
  // moves every few hundredths of a second.
  std::wstring held;
  EXPECT_TRUE(driven::WaitUntilSteady(count, 1s, 20s, held)) << win::Narrow(held);
  EXPECT_EQ(held.find(total + L" of " + total), std::wstring::npos) << "the run had ended";
  // The bar stands where its text says: after message k, at k. Both are set
  // by one handler; once the window answers, neither is half-way.
  ASSERT_TRUE(driven::Answers(progress));
  const LRESULT position =
      ::SendMessageW(Program::Control(progress, win::kIdProgressBar), PBM_GETPOS, 0, 0);
  EXPECT_EQ(TextOf(count), held) << "the count moved while the question was open";
  EXPECT_GT(position, 0);
  EXPECT_EQ(held, std::to_wstring(position) + L" of " + total + L" messages");
  ::PostMessageW(question, WM_COMMAND, IDYES, 0);

  HWND done = program.WaitForDialog(win::kDetailsBoxClass, 60s);
  ASSERT_NE(done, nullptr);
  const std::wstring report = TextOf(Program::Control(done, win::kIdDetails));
  EXPECT_NE(report.find(L"The migration was stopped before its end."), std::wstring::npos)
      << win::Narrow(report);
  EXPECT_NE(report.find(L"Destination account: Home"), std::wstring::npos) << win::Narrow(report);
  ::PostMessageW(Program::Control(done, win::kIdOk), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return ControlsTakeInput(program); }));
  EXPECT_EQ(program.FindWindow(win::kProgressWindowClass), nullptr);
  // Stopped by Esc, not by the close box answered no: the window stays.
  EXPECT_FALSE(program.Ended(0ms));
}

}  // namespace

namespace {

// The Done box as one sees it: under the error icon when no mail was
// converted, under the warning icon when a mailbox failed, the first line
// saying so; a wrong password is asked again with a notice, and the
// question's check box keeps the protection.
TEST(WindowsProgram, TheDoneBoxAndThePasswordQuestionSayWhatHappened) {
  testing_support::TempFolder temp;
  sample::SampleOptions options;
  options.messages = 4;
  options.mailboxes = 1;
  options.password = "pass word";
  sample::WriteInstallation(temp / "Old35\\", options);
  Program program;
  HWND main = program.Main();
  ASSERT_NE(main, nullptr);
  SetText(program.Control(win::kIdSourceEdit), win::Wide(temp / "Old35"));

  // Answers the password questions with `answers` in turn (cancel after
  // them) and returns the Done box; `notices` gets each question's notice.
  const auto run = [&](const std::vector<std::wstring>& answers, bool keep,
                       std::vector<std::wstring>& notices) -> HWND {
    ::PostMessageW(program.Control(win::kIdOk), BM_CLICK, 0, 0);
    size_t next = 0;
    HWND done = nullptr;
    AnswerUntil(
        program,
        [&] {
          if (HWND question = program.FindDialog(win::kPasswordWindowClass)) {
            HWND notice = Program::Control(question, win::kIdPasswordNotice);
            notices.push_back(notice != nullptr ? TextOf(notice) : L"");
            if (notice != nullptr) Screenshot(question, "password-again");
            HWND box = Program::Control(question, win::kIdKeepProtection);
            EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
            if (next < answers.size()) {
              SetText(Program::Control(question, win::kIdPasswordEdit), answers[next++]);
              if (keep) ::SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
              ::PostMessageW(Program::Control(question, win::kIdOk), BM_CLICK, 0, 0);
            } else {
              ::PostMessageW(Program::Control(question, win::kIdCancel), BM_CLICK, 0, 0);
            }
            WaitFor([&] { return !::IsWindow(question) || !::IsWindowVisible(question); });
          }
          if (HWND box = program.FindMessageBox()) {
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);  // the failed mailbox's box
            WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); });
          }
          return (done = program.FindDialog(win::kDetailsBoxClass)) != nullptr;
        },
        120s);
    return done;
  };

  // A wrong password, then none: nothing converted.
  SetText(program.Control(win::kIdDestEdit), win::Wide(temp / "First36"));
  std::vector<std::wstring> notices;
  HWND done = run({L"wrong"}, false, notices);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(notices, (std::vector<std::wstring>{L"", win::Wide(app::ui::kWrongPasswordNotice)}));
  std::wstring text = TextOf(Program::Control(done, win::kIdBoxText));
  EXPECT_EQ(text.rfind(L"No mail was converted: ", 0), 0u) << win::Narrow(text);
  EXPECT_EQ(ShownIconColour(Program::Control(done, win::kIdBoxIcon)), "red");
  Screenshot(done, "done-nothing-converted");
  ::PostMessageW(Program::Control(done, win::kIdOk), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return ControlsTakeInput(program); }));

  // The right password with the box ticked, beside a damaged mailbox.
  testing_support::WriteFile(temp / "Old35\\Mail\\Damaged.trm", "not a database file");
  SetText(program.Control(win::kIdDestEdit), win::Wide(temp / "Second36"));
  notices.clear();
  done = run({L"pass word"}, true, notices);
  ASSERT_NE(done, nullptr);
  text = TextOf(Program::Control(done, win::kIdBoxText));
  EXPECT_EQ(text.rfind(L"Not everything was converted: the mailbox ", 0), 0u) << win::Narrow(text);
  EXPECT_NE(text.find(L"Migration completed!"), std::wstring::npos);
  EXPECT_EQ(ShownIconColour(Program::Control(done, win::kIdBoxIcon)), "yellow");
  const std::wstring details = TextOf(Program::Control(done, win::kIdDetails));
  EXPECT_EQ(details.find(L"Written without password protection"), std::wstring::npos)
      << win::Narrow(details);
  Screenshot(done, "done-mailbox-failed");
  ::PostMessageW(Program::Control(done, win::kIdOk), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return ControlsTakeInput(program); }));
}

}  // namespace
