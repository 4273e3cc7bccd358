# Run in two shares side by side: the threaded and cross-process tests are long.
set(shards 2)
