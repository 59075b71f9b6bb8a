/* Behind the last variable the start marker once more, then a zero word. */
LONG(0xA5A5A5A5)
LONG(0)
