# Do-nothing implementations of component interfaces for the test doubles, generated from the
# interface headers (named below the source root) so that a new operation never breaks a double.
function(vd_service_stubs output)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(_script ${CMAKE_SOURCE_DIR}/tests/client/gen_stubs.py)
  set(_deps ${_script})
  foreach(_h IN LISTS ARGN)
    list(APPEND _deps ${CMAKE_SOURCE_DIR}/${_h})
  endforeach()
  get_filename_component(_dir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND Python3::Interpreter ${_script} ${CMAKE_SOURCE_DIR} ${output} ${ARGN}
    DEPENDS ${_deps}
    COMMENT "Generating ${output}"
    VERBATIM)
endfunction()
