/*
 * Layout of every Arm image.
 *
 *   PrgCode  at 0: all code and constants.
 *   PrgData  directly behind it (PrgCode is padded to a whole word): every variable with its
 *            initial value, zero ones as zero bytes in the file (the objects are compiled
 *            with -fno-zero-initialized-in-bss), so the host copies one segment and nothing
 *            runs before an entry point.
 *   DevDscr  the FlashDevice record, in a read-only segment of its own that the host reads from
 *            the file; the code never refers to it.
 *
 * IMAGE_BASE (a --defsym) moves the whole image; the build links every image a second time at
 * another base and compares the bytes, which proves there is nothing a loader would have to fix.
 *
 * Per-image pieces come in through the library path:
 *   link/flash-algorithm or link/init-only: image-segments.ld (the program headers) and
 *     image-descriptor.ld (the DevDscr section, or nothing);
 *   link/with-markers or link/no-markers: prgdata-head.ld and prgdata-tail.ld (the marker words).
 */
INCLUDE image-segments.ld

SECTIONS
{
    /* Everything that would need a fix-up at load time lands here, and the link fails. It comes
       first so that its patterns win over the wider ones below (.data.* would take .data.rel*). */
    fixups (INFO) :
    {
        *(.got .got.*) *(.igot .igot.*) *(.plt .plt.*) *(.iplt)
        *(.data.rel .data.rel.*) *(.rel.*) *(.rela.*)
        *(.init_array*) *(.fini_array*) *(.preinit_array*) *(.ctors*) *(.dtors*)
        *(.dynamic) *(.dynsym) *(.dynstr) *(.interp) *(.tm_clone_table)
    }
    ASSERT(SIZEOF(fixups) == 0, "image needs load-time fix-ups: an absolute address, a GOT entry or a static constructor crept in")

    . = DEFINED(IMAGE_BASE) ? IMAGE_BASE : 0;
    PrgCode . :
    {
        *(.text .text.*)
        *(.rodata .rodata.*)
        /* Interworking glue and veneers: never needed by Thumb-only code; the Thumb check
           rejects anything that would land here. */
        *(.glue_7) *(.glue_7t) *(.vfp11_veneer) *(.v4_bx)
        /* Padded to a whole word, so PrgData starts exactly where PrgCode ends: some hosts
           refuse an image whose data section does not follow its code without a gap. */
        . = ALIGN(4);
    } :program

    PrgData ALIGN(4) :
    {
        INCLUDE prgdata-head.ld
        *(.data .data.*)
        *(.bss .bss.* COMMON)
        INCLUDE prgdata-tail.ld
    } :program

    INCLUDE image-descriptor.ld

    .ARM.attributes 0 : { KEEP(*(.ARM.attributes)) }

    /DISCARD/ :
    {
        *(.ARM.exidx*) *(.ARM.extab*) *(.comment) *(.note*) *(.debug*) *(.gnu.attributes)
    }
}
