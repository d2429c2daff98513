# Shared by the mingw-w64 toolchain files; TIVALOREN_MINGW_TRIPLET names the target.
set(CMAKE_C_COMPILER ${TIVALOREN_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TIVALOREN_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${TIVALOREN_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TIVALOREN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc and libstdc++ linked in: the program needs only DLLs that come with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# -O2 rather than -O3: at -O3 GCC 12 reports false -Wrestrict errors inside std::string code.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")
