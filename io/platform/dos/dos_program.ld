/* The small model as an MZ executable: a 32-byte header written here, the
   code segment (at most 64 KB, offset 0 at the image's start), then the data
   group on the next paragraph: offset 0 unused, read-only data, data, the
   constructor list, bss, and above it the heap growing up to the stack at
   the group's top. The loader relocates nothing: CS is the load segment,
   SS the data group, and start-up takes DS and ES from SS. The header asks
   for the data, the bss, the stack and the smallest heap, __dos_min_heap;
   start-up makes the group as large as DOS's block allows, up to 64 KB, and
   moves the stack to its top. __dos_stack_size and __dos_min_heap come from
   the command line (--defsym). */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The segments' limits, so that the link fails with the number of bytes by
   which the code, or the data group's data and bss, would outgrow theirs. */
MEMORY {
  header : ORIGIN = 0, LENGTH = 32
  code_segment : ORIGIN = 0, LENGTH = 64K
  data_group : ORIGIN = 0, LENGTH = 64K - __dos_stack_size - __dos_min_heap
}

PHDRS {
  header PT_LOAD;
  code PT_LOAD;
  data PT_LOAD;
}

SECTIONS {
  .mzheader : AT(0) {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__dos_file_size % 512)           /* bytes in the last page, 0: full */
    SHORT((__dos_file_size + 511) / 512)   /* 512-byte pages */
    SHORT(0)                               /* relocations */
    SHORT(2)                               /* header paragraphs */
    SHORT(__dos_min_paragraphs)            /* bss, smallest heap, stack beyond it */
    SHORT(0xFFFF)                          /* all DOS has; start-up gives back the rest */
    SHORT(__dos_data_paragraph)            /* SS, from the load segment */
    SHORT(__dos_initial_sp)
    SHORT(0)                               /* checksum, unchecked */
    SHORT(_start)                          /* IP */
    SHORT(0)                               /* CS, from the load segment */
    SHORT(0x1C)                            /* the (empty) relocation table */
    SHORT(0)                               /* overlay */
    LONG(0)
  } >header :header

  .text : AT(32) {
    KEEP(*(.text.dos_start))
    *(.text .text.*)
  } >code_segment :code
  __dos_code_size = SIZEOF(.text);
  __dos_data_paragraph = (__dos_code_size + 15) / 16;

  .data : AT(32 + __dos_data_paragraph * 16) {
    /* No object at the null pointer's address. */
    LONG(0)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    . = ALIGN(4);
  } >data_group :data
  __dos_data_size = SIZEOF(.data);

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  } >data_group :data

  __dos_file_size = 32 + __dos_data_paragraph * 16 + __dos_data_size;
  __dos_min_group = ALIGN(__bss_end + __dos_min_heap + __dos_stack_size, 16);
  __dos_min_paragraphs = (__dos_min_group - __dos_data_size + 15) / 16;
  __dos_initial_sp = __dos_min_group - 16;
  __dos_heap_start = __bss_end;
  __dos_heap_end = 0x10000 - __dos_stack_size;

  /DISCARD/ : {
    *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*) *(.fini_array*) *(.ctors*) *(.dtors*)
  }
}
