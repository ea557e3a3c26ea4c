# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(VD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  add_library(vd_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
  link_libraries(vd_sanitizer_defaults)
endif()
if(VD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# __FILE__ names a source by its path below the source root (the error log's "GameClient\Src\frame\WinMain").
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
