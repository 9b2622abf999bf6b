add_dependencies(${target} vi36dova-cli)
target_link_libraries(${target} PRIVATE vi36sample)
