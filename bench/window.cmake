# The window run needs the Qt front end; without it the program is not built.
if(NOT TARGET vi36qt)
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
# The window's dialogs are answered as the GUI tests answer them.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui/DialogScript.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(${target} PRIVATE vi36qt vi36resources vi36sample Qt6::Test)
add_dependencies(${target} vi36dova-cli)
target_compile_definitions(${target} PRIVATE VI36_CLI="$<TARGET_FILE:vi36dova-cli>")
