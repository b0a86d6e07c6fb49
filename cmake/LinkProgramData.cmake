# cmake -DLINK=<folder beside an executable>/data -DDATA=<staged data folder> -P LinkProgramData.cmake
# Makes LINK a symbolic link to DATA, unless LINK is DATA or already exists.
get_filename_component(_link "${LINK}" ABSOLUTE)
get_filename_component(_data "${DATA}" ABSOLUTE)
if(NOT _link STREQUAL _data AND NOT EXISTS "${_link}" AND NOT IS_SYMLINK "${_link}")
  file(CREATE_LINK "${_data}" "${_link}" SYMBOLIC)
endif()
