# The archive a user downloads, made by `cmake --build <build> --target package`: a .tar.gz
# on Linux, a .zip on Windows. Inside one folder named after the archive it holds the
# deliverables, stripped, in the layout that `cmake --install` gives, and beside them the
# install note, the licence and the third-party notices, which only the archive installs
# (component "archive").
if(WIN32)
    set(archive_platform Windows)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME Windows-x64)
else()
    set(archive_platform Linux)
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME Linux-x86_64)
endif()

install(FILES "${CMAKE_CURRENT_LIST_DIR}/packaging/INSTALL-${archive_platform}.txt"
    DESTINATION . RENAME INSTALL.txt COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt"
    DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME Zentravoxv2)
set(CPACK_PACKAGE_VENDOR Ravolt)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL system archive)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
