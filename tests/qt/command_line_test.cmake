# The desktop program refuses a speed or scale it does not offer, naming the option, before any
# window opens: cmake -DPROGRAM=tivaloren -P this
set(cases
  "--speed;3;--speed: '3' is not a speed"
  "--speed;fast;use 1/4, 1/2, 1, 2, 4 or 8"
  "--scale;4;--scale: Value 4 not in range 1 to 3"
  "--scale;0;--scale")
set(index 0)
list(LENGTH cases count)
while(index LESS count)
  list(SUBLIST cases ${index} 3 one)
  list(GET one 0 option)
  list(GET one 1 value)
  list(GET one 2 expected)
  execute_process(COMMAND ${PROGRAM} ${option} ${value} rom.bin ERROR_VARIABLE err RESULT_VARIABLE status)
  string(FIND "${err}" "${expected}" found)
  if(status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "${option} ${value}: status ${status}, said '${err}'; expected a failure and '${expected}'")
  endif()
  math(EXPR index "${index} + 3")
endwhile()
