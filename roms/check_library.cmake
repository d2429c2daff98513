# Installs the assembler and its library (as the whole project's install does) into a scratch prefix
# that is not the configured one and, from a folder outside the source tree, assembles with the
# installed tivaloren-asm (no -I) a program that copies all three library files by name, and the
# tutorial, whose image must equal the one built here. The installed program must find its library
# from its own place and say so in --help.
# Called with -DBUILD= -DTUTORIAL= -DTUTORIAL_ROM= -DOUTPUT=.
file(REMOVE_RECURSE "${OUTPUT}")
set(prefix "${OUTPUT}/prefix")
foreach(component assembler library)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --component ${component} --prefix "${prefix}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "installing the ${component} into ${prefix} failed:\n${errors}")
  endif()
endforeach()
set(asm "${prefix}/bin/tivaloren-asm")
set(library "${prefix}/share/tivaloren/include")

execute_process(COMMAND "${asm}" --help RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE help)
string(REGEX REPLACE "[ \n]+" " " help "${help}")
string(FIND "${help}" "${library} comes last" named)
if(NOT status EQUAL 0 OR named EQUAL -1)
  message(FATAL_ERROR "${asm} --help does not name its library folder ${library}:\n${help}")
endif()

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
  execute_process(COMMAND "${asm}" "${name}.asm" -o "${name}.rom" WORKING_DIRECTORY "${OUTPUT}/elsewhere"
                  RESULT_VARIABLE status OUTPUT_VARIABLE errors ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}.asm does not assemble with the installed ${asm}:\n${errors}")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${TUTORIAL_ROM}" "${OUTPUT}/elsewhere/${tutorial_name}.rom"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${tutorial_name}.asm assembled with the installed assembler differs from ${TUTORIAL_ROM}")
endif()
