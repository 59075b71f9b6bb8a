/* The FlashDevice record, read by the host from the file. */
DevDscr ALIGN(4) :
{
    KEEP(*(DevDscr))
} :descriptor
