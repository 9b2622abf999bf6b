# OpenSSL's SHA-1 is the independent reference the digest is compared with.
# Debian ships no OpenSSL for MinGW: the Windows build leaves that one
# comparison out and keeps the published sample messages and the scrambler.
if(WIN32)
  set_source_files_properties(${folder}/OpenSslComparisonTest.cpp PROPERTIES HEADER_FILE_ONLY ON)
else()
  find_package(OpenSSL REQUIRED)
  target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
endif()
