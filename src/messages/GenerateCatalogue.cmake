# Turns catalogue.tsv (key TAB Japanese default TAB used-by) into X-macro lines
# MC_ENTRY(Key, "default"). The defaults hold no double quote and no backslash
# other than the \r and \n escapes, which C++ reads as the same characters.
file(STRINGS ${IN} lines ENCODING UTF-8)
set(out "// Generated from data/messages/catalogue.tsv. Do not edit.\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z0-9_]+)\t([^\t]*)\t([0-9,]*)$")
    message(FATAL_ERROR "Bad catalogue line: ${line}")
  endif()
  set(key ${CMAKE_MATCH_1})
  set(text "${CMAKE_MATCH_2}")
  string(APPEND out "MC_ENTRY(${key}, \"${text}\")\n")
endforeach()
file(WRITE ${OUT}.tmp "${out}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
