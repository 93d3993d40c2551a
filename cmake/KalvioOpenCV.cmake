# Debian's per-module OpenCV packages carry no CMake or pkg-config files: one imported
# target per module the program uses (kalvio::opencv_core, ..._imgproc, ...).
find_path(KALVIO_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module core imgproc imgcodecs objdetect videoio)
  find_library(KALVIO_OPENCV_${module} opencv_${module})
  if(KALVIO_OPENCV_${module})
    add_library(kalvio::opencv_${module} UNKNOWN IMPORTED)
    set_target_properties(kalvio::opencv_${module} PROPERTIES
        IMPORTED_LOCATION ${KALVIO_OPENCV_${module}}
        INTERFACE_INCLUDE_DIRECTORIES ${KALVIO_OPENCV_INCLUDE})
  endif()
endforeach()
