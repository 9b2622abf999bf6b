target_link_libraries(${target} PRIVATE vi36sample)
