add_dependencies(${target} qdbtool)
target_compile_definitions(${target} PRIVATE VI36_VERSION="${PROJECT_VERSION}")
target_link_libraries(${target} PRIVATE vi36sample)
