// The control numbers and window class names of the program's windows: the
// windows use them, and so do the tests that drive the windows from outside.
#pragma once

namespace app::win32 {

// Window classes.
inline constexpr wchar_t kMainWindowClass[] = L"Vi36DovaMainWindow";
inline constexpr wchar_t kProgressWindowClass[] = L"Vi36DovaProgressWindow";
inline constexpr wchar_t kPromptWindowClass[] = L"Vi36DovaAccountPrompt";
inline constexpr wchar_t kPasswordWindowClass[] = L"Vi36DovaPasswordDialog";
inline constexpr wchar_t kDetailsBoxClass[] = L"Vi36DovaDetailsBox";

// Enter presses the button numbered IDOK of a window, Esc the one numbered
// IDCANCEL (1 and 2): Convert and Close, Proceed, OK and Cancel.
enum ControlId : int {
  kIdOk = 1,
  kIdCancel = 2,
  // The main window.
  kIdBanner = 100,
  kIdConvertMail,
  kIdConvertAddressBook,
  kIdConvertSignatures,
  kIdRulesNotice,
  kIdSourceLabel,
  kIdSourcePicker,
  kIdSourceEdit,
  kIdDestLabel,
  kIdDestPicker,
  kIdDestEdit,
  kIdBrowse,
  // The progress window.
  kIdProgressPanel = 200,
  kIdSourceFolder,
  kIdDestFolder,
  kIdMailbox,
  kIdProgressBar,
  kIdMessageCount,
  // The account prompt.
  kIdAccounts = 300,
  // The password question and the details box.
  kIdPasswordEdit = 400,
  kIdBoxText,
  kIdDetails,
  kIdShowDetails,
  kIdPasswordNotice,
  kIdBoxIcon,
  kIdKeepProtection,
};

}  // namespace app::win32
