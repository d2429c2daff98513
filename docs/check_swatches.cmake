# Makes the 16 palette swatches in OUTPUT and compares each with the one in GOLDEN; with the
# environment variable TIVALOREN_UPDATE_GOLDEN set, copies them into GOLDEN instead.
# Called with -DTOOL= -DPNG_COMPARE= -DGOLDEN= -DOUTPUT=.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(COMMAND "${TOOL}" "${OUTPUT}" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "palette-swatches exited with ${status}:\n${errors}")
endif()

set(failures "")
foreach(code RANGE 15)
  if(DEFINED ENV{TIVALOREN_UPDATE_GOLDEN})
    file(MAKE_DIRECTORY "${GOLDEN}")
    file(COPY_FILE "${OUTPUT}/${code}.png" "${GOLDEN}/${code}.png")
    continue()
  endif()
  execute_process(COMMAND "${PNG_COMPARE}" "${GOLDEN}/${code}.png" "${OUTPUT}/${code}.png"
                  RESULT_VARIABLE differ OUTPUT_VARIABLE why ERROR_VARIABLE why)
  if(NOT differ EQUAL 0)
    string(APPEND failures "\n  colour ${code}: ${why}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "the swatches in ${GOLDEN} no longer show the palette "
                      "(TIVALOREN_UPDATE_GOLDEN=1 ctest -R docs.palette rewrites them):${failures}")
endif()
