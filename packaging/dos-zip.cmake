# Writes the DOS release archive, feldo-<version>-dos.zip: at its top, with
# eight-plus-three names, FELDO.EXE, FELDO.DOC (the DOS manual as plain
# text), FILE_ID.DIZ (what a board shows for an upload: at most 10 lines of
# at most 45 characters), LICENSE.TXT and WHATSNEW.TXT (the changelog);
# the texts in code page 437 with CR LF line ends, every member dated
# EPOCH (SOURCE_DATE_EPOCH), so that the same sources give the same bytes:
#   cmake -DSOURCE_DIR=. -DEXE=build/dos/FELDO.EXE -DMANUAL=build/dos/man/feldo.1
#         -DFILE_ID=build/dos/release/FILE_ID.DIZ -DGROFF=groff -DICONV=iconv
#         -DSTAGE=build/dos/release/files -DARCHIVE=build/dos/feldo-1.0.0-dos.zip
#         -DEPOCH=1700000000 -P packaging/dos-zip.cmake
cmake_minimum_required(VERSION 3.19)
foreach(variable SOURCE_DIR EXE MANUAL FILE_ID GROFF ICONV STAGE ARCHIVE EPOCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "dos-zip.cmake: ${variable} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/zip-writer.cmake)
set(ENV{LC_ALL} C)

# A text file of the sources in code page 437, which DOS shows; a character
# it lacks becomes a question mark.
function(feldo_read_as_cp437 path out)
  execute_process(COMMAND "${ICONV}" -f UTF-8 -t CP437//TRANSLIT "${path}"
    OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "iconv could not put ${path} in code page 437: ${result}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY_FILE "${EXE}" "${STAGE}/FELDO.EXE")

feldo_render_manual("${GROFF}" "${MANUAL}" dos manual)
feldo_write_crlf("${manual}" "${STAGE}/FELDO.DOC")

feldo_read_as_cp437("${SOURCE_DIR}/LICENSE" license)
feldo_write_crlf("${license}" "${STAGE}/LICENSE.TXT")
feldo_read_as_cp437("${SOURCE_DIR}/CHANGELOG.md" changelog)
feldo_write_crlf("${changelog}" "${STAGE}/WHATSNEW.TXT")

# A board cuts a longer description, or refuses the upload.
file(STRINGS "${FILE_ID}" description)
list(LENGTH description count)
if(count GREATER 10)
  message(FATAL_ERROR "${FILE_ID}: ${count} lines, but a FILE_ID.DIZ holds 10 at most")
endif()
foreach(line IN LISTS description)
  string(LENGTH "${line}" length)
  if(length GREATER 45)
    message(FATAL_ERROR "${FILE_ID}: a line of ${length} characters, but 45 at most fit: ${line}")
  endif()
endforeach()
file(READ "${FILE_ID}" text)
feldo_write_crlf("${text}" "${STAGE}/FILE_ID.DIZ")

# The members' modes, whatever the umask (zip keeps them).
set(members FELDO.DOC FELDO.EXE FILE_ID.DIZ LICENSE.TXT WHATSNEW.TXT)
foreach(member IN LISTS members)
  file(CHMOD "${STAGE}/${member}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
feldo_write_zip("${ARCHIVE}" "${STAGE}" "${members}" "${EPOCH}")
