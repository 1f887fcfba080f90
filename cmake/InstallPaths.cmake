# The installed paths, worked out from the full install folders so that a
# relative install folder (lying in the prefix) and an absolute one (as
# distributions pass them) give the same answers. Used when configuring,
# when installing (the prefix may change then) and by the install tests.

# <out>: `dir` as a full path: an absolute one as it stands, a relative one
# in `prefix`; normalised, without a trailing slash.
function(quorin_full_install_dir out dir prefix)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${prefix}/${dir}")
  endif()
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "(.)/+$" "\\1" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# <out>: the path from the full folder `fullBindir` to the full path
# `fullTarget`, as a program in bin/ finds its files.
function(quorin_path_from_bin out fullBindir fullTarget)
  cmake_path(RELATIVE_PATH fullTarget BASE_DIRECTORY "${fullBindir}" OUTPUT_VARIABLE relative)
  string(REGEX REPLACE "(.)/+$" "\\1" relative "${relative}")
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()
