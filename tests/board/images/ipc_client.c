/* A core's side of the boot ROM's system calls, as the board images make them: take an IPC
   channel, hand over the data words, notify, and poll the lock until the ROM frees it. Spin
   lets emulated time pass. */
#include <stdint.h>

#define REG(address) (*(volatile uint32_t*)(address))
#define HELD 0x80000000u

enum { NOT_ACQUIRED = 0xFFFFFFFFu, TIMED_OUT = 0xFFFFFFFEu };

/* A request structure in the image's own data, beside its code. */
static volatile uint32_t request[4];

/* Polls made until the lock was freed, or NOT_ACQUIRED / TIMED_OUT. */
__attribute__((visibility("default"), noinline)) uint32_t SystemCall(uint32_t channel,
                                                                     uint32_t data0,
                                                                     uint32_t data1,
                                                                     uint32_t bound) {
    if (!(REG(channel) & HELD)) {
        return NOT_ACQUIRED;
    }
    REG(channel + 0x0C) = data0;
    REG(channel + 0x10) = data1;
    REG(channel + 0x08) = 1;
    for (uint32_t polls = 0; polls < bound; ++polls) {
        if (!(REG(channel + 0x1C) & HELD)) {
            return polls;
        }
    }
    return TIMED_OUT;
}

/* The request word in the structure; returns the structure's first word after the call (the
   ROM's answer), or the failure of SystemCall. */
__attribute__((visibility("default"))) uint32_t StructureCall(uint32_t channel, uint32_t word,
                                                              uint32_t bound) {
    request[0] = word;
    request[1] = request[2] = request[3] = 0;
    uint32_t polls = SystemCall(channel, (uint32_t)request, 0, bound);
    return polls >= TIMED_OUT ? polls : request[0];
}

__attribute__((visibility("default"))) uint32_t RequestAddress(void) {
    return (uint32_t)request;
}

__attribute__((visibility("default"))) void Spin(uint32_t count) {
    while (count--) {
        __asm__ volatile("" ::: "memory");
    }
}

/* What a board image does: picks the channel by its bus master (0: channel 0, 14: channel 1,
   any other: channel 2), configures the control group through the boot ROM and drives P1.3
   high. Returns 0 when the ROM answered success. */
__attribute__((visibility("default"))) uint32_t Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    uint32_t master = (REG(0x40200000u) >> 8) & 0xF;
    uint32_t channel = 0x40220000u + 0x20u * (master == 0 ? 0 : master == 14 ? 1 : 2);
    uint32_t answer = StructureCall(channel, 0x15001086u, 100000);
    Spin(100);
    REG(0x40310000u + 0x80u * 1 + 0x08) = 1u << 3;
    return answer == 0xA0000000u ? 0 : 1;
}
