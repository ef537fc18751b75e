// The resident half of SCRDUMP.EXE (screen_dump.cc): an INT 1Ch handler that
// counts ticks down to two moments in the next program's run: a copy of the
// screen and cursor into its buffer, and a key put into the BIOS keyboard
// buffer (Ctrl-C, or Enter), or Ctrl-Break as the BIOS signals it (a 0000h key and
// INT 1Bh). Keeps every register; chains to the handler before it.

        .code16
        .text
        .globl  __scrdump_timer, __scrdump_signature, __scrdump_previous_timer
__scrdump_timer:
        pushw   %ds
        pushw   %es
        pushaw
        movw    %cs:__dos_data_segment, %ds
        cmpw    $0, __scrdump_copy_ticks
        je      1f
        decw    __scrdump_copy_ticks
        jnz     1f
        // The screen: 2000 cells from B800:0000.
        pushw   %ds
        popw    %es
        movw    $__scrdump_copy, %di
        movw    $0xB800, %ax
        movw    %ax, %ds
        xorw    %si, %si
        movw    $2000, %cx
        cld
        rep movsw
        // The cursor from the BIOS data area: 40:50h column and row of
        // page 0, 40:60h its shape (end line, then start line).
        movw    $0x40, %ax
        movw    %ax, %ds
        movw    0x50, %ax
        xchgb   %al, %ah
        stosw
        movw    0x60, %ax
        stosw
        movw    %cs:__dos_data_segment, %ds
        movb    $1, __scrdump_copied
1:      cmpw    $0, __scrdump_key_ticks
        je      3f
        decw    __scrdump_key_ticks
        jnz     3f
        movw    __scrdump_key, %cx
        movb    $0x05, %ah
        int     $0x16
        testw   %cx, %cx
        jnz     3f
        int     $0x1b
3:      popaw
        popw    %es
        popw    %ds
        ljmp    *%cs:__scrdump_previous_timer

        .p2align 2
__scrdump_previous_timer:
        .long   0
__scrdump_signature:
        .ascii  "SCRDUMP1"

        .bss
        .globl  __scrdump_copy, __scrdump_copy_ticks, __scrdump_key_ticks
        .globl  __scrdump_key, __scrdump_copied
        .p2align 1
__scrdump_copy_ticks:
        .skip   2
__scrdump_key_ticks:
        .skip   2
__scrdump_key:
        .skip   2
__scrdump_copied:
        .skip   2
// 4000 bytes of cells, then the cursor's row, column and shape.
__scrdump_copy:
        .skip   4004
