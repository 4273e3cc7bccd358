# Watches wait on other processes' writes: run in two shares side by side.
set(shards 2)
# The release test reads SQLite's own count of the memory it holds.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
