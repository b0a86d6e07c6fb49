# The program's data folder: the support files the program installs beside
# itself at run time (emission/install/atualizar_nfe.h). It holds
#   Zyn_Assinatura_NFC-e           the signer program (the target signer-standin)
#   Zyn_Assinatura_NFC-e.version   its version, four dot-separated numbers
#   schemas/                       the NF-e / NFC-e schema set (data/schemas)
# and sits in a folder named "data" beside the program's executable.
#
# Build tree: staged in ${NFCE_PROGRAM_DATA_DIR} by the target program_data;
# nfce_program_data(<target>) makes it appear beside an executable target.
# Install: everything goes to ${NFCE_PROGRAM_INSTALL_DIR}/data; install the
# program itself to ${NFCE_PROGRAM_INSTALL_DIR}.

set(NFCE_PROGRAM_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(NFCE_SIGNER_FILE Zyn_Assinatura_NFC-e)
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

# Runs once the whole tree is read, so that the signer target is known
# wherever it is defined.
function(_nfce_stage_program_data)
  set(version_file ${CMAKE_BINARY_DIR}/generated/${NFCE_SIGNER_FILE}.version)
  file(CONFIGURE OUTPUT ${version_file}
       CONTENT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0\n")

  set(commands
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data/schemas ${NFCE_PROGRAM_DATA_DIR}/schemas)
  if(TARGET signer-standin)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:signer-standin>
              ${NFCE_PROGRAM_DATA_DIR}/${NFCE_SIGNER_FILE}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${version_file}
              ${NFCE_PROGRAM_DATA_DIR}/${NFCE_SIGNER_FILE}.version)
  endif()
  add_custom_target(program_data ALL ${commands}
    COMMENT "Staging the program's data folder in ${NFCE_PROGRAM_DATA_DIR}")

  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/schemas DESTINATION ${NFCE_PROGRAM_INSTALL_DIR}/data)
  if(TARGET signer-standin)
    add_dependencies(program_data signer-standin)
    install(PROGRAMS $<TARGET_FILE:signer-standin> DESTINATION ${NFCE_PROGRAM_INSTALL_DIR}/data
            RENAME ${NFCE_SIGNER_FILE})
    install(FILES ${version_file} DESTINATION ${NFCE_PROGRAM_INSTALL_DIR}/data)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _nfce_stage_program_data)
