# Every target of ours goes through sx_target_defaults so that warnings stay errors
# and the sanitizer build covers all of it.
add_library(sx_defaults INTERFACE)
target_compile_options(sx_defaults INTERFACE
  -Wall -Wextra -Wpedantic -Werror $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor
  -Wno-missing-field-initializers)
# gcc 12 at -O3 (the benchmarks' build) reports an overlapping copy inside libstdc++'s
# std::string operator+ wherever a literal is prepended (its bug 105329); the warning
# says nothing about our code there, so it stays a warning, not an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(sx_defaults INTERFACE -Wno-error=restrict)
endif()
if(SX_SANITIZE)
  target_compile_options(sx_defaults INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(sx_defaults INTERFACE -fsanitize=address,undefined)
endif()

# Build-only: the warning set and the sanitizer flags stay with our own targets and never
# reach a program built on the installed libraries.
function(sx_target_defaults target)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:sx_defaults>)
endfunction()
