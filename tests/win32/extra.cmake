# Drives the windows of vi36dova.exe from outside, as a user would.
add_dependencies(${target} vi36dova)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(${target} PRIVATE UNICODE _UNICODE
  VI36_WINDOWS_PROGRAM="$<TARGET_FILE:vi36dova>")
target_link_libraries(${target} PRIVATE user32 gdi32)
