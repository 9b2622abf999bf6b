target_compile_definitions(${target} PRIVATE VI36_VERSION="${PROJECT_VERSION}")
