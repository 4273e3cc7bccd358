# A table whose entries reach each other in a circle: a -> b -> c -> a.
set(trelin_layers
  "lower: lower"
  "a: lower b"
  "b: c"
  "c: a")
