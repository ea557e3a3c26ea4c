# The build tree lays out a runnable installation under ${VD_STAGE}: programs at its root,
# shared libraries in lib/, component packages in Packages/, scripts and data beside them.
# `cmake --install` copies the same layout.
set(VD_STAGE ${CMAKE_BINARY_DIR}/stage)
set(VD_PACKAGE_DIR "Packages")
file(MAKE_DIRECTORY ${VD_STAGE} ${VD_STAGE}/lib ${VD_STAGE}/${VD_PACKAGE_DIR})

set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# A program of the installation (client, launcher).
function(vd_program target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VD_STAGE}
    BUILD_RPATH "\$ORIGIN/lib"
    INSTALL_RPATH "\$ORIGIN/lib")
  install(TARGETS ${target} RUNTIME DESTINATION .)
endfunction()

# A shared library of the installation (Platform, Common).
function(vd_shared_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${VD_STAGE}/lib
    BUILD_RPATH "\$ORIGIN"
    INSTALL_RPATH "\$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION lib)
endfunction()

# A component package: Packages/<name>.so, loaded at run time by name.
function(vd_package target name)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${VD_STAGE}/${VD_PACKAGE_DIR}
    BUILD_RPATH "\$ORIGIN/../lib"
    INSTALL_RPATH "\$ORIGIN/../lib")
  file(RELATIVE_PATH _layer ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  vd_layer_includes(${target} PRIVATE ${_layer})
  install(TARGETS ${target} LIBRARY DESTINATION ${VD_PACKAGE_DIR})
endfunction()

# Data files copied into the stage (and installed) under the same relative path.
function(vd_stage_files srcdir)
  file(GLOB_RECURSE _files RELATIVE ${srcdir} CONFIGURE_DEPENDS ${srcdir}/*)
  foreach(f IN LISTS _files)
    configure_file(${srcdir}/${f} ${VD_STAGE}/${f} COPYONLY)
    get_filename_component(_d ${f} DIRECTORY)
    install(FILES ${srcdir}/${f} DESTINATION ./${_d})
  endforeach()
endfunction()
