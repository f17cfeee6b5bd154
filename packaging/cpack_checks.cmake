# Read by cpack before it makes the Debian packages (CPACK_PROJECT_CONFIG_FILE).
#
# Without dpkg-shlibdeps, or without `file`, which tells cpack which files are
# programs, the packages would come out without their libraries' dependencies:
# they would install and not run. So cpack stops here with the reason.
#
# The packages' files and archives are dated SOURCE_DATE_EPOCH; when it is not
# set, the date of the changelog's newest entry stands for it, so that the
# same sources make byte-identical packages.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(_missing "")
foreach(_tool IN ITEMS file dpkg-shlibdeps)
  # On the PATH, which is where cpack and dpkg-shlibdeps run the tools.
  find_program(_found_${_tool} ${_tool} NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
  if(NOT _found_${_tool})
    list(APPEND _missing ${_tool})
  endif()
endforeach()
if(_missing)
  list(JOIN _missing " and " _missing)
  message(FATAL_ERROR
    "cannot make the Debian packages without ${_missing}, which work out the packages' "
    "dependencies: install the packages file and dpkg-dev (scripts/setup-debian package)")
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_QUIPSTER_CHANGELOG_EPOCH}")
endif()
