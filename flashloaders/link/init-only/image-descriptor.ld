/* Init-only images carry no device descriptor. */
