# Watches wait on other processes' writes: run in two shares side by side.
set(shards 2)
