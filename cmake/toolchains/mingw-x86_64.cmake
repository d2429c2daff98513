# Cross build for 64-bit Windows with mingw-w64 (Debian's g++-mingw-w64-x86-64); the same program,
# run under wine64 by the UI test.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TIVALOREN_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
