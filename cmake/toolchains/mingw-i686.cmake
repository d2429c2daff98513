# Cross build for 32-bit Windows with mingw-w64 (Debian's g++-mingw-w64-i686).
# The win32 thread model: the program uses Win32 threads, and a static link then needs no DLL
# beyond the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TIVALOREN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
