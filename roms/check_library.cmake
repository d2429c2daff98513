# Installs the library (the `library` component) into a scratch prefix and assembles, in a folder
# outside the source tree, a program that copies all three files by name, and the tutorial, whose
# image must equal the one built here.
# Called with -DBUILD= -DASM= -DTUTORIAL= -DTUTORIAL_ROM= -DOUTPUT=.
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --component library --prefix "${OUTPUT}/prefix"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing the library failed:\n${errors}")
endif()
set(library "${OUTPUT}/prefix/share/tivaloren/include")

file(WRITE "${OUTPUT}/elsewhere/uses_library.asm" "       AORG >4000
       B    @FINISH
       COPY 'vdp.asm'
       COPY 'harness.asm'
       COPY 'font.asm'
       END
")
file(COPY "${TUTORIAL}" DESTINATION "${OUTPUT}/elsewhere")
get_filename_component(tutorial_name "${TUTORIAL}" NAME_WE)

foreach(name uses_library ${tutorial_name})
  execute_process(COMMAND "${ASM}" "${OUTPUT}/elsewhere/${name}.asm" -o "${OUTPUT}/elsewhere/${name}.rom" -I "${library}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE errors ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}.asm does not assemble against the installed library ${library}:\n${errors}")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${TUTORIAL_ROM}" "${OUTPUT}/elsewhere/${tutorial_name}.rom"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${tutorial_name}.asm assembled against the installed library differs from ${TUTORIAL_ROM}")
endif()
