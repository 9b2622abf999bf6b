# OpenSSL's SHA-1 is the independent reference the digest tests compare with.
find_package(OpenSSL REQUIRED)
target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
