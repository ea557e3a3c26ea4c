# The generated test doubles' CMake functions live with the test support library.
include(${CMAKE_CURRENT_LIST_DIR}/../tests/support/Doubles.cmake)
