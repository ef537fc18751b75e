# Run after a DOS program's link (cmake -P): prints the sizes of its code
# segment and data group and turns the ELF image into the MZ executable, or
# fails, leaving no executable, when either outgrows its 64 KB segment.
# ELF, EXE, NM, OBJCOPY: the image, the executable, the tools.
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
foreach(name dos_code_size dos_data_size bss_start bss_end dos_stack_size dos_heap_end
    dos_min_heap)
  if(NOT symbols MATCHES "([0-9a-fA-F]+) [a-zA-Z] __${name}\n")
    message(FATAL_ERROR "${ELF}: no symbol __${name}")
  endif()
  math(EXPR ${name} "0x${CMAKE_MATCH_1}")
endforeach()
get_filename_component(program ${EXE} NAME)
math(EXPR bss "${bss_end} - ${bss_start}")
math(EXPR heap "${dos_heap_end} - ${bss_end}")
message(STATUS "${program}: code ${dos_code_size} of 65536 bytes; data group: data ${dos_data_size}, "
  "bss ${bss}, heap ${heap} (at least ${dos_min_heap}), stack ${dos_stack_size}")
file(REMOVE ${EXE})
if(dos_code_size GREATER 65536)
  math(EXPR over "${dos_code_size} - 65536")
  message(FATAL_ERROR "${program}: the code outgrows its 64 KB segment by ${over} bytes")
endif()
if(heap LESS dos_min_heap)
  math(EXPR over "${dos_min_heap} - ${heap}")
  message(FATAL_ERROR "${program}: data and bss outgrow the 64 KB data group, less "
    "${dos_stack_size} bytes of stack and ${dos_min_heap} of heap, by ${over} bytes")
endif()
execute_process(COMMAND ${OBJCOPY} -O binary ${ELF} ${EXE} COMMAND_ERROR_IS_FATAL ANY)
