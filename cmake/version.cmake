# One source of the version: the project's VERSION, written into a header that every program includes
# as "tivaloren_version.h" through the tivaloren_version target.
if(PROJECT_VERSION_MINOR LESS 10)
  set(TIVALOREN_VERSION_NUMBER "${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR}")
else()
  set(TIVALOREN_VERSION_NUMBER "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/tivaloren_version.h @ONLY)
add_library(tivaloren_version INTERFACE)
target_include_directories(tivaloren_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
