# The end of a check of the tree: fails listing what it found, one per line, under
# `heading`, or says `passed`.
#   trelin_check_report("${failures}" "heading" "what holds")
function(trelin_check_report failures heading passed)
  if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "${heading}:\n  ${text}")
  endif()
  message(STATUS "${passed}")
endfunction()
