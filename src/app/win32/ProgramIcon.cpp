#include "app/win32/ProgramIcon.h"

#include "app/win32/Dpi.h"

namespace app::win32 {

HICON LoadProgramIcon(int id, int designSize) {
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, Scale(designSize), Scale(designSize),
                                         LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace app::win32
