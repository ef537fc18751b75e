# feldo.exe's version resource, and the Windows release archive: `cpack` in
# the windows preset's build tree (build/windows) writes
# feldo-<version>-win64.zip there ("-" for a "~" in the version), whose one
# folder holds feldo.exe (stripped) and its documents
# (packaging/windows-docs.cmake). `cmake --install` lays out the same folder
# under its prefix.

# The version resource: the build's version, numbered for Windows and marked
# as a pre-release when it is one, and the copyright line of LICENSE.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE FELDO_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT FELDO_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no copyright line for feldo.exe's version resource")
endif()
if(FELDO_PRERELEASE)
  set(FELDO_VERSION_FLAGS VS_FF_PRERELEASE)
else()
  set(FELDO_VERSION_FLAGS 0)
endif()
set(FELDO_FILE_DESCRIPTION "feldo: ${PROJECT_DESCRIPTION}")
# The application manifest, which the resource script takes in: its
# version is the four numbers of the version resource.
string(REPLACE "," "." FELDO_MANIFEST_VERSION "${FELDO_VERSION_NUMBERS}")
set(FELDO_MANIFEST ${PROJECT_BINARY_DIR}/feldo.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/feldo.exe.manifest.in ${FELDO_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/feldo.rc.in ${PROJECT_BINARY_DIR}/feldo.rc @ONLY)
# Compiled by windres on its own, as the compile options of the C++ sources
# are no windres options.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/feldo_rc.o
  COMMAND ${CMAKE_RC_COMPILER} --input-format=rc --output-format=coff
    -i ${PROJECT_BINARY_DIR}/feldo.rc -o ${PROJECT_BINARY_DIR}/feldo_rc.o
  DEPENDS ${PROJECT_BINARY_DIR}/feldo.rc ${FELDO_MANIFEST}
  COMMENT "Compiling feldo.exe's version resource"
  VERBATIM)
target_sources(feldo PRIVATE ${PROJECT_BINARY_DIR}/feldo_rc.o)

# The documents, made at build time.
find_program(FELDO_GROFF groff)
if(NOT FELDO_GROFF)
  message(FATAL_ERROR "groff is needed for the manual page as text (sh tools/install-deps.sh windows)")
endif()
set(FELDO_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
set(FELDO_WINDOWS_DOCS ${FELDO_DOC_DIR}/LICENSE.txt ${FELDO_DOC_DIR}/README.md
  ${FELDO_DOC_DIR}/CHANGELOG.md ${FELDO_DOC_DIR}/MANUAL.txt)
add_custom_command(OUTPUT ${FELDO_WINDOWS_DOCS}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DMANUAL=${PROJECT_BINARY_DIR}/man/feldo.1 -DGROFF=${FELDO_GROFF}
    -DOUTPUT_DIR=${FELDO_DOC_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/windows-docs.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/man/feldo.1
    ${CMAKE_CURRENT_LIST_DIR}/windows-docs.cmake ${CMAKE_CURRENT_LIST_DIR}/documents.cmake
  COMMENT "Making the Windows archive's documents"
  VERBATIM)
add_custom_target(feldo_doc ALL DEPENDS ${FELDO_WINDOWS_DOCS})

install(TARGETS feldo RUNTIME DESTINATION .)
install(FILES ${FELDO_WINDOWS_DOCS} DESTINATION .)

set(CPACK_PACKAGE_NAME feldo)
set(CPACK_PACKAGE_VENDOR "feldo maintainers")
set(CPACK_PACKAGE_VERSION "${FELDO_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Explorer reads a "~" in a name as a short name's: the archive and its folder
# take the version with "-" in its place ("1.0.1-dev").
string(REPLACE "~" "-" FELDO_ARCHIVE_VERSION "${FELDO_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "feldo-${FELDO_ARCHIVE_VERSION}-win64")
set(CPACK_GENERATOR ZIP)
# The same sources make the same archive: feldo.exe stripped with no time
# stamp, the members' modes set, the archive written anew in a fixed order,
# every time SOURCE_DATE_EPOCH (packaging/time.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows-stage.cmake
  ${CMAKE_CURRENT_LIST_DIR}/modes.cmake)
set(CPACK_FELDO_STRIP "${CMAKE_STRIP}")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/time.cmake)
set(CPACK_FELDO_SOURCE_DATE_EPOCH ${FELDO_SOURCE_DATE_EPOCH})

include(CPack)
