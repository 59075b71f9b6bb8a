/* Entry points that exercise the emulator host itself: arguments and result, data kept between
   calls, breakpoints, stack use, endless loops and accesses to any address. */
#include <stdint.h>

#pragma GCC visibility push(hidden)

static volatile uint32_t counter = 5;
static const uint32_t table[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};

#pragma GCC visibility pop

#define ENTRY __attribute__((visibility("default"), noinline))

ENTRY uint32_t Sum(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return a + 2 * b + 3 * c + 4 * d;
}

ENTRY uint32_t Count(void) {
    return ++counter;
}

ENTRY uint32_t Lookup(uint32_t index) {
    return table[index & 3];
}

ENTRY uint32_t Spin(void) {
    for (;;) {
        __asm__ volatile("");
    }
}

ENTRY uint32_t Read32(uint32_t address) {
    return *(volatile uint32_t*)address;
}
ENTRY uint32_t Read8(uint32_t address) {
    return *(volatile uint8_t*)address;
}
ENTRY uint32_t Write32(uint32_t address, uint32_t value) {
    *(volatile uint32_t*)address = value;
    return 0;
}
ENTRY uint32_t Write8(uint32_t address, uint32_t value) {
    *(volatile uint8_t*)address = (uint8_t)value;
    return 0;
}
ENTRY uint32_t Write16(uint32_t address, uint32_t value) {
    *(volatile uint16_t*)address = (uint16_t)value;
    return 0;
}

/* Fills `words` words of stack and returns their sum. */
ENTRY uint32_t UseStack(uint32_t words) {
    volatile uint32_t area[256];
    uint32_t sum = 0;
    for (uint32_t i = 0; i < words && i < 256; ++i) {
        area[i] = i;
    }
    for (uint32_t i = 0; i < words && i < 256; ++i) {
        sum += area[i];
    }
    return sum;
}

ENTRY uint32_t Recurse(uint32_t depth) {
    volatile uint32_t frame[16];
    frame[0] = depth;
    return depth == 0 ? 0 : Recurse(depth - 1) + frame[0];
}

/* Hands over at two breakpoints with different R0, then returns 3. */
ENTRY __attribute__((naked)) uint32_t Halts(void) {
    __asm__ volatile(
        "movs r0, #1\n"
        "bkpt #0\n"
        "movs r0, #2\n"
        "bkpt #1\n"
        "movs r0, #3\n"
        "bx lr\n");
}
