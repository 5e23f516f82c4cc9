# Start-up of the DOS programs (.COM, loaded at 100h with CS = DS = ES = SS =
# the PSP segment): refuses a processor older than the 386, one without a
# maths coprocessor, and virtual-8086 mode; then a 16 KiB stack, zeroed BSS
# and unreal mode, in which DS and ES keep real-mode segment bases but 4 GiB
# limits, so that 32-bit offsets from DS reach all of the first megabyte.
# Calls DosMain() and ends the process with the code it returns.
#
# Exit codes before DosMain: 1 no 386, 2 no maths coprocessor, 3 virtual-8086.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        # 8086 and 80186: FLAGS bits 12-15 always read as set.
        pushf
        popw    %ax
        movw    %ax, %cx
        andw    $0x0FFF, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      .Lno386
        # 80286 in real mode: bits 12-15 always read as clear.
        movw    %cx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        pushw   %cx
        popf
        testw   $0xF000, %ax
        jz      .Lno386

        # A coprocessor answers FNINIT with a status word of 0.
        fninit
        movw    $0x5A5A, fpuStatus
        fnstsw  fpuStatus
        cmpw    $0, fpuStatus
        jne     .Lnofpu

        # The machine status word's PE bit, readable at any privilege level,
        # is set when a memory manager runs DOS in virtual-8086 mode.
        smsw    %ax
        testb   $1, %al
        jnz     .Lv86

        cli
        movl    $_stack_top, %esp
        sti

        cld
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorb    %al, %al
        rep stosb %al, %es:(%edi)

        # Unreal mode: a brief switch to protected mode loads DS and ES from
        # a flat 4 GiB descriptor; back in real mode, reloading them with the
        # PSP segment sets the bases again and leaves the limits as they are.
        xorl    %eax, %eax
        movw    %cs, %ax
        shll    $4, %eax
        addl    $gdt, %eax
        movl    %eax, gdtr + 2
        cli
        lgdtl   gdtr
        movl    %cr0, %eax
        orb     $1, %al
        movl    %eax, %cr0
        jmp     1f
1:      movw    $8, %bx
        movw    %bx, %ds
        movw    %bx, %es
        andb    $0xFE, %al
        movl    %eax, %cr0
        jmp     2f
2:      movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        sti

        calll   DosMain
        movb    $0x4C, %ah
        int     $0x21

.Lno386:
        movw    $no386, %dx
        movw    $no386_end - no386, %cx
        movb    $1, %bl
        jmp     .Lrefuse
.Lnofpu:
        movw    $nofpu, %dx
        movw    $nofpu_end - nofpu, %cx
        movb    $2, %bl
        jmp     .Lrefuse
.Lv86:
        movw    $v86, %dx
        movw    $v86_end - v86, %cx
        movb    $3, %bl
# The reason on standard error (handle 2), then the exit code in BL.
.Lrefuse:
        pushw   %bx
        movw    $2, %bx
        movb    $0x40, %ah
        int     $0x21
        popw    %ax
        movb    $0x4C, %ah
        int     $0x21

        .section .rodata.start, "a"
no386:  .ascii  "This program needs an 80386 or later processor.\r\n"
no386_end:
nofpu:  .ascii  "This program needs a maths coprocessor (80387 or later).\r\n"
nofpu_end:
v86:    .ascii  "This program needs real mode; remove EMM386 or any other memory manager that runs DOS in virtual-8086 mode.\r\n"
v86_end:

        .section .data.start, "aw"
        .balign 8
# Null descriptor, then data: base 0, limit 4 GiB (page granular), writable.
gdt:    .quad   0
        .word   0xFFFF, 0x0000
        .byte   0x00, 0x92, 0x8F, 0x00
gdt_end:
gdtr:   .word   gdt_end - gdt - 1
        .long   0

        .section .bss.start, "aw", @nobits
fpuStatus:
        .word   0
