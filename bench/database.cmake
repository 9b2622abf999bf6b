# The database benchmark compares against SQLite and LMDB (Debian's
# libsqlite3-dev and liblmdb-dev).
target_link_libraries(${target} PRIVATE sqlite3 lmdb)
