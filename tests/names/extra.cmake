target_link_libraries(${target} PRIVATE vi36sample)
add_dependencies(${target} vi36dova-cli)
