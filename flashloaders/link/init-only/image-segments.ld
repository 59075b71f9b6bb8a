/* Init-only image: code and data in one segment, no descriptor. */
PHDRS
{
    program PT_LOAD FLAGS(7);    /* read, write, execute */
}
