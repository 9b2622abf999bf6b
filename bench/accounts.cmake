target_link_libraries(${target} PRIVATE vi36sample)
add_dependencies(${target} vi36dova-cli)
target_compile_definitions(${target} PRIVATE VI36_CLI="$<TARGET_FILE:vi36dova-cli>")
