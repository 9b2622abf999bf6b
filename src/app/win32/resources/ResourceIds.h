// The numbers of the resources that the Windows programs carry (icons), for
// the resource script and for the code that loads them. Plain #defines, since
// the resource compiler reads this file too.
#ifndef VI36_APP_WIN32_RESOURCES_RESOURCEIDS_H
#define VI36_APP_WIN32_RESOURCES_RESOURCEIDS_H

// The program's icon (16x16 and 32x32). Its number is the lowest, so that
// Explorer and the taskbar show it for the .exe.
#define IDI_PROGRAM 1

// The 16x16 pictures of the windows: only in programs that have windows.
#define IDI_BROWSE 101
#define IDI_PROMPT 102
#define IDI_FOLDER 103
#define IDI_ACCOUNT 104

#endif
