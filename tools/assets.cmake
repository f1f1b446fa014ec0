# make_assets paints the committed artwork in assets/ procedurally (no source images).
# Build the `make_assets` target, then run the `regenerate_assets` target or
# `make_assets <output dir>` by hand; the output is the same on every run.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui)

set(PELOMIR_ASSET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/make_assets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/Bird.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/Bird.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/Emblem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/Emblem.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/GalleryArt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/GalleryArt.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/GalleryBadges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/GalleryFestive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/GalleryFrames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/GalleryHats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/GalleryKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/GalleryKit.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/GallerySymbols.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/IcoWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/IcoWriter.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/PaintKit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/PaintKit.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/PaletteImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/PaletteImage.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/PopArtProps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/PopArtProps.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/PopArtSinger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/PopArtSinger.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/RoomBack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/RoomGirl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/RoomParts.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/RoomPhoto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/RoomPhoto.h
  ${CMAKE_CURRENT_LIST_DIR}/assets/RoomSofa.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/ShirtBadge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/assets/ShirtBadge.h
)
add_executable(make_assets ${PELOMIR_ASSET_SOURCES})
target_include_directories(make_assets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(make_assets PRIVATE Qt6::Gui)
if(TARGET pelomir_options)
  target_link_libraries(make_assets PRIVATE pelomir_options)
endif()

add_custom_target(regenerate_assets
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:make_assets> ${CMAKE_CURRENT_LIST_DIR}/../assets
  DEPENDS make_assets
  COMMENT "Painting assets/"
  VERBATIM)
