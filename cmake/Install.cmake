# Install rules and packages. Included last from the top-level CMakeLists.txt,
# once the pelomir target exists.
#
#   cmake --install <build> [--prefix /usr]   the program with its desktop files
#   cpack --config <build>/CPackConfig.cmake  pelomir_<version>-1_<arch>.deb on Linux
include(GNUInstallDirs)

# One id names the desktop entry, the AppStream component and the icon. Qt
# gives Wayland the same id, from the organisation domain that main.cpp sets
# (pelomir.example) and the program's name, so the compositor finds the
# entry's name and icon for the window.
set(PELOMIR_APP_ID example.pelomir.pelomir)
set(pelomir_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(pelomir_docdir ${CMAKE_INSTALL_DATADIR}/doc/pelomir)

if(WIN32)
  # A window program with the program icon, its version and a manifest (high-DPI aware,
  # run as the user); tools/windows/stage.sh puts Qt's libraries beside it.
  set_target_properties(pelomir PROPERTIES WIN32_EXECUTABLE ON)
  set(PELOMIR_ICON ${PROJECT_SOURCE_DIR}/assets/pelomir.ico)
  set(PELOMIR_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/pelomir.manifest)
  set(PELOMIR_VERSION_QUAD ${PROJECT_VERSION}.0)
  string(REPLACE . , PELOMIR_VERSION_COMMAS ${PELOMIR_VERSION_QUAD})
  configure_file(${pelomir_packaging}/windows/pelomir.manifest ${PELOMIR_MANIFEST} @ONLY)
  configure_file(${pelomir_packaging}/windows/pelomir.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/pelomir.rc @ONLY)
  target_sources(pelomir PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/pelomir.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/pelomir.rc APPEND PROPERTY
    OBJECT_DEPENDS ${PELOMIR_ICON} ${PELOMIR_MANIFEST})
  string(APPEND CMAKE_RC_FLAGS " -c 65001") # the texts are UTF-8
elseif(APPLE)
  set_target_properties(pelomir PROPERTIES MACOSX_BUNDLE ON
    MACOSX_BUNDLE_BUNDLE_NAME Pelomir
    MACOSX_BUNDLE_GUI_IDENTIFIER ${PELOMIR_APP_ID}
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION})
endif()

install(TARGETS pelomir
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  BUNDLE DESTINATION .)

if(APPLE)
  qt_generate_deploy_app_script(TARGET pelomir OUTPUT_SCRIPT pelomir_deploy
    NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${pelomir_deploy})
endif()
if(WIN32)
  # Loaded at run time (CurlApi), so no deployment script sees it.
  install(IMPORTED_RUNTIME_ARTIFACTS CURL::libcurl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(UNIX AND NOT APPLE)
  install(FILES ${pelomir_packaging}/${PELOMIR_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${pelomir_packaging}/${PELOMIR_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The design files' type (*.pelomir), which the desktop entry opens; shared-mime-info's
  # trigger adds it to the database when the package is installed.
  install(FILES ${pelomir_packaging}/${PELOMIR_APP_ID}.mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${PELOMIR_APP_ID}.xml)
  foreach(size IN ITEMS 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/hicolor/${size}x${size}/apps/pelomir.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${PELOMIR_APP_ID}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png ${pelomir_packaging}/copyright
    DESTINATION ${pelomir_docdir})
  # Beside bin/, it tells the program that it was installed (isInstalledIn()).
  install(FILES ${pelomir_packaging}/installed DESTINATION ${CMAKE_INSTALL_DATADIR}/pelomir)

  # The manual page and the Debian change log go in gzipped at the highest
  # level and without a time stamp, as Debian wants them.
  find_program(PELOMIR_GZIP gzip REQUIRED)
  set(pelomir_gz_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  set(pelomir_gz_files)
  foreach(doc IN ITEMS pelomir.1 changelog.Debian)
    add_custom_command(OUTPUT ${pelomir_gz_dir}/${doc}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pelomir_gz_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${pelomir_packaging}/${doc} ${pelomir_gz_dir}/${doc}
      COMMAND ${PELOMIR_GZIP} -9nf ${pelomir_gz_dir}/${doc}
      DEPENDS ${pelomir_packaging}/${doc}
      COMMENT "Compressing ${doc}"
      VERBATIM)
    list(APPEND pelomir_gz_files ${pelomir_gz_dir}/${doc}.gz)
  endforeach()
  add_custom_target(pelomir_packaging_docs ALL DEPENDS ${pelomir_gz_files})
  install(FILES ${pelomir_gz_dir}/pelomir.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${pelomir_gz_dir}/changelog.Debian.gz DESTINATION ${pelomir_docdir})
  install(FILES ${pelomir_packaging}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelomir)
endif()

# Packages.
set(CPACK_PACKAGE_NAME pelomir)
set(CPACK_PACKAGE_VENDOR "The Pelomir developers")
set(CPACK_PACKAGE_CONTACT "The Pelomir developers <dev@pelomir.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://pelomir.example/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maker of personalised QQ avatar pictures")
set(CPACK_PACKAGE_DESCRIPTION
  "Pelomir fetches the public avatar of a QQ number, or imports a picture\n\
from the disk, lets the user drag a small decorative icon over it, and\n\
saves the result as a sharp JPEG picture. It reads JPG, PNG, BMP, GIF,\n\
TIFF, ICO, WebP, HEIC, AVIF and JPEG XL pictures.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Pelomir)
set(CPACK_STRIP_FILES ON)
if(CMAKE_STRIP AND UNIX AND NOT APPLE)
  set(CPACK_PELOMIR_STRIP ${CMAKE_STRIP})
  set(CPACK_PRE_BUILD_SCRIPTS ${pelomir_packaging}/strip-sections.cmake)
endif()

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from dpkg-shlibdeps; what the program loads at run time
# is named here: the WebP reader, Qt's own texts in Chinese, and a font with
# Chinese characters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl, libjpeg, libtiff, libheif and libjxl are loaded at run time, so shlibdeps cannot
# see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4 (>= 7.85), libjpeg62-turbo, libtiff6, libheif1, libjxl0.7, qt6-image-formats-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
# X11 support is part of libqt6gui6; Wayland sessions run it through
# XWayland without the Wayland plugin. The GTK theme gives GTK desktops their
# own file dialog.
# The desktop's proxy settings are read through GIO (part of libglib2.0-0) with these schemas.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-gtk-platformtheme, gsettings-desktop-schemas")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(APPLE)
  set(CPACK_GENERATOR DragNDrop)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
