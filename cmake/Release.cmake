# The release: the desktop entry in the program folder, and the archive of the whole folder.
#
# The folder holds shutterhand.desktop, its icon and install-desktop-entry, which registers the folder's
# program in the user's application menu; nothing registers it by itself.
#
# `cmake --build <build> --target package` packs the program folder as `cmake --install` stages it into
# shutterhand-VERSION-linux-ARCH.tar.gz, whose one top folder of the same name is the program folder. Build
# it from a Release build without tests (see the README).

set(_desktop ${PROJECT_SOURCE_DIR}/delivery/desktop)
install(FILES ${_desktop}/shutterhand.desktop ${_desktop}/shutterhand.svg DESTINATION .)
install(PROGRAMS ${_desktop}/install-desktop-entry DESTINATION .)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME shutterhand)
set(CPACK_PACKAGE_VENDOR "Shutterhand")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" _platform)
set(CPACK_PACKAGE_FILE_NAME "shutterhand-${PROJECT_VERSION}-${_platform}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# Only the program folder: the tests, fuzzers and benchmarks install nothing, and no source archive is made.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
