# The database benchmark compares against SQLite (Debian's libsqlite3-dev).
target_link_libraries(${target} PRIVATE sqlite3)
