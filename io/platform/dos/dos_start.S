// The program's entry from the MS-DOS loader, in the small model the linker
// script lays out (dos_program.ld): the code in its own segment, one data
// group for data, bss, heap and stack. The loader leaves CS:IP at _start,
// SS:SP at the data group's top and DS = ES = the PSP.

        .code16
        .section .text.dos_start, "ax", @progbits
        .globl  _start
_start:
        // Only 8086 instructions until the processor is known to be a 386,
        // the refusals included: a 386's long conditional jumps (0Fh 8xh)
        // are a 286's invalid opcode and an 8086's POP CS, so every jump
        // here stays within a short jump's 127 bytes.
        // FLAGS bits 12-15 are stuck at 1 on an 8086 and at 0 on a 286 in
        // real mode; a 386 lets bit 14 (NT) change.
        pushf
        pop     %ax
        mov     %ax, %cx
        xor     $0x4000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %cx
        popf
        xor     %cx, %ax
        test    $0x4000, %ax
        mov     $.Lneeds386, %dx
        jz      .Lrefuse
        // INT 24h's "Fail" answer and the canonical names need DOS 3.0.
        mov     $0x30, %ah
        int     $0x21
        cmp     $3, %al
        mov     $.LneedsDos3, %dx
        jae     __dos_start_checked
        // A refusal: the message at DS:DX through AH=09h, then exit code 1.
.Lrefuse:
        push    %cs
        pop     %ds
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21
        // From here on a 386 runs DOS 3.0 or later. The label bounds the
        // stretch tools/dos/check_start_code.py reads as 8086 code.
__dos_start_checked:
        // The data group is as large as DOS's block lets it be, up to 64 KB
        // (the header asks for no more than its data, bss, stack and the
        // smallest heap): DX its paragraphs, from the block's end in the
        // PSP (offset 2).
        mov     %ds, %bx                 // the PSP
        movw    2, %dx
        mov     %ss, %ax
        sub     %ax, %dx
        cmp     $0x1000, %dx
        jbe     1f
        mov     $0x1000, %dx
1:
        mov     %ax, %ds
        mov     %ax, %es
        movw    %ax, %cs:__dos_data_segment
        // The stack moves to the group's top, empty; the heap ends below it.
        movzwl  %dx, %ebp
        shll    $4, %ebp
        leal    -16(%ebp), %esp
        subl    $__dos_stack_size, %ebp
        cld
        xorl    %eax, %eax
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        rep stosb
        movw    %bx, __dos_psp_segment
        movl    %ebp, __dos_heap_limit

        // Keep the PSP, the code and the data group; the rest of the block
        // DOS gave goes back, for INT 21h AH=48h to hand out.
        mov     %ds, %ax
        sub     %bx, %ax
        add     %dx, %ax
        push    %bx
        mov     %ax, %bx
        pop     %es
        mov     $0x4a, %ah
        int     $0x21
        push    %ds
        pop     %es

        // Static constructors, in their order.
        movl    $__init_array_start, %esi
1:      cmpl    $__init_array_end, %esi
        jae     2f
        calll   *(%esi)
        addl    $4, %esi
        jmp     1b
2:
        // main(1, {"", nullptr}), regparm(3) as the rest of the program.
        movl    $1, %eax
        movl    $.Largv, %edx
        calll   main
        calll   _ZN5feldo3dos11exitProgramEi

        // The refusals' messages, in the code segment.
.Lneeds386:
        .ascii  "This program needs a 386 or later.\r\n$"
.LneedsDos3:
        .ascii  "This program needs MS-DOS 3.0 or later.\r\n$"

        // The data group's segment, for the interrupt handlers, which start
        // with whatever DS the interrupted code had.
        .globl  __dos_data_segment
        .p2align 1
__dos_data_segment:
        .word   0

        .section .rodata.dos_start, "a", @progbits
        .p2align 2
.Largv:
        .long   .Lprogram_name
        .long   0
.Lprogram_name:
        .byte   0

        .section .bss.dos_start, "aw", @nobits
        .globl  __dos_psp_segment, __dos_heap_limit
        .p2align 2
// Where the heap ends: below the stack, at the top of the data group.
__dos_heap_limit:
        .skip   4
__dos_psp_segment:
        .skip   2
