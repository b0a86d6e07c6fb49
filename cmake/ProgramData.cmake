# The program's data folder: the support files the program installs beside
# itself at run time (emission/install/atualizar_nfe.h). The build puts
#   schemas/                       the NF-e / NFC-e schema set (data/schemas)
# in it, in a folder named "data" beside the program's executable. The
# signer program is the shop's own: a package that ships one adds
#   Zyn_Assinatura_NFC-e           the signer program
#   Zyn_Assinatura_NFC-e.version   its version, four dot-separated numbers
# and the program then installs it beside itself. The build never puts its
# signer stand-in (tools/signer-standin) there: the installer would write
# it over the shop's signer. The demo and the tests place the stand-in in
# their own program folders.
#
# Build tree: staged in ${NFCE_PROGRAM_DATA_DIR} by the target program_data;
# nfce_program_data(<target>) makes it appear beside an executable target.
# Install: everything goes to ${NFCE_PROGRAM_INSTALL_DIR}/data; install the
# program itself to ${NFCE_PROGRAM_INSTALL_DIR}.

set(NFCE_PROGRAM_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(NFCE_PROGRAM_INSTALL_DIR "." CACHE STRING
    "Folder, relative to the install prefix, of the program and its data folder")

# Puts the staged data folder beside an executable target of the build tree.
function(nfce_program_data target)
  add_dependencies(${target} program_data)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DLINK=$<TARGET_FILE_DIR:${target}>/data -DDATA=${NFCE_PROGRAM_DATA_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/LinkProgramData.cmake
    VERBATIM)
endfunction()

# A build tree staged by an earlier version held the stand-in under the
# signer's name; it goes, so that no copy of it reaches a program folder.
add_custom_target(program_data ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data/schemas ${NFCE_PROGRAM_DATA_DIR}/schemas
  COMMAND ${CMAKE_COMMAND} -E rm -f ${NFCE_PROGRAM_DATA_DIR}/Zyn_Assinatura_NFC-e
          ${NFCE_PROGRAM_DATA_DIR}/Zyn_Assinatura_NFC-e.version
  COMMENT "Staging the program's data folder in ${NFCE_PROGRAM_DATA_DIR}")

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/schemas DESTINATION ${NFCE_PROGRAM_INSTALL_DIR}/data)
