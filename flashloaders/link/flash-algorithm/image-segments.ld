/* Flash algorithm: code and data in one segment, the device descriptor read-only in a second. */
PHDRS
{
    program PT_LOAD FLAGS(7);    /* read, write, execute */
    descriptor PT_LOAD FLAGS(4); /* read */
}
