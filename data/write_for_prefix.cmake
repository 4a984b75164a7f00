# SPDX-License-Identifier: MIT
# Run by `cmake --install`: writes the files that name installed files by their full path (the
# desktop entry's Exec, the paths in the man pages) for the prefix this install is for, the one
# given to `cmake --install --prefix` or else the configured one.
# Set before it: TEMPLATES (the .in files), OUT_DIR, DATADIR and LIBEXECDIR (GNUInstallDirs' own,
# relative to the prefix or absolute), PROJECT_VERSION.
function(full_install_dir dir out)  # full_install_dir(DIR OUT): DIR under the install's prefix
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

full_install_dir("${DATADIR}" full_datadir)
full_install_dir("${LIBEXECDIR}" full_libexecdir)
set(GLYPH13_FULL_DEFAULTS "${full_datadir}/glyph13/defaults")
set(GLYPH13_FULL_LAUNCHER "${full_libexecdir}/glyph13/glyph13-launch")
foreach(template ${TEMPLATES})
  get_filename_component(name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  configure_file("${template}" "${OUT_DIR}/${name}" @ONLY)
endforeach()
