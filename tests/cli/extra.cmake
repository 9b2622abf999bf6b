add_dependencies(${target} vi36dova-cli)
target_link_libraries(${target} PRIVATE vi36sample)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/cli/ConsoleUi.cpp)
target_compile_definitions(${target} PRIVATE VI36_VERSION="${PROJECT_VERSION}")
