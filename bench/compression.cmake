# LZ4 is the speed reference for the item compressor; only this benchmark links it.
target_link_libraries(${target} PRIVATE lz4)
