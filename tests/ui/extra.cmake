# Generated 3.5 installations to convert.
target_link_libraries(${target} PRIVATE vi36sample)
