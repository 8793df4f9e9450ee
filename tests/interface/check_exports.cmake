# Checks that libvs_m11.so exports exactly the symbols of the host interface: every
# entry point and utility as a function (T), M11OverlayId as read-only data
# (R) of 44 bytes, and nothing else.
#   cmake -DLIBRARY=<path to libvs_m11.so> -DNM=<nm> [-DCHECK_SIZES=OFF] -P check_exports.cmake
# (Sizes are not checked in sanitizer builds, whose redzones enlarge the
# symbols of global data.)

set(expected_functions
  VwGetRtns VwGetInfo
  VwStreamOpen VwStreamSection VwStreamRead VwStreamTell VwStreamSeek
  VwGetData VwSetData VwLocalUp VwLocalDown
  VwAllocProc VwFreeProc VwSetUser VwSetSoRtn
  VwStreamClose VwStreamReadRecord VwDoSpecial VwGetSectionData VwSetSectionData
  SODummy
  VwBlockToChar VwCharToBlock vxfilbuf VwCharSeek VwCharTell
  VwBlockRead VwBlockSeek VwBlockTell VwBlockClose VwBlockOpen
  VwCharBlockOpen VwCharBlockClose SUAlloc)
set(expected_data M11OverlayId)

if(NOT LIBRARY OR NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "no library to check: '${LIBRARY}'")
endif()
if(NOT NM)
  set(NM nm)
endif()
if(NOT DEFINED CHECK_SIZES)
  set(CHECK_SIZES ON)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../support/exported_symbols.cmake)
read_exported_symbols("${LIBRARY}" "${NM}" exported)

set(found "${exported_NAMES}")
set(problems "${exported_PROBLEMS}")
foreach(name type size IN ZIP_LISTS exported_NAMES exported_TYPES exported_SIZES)
  list(FIND expected_functions "${name}" fn)
  list(FIND expected_data "${name}" data)
  if(fn GREATER -1)
    if(NOT type STREQUAL "T")
      list(APPEND problems "${name}: type ${type}, expected a function (T)")
    endif()
  elseif(data GREATER -1)
    if(NOT type STREQUAL "R")
      list(APPEND problems "${name}: type ${type}, expected read-only data (R)")
    endif()
    if(CHECK_SIZES AND NOT size STREQUAL "-" AND NOT size MATCHES "^0*2[cC]$")
      list(APPEND problems "${name}: size 0x${size}, expected 44 bytes (one identity record)")
    endif()
  else()
    list(APPEND problems "exported but not in the host interface: ${name} (${type})")
  endif()
endforeach()

foreach(name IN LISTS expected_functions expected_data)
  list(FIND found "${name}" at)
  if(at EQUAL -1)
    list(APPEND problems "missing: ${name}")
  endif()
endforeach()

list(LENGTH found count)
if(problems)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "exported symbols of ${LIBRARY} differ from the host interface:\n  ${text}")
endif()
message(STATUS "${count} exported symbols, exactly those of the host interface")
