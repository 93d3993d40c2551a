# Install rules, included after every folder: the program folder exactly as the build
# lays it out in ${KALVIO_PROGRAM_DIR}, under KALVIO_INSTALL_DIR; a launcher on the
# PATH; the desktop's files (entry, document types, icons) the build lays out in
# ${KALVIO_SHARE_DIR}; the package's documents. The rules follow the built folder and
# the targets writing into it, so a file added there is installed without a rule of its
# own; run-time files a program started from the build folder writes there are left out.

set(KALVIO_INSTALL_DIR "lib/${KALVIO_PACKAGE_NAME}" CACHE STRING
    "Program folder of the installed program, under the install prefix unless absolute")

# Every target of a folder and its sub-folders.
function(kalvio_collect_targets folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subfolders)
    kalvio_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The executables and libraries the build writes into the program folder, installed
# into the same sub-folder (install drops the build's run paths, keeps INSTALL_RPATH).
kalvio_collect_targets(${CMAKE_SOURCE_DIR} all_targets)
foreach(target IN LISTS all_targets)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
  else()
    continue()
  endif()
  if(NOT output OR NOT (output STREQUAL KALVIO_PROGRAM_DIR OR output MATCHES "^${KALVIO_PROGRAM_DIR}/"))
    continue()
  endif()
  file(RELATIVE_PATH folder ${KALVIO_PROGRAM_DIR} ${output})
  install(TARGETS ${target} RUNTIME DESTINATION ${KALVIO_INSTALL_DIR}/${folder}
                            LIBRARY DESTINATION ${KALVIO_INSTALL_DIR}/${folder})
endforeach()

# Everything else of the program folder as it stands when installing: texts, settings,
# templates, pictures, device descriptions. Left out: programs and libraries (the
# targets install them), the default settings file (the copy in the build folder may
# have been edited; the source's default is installed), the sample templates (a run
# from the build folder writes descriptions into them; the shipped ones are installed)
# and what a run from the build folder writes there.
get_property(default_settings GLOBAL PROPERTY KALVIO_DEFAULT_SETTINGS_FILE)
install(FILES ${default_settings} DESTINATION ${KALVIO_INSTALL_DIR} RENAME VANTA_Lumidesk.ini)
install(DIRECTORY ${KALVIO_SHIPPED_DIR}/Templates DESTINATION ${KALVIO_INSTALL_DIR})
set(run_written "")
foreach(file IN LISTS KALVIO_RUN_WRITTEN_FILES)
  string(REPLACE "." "\\\\." file "${file}")
  list(APPEND run_written "${file}")
endforeach()
list(JOIN run_written "|" run_written)
install(CODE "
  set(program_folder \"${KALVIO_INSTALL_DIR}\")
  if(NOT IS_ABSOLUTE \"\${program_folder}\")
    set(program_folder \"\${CMAKE_INSTALL_PREFIX}/\${program_folder}\")
  endif()
  file(GLOB_RECURSE files RELATIVE \"${KALVIO_PROGRAM_DIR}\" \"${KALVIO_PROGRAM_DIR}/*\")
  list(SORT files)
  foreach(file IN LISTS files)
    if(file MATCHES \"^(${run_written})$\" OR file MATCHES \"^Templates/\")
      continue()
    endif()
    file(READ \"${KALVIO_PROGRAM_DIR}/\${file}\" magic LIMIT 4 HEX)
    if(magic STREQUAL \"7f454c46\")
      continue()
    endif()
    get_filename_component(folder \"\${file}\" DIRECTORY)
    # file(INSTALL) puts DESTDIR in front itself.
    file(INSTALL \"${KALVIO_PROGRAM_DIR}/\${file}\" DESTINATION \"\${program_folder}/\${folder}\")
  endforeach()
")

# The mark of an installed program: it writes into its user's folders, and the
# desktop's files below are registered for every user.
file(WRITE ${CMAKE_BINARY_DIR}/install/INSTALLED
     "Laid out by the install rules: the program writes into its users' folders.\n")
install(FILES ${CMAKE_BINARY_DIR}/install/INSTALLED DESTINATION ${KALVIO_INSTALL_DIR})

# The launcher on the PATH: a relative link to the program in its folder (the program
# finds its folder from its own file, not from the link).
install(CODE "
  set(program_folder \"${KALVIO_INSTALL_DIR}\")
  if(NOT IS_ABSOLUTE \"\${program_folder}\")
    set(program_folder \"\${CMAKE_INSTALL_PREFIX}/\${program_folder}\")
  endif()
  file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" \"\${program_folder}/${KALVIO_PACKAGE_NAME}\")
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${KALVIO_PACKAGE_NAME}\")
  message(STATUS \"Installing: \${link} -> \${target}\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
")

# Desktop entry, document types and icons.
install(DIRECTORY ${KALVIO_SHARE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR})

# Installed straight into the system (no DESTDIR, as a package's triggers would): the
# desktop's caches learn the new types.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    foreach(cache mime:update-mime-database applications:update-desktop-database)
      string(REPLACE \":\" \";\" cache \"\${cache}\")
      list(GET cache 0 folder)
      list(GET cache 1 tool)
      # find_program keeps a variable that is already set: each tool is looked up afresh.
      unset(tool_path)
      find_program(tool_path \${tool} NO_CACHE)
      if(tool_path)
        execute_process(COMMAND \${tool_path} \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/\${folder}\")
      endif()
    endforeach()
  endif()
")

# The Debian package of the built program (and the update's installer around it).
add_custom_target(deb
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/package.sh --installer ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/package
  USES_TERMINAL
  COMMENT "The Debian package in ${CMAKE_BINARY_DIR}/package")
# The script signs the installer's bytes as the program defines them.
add_dependencies(deb update-signed-bytes)
