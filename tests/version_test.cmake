# Every program prints the project's one version number: cmake -DEXPECTED=0.02 -DPROGRAMS="a;b" -P this
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${program} --version OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(REGEX MATCH "[0-9]+\\.[0-9]+" number "${out}")
  if(NOT status EQUAL 0 OR NOT number STREQUAL EXPECTED)
    message(FATAL_ERROR "${program} --version printed '${out}${err}' (status ${status}); expected ${EXPECTED}")
  endif()
endforeach()
