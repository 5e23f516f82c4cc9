/* Layout of a .COM program: one 64 KiB segment, code from 100h (start.S's
   _start first), then constant and initialised data, then the zeroed BSS and
   the 16 KiB stack, neither of them stored in the file. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata.start) *(.rodata .rodata.*) }
  .data : { *(.data.start) *(.data .data.*) }
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  .bss (NOLOAD) : {
    . = ALIGN(4);
    __bss_start = .;
    *(.bss.start) *(.bss .bss.*) *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
    . += 16384;
    _stack_top = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "start.S runs no static constructors")
ASSERT(_stack_top <= 0xFFF0, "a .COM program must fit one 64 KiB segment")
