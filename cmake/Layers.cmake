# Each layer is seen by the layers above it through an include root of its own, a folder in the build tree
# holding one link named after the layer, so "Common/Component.h" resolves for whoever links Common while
# "GameClient/..." or "Packages/..." do not. Tests, tools, fuzzers and benchmarks add the whole source root.
set(VD_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

function(vd_layer_includes target scope layer)
  set(_root ${VD_INCLUDE_ROOT}/${layer})
  if(NOT EXISTS ${_root}/${layer})
    file(MAKE_DIRECTORY ${_root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${_root}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${_root})
endfunction()

# Sources named through an include root are logged by their path below the source root too.
foreach(_layer Platform Common Packages launcher)
  add_compile_options(-fmacro-prefix-map=${VD_INCLUDE_ROOT}/${_layer}/=)
endforeach()
