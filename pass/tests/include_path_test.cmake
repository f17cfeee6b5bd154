# Holds a library to the headers it may see: none of the folder HIDDEN can
# be found on its include path, nor is any file of it read while its sources
# compile with that path alone.
#
#   cmake -DTARGET_FILE=FILE -DHIDDEN=FOLDER -DCOMPILER=CXX -P include_path_test.cmake
#
# FILE sets `target`, `include_path`, `sources` and `source_dir` (written at
# generation time from the target's properties).

include("${TARGET_FILE}")
file(REAL_PATH "${HIDDEN}" hidden_root)
file(GLOB_RECURSE hidden_headers RELATIVE "${hidden_root}" "${hidden_root}/*.h")
get_filename_component(hidden_name "${hidden_root}" NAME)

function(fail message)
  message(FATAL_ERROR "${target}: ${message}")
endfunction()

# A header can be found as any tail of its path under the source tree:
# "document/qt/x.h", "qt/x.h", "x.h".
foreach(directory IN LISTS include_path)
  foreach(header IN LISTS hidden_headers)
    set(tail "${hidden_name}/${header}")
    while(tail)
      if(EXISTS "${directory}/${tail}")
        file(REAL_PATH "${directory}/${tail}" found)
        if(found STREQUAL "${hidden_root}/${header}")
          fail("its include path finds ${hidden_name}/${header} as \"${tail}\" in ${directory}")
        endif()
      endif()
      string(FIND "${tail}" "/" slash)
      if(slash EQUAL -1)
        break()
      endif()
      math(EXPR slash "${slash} + 1")
      string(SUBSTRING "${tail}" ${slash} -1 tail)
    endwhile()
  endforeach()
endforeach()

set(flags -std=c++20)
foreach(directory IN LISTS include_path)
  list(APPEND flags "-I${directory}")
endforeach()
foreach(source IN LISTS sources)
  if(NOT source MATCHES "\\.cpp$")
    continue()
  endif()
  if(NOT IS_ABSOLUTE "${source}")
    set(source "${source_dir}/${source}")
  endif()
  # Every file but the system's that the source reads, as the compiler finds it.
  execute_process(COMMAND "${COMPILER}" ${flags} -MM "${source}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE dependencies ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    fail("${source} does not compile with its own include path:\n${errors}")
  endif()
  string(REPLACE "\\\n" " " dependencies "${dependencies}")
  string(REGEX REPLACE "^[^:]*:" "" dependencies "${dependencies}")
  separate_arguments(dependencies UNIX_COMMAND "${dependencies}")
  foreach(dependency IN LISTS dependencies)
    file(REAL_PATH "${dependency}" read BASE_DIRECTORY "${source_dir}")
    string(FIND "${read}" "${hidden_root}/" at)
    if(at EQUAL 0)
      fail("${source} reads ${read}")
    endif()
  endforeach()
endforeach()
