// The Windows API as the platform layer's Windows files see it: 8-bit ("A")
// functions only, without the macros that would rename the platform layer's
// own functions (DeleteFile, FormatMessage, ...) to their Windows namesakes.
// Included by src/platform/windows/ alone.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CopyFile
#undef CreateFile
#undef DeleteFile
#undef FormatMessage
#undef MoveFile
