# cmake/packaging.cmake -- what a user installs: install rules, the Debian package (Linux) and the zip (Windows)
#
# Linux, `cmake --install BUILD --prefix P` or the .deb (prefix /usr):
#   P/bin/velkarin                        launcher: starts the program in P/share/velkarin
#   P/games/velkarin                      a link to it, where Debian keeps games
#   P/lib/velkarin/velkarin               the program (architecture-dependent)
#   P/lib/velkarin/velkarin-mode-watcher  its helper that puts the user's display mode back
#   P/share/velkarin/data/*.bmp           its two pictures, read relative to the working directory
#   P/share/applications/velkarin.desktop, P/share/icons/hicolor/NxN/apps/velkarin.png,
#   P/share/metainfo/<id>.metainfo.xml, P/share/man/man6/velkarin.6.gz,
#   P/share/doc/velkarin/{copyright,changelog.gz}
#   `cmake --build BUILD --target package` makes velkarin_<version>_amd64.deb.
# Windows (MinGW build): velkarin.exe carries the icon, a version record and a
# manifest; `cmake --build BUILD --target package` makes velkarin-<version>-win64.zip
# holding velkarin.exe, data/, LICENSE and README.txt, and the installer
# velkarin-<version>-win64.exe (NSIS) that puts the same files in
# Program Files\Velkarin with a Start-menu shortcut and an uninstaller.
# (win64 and the manifest's amd64 follow the processor the build is for.)

set(VELKARIN_MAINTAINER "The Velkarin developers <velkarin@example.org>")
set(VELKARIN_APP_ID org.example.velkarin)
set(packagingSource ${CMAKE_SOURCE_DIR}/packaging)
set(packagingBuild ${CMAKE_BINARY_DIR}/packaging)

set(CPACK_PACKAGE_NAME velkarin)
set(CPACK_PACKAGE_VENDOR "The Velkarin developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fly through a field of spinning cubes in fog")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # The names Windows gives the processor: the manifest's processorArchitecture
  # and the platform in the packages' names.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(VELKARIN_WINDOWS_ARCHITECTURE amd64)
    set(VELKARIN_WINDOWS_PLATFORM win64)
    set(VELKARIN_PROGRAM_FILES "$PROGRAMFILES64")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|ARM64|arm64)$")
    set(VELKARIN_WINDOWS_ARCHITECTURE arm64)
    set(VELKARIN_WINDOWS_PLATFORM arm64)
    set(VELKARIN_PROGRAM_FILES "$PROGRAMFILES64")
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    set(VELKARIN_WINDOWS_ARCHITECTURE x86)
    set(VELKARIN_WINDOWS_PLATFORM win32)
    set(VELKARIN_PROGRAM_FILES "$PROGRAMFILES")
  else()
    message(FATAL_ERROR "No Windows name for the processor ${CMAKE_SYSTEM_PROCESSOR}")
  endif()

  # The resources: the icon that Explorer shows, the version record of the
  # file's properties, and the manifest the loader reads.
  enable_language(RC)
  set(VELKARIN_ICON_FILE ${packagingSource}/icons/velkarin.ico)
  set(VELKARIN_MANIFEST_FILE ${packagingBuild}/velkarin.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/platform/win32/velkarin.manifest.in ${VELKARIN_MANIFEST_FILE} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/platform/win32/velkarin.rc.in ${packagingBuild}/velkarin.rc @ONLY)
  target_sources(velkarin PRIVATE ${packagingBuild}/velkarin.rc)
  set_source_files_properties(${packagingBuild}/velkarin.rc PROPERTIES
    OBJECT_DEPENDS "${VELKARIN_ICON_FILE};${VELKARIN_MANIFEST_FILE}")

  # The zip: what a Windows user unzips and double-clicks, in one folder.
  configure_file(${packagingSource}/README-windows.txt.in ${packagingBuild}/README.txt @ONLY)
  install(TARGETS velkarin RUNTIME DESTINATION .)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${packagingBuild}/README.txt DESTINATION .)
  set(CPACK_PACKAGE_FILE_NAME velkarin-${PROJECT_VERSION}-${VELKARIN_WINDOWS_PLATFORM})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_GENERATOR ZIP)

  # The installer, when Debian's nsis is there: Program Files\Velkarin, a
  # Start-menu shortcut, an entry in the installed programs, and /S for a
  # silent run, all of which NSIS's own template gives.
  find_program(VELKARIN_MAKENSIS makensis)
  if(VELKARIN_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
    set(CPACK_NSIS_EXECUTABLE ${VELKARIN_MAKENSIS})
    set(CPACK_NSIS_INSTALL_ROOT "${VELKARIN_PROGRAM_FILES}")
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Velkarin)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Velkarin)
    set(CPACK_NSIS_PACKAGE_NAME Velkarin)
    set(CPACK_NSIS_DISPLAY_NAME Velkarin)
    set(CPACK_NSIS_MUI_ICON ${VELKARIN_ICON_FILE})
    set(CPACK_NSIS_MUI_UNIICON ${VELKARIN_ICON_FILE})
    set(CPACK_NSIS_INSTALLED_ICON_NAME velkarin.exe)
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    # The program reads data\ relative to the folder it starts in, and a
    # shortcut starts in the output folder of the moment it is made: the
    # install's own folder, not the data\ folder NSIS wrote last.
    set(CPACK_NSIS_CREATE_ICONS_EXTRA "  SetOutPath '$INSTDIR'
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\Velkarin.lnk' '$INSTDIR\\velkarin.exe'")
    set(CPACK_NSIS_DELETE_ICONS_EXTRA "  Delete '$SMPROGRAMS\\$MUI_TEMP\\Velkarin.lnk'")
    # NSIS's own uninstall removes our key but leaves the vendor's key above it, empty.
    set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "  DeleteRegKey SHCTX 'Software\\${CPACK_PACKAGE_VENDOR}\\Velkarin'
  DeleteRegKey /ifempty SHCTX 'Software\\${CPACK_PACKAGE_VENDOR}'")
  else()
    message(STATUS "The Windows installer is left out: it needs makensis (Debian's nsis)")
  endif()
  include(CPack)
  return()
endif()

# The program is architecture-dependent and lives in lib/; its pictures are
# not and live in share/. The launcher joins them.
set(VELKARIN_PROGRAM_DIR lib/velkarin)
set(VELKARIN_DATA_PARENT share/velkarin)
install(TARGETS velkarin velkarin-mode-watcher RUNTIME DESTINATION ${VELKARIN_PROGRAM_DIR})
# Relocations are resolved at start and then made read-only, as Debian builds programs.
target_link_options(velkarin PRIVATE -Wl,-z,relro -Wl,-z,now)
target_link_options(velkarin-mode-watcher PRIVATE -Wl,-z,relro -Wl,-z,now)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data DESTINATION ${VELKARIN_DATA_PARENT})
configure_file(${packagingSource}/velkarin.sh.in ${packagingBuild}/velkarin @ONLY)
install(PROGRAMS ${packagingBuild}/velkarin DESTINATION bin)
# Debian keeps games in games/, which only users' PATH holds; bin/ serves
# everyone else (root, scripts), so games/ has a link to the one launcher.
file(CREATE_LINK ../bin/velkarin ${packagingBuild}/games-velkarin SYMBOLIC)
install(FILES ${packagingBuild}/games-velkarin DESTINATION games RENAME velkarin)

install(FILES ${packagingSource}/velkarin.desktop DESTINATION share/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${packagingSource}/icons/velkarin-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME velkarin.png)
endforeach()
configure_file(${packagingSource}/velkarin.metainfo.xml.in
  ${packagingBuild}/${VELKARIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packagingBuild}/${VELKARIN_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The manual page and the changelog go compressed, as Debian keeps them;
# -n leaves out the name and time, so the same text gives the same bytes.
find_program(VELKARIN_GZIP gzip REQUIRED)
configure_file(${packagingSource}/velkarin.6.in ${packagingBuild}/velkarin.6 @ONLY)
configure_file(${packagingSource}/changelog.in ${packagingBuild}/changelog @ONLY)
add_custom_command(OUTPUT ${packagingBuild}/velkarin.6.gz ${packagingBuild}/changelog.gz
  COMMAND ${VELKARIN_GZIP} -9nkf ${packagingBuild}/velkarin.6 ${packagingBuild}/changelog
  DEPENDS ${packagingBuild}/velkarin.6 ${packagingBuild}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(packaging_documents ALL DEPENDS ${packagingBuild}/velkarin.6.gz ${packagingBuild}/changelog.gz)
install(FILES ${packagingBuild}/velkarin.6.gz DESTINATION share/man/man6)
install(FILES ${packagingBuild}/changelog.gz DESTINATION share/doc/velkarin)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/velkarin RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELKARIN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program loads SDL itself once its start question is shown, and SDL opens
# libGL.so.1 for its GL windows, both at run time, where the computed
# dependencies cannot see them; libgl1 brings Mesa's drivers with it. 2.0.18
# is the first SDL with every function the program calls (SDL_GetTicks64). On
# a Wayland session SDL's window has a title bar and a close button only when
# libdecor finds its drawing plugin, which libdecor itself merely recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.18), libgl1, libdecor-0-plugin-1-cairo")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION
  "A small interactive 3D demo: a field of 64 textured, lit crates that spin
about their vertical axes in grey distance fog, which you fly through with
the mouse and the keyboard. It is drawn with the OpenGL 1.1 fixed-function
pipeline and runs fullscreen at 800 x 600 or in a window.")
include(CPack)
