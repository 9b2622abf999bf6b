# vi36_windows_resources(<target> DESCRIPTION <text> [WINDOWS])
#
# Gives a Windows program its resources: the manifest (common controls 6,
# per-monitor DPI awareness, no elevation), a version resource made from the
# project's version, and the program's icon. WINDOWS adds the pictures that
# the windows show (src/app/win32/resources/ResourceIds.h numbers them; the
# program's sources may include that header). Does nothing outside Windows,
# so it can be called unconditionally.
#
# The icons are made from the Qt front end's pictures by scripts/make-icons.sh.
include_guard(GLOBAL)

# The resource compiler (the toolchain names windres); enabled here, at file
# scope, where CMake allows it.
if(WIN32)
  enable_language(RC)
endif()

set(VI36_WINDOWS_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/src/app/win32/resources)

function(vi36_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWS" "DESCRIPTION" "")
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "vi36_windows_resources(${target}): DESCRIPTION is required")
  endif()

  # Windows versions have four numbers; missing ones are 0.
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," VI36_RC_VERSION_COMMAS)
  list(JOIN numbers "." VI36_RC_VERSION_DOTS)

  set(VI36_RC_NAME ${target})
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(output_name)
    set(VI36_RC_NAME ${output_name})
  endif()
  set(VI36_RC_FILENAME ${VI36_RC_NAME}.exe)
  set(VI36_RC_DESCRIPTION ${arg_DESCRIPTION})
  set(VI36_RC_DIR ${VI36_WINDOWS_RESOURCES_DIR})
  set(VI36_RC_WINDOW_ICONS "")
  if(arg_WINDOWS)
    foreach(name browse prompt folder account)
      string(TOUPPER ${name} id)
      string(APPEND VI36_RC_WINDOW_ICONS "IDI_${id} ICON \"${VI36_WINDOWS_RESOURCES_DIR}/${name}.ico\"\n")
    endforeach()
  endif()

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(VI36_RC_MANIFEST ${out}/${VI36_RC_NAME}.exe.manifest)
  configure_file(${VI36_WINDOWS_RESOURCES_DIR}/program.manifest.in ${VI36_RC_MANIFEST} @ONLY)
  configure_file(${VI36_WINDOWS_RESOURCES_DIR}/program.rc.in ${out}/${VI36_RC_NAME}.rc @ONLY)

  target_sources(${target} PRIVATE ${out}/${VI36_RC_NAME}.rc)
  # windres finds ResourceIds.h here; the C++ sources may include it as well.
  target_include_directories(${target} PRIVATE ${VI36_WINDOWS_RESOURCES_DIR})
  # The script is rebuilt when the manifest or an icon changes.
  file(GLOB icons ${VI36_WINDOWS_RESOURCES_DIR}/*.ico)
  set_source_files_properties(${out}/${VI36_RC_NAME}.rc TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${VI36_RC_MANIFEST};${icons};${VI36_WINDOWS_RESOURCES_DIR}/ResourceIds.h")
endfunction()
