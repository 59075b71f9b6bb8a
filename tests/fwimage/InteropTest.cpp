// Files exchanged with srec_cat and objcopy, in both directions: what those tools write loads
// to the bytes they hold, and what we write they read back to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>

#include "intelhex/FirmwareImage.h"
#include "intelhex/IntelHexGenerator.h"
#include "intelhex/MemorySpace.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"

namespace {

struct Part {
    uint32_t address;
    uint32_t length;
};

struct DataSet {
    const char* name;
    std::vector<Part> parts;
    bool segmentable;  // lies below 1 MiB, where segment addressing reaches
};

const DataSet kDataSets[] = {
    // Gaps, a line cut by a gap, and a run across a 64 KiB boundary.
    {"Low", {{0x0000, 100}, {0x0100, 300}, {0xFFF0, 40}}, true},
    {"AboveSegment", {{0x1FFF0, 64}, {0x50000, 20}, {0x50015, 3}}, true},
    // Across 16 MiB, and data ending at the very top of the address space.
    {"Above16MiB", {{0x00FFFFF0, 40}, {0x01000100, 200}, {0x0100FF00, 0x200}}, false},
    {"Top", {{0xFFFFFF00, 0x100}}, false},
};

void PrintTo(const DataSet& dataSet, std::ostream* out) {
    *out << dataSet.name;
}

std::string Hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

class Interop : public testing::TestWithParam<DataSet> {
  protected:
    void SetUp() override {
        uint32_t seed = 12345;
        for (const Part& part : GetParam().parts) {
            std::vector<uint8_t> bytes(part.length);
            for (uint8_t& byte : bytes) {
                seed = seed * 1103515245 + 12345;
                byte = static_cast<uint8_t>(seed >> 16);
            }
            for (uint32_t i = 0; i < part.length; ++i) {
                memory[static_cast<uint64_t>(part.address) + i] = bytes[i];
            }
            partFiles.push_back(
                dir.WriteBytes("part" + std::to_string(partFiles.size()) + ".bin", bytes));
        }
        low = memory.begin()->first;
        high = memory.rbegin()->first;
    }

    // Everything from the lowest to the highest address, gaps as FF.
    std::vector<uint8_t> Flat() const {
        std::vector<uint8_t> flat(high - low + 1, 0xFF);
        for (const auto& [address, byte] : memory) {
            flat[address - low] = byte;
        }
        return flat;
    }

    // The data set as srec_cat input arguments.
    std::string SrecInputs() const {
        std::string inputs;
        for (size_t i = 0; i < partFiles.size(); ++i) {
            inputs += partFiles[i] + " -binary -offset " + Hex(GetParam().parts[i].address) + " ";
        }
        return inputs;
    }

    void Run(const std::string& command) {
        ProgramRun r = RunShell(command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.output;
    }

    // Loads a tool-written file with our readers and checks every byte.
    void ExpectWeReadTheData(const std::string& hex) {
        SCOPED_TRACE(ReadText(hex).substr(0, 400));
        CFirmwareImage image;
        ASSERT_EQ(image.LoadIntelHex(hex.c_str(), true, false), "");
        EXPECT_EQ(image.GetTotalLength(), memory.size());
        for (const auto& [address, byte] : memory) {
            ASSERT_EQ(image.GetByte(static_cast<uint32_t>(address)), byte) << Hex(address);
        }

        MemorySpace space;
        ASSERT_EQ(space.Initialize(static_cast<uint16_t>(low >> 16),
                                   static_cast<uint16_t>(high >> 16), 8),
                  "");
        uint64_t count = 0;
        ASSERT_EQ(space.LoadIntelHex(hex.c_str(), &count, true), "");
        EXPECT_EQ(count, memory.size());
        for (const auto& [address, byte] : memory) {
            ASSERT_EQ(space.GetValue(static_cast<uint16_t>(address >> 16),
                                     static_cast<uint16_t>(address)),
                      byte)
                << Hex(address);
        }

        std::string bin = hex + ".bin";
        Run(ProgramPath("fwimage") + " convert " + hex + " " + bin);
        EXPECT_EQ(ReadBytes(bin), Flat());
    }

    // Reads a file we wrote with both tools and compares the bytes.
    void ExpectToolsReadTheData(const std::string& hex) {
        SCOPED_TRACE(ReadText(hex).substr(0, 400));
        std::string bySrec = hex + ".srec.bin";
        Run("srec_cat " + hex + " -intel -fill 0xFF " + Hex(low) + " " + Hex(high + 1) +
            " -offset -" + Hex(low) + " -o " + bySrec + " -binary");
        EXPECT_EQ(ReadBytes(bySrec), Flat());
        std::string byObjcopy = hex + ".objcopy.bin";
        Run("objcopy -I ihex -O binary --gap-fill 0xFF " + hex + " " + byObjcopy);
        EXPECT_EQ(ReadBytes(byObjcopy), Flat());
    }

    TempDir dir;
    std::map<uint64_t, uint8_t> memory;
    std::vector<std::string> partFiles;
    uint64_t low = 0;
    uint64_t high = 0;
};

TEST_P(Interop, SrecCatFilesLoadToTheirBytes) {
    for (int lineBytes : {16, 32}) {
        std::string hex = dir.Path("srec" + std::to_string(lineBytes) + ".hex");
        Run("srec_cat " + SrecInputs() + "-o " + hex + " -intel -obs=" + std::to_string(lineBytes));
        ExpectWeReadTheData(hex);
    }
    if (GetParam().segmentable) {
        std::string hex = dir.Path("segment.hex");
        Run("srec_cat " + SrecInputs() + "-o " + hex + " -intel -address-length=3");
        ASSERT_NE(ReadText(hex).find(":02000002"), std::string::npos) << "segment records";
        ExpectWeReadTheData(hex);
    }
}

TEST_P(Interop, ObjcopyFilesLoadToTheirBytes) {
    // objcopy writes its own records (16-byte lines, segment records below 1 MiB) for every
    // section it read from an srec_cat file.
    std::string source = dir.Path("source.hex");
    Run("srec_cat " + SrecInputs() + "-o " + source + " -intel -obs=32");
    std::string hex = dir.Path("objcopy.hex");
    Run("objcopy -I ihex -O ihex " + source + " " + hex);
    ExpectWeReadTheData(hex);
}

TEST_P(Interop, ToolsReadWhatWeWrite) {
    std::string generated = dir.Path("generated.hex");
    {
        CIntelHexGenerator generator(generated.c_str());
        for (size_t i = 0; i < GetParam().parts.size(); ++i) {
            std::vector<uint8_t> bytes = ReadBytes(partFiles[i]);
            ASSERT_GE(generator.WriteData(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                          GetParam().parts[i].address, nullptr, 32),
                      0);
        }
        ASSERT_TRUE(generator.Close());
    }
    ExpectToolsReadTheData(generated);

    std::string converted = dir.Path("converted.hex");
    Run(ProgramPath("fwimage") + " convert " + generated + " " + converted);
    ExpectToolsReadTheData(converted);
}

INSTANTIATE_TEST_SUITE_P(DataSets, Interop, testing::ValuesIn(kDataSets),
                         [](const testing::TestParamInfo<DataSet>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
