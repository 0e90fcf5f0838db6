# make install: the program, its desktop entry, icons and AppStream metainfo.
# make package: a Debian package through CPack with the runtime packages it needs.
include(GNUInstallDirs)

install(TARGETS kickclock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/kickclock.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/de.vandolt.kickclock.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The PNG sizes are rendered from the SVG: rsvg-convert -w N -h N kickclock.svg
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/kickclock.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/kickclock-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kickclock.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kickclock)
set(CPACK_PACKAGE_VENDOR VANDOLT)
set(CPACK_PACKAGE_CONTACT "VANDOLT <info@vandolt.de>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fußballspiele im Video analysieren")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_STRIP_FILES ON)
# libvlc is loaded at run time, Qt's SQL, platform and multimedia plugins too:
# no library scan finds them, so every runtime package is named.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6core6, libqt6gui6, libqt6widgets6, libqt6sql6, libqt6sql6-sqlite, libqt6xml6, \
libqt6printsupport6, libqt6multimedia6, libqt6multimediawidgets6, qt6-qpa-plugins, \
libvlc5, vlc-plugin-base, vlc-plugin-video-output, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, \
libcurl4, libgsf-1-114, libxlsxwriter4, libsqlite3-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-odbc, odbc-mariadb, adwaita-icon-theme")
include(CPack)
