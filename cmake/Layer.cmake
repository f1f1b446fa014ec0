# pelomir_layer(<target> <folder> <sources>...)
# A static library of the sources in <folder> (given relative to it), whose headers are
# reachable only as "<folder>/…" through an include tree of its own in the build folder. A
# target sees the headers of exactly the layers it links, so an include across a line that
# the links do not draw fails to build.
function(pelomir_layer target folder)
  add_library(${target} STATIC ${ARGN})
  set(tree ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${tree}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${tree}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${tree}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${tree})
  target_link_libraries(${target} PUBLIC pelomir_options)
endfunction()
