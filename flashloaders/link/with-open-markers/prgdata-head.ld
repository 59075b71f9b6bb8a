/* Marker word in front of the variables. */
LONG(0xA5A5A5A5)
