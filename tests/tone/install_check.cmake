# Installs the build into a scratch prefix and checks what a user gets: both programs in bin,
# px-beep still ending with its record, a manual page for each in share/man/man1.
#   cmake -DBUILD_DIR=... -DPROGRAM=... -P install_check.cmake
set(prefix "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/px-beep bin/tagliner share/man/man1/px-beep.1 share/man/man1/tagliner.1)
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

function(tail_of file out)
  file(SIZE "${file}" size)
  math(EXPR from "${size} - 129")
  file(READ "${file}" bytes OFFSET ${from} HEX)
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
tail_of("${PROGRAM}" built)
tail_of("${prefix}/bin/px-beep" installed)
string(SUBSTRING "${installed}" 0 12 start)
if(NOT start STREQUAL "1a5341554345" OR NOT installed STREQUAL built)
  message(FATAL_ERROR "the installed px-beep lost its record: ${installed}")
endif()
file(REMOVE_RECURSE "${prefix}")
