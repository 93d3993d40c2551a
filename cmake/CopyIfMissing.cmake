# cmake -DFROM=<file> -DTO=<file> -P CopyIfMissing.cmake: copies FROM to TO only where TO
# is not there (nor a link in its place), so a file the program wrote there stays.
if(NOT EXISTS "${TO}" AND NOT IS_SYMLINK "${TO}")
  get_filename_component(folder "${TO}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${FROM}" "${TO}")
endif()
