# Test doubles generated from interface headers (named below the source root), so that a new operation
# never breaks a double (tests/support/gen_doubles.py):
#   vd_service_stubs(OUTPUT HEADER...)      class StubX: every operation does nothing, returns zero
#   vd_recording_doubles(OUTPUT HEADER...)  class RecordingX: every operation writes a line to a
#                                           support::CallLog; link vd_test_support for it
function(_vd_test_doubles kind output)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(_script ${CMAKE_SOURCE_DIR}/tests/support/gen_doubles.py)
  set(_deps ${_script})
  foreach(_h IN LISTS ARGN)
    list(APPEND _deps ${CMAKE_SOURCE_DIR}/${_h})
  endforeach()
  get_filename_component(_dir ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND Python3::Interpreter ${_script} ${kind} ${CMAKE_SOURCE_DIR} ${output} ${ARGN}
    DEPENDS ${_deps}
    COMMENT "Generating ${output}"
    VERBATIM)
endfunction()

function(vd_service_stubs output)
  _vd_test_doubles(stubs ${output} ${ARGN})
endfunction()

function(vd_recording_doubles output)
  _vd_test_doubles(recorders ${output} ${ARGN})
endfunction()
