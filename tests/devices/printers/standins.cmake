# Stand-ins of the three receipt-printer libraries (and a Bematech one that
# lacks an entry point), each in a folder of its own under the build tree;
# the printer tests copy them into their program folder.
set(printer_standin_dir ${CMAKE_CURRENT_BINARY_DIR}/printer-standins)
function(add_printer_standin target familia nome pasta)
  add_library(${target} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/devices/printers/impressora_standin.c)
  target_compile_definitions(${target} PRIVATE ${familia} ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${nome} NO_SONAME ON
    LIBRARY_OUTPUT_DIRECTORY ${printer_standin_dir}/${pasta})
  add_dependencies(test_support ${target})
endfunction()
add_printer_standin(standin_mp2032 BEMATECH MP2032 bematech)
add_printer_standin(standin_mp2032_incompleta BEMATECH MP2032 incompleta SEM_SIMBOLO)
add_printer_standin(standin_cis CIS miniImpressorasCIS cis)
add_printer_standin(standin_daruma DARUMA DarumaFrameWork daruma)
target_compile_definitions(test_support PUBLIC NFCE_PRINTER_STANDIN_DIR="${printer_standin_dir}")
