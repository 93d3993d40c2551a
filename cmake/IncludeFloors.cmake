# Reads every #include of the program's folders and fails on one that goes up the
# floors: a file may include its own floor and the floors below it, never one above.
# Run as a test: cmake -DSOURCE_DIR=<repository> -P IncludeFloors.cmake

# Lowest first; folders on one line share a floor and may include one another.
set(floors
  "platform"
  "foundation"
  "document"
  "simulators"
  "database printer import properties encoding facekit"
  "printqueue"
  "view"
  "shell"
)

# The few includes that go up on purpose: "<file or folder prefix> -> <included file>".
set(allowed
  # The outcome type every floor returns: header only, Qt only.
  "platform/ -> foundation/Result.h"
  # The simulated printers build a design's printer block and find faces as the program does.
  "simulators/printersdk/SimDesignLoader.cpp -> printer/settings/PrinterSetupBuilds.h"
  "simulators/printersdk/SdkExportSupport.h -> facekit/FaceKitFinder.h"
)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(index 0)
foreach(floor IN LISTS floors)
  string(REPLACE " " ";" folders "${floor}")
  foreach(folder IN LISTS folders)
    set(floor_of_${folder} ${index})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

set(found "")
set(count 0)
foreach(floor IN LISTS floors)
  string(REPLACE " " ";" folders "${floor}")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        string(REGEX REPLACE "/.*" "" top "${included}")
        if(NOT DEFINED floor_of_${top})
          if(top STREQUAL "tests")
            string(APPEND found "  ${file} -> ${included} (test code in the program)\n")
            math(EXPR count "${count} + 1")
          endif()
          continue()
        endif()
        if(floor_of_${top} LESS_EQUAL floor_of_${folder})
          continue()
        endif()
        set(excused FALSE)
        foreach(rule IN LISTS allowed)
          string(REGEX REPLACE " -> .*" "" from "${rule}")
          string(REGEX REPLACE ".* -> " "" to "${rule}")
          string(FIND "${file}" "${from}" at)
          if(at EQUAL 0 AND included STREQUAL to)
            set(excused TRUE)
          endif()
        endforeach()
        if(NOT excused)
          string(APPEND found "  ${file} -> ${included}\n")
          math(EXPR count "${count} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(count GREATER 0)
  message(FATAL_ERROR "${count} includes go up the floors (${floors}):\n${found}")
endif()
message(STATUS "every include stays on its floor or goes down")
