# Each layer is seen by the layers above it through an include root of its own: a folder in the build tree
# holding one link, at the layer's path below the source root, to the layer's folder. "Common/Component.h"
# resolves for whoever links Common, "Packages/World/Zone.h" only inside the World package and
# "creatures/Character.h" only for the client's layers above creatures, in any spelling of the include.
# Tests, tools, fuzzers and benchmarks add the whole source root.
set(VD_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# The root that shows the folder `base`/`path` as `path` in an include.
function(vd_layer_root out base path)
  file(RELATIVE_PATH _name ${CMAKE_SOURCE_DIR} ${base}/${path})
  string(REPLACE "/" "-" _name "${_name}")
  set(_root ${VD_INCLUDE_ROOT}/${_name})
  if(NOT EXISTS ${_root}/${path})
    get_filename_component(_parent ${_root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${base}/${path} ${_root}/${path} SYMBOLIC)
  endif()
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

# A layer's root for a target; __FILE__ of a header found through it names the header by its path below
# the source root, as it would through the source root itself.
function(vd_layer_includes target scope layer)
  vd_layer_root(_root ${CMAKE_SOURCE_DIR} ${layer})
  target_include_directories(${target} ${scope} ${_root})
  target_compile_options(${target} ${scope} -fmacro-prefix-map=${_root}/=)
endfunction()

# A client folder below GameClient/Src, included as "<folder>/<header>" and logged as
# "GameClient/Src/<folder>/<header>".
function(vd_client_layer_includes target scope folder)
  vd_layer_root(_root ${CMAKE_SOURCE_DIR}/GameClient/Src ${folder})
  target_include_directories(${target} ${scope} ${_root})
  target_compile_options(${target} ${scope} -fmacro-prefix-map=${_root}/=GameClient/Src/)
endfunction()
