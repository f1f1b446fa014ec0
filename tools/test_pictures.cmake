# make_test_pictures writes the small pictures in tests/fixtures/ (GIF and BMP bytes by hand,
# CMYK and EXIF JPEGs through libjpeg, TIFF layouts through libtiff). Build the
# `make_test_pictures` target, then run the `regenerate_test_pictures` target or
# `make_test_pictures <output dir>` by hand.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)

add_executable(make_test_pictures ${CMAKE_CURRENT_LIST_DIR}/make_test_pictures.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/raw_test_pictures.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/raw_test_pictures.h)
target_link_libraries(make_test_pictures PRIVATE Qt6::Gui JPEG::JPEG TIFF::TIFF)
if(TARGET pelomir_options)
  target_link_libraries(make_test_pictures PRIVATE pelomir_options)
endif()

add_custom_target(regenerate_test_pictures
  COMMAND $<TARGET_FILE:make_test_pictures> ${CMAKE_CURRENT_LIST_DIR}/../tests/fixtures
  DEPENDS make_test_pictures
  COMMENT "Writing tests/fixtures/"
  VERBATIM)
