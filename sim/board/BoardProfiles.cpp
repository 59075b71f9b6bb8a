/*
 * Two constant tables and the lookups over them turn an image into a description of its board.
 * ProfileForImage tries the file name first and the descriptor second; the profile it returns
 * names its memory kind as text, which FindMemoryKind resolves to an entry whose make function
 * builds a new memory with the faults and size applied. That text is the link between the tables,
 * so a kind named in a profile has to exist among the kinds. The lookups hand out pointers into
 * static tables, which callers do not own.
 */
#include "sim/board/BoardProfiles.h"

#include "sim/board/ElfImage.h"

#include "sim/board/RegisterNorFlash.h"
#include "sim/board/SimpleSerialMemory.h"
#include "sim/board/TarnelFlash.h"
#include "sim/board/VelaFlash.h"
#include "sim/board/VelaRam.h"

namespace boardsim {

namespace {

// Works for option structs that have these five members. A size of 0 keeps the default size of the
// struct. configIgnored sits in FaultSettings itself and not in faults.memory, so the makers whose
// options have it copy it themselves.
template <typename Options>
void CopyFaults(const FaultSettings& faults, uint32_t size, Options& options) {
    const SerialNorOptions& f = faults.memory;
    options.stuckBusy = f.stuckBusy;
    options.eraseError = f.eraseError;
    options.programError = f.programError;
    options.protectedSectors = f.protectedSectors;
    if (size != 0) {
        options.size = size;
    }
}

std::shared_ptr<SerialMemory> MakeSimple(const FaultSettings& faults, uint32_t size) {
    SimpleSerialMemoryOptions options;
    CopyFaults(faults, size, options);
    return std::make_shared<SimpleSerialMemory>(options);
}

std::shared_ptr<SerialMemory> MakeTarnel(const FaultSettings& faults, uint32_t size) {
    TarnelFlashOptions options;
    CopyFaults(faults, size, options);
    options.configIgnored = faults.configIgnored;
    return std::make_shared<TarnelFlash>(options);
}

// Nothing from faults.memory is passed on to this kind, so CopyFaults is not used and the rule
// that size 0 keeps the default is repeated here.
std::shared_ptr<SerialMemory> MakeVelaRam(const FaultSettings& faults, uint32_t size) {
    VelaRamOptions options;
    options.configIgnored = faults.configIgnored;
    if (size != 0) {
        options.size = size;
    }
    return std::make_shared<VelaRam>(options);
}

std::shared_ptr<SerialMemory> MakeVelaFlash(const FaultSettings& faults, uint32_t size) {
    VelaFlashOptions options;
    CopyFaults(faults, size, options);
    options.configIgnored = faults.configIgnored;
    return std::make_shared<VelaFlash>(options);
}

// The family is a template argument because MemoryKind::make is a plain function pointer and
// cannot carry a value; each instantiation is its own function with the signature the table needs.
template <RegisterNorFamily family>
std::shared_ptr<SerialMemory> MakeRegisterNor(const FaultSettings& faults, uint32_t size) {
    RegisterNorOptions options(family);
    CopyFaults(faults, size, options);
    return std::make_shared<RegisterNorFlash>(options);
}

// The number is the slot mask: 3 is slots 0 and 1, 1 is slot 0 alone, 2 is slot 1 alone. Names
// have to be unique, since the lookup stops at the first match.
const std::vector<MemoryKind> Kinds = {
    {"simple", "a plain serial NOR memory", 3, MakeSimple},
    {"tarnel-dq", "two Tarnel quad NOR memories side by side (dual-quad)", 3, MakeTarnel},
    {"tarvis-dq", "two Tarvis quad NOR memories side by side (dual-quad)", 3,
     MakeRegisterNor<RegisterNorFamily::Tarvis>},
    {"ombr-dq", "two Ombr quad NOR memories side by side (dual-quad)", 3,
     MakeRegisterNor<RegisterNorFamily::Ombr>},
    {"velaflash", "a VelaFlash NOR memory on the eight-line VelaBus", 1, MakeVelaFlash},
    {"velaram", "a VelaRAM on the eight-line VelaBus, behind select 1", 2, MakeVelaRam},
};

// SMIF1's VelaFlash window must lie in SMIF1's region (the descriptor's DevAdr is SMIF0's).
constexpr uint32_t Smif1Window = 0x80000000;

// The pairs are indexed by SMIF block, so {false, true} puts the memories on SMIF1 alone, with the
// wiring in the same position. The trailing values are positional: burst transactions, Init
// address, core clock. An entry that sets a later one must spell out those before it, as the last
// entry does with false and 0.
const BoardProfile Profiles[] = {
    {"tarnel-dq-smif1-loader", "tarnel-dq", {false, true}, {nullptr, &TarnelSmif1Board()}},
    {"tarnel-dq-smif0-loader", "tarnel-dq", {true, false}, {&TarnelSmif0Board(), nullptr}},
    {"tarnel-dq-xip-loader", "tarnel-dq", {true, false}, {&TarnelSmif0AlternateBoard(), nullptr}},
    {"tarvis-dq-loader", "tarvis-dq", {true, false}, {&TarvisSmif0Board(), nullptr}, true},
    {"ombr-dq-loader", "ombr-dq", {false, true}, {nullptr, &OmbrSmif1Board()}, true},
    {"velaflash-smif0-loader", "velaflash", {true, false}, {&VelaBusSmif0Board(), nullptr}},
    {"velaflash-smif1-loader",
     "velaflash",
     {false, true},
     {nullptr, &VelaBusSmif1Board()},
     false,
     Smif1Window},
    // The VelaRAM initialisers map their window at Init's address: the start of their region.
    {"velaram-smif1-init",
     "velaram",
     {false, true},
     {nullptr, &VelaRamSmif1Board()},
     false,
     Smif1Window},
    {"velaram-smif0-init",
     "velaram",
     {true, false},
     {&VelaRamSmif0Board(), nullptr},
     false,
     0x60000000},
    {"velaram-smif1-166mhz-init", "velaram", {false, true}, {nullptr, &VelaRamSmif1At166Board()}},
    {"velaram-smif0-64mhz-init", "velaram", {true, false}, {&VelaRamSmif0At64Board(), nullptr}},
    {"velaram-smif0-66mhz-init", "velaram", {true, false}, {&VelaRamSmif0At66Board(), nullptr}},
    {"velaram-smif0-64mhz-plain-init",
     "velaram",
     {true, false},
     {&VelaRamSmif0PlainBoard(), nullptr}},
    // Its 50 ms reset pulse is counted in core clocks of the 80 MHz core it brings up.
    {"velaram-powerseq-init",
     "velaram",
     {false, true},
     {nullptr, &VelaRamPowerSeqBoard()},
     false,
     0,
     80000000},
};

// An image of a known family under another file name, recognised by its descriptor: its
// memories on both blocks. Tarnel and Tarvis images share the device name; the Tarvis pair
// erases in sectors of 512 KiB.
const BoardProfile TarnelFamily = {"", "tarnel-dq", {true, true}, {nullptr, nullptr}};
// The empty image name plays no part: the family profiles stand outside the table searched by name
// and are returned by address.
const BoardProfile TarvisFamily = {"", "tarvis-dq", {true, true}, {nullptr, nullptr}, true};
const BoardProfile OmbrFamily = {"", "ombr-dq", {true, true}, {nullptr, nullptr}, true};
constexpr const char* TarnelDeviceName = "Orlanto VavaZedoDAV";
constexpr const char* OmbrDeviceName = "BrisalB1_S1_DQ_QOLDEN";
constexpr uint32_t TarvisSectorSize = 0x80000;

}  // namespace

const std::vector<MemoryKind>& MemoryKinds() {
    return Kinds;
}

// The comparison is exact and case-sensitive. An unknown name gives null, so callers must test the
// result.
const MemoryKind* FindMemoryKind(const std::string& name) {
    for (const MemoryKind& kind : Kinds) {
        if (name == kind.name) {
            return &kind;
        }
    }
    return nullptr;
}

// A known file name wins even when the descriptor points to another family. The device may be
// null.
const BoardProfile* ProfileForImage(const std::string& path, const FlashDeviceInfo* device) {
    const std::string name = ImageName(path);
    for (const BoardProfile& profile : Profiles) {
        if (name == profile.image) {
            return &profile;
        }
    }
    if (!device) {
        return nullptr;
    }
    if (device->name == OmbrDeviceName) {
        return &OmbrFamily;
    }
    if (device->name == TarnelDeviceName) {
        // The first sector entry decides: 0x80000 selects the Tarvis profile, while another size,
        // or an empty sector list, selects Tarnel. The empty test has to come first because it
        // guards the index.
        const bool tarvis = !device->sectors.empty() && device->sectors[0].size == TarvisSectorSize;
        return tarvis ? &TarvisFamily : &TarnelFamily;
    }
    return nullptr;
}

}  // namespace boardsim
