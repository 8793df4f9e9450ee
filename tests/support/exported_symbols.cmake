# The dynamic symbols a shared library defines, as `nm -D --defined-only -S`
# lists them, for the checks of what a library exports. Sets, in the
# caller's scope, three lists of the same length, one entry a symbol:
#   <prefix>_NAMES  the symbols' names (without a version)
#   <prefix>_TYPES  their nm types (T a function, R read-only data, ...)
#   <prefix>_SIZES  their sizes in hex, "-" where nm gives none
# and <prefix>_PROBLEMS, the lines it could not read.
function(read_exported_symbols library nm prefix)
  execute_process(
    COMMAND "${nm}" -D --defined-only -S "${library}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${nm} failed (${status}): ${errors}")
  endif()
  set(names "")
  set(types "")
  set(sizes "")
  set(problems "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    # "<value> [<size>] <type> <name>[@version]"
    if(NOT line MATCHES "^([0-9a-fA-F]+) +(([0-9a-fA-F]+) +)?([A-Za-z]) +([^ @]+)(@.*)?$")
      list(APPEND problems "unparsed line: ${line}")
      continue()
    endif()
    if(CMAKE_MATCH_3 STREQUAL "")
      list(APPEND sizes "-")
    else()
      list(APPEND sizes "${CMAKE_MATCH_3}")
    endif()
    list(APPEND types "${CMAKE_MATCH_4}")
    list(APPEND names "${CMAKE_MATCH_5}")
  endforeach()
  set(${prefix}_NAMES "${names}" PARENT_SCOPE)
  set(${prefix}_TYPES "${types}" PARENT_SCOPE)
  set(${prefix}_SIZES "${sizes}" PARENT_SCOPE)
  set(${prefix}_PROBLEMS "${problems}" PARENT_SCOPE)
endfunction()
