/* Marker word right behind the last variable, deliberately not aligned. */
LONG(0x5A5A5A5A)
