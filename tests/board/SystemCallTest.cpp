// The IPC channels and the boot ROM's system calls: locks per bus master, the three requests on
// the clock model's control group, the answer after its delay in the structure or in data word 0,
// the faults, and requests the ROM cannot use. Calls are made by a small Thumb image polling the
// lock, so emulated time runs as it does for the board images.
#include <gtest/gtest.h>

#include <memory>

#include "sim/board/BootRom.h"
#include "tests/board/BoardTestSupport.h"

namespace boardsim::test {
namespace {

// NotAcquired and TimedOut must match NOT_ACQUIRED and TIMED_OUT in ipc_client.c, which come back
// in R0 in place of a poll count or an answer.
constexpr uint32_t NotAcquired = 0xFFFFFFFF;
constexpr uint32_t TimedOut = 0xFFFFFFFE;
// The tests put a plain request word into a structure in RAM and pass its address, but pass
// Configure | 1 when the word itself goes into data word 0.
constexpr uint32_t Configure = 0x15001086;
constexpr uint32_t Enable = 0x11010002;
constexpr uint32_t Check = 0x1600000C;
// The tests read the group's settings at +0, its ready flag in bit 0 at +4 and its enable in bit
// 31 at +8.
constexpr uint32_t Group = 0x402610C0;
// SystemCall returns a count below its bound only when it saw the lock freed, so a result under
// Bound also rules out both failure values.
constexpr uint32_t Bound = 100000;

uint32_t Channel(unsigned n) {
    return ipc::ChannelAddress(n);
}

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class SystemCalls : public ::testing::Test {
  protected:
    void SetUp() override { Start(); }
    // Builds a new board, since the options go to its constructor; memory, clock registers, locks
    // and recorded calls of the previous one are gone. The ASSERT leaves only Start, so a test
    // that calls it again runs on after a failed load.
    void Start(BoardOptions options = {}) {
        board = std::make_unique<Board>(options);
        ASSERT_EQ(board->Load(LoadImage("ipc_client"), board->RamBase()), "");
    }
    uint32_t Run(const std::string& entry, const std::vector<uint32_t>& arguments) {
        const CallResult result = board->Call(entry, arguments, 20000000);
        EXPECT_TRUE(result.Returned()) << result.error;
        return result.r0;
    }
    // Yields the structure's first word after the call, which the ROM has replaced with its
    // answer, or NotAcquired or TimedOut.
    uint32_t Structure(uint32_t word, unsigned channel = 2) {
        return Run("StructureCall", {Channel(channel), word, Bound});
    }
    // Puts the word together from little-endian bytes. A failed read is reported and a short one
    // gives 0, so missing bytes are not indexed.
    uint32_t RamWord(uint32_t address) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(board->ReadRam(address, 4, bytes), "");
        return bytes.size() < 4 ? 0 : static_cast<uint32_t>(bytes[0] | bytes[1] << 8 |
                                                             bytes[2] << 16 | bytes[3] << 24);
    }
    void SetRamWords(uint32_t address, const std::vector<uint32_t>& words) {
        std::vector<uint8_t> bytes;
        for (uint32_t word : words) {
            for (unsigned i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
            }
        }
        ASSERT_EQ(board->WriteRam(address, bytes), "");
    }
    const std::vector<SystemCallRecord>& Calls() { return board->BootRom().Calls(); }
    // Lies 32 KiB above the load address, to keep test structures clear of the image's code and
    // data.
    uint32_t Scratch() const { return board->RamBase() + 0x8000; }

    std::unique_ptr<Board> board;
};

class IpcMaster : public ::testing::TestWithParam<unsigned> {};

TEST_P(IpcMaster, LocksAreTakenAndFreedByTheCoresBusMaster) {
    BoardOptions options;
    options.busMaster = GetParam();
    Board board(options);
    // The identity and lock registers carry the master number in bits 11:8, so master 14 reads as
    // 0x00000E00.
    const uint32_t master = GetParam() << 8;
    EXPECT_EQ(Read(board, ipc::Identity), master);
    EXPECT_NE(board.BusWrite(ipc::Identity, 4, 0), "");

    const uint32_t at = Channel(7);
    EXPECT_EQ(Read(board, at + ipc::LockStatus), 0u);
    // Reading Acquire is what takes the lock: bit 31 set means this read got it, clear means it
    // was already held, with the holder in bits 11:8. The order of these reads therefore matters.
    EXPECT_EQ(Read(board, at + ipc::Acquire), 0x80000000 | master);
    EXPECT_EQ(Read(board, at + ipc::Acquire), master);  // held, by the reader itself
    EXPECT_EQ(Read(board, at + ipc::LockStatus), 0x80000000 | master);
    Write(board, at + ipc::Release, 0x12345678);
    EXPECT_EQ(Read(board, at + ipc::LockStatus), 0u);
    EXPECT_EQ(Read(board, at + ipc::Acquire), 0x80000000 | master);

    Write(board, at + ipc::Data0, 0xCAFEF00D);
    Write(board, at + ipc::Data1, 0x01020304);
    EXPECT_EQ(Read(board, at + ipc::Data0), 0xCAFEF00Du);
    EXPECT_EQ(Read(board, at + ipc::Data1), 0x01020304u);
}

// Masters 0, 14 and 1 are the three cases by which Init in ipc_client.c picks channel 0, 1 or 2.
INSTANTIATE_TEST_SUITE_P(Masters, IpcMaster, ::testing::Values(0u, 1u, 14u));

// A bus access answers with an empty string on success, so a non-empty one means it was refused.
TEST(IpcChannelBlock, StrictAboutItsRegisters) {
    Board board;
    uint32_t value = 0;
    const uint32_t at = Channel(2);
    EXPECT_NE(board.BusRead(at + ipc::Release, 4, value), "");
    EXPECT_NE(board.BusRead(at + ipc::Notify, 4, value), "");
    EXPECT_NE(board.BusWrite(at + ipc::Acquire, 4, 0), "");
    EXPECT_NE(board.BusWrite(at + ipc::LockStatus, 4, 0), "");
    EXPECT_NE(board.BusRead(at + 0x14, 4, value), "");
    EXPECT_NE(board.BusRead(Channel(ipc::Channels), 4, value), "");
}

TEST_F(SystemCalls, RequestsActOnTheControlGroup) {
    // Fields outside those of the configure request stay as they are.
    board->Clock().SetRegister(Group, 0x3FF80004);
    EXPECT_EQ(Structure(Configure), rom::Success);
    // Of the preset 0x3FF80004, bit 2 survives and bits 29:19 are cleared, while the request sets
    // bits 31, 18:16 and 8. From a zero register the same request gives 0x80070100, as the
    // register form test expects.
    EXPECT_EQ(board->Clock().Register(Group), 0x80070104u);
    EXPECT_EQ(board->Clock().Register(Group + 8), 0u);  // configured, not enabled

    EXPECT_EQ(Structure(Enable), rom::Success);
    EXPECT_EQ(board->Clock().Register(Group + 8), 0x80000000u);
    EXPECT_EQ(Read(*board, Group + 4), 1u);  // ready when the answer came

    EXPECT_EQ(Structure(Check), rom::Success);
    EXPECT_EQ(board->Clock().Register(Group), 0x80070104u);
    EXPECT_EQ(board->Clock().Register(Group + 8), 0x80000000u);
    EXPECT_EQ(Structure(0x42000000), rom::Error | rom::UnknownRequest);

    const std::vector<SystemCallRecord>& calls = Calls();
    ASSERT_EQ(calls.size(), 4u);
    // RequestAddress makes no system call, so the list behind the reference still has four
    // entries.
    const uint32_t request = Run("RequestAddress", {});
    const uint32_t words[] = {Configure, Enable, Check, 0x42000000};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].channel, 2u);
        EXPECT_EQ(calls[i].master, 1u);
        EXPECT_EQ(calls[i].data0, request);
        EXPECT_EQ(calls[i].request[0], words[i]);
        EXPECT_TRUE(calls[i].answered);
    }
    // The enable request is answered only once the group is ready.
    const ClockTiming timing;
    // The 2000 stands for the answer delay, which this test leaves at its default; the time the
    // group needs to get ready comes on top.
    EXPECT_GE(calls[1].answeredAt, calls[1].notifiedAt + 2000 + timing.groupReady);
}

TEST_F(SystemCalls, AnswerComesAfterTheDelayAndOnlyThenFreesTheLock) {
    BoardOptions options;
    options.bootRom.answerDelay = 600;
    Start(options);
    SetRamWords(Scratch(), {Check, 0x11, 0x22, 0x33});
    // Too few polls to see the answer: the ROM is still at it.
    EXPECT_EQ(Run("SystemCall", {Channel(0), Scratch(), 0x1234, 10}), TimedOut);
    EXPECT_EQ(Read(*board, Channel(0) + ipc::LockStatus), 0x80000100u);
    EXPECT_EQ(RamWord(Scratch()), Check);
    // Spin leaves the channel alone, so the ROM has to finish on elapsed time and not because
    // someone polls.
    Run("Spin", {600});
    EXPECT_EQ(Read(*board, Channel(0) + ipc::LockStatus), 0u);
    EXPECT_EQ(RamWord(Scratch()), rom::Success);
    EXPECT_EQ(RamWord(Scratch() + 4), 0x11u);

    const SystemCallRecord& call = Calls().at(0);
    EXPECT_EQ(call.channel, 0u);
    EXPECT_EQ(call.data1, 0x1234u);
    EXPECT_EQ(call.request[0], Check);
    EXPECT_EQ(call.request[3], 0x33u);
    EXPECT_EQ(call.answer, rom::Success);

    // Polled by the core, the answer comes within a poll of the delay.
    EXPECT_EQ(Structure(Check, 0), rom::Success);
    const SystemCallRecord& polled = Calls().at(1);
    EXPECT_GE(polled.answeredAt, polled.notifiedAt + 600);
    EXPECT_LT(polled.answeredAt, polled.notifiedAt + 620);
}

TEST_F(SystemCalls, RegisterFormAnswersInDataWordZero) {
    BoardOptions options;
    options.busMaster = 14;
    Start(options);
    const uint32_t polls = Run("SystemCall", {Channel(1), Configure | 1, 0, Bound});
    EXPECT_GT(polls, 0u);
    EXPECT_LT(polls, Bound);
    EXPECT_EQ(Read(*board, Channel(1) + ipc::Data0), rom::Success);
    EXPECT_EQ(board->Clock().Register(Group), 0x80070100u);
    const SystemCallRecord& call = Calls().at(0);
    EXPECT_EQ(call.master, 14u);
    EXPECT_EQ(call.request[0], Configure | 1);
}

TEST_F(SystemCalls, ChannelBusyFault) {
    BoardOptions options;
    options.bootRom.channelBusy = true;
    Start(options);
    for (unsigned channel = 0; channel < 3; ++channel) {
        // Bit 31 is clear and the holder is master 15, so this read did not take the lock.
        EXPECT_EQ(Read(*board, Channel(channel) + ipc::Acquire), 0x00000F00u);
        // SystemCall gives up before it writes the data words or notifies, which is why no call is
        // recorded below.
        EXPECT_EQ(Structure(Configure, channel), NotAcquired);
        Write(*board, Channel(channel) + ipc::Release, 0);  // not ours to free
        EXPECT_EQ(Read(*board, Channel(channel) + ipc::LockStatus), 0x80000F00u);
    }
    EXPECT_EQ(Read(*board, Channel(3) + ipc::Acquire), 0x80000100u);
    EXPECT_TRUE(Calls().empty());

    options.busMaster = 15;  // the other master is then another one
    Start(options);
    // With the core as master 15, the fault names 14 (0xE00) as the holder, so the lock does not
    // look like the core's own.
    EXPECT_EQ(Read(*board, Channel(2) + ipc::Acquire), 0x00000E00u);
}

TEST_F(SystemCalls, NoAnswerFaultKeepsTheLockForEver) {
    BoardOptions options;
    options.bootRom.noAnswer = true;
    Start(options);
    EXPECT_EQ(Run("SystemCall", {Channel(2), Configure | 1, 0, 5000}), TimedOut);
    Run("Spin", {20000});
    EXPECT_EQ(Read(*board, Channel(2) + ipc::LockStatus), 0x80000100u);
    // A call is recorded even if it is never answered; the untouched group register shows that it
    // was not carried out either.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_FALSE(Calls()[0].answered);
    EXPECT_EQ(board->Clock().Register(Group), 0u);
}

TEST_F(SystemCalls, ErrorFaultAnswersWithoutCarryingOut) {
    BoardOptions options;
    options.bootRom.errorAnswer = true;
    Start(options);
    EXPECT_EQ(Structure(Configure), rom::Error | rom::Refused);
    // Spelled out as a number, this checks the value a caller sees and not only the named
    // constants.
    EXPECT_EQ(Structure(Enable), 0xF0000002u);
    EXPECT_EQ(board->Clock().Register(Group), 0u);
    EXPECT_EQ(board->Clock().Register(Group + 8), 0u);
}

TEST_F(SystemCalls, GroupDropsFaultClearsTheEnableOnARecheck) {
    BoardOptions options;
    options.bootRom.groupDrops = true;
    Start(options);
    EXPECT_EQ(Structure(Configure), rom::Success);
    EXPECT_EQ(Structure(Enable), rom::Success);
    // The check answers success even though it takes the enable away, so only the group's
    // registers reveal the drop.
    EXPECT_EQ(Structure(Check), rom::Success);
    EXPECT_EQ(board->Clock().Register(Group + 8), 0u);
    EXPECT_EQ(Read(*board, Group + 4) & 1, 0u);
    // A caller that enables again gets the group back.
    EXPECT_EQ(Structure(Enable), rom::Success);
    EXPECT_EQ(Read(*board, Group + 4), 1u);
}

TEST_F(SystemCalls, EnableNeverAnsweredWhenTheGroupNeverGetsReady) {
    BoardOptions options;
    options.clocks.faults.groupNeverReady = true;
    Start(options);
    EXPECT_EQ(Structure(Configure), rom::Success);
    EXPECT_EQ(Run("StructureCall", {Channel(2), Enable, 5000}), TimedOut);
    EXPECT_EQ(board->Clock().Register(Group + 8), 0x80000000u);  // carried out, never ready
    EXPECT_FALSE(Calls().at(1).answered);
    EXPECT_EQ(Read(*board, Channel(2) + ipc::LockStatus), 0x80000100u);
}

TEST_F(SystemCalls, NotifyWithoutALockOrOnAnotherChannelDoesNothing) {
    Write(*board, Channel(2) + ipc::Data0, Configure | 1);
    Write(*board, Channel(2) + ipc::Notify, 1);
    // Channel 5 is properly held here, so its notify is ignored only because the ROM does not
    // serve that channel.
    Read(*board, Channel(5) + ipc::Acquire);
    Write(*board, Channel(5) + ipc::Data0, Configure | 1);
    Write(*board, Channel(5) + ipc::Notify, 1);
    Read(*board, Channel(2) + ipc::Acquire);
    Write(*board, Channel(2) + ipc::Notify, 0x10000);  // no line among bits 15:0
    Run("Spin", {3000});
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(board->Clock().Register(Group), 0u);
    const std::vector<std::string>& notes = board->Ipc().Diagnostics();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_TRUE(Contains(notes, "channel 2 ignored: nobody holds the channel"));
    EXPECT_TRUE(Contains(notes, "channel 5 ignored: nobody serves this channel"));
    EXPECT_TRUE(Contains(notes, "no notify line set"));
}

TEST_F(SystemCalls, RequestStructuresTheRomCannotRead) {
    // Outside RAM: an error answer nowhere, but the lock is freed.
    EXPECT_LT(Run("SystemCall", {Channel(2), 0x30000000, 0, Bound}), Bound);
    EXPECT_EQ(Calls().at(0).answer, rom::Error | rom::RequestNotInRam);
    EXPECT_TRUE(Contains(board->BootRom().Diagnostics(), "nowhere to put the answer"));
    // Its first word in RAM, the rest past the end: the error answer goes there.
    const uint32_t edge = board->LoadableEnd() - 8;
    // A structure takes 16 bytes, but edge lies 8 below the end, so only two of its four words
    // fit.
    SetRamWords(edge, {Configure, 0});
    EXPECT_LT(Run("SystemCall", {Channel(2), edge, 0, Bound}), Bound);
    EXPECT_EQ(RamWord(edge), rom::Error | rom::RequestNotInRam);
    // Not word-aligned: nothing written.
    SetRamWords(Scratch(), {Configure, 0, 0, 0, 0});
    // The misaligned structure would cover bytes 2 to 17 of the scratch area, hence five prepared
    // words; an answer written at +2 would change both words read below.
    EXPECT_LT(Run("SystemCall", {Channel(2), Scratch() + 2, 0, Bound}), Bound);
    EXPECT_EQ(RamWord(Scratch()), Configure);
    EXPECT_EQ(RamWord(Scratch() + 4), 0u);
    EXPECT_EQ(board->Clock().Register(Group), 0u);
}

}  // namespace
}  // namespace boardsim::test
