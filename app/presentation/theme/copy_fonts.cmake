# cmake -DSRC=<folder> -DDST=<folder> -P copy_fonts.cmake: copies font files and their licences, if any.
file(GLOB _fonts "${SRC}/*.ttf" "${SRC}/*.otf" "${SRC}/*-OFL.txt")
if(NOT _fonts)
  message(STATUS "No brand fonts in ${SRC} (run scripts/setup.sh); the system fonts will be used")
  return()
endif()
file(MAKE_DIRECTORY "${DST}")
file(COPY ${_fonts} DESTINATION "${DST}")
