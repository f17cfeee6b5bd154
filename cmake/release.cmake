# A release build, as a distribution makes one: Debian's build flags
# (dpkg-buildflags: hardening, -O2 and debug information, which the package
# strips), and the source and build folders mapped out of the binaries, so
# that two builds of the same sources in different folders give the same
# packages. No tests, no benchmarks.
#
#   cmake -S . -B build-dist -G Ninja -C cmake/release.cmake
#
# Options given after -C still win (-DQUIPSTER_BUILD_TESTS=ON, say).
set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type")
set(CMAKE_CXX_FLAGS_RELEASE
  "-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time -D_FORTIFY_SOURCE=2 -DNDEBUG"
  CACHE STRING "Flags of a release build")
# Bind now as well as read-only relocations; position-independent programs.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Wl,-z,relro,-z,now" CACHE STRING "Link flags of a release build")
set(CMAKE_POSITION_INDEPENDENT_CODE ON CACHE BOOL "Position-independent code")
set(QUIPSTER_REPRODUCIBLE ON CACHE BOOL "Map the source and build folders out of the binaries")
set(QUIPSTER_BUILD_TESTS OFF CACHE BOOL "Build the tests")
set(QUIPSTER_BUILD_BENCHMARKS OFF CACHE STRING "Build the benchmarks")
