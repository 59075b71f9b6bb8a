/* Layout of the small test images: code and constants at 0, variables right behind them in the
   same load segment, the device record in a read-only segment of its own. Anything that would
   need a fix-up at load time lands in FixUps, which must stay empty. */
__image_entry = 0;
ENTRY(__image_entry)

PHDRS
{
  image PT_LOAD FLAGS(7);
  descriptor PT_LOAD FLAGS(4);
}

SECTIONS
{
  PrgCode 0 : {
    *(.text .text.*) *(.rodata .rodata.*)
    *(.glue_7 .glue_7t .vfp11_veneer .v4_bx)
  } :image
  PrgData ALIGN(4) : { *(.data .data.*) *(.bss .bss.*) } :image
  DevDscr ALIGN(4) : { KEEP(*(DevDscr)) } :descriptor
  FixUps : { *(.got .got.* .igot.* .iplt .plt .rel.* .rela.* .data.rel* .init_array* .fini_array*) } :image
  /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) *(.note*) }
}
ASSERT(SIZEOF(FixUps) == 0, "the image needs load-time fix-ups")
