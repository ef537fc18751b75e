// The interrupt handlers behind dos_hooks.h. Each starts with whatever DS
// the interrupted code (or DOS) had: it reaches the data group through the
// segment start-up left in the code segment, and keeps every register.

        .code16
        .text

// INT 1Ch, 18.2 times a second from the BIOS timer: counts, marks the word
// the program named (its safe points' request), then goes on to the
// handler that was there before.
        .globl  __dos_timer_handler
__dos_timer_handler:
        pushw   %ds
        pushw   %bx
        movw    %cs:__dos_data_segment, %ds
        incw    __dos_timer_ticks
        movw    __dos_tick_mark, %bx
        testw   %bx, %bx
        jz      1f
        movl    $1, (%bx)
1:      popw    %bx
        popw    %ds
        ljmp    *%cs:__dos_previous_timer

// INT 23h, Ctrl-C or Ctrl-Break seen by DOS: noted for the program, which
// ends its run at its next safe point. IRET lets DOS go on with the call it
// was in. INT 1Bh, Ctrl-Break seen by the BIOS's keyboard handler at once,
// whatever keys wait before it, is noted the same way.
        .globl  __dos_break_handler, __dos_break_key_handler
__dos_break_key_handler:
__dos_break_handler:
        pushw   %ds
        movw    %cs:__dos_data_segment, %ds
        movb    $1, __dos_break_seen
        popw    %ds
        iret

// INT 24h, a critical error: the code (low byte of DI) and AH's details
// kept for the program, and the answer "Fail", so that the INT 21h call
// returns error 83 instead of asking "Abort, Retry, Fail?". Where DOS does
// not allow Fail (AH bit 3 clear) the answer is Ignore if allowed (bit 5):
// Abort would end the program past its cleanup.
        .globl  __dos_critical_handler
__dos_critical_handler:
        pushw   %ds
        movw    %cs:__dos_data_segment, %ds
        movw    %di, %ds:__dos_critical_code
        movb    %ah, %ds:__dos_critical_details
        movb    $1, __dos_critical_seen
        popw    %ds
        testb   $0x08, %ah
        movb    $3, %al
        jnz     1f
        testb   $0x20, %ah
        jz      1f
        movb    $0, %al
1:      iret

        .globl  __dos_previous_timer
        .p2align 2
__dos_previous_timer:
        .long   0

        .bss
        .globl  __dos_timer_ticks, __dos_break_seen, __dos_critical_seen
        .globl  __dos_critical_code, __dos_critical_details, __dos_tick_mark
        .p2align 1
__dos_timer_ticks:
        .skip   2
__dos_tick_mark:
        .skip   2
__dos_critical_code:
        .skip   2
__dos_break_seen:
        .skip   1
__dos_critical_seen:
        .skip   1
__dos_critical_details:
        .skip   1
