// The resident half of FAULT.EXE (fault.cc): an INT 21h handler that lets
// every call through to DOS but one, the COUNT-th call of one function, on
// which it does what DOS does when a drive reports an error: it calls INT
// 24h with the error's code in DI and what is allowed in AH (Fail, Retry,
// Ignore), and when the answer is Fail (AL=3) the call returns with the
// carry flag set and error 83, as DOS 3.0 and later return it. Any other
// answer lets the call go on to DOS. Or, for a plain error, the call
// returns that error's code at once. Keeps every register it does not
// answer in.

        .code16
        .text
        .globl  __fault_int21, __fault_signature, __fault_previous
        .globl  __fault_function, __fault_count, __fault_code, __fault_answer, __fault_plain
__fault_int21:
        cmpb    %cs:__fault_function, %ah
        jne     .Lchain
        cmpw    $0, %cs:__fault_count
        je      .Lchain
        // Reads and writes count on a file's handle only (5 and above), not
        // on the standard ones.
        cmpb    $0x3f, %ah
        je      .Lhandle
        cmpb    $0x40, %ah
        jne     .Lcount
.Lhandle:
        cmpw    $5, %bx
        jb      .Lchain
.Lcount:
        decw    %cs:__fault_count
        jnz     .Lchain
        cmpb    $0, %cs:__fault_plain
        jne     .Lplain
        pushw   %ax
        pushw   %di
        pushw   %si
        pushw   %bp
        // AH: Fail, Retry and Ignore allowed (bits 3-5), the data area
        // (bits 1-2), a write (bit 0); AL: drive C:.
        cmpb    $0x40, %ah
        movw    $0x3E02, %ax
        jne     1f
        orb     $0x01, %ah
1:      movw    %cs:__fault_code, %di
        int     $0x24
        movb    %al, %cs:__fault_answer
        popw    %bp
        popw    %si
        popw    %di
        cmpb    $3, %al
        popw    %ax
        jne     .Lchain
        movw    $83, %ax
        jmp     .Lrefuse
.Lplain:
        movw    %cs:__fault_code, %ax
.Lrefuse:
        sti
        stc
        // Back to the caller with these flags, the carry among them.
        lretw   $2
.Lchain:
        ljmp    *%cs:__fault_previous

        .p2align 2
__fault_previous:
        .long   0
__fault_count:
        .word   0
__fault_code:
        .word   0
__fault_function:
        .byte   0
// Not 0: the code is a plain error's, returned without INT 24h.
__fault_plain:
        .byte   0
// What INT 24h answered, 0FFh until it was called.
__fault_answer:
        .byte   0xFF
__fault_signature:
        .ascii  "FAULT001"
