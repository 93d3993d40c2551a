# Language packs: loadable modules named uitext_<code> that hold nothing but one
# compiled translation as a Qt resource (":/i18n/uitext_<code>.qm").
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

# kalvio_add_language_pack(<code> <ts file> OUTPUT_DIRECTORY <dir>)
function(kalvio_add_language_pack code ts_file)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "" ${ARGN})
  set(target uitext_${code})
  set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_qm)
  add_library(${target} MODULE)
  set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  get_filename_component(ts_name ${ts_file} NAME_WE)
  if(NOT ts_name STREQUAL target)
    message(FATAL_ERROR "The translation of ${target} must be named ${target}.ts")
  endif()
  set_source_files_properties(${ts_file} PROPERTIES OUTPUT_LOCATION ${qm_dir})
  qt6_add_lrelease(${target} TS_FILES ${ts_file} QM_FILES_OUTPUT_VARIABLE qm_files
                   OPTIONS -silent)
  qt6_add_resources(${target} ${target}_translation PREFIX /i18n BASE ${qm_dir} FILES ${qm_files})
  target_link_libraries(${target} PRIVATE Qt6::Core)
endfunction()

# Writes the English translation of a translation file: every text translated by its
# own source, so the English pack carries every string the other packs carry.
function(kalvio_write_english_translation from_ts to_ts)
  file(READ ${from_ts} content)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from_ts})
  string(REPLACE ";" "@KALVIO_SEMICOLON@" content "${content}")
  string(REGEX REPLACE "language=\"[^\"]*\"" "language=\"en\"" content "${content}")
  string(REPLACE "</message>" "</message>;" parts "${content}")
  set(out "")
  foreach(part IN LISTS parts)
    if(part MATCHES "<source>([^<]*)</source>")
      string(REPLACE "\\" "\\\\" source "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "<translation[^>]*>[^<]*</translation>|<translation[^>]*/>"
             "<translation>${source}</translation>" part "${part}")
    endif()
    string(APPEND out "${part}")
  endforeach()
  string(REPLACE "@KALVIO_SEMICOLON@" ";" out "${out}")
  file(WRITE ${to_ts}.new "${out}")
  file(COPY_FILE ${to_ts}.new ${to_ts} ONLY_IF_DIFFERENT)
  file(REMOVE ${to_ts}.new)
endfunction()
