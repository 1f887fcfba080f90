# The installed paths for relative install folders (in the prefix) and
# absolute ones (as distributions pass them), and an install record and
# uninstall round trip for both in a prefix whose name holds a space: what
# the install made goes, what was there before stays.
#
#   cmake -DSOURCE=<source tree> -P check_install_paths.cmake
include(${SOURCE}/cmake/InstallPaths.cmake)

function(expect what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}: \"${actual}\", not \"${expected}\"")
  endif()
endfunction()

# prefix | bindir | libdir | datadir | the program | plug-in from bin | data from bin
set(cases
  "/usr/local|bin|lib|share|/usr/local/bin/quorin|../lib/quorin|../share/quorin"
  "/opt/a b/|bin/|lib|share|/opt/a b/bin/quorin|../lib/quorin|../share/quorin"
  "/usr|/usr/bin|/usr/lib/x86_64-linux-gnu|/usr/share|/usr/bin/quorin|../lib/x86_64-linux-gnu/quorin|../share/quorin"
  "/usr/local|/usr/local/bin|lib|/usr/local/share|/usr/local/bin/quorin|../lib/quorin|../share/quorin"
  "/usr/local|/opt/q/bin|lib|share|/opt/q/bin/quorin|../../../usr/local/lib/quorin|../../../usr/local/share/quorin")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 prefix)
  list(GET fields 1 bindir)
  list(GET fields 2 libdir)
  list(GET fields 3 datadir)
  list(GET fields 4 program)
  list(GET fields 5 libFromBin)
  list(GET fields 6 dataFromBin)
  quorin_full_install_dir(fullBin "${bindir}" "${prefix}")
  quorin_full_install_dir(fullLib "${libdir}" "${prefix}")
  quorin_full_install_dir(fullData "${datadir}" "${prefix}")
  expect("${case}: the program" "${fullBin}/quorin" "${program}")
  quorin_path_from_bin(fromBin "${fullBin}" "${fullLib}/quorin")
  expect("${case}: the plug-in from bin" "${fromBin}" "${libFromBin}")
  quorin_path_from_bin(fromBin "${fullBin}" "${fullData}/quorin")
  expect("${case}: the data from bin" "${fromBin}" "${dataFromBin}")
endforeach()

# The round trip, with the install folders relative and absolute.
string(RANDOM LENGTH 8 tag)
set(work "/tmp/quorin install paths ${tag}")
foreach(kind relative absolute)
  file(REMOVE_RECURSE "${work}")
  set(CMAKE_INSTALL_PREFIX "${work}/a prefix")
  set(build "${work}/build")
  file(MAKE_DIRECTORY "${build}" "${CMAKE_INSTALL_PREFIX}/share/applications")
  # Someone else's entry, there before the install.
  file(WRITE "${CMAKE_INSTALL_PREFIX}/share/applications/other.desktop" "x")
  set(dirs bin lib/quorin share/quorin share/applications share/icons/hicolor/scalable/apps)
  if(kind STREQUAL "absolute")
    list(TRANSFORM dirs PREPEND "${CMAKE_INSTALL_PREFIX}/")
  endif()
  set(QUORIN_INSTALL_DIRS "${dirs}")
  set(QUORIN_FOLDERS_FILE "${build}/install_folders.txt")
  include(${SOURCE}/cmake/NoteInstallFolders.cmake)
  # A second install into the same prefix keeps what the first one noted.
  include(${SOURCE}/cmake/NoteInstallFolders.cmake)
  set(manifest "")
  foreach(file bin/quorin lib/quorin/libzelbex.so "share/quorin/Species&Breeds.txt"
               share/applications/quorin.desktop share/icons/hicolor/scalable/apps/quorin.svg)
    file(WRITE "${CMAKE_INSTALL_PREFIX}/${file}" "x")
    string(APPEND manifest "${CMAKE_INSTALL_PREFIX}/${file}\n")
  endforeach()
  file(WRITE "${build}/install_manifest.txt" "${manifest}")

  set(QUORIN_BUILD_DIR "${build}")
  include(${SOURCE}/cmake/Uninstall.cmake)
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${CMAKE_INSTALL_PREFIX}" "${CMAKE_INSTALL_PREFIX}/*")
  list(SORT left)
  expect("${kind}: left after the uninstall" "${left}" "share;share/applications;share/applications/other.desktop")
endforeach()
file(REMOVE_RECURSE "${work}")
message(STATUS "installed paths hold for relative and absolute install folders")
