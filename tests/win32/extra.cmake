# Drives the windows of vi36dova.exe from outside, as a user would.
add_dependencies(${target} vi36dova)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(${target} PRIVATE UNICODE _UNICODE
  VI36_WINDOWS_PROGRAM="$<TARGET_FILE:vi36dova>")
# Generated 3.5 installations, large enough to stop a run half-way.
target_link_libraries(${target} PRIVATE vi36sample user32 gdi32)
# Its cases show windows and send keys on the one display, and wait for the
# program's windows to take the focus: no other test may show windows then.
list(APPEND test_properties RESOURCE_LOCK display)
