/*
 * Moves firmware images between files and CFirmwareImage. LoadImage and SaveImage choose a routine
 * by format; Intel HEX and HCD go to the intelhex classes, while raw binary is read and written
 * here. Binary output is the strict case: it needs the ranges sorted and free of overlaps, whereas
 * the other two writers take them in the image's own order. Errors come back as text, empty for
 * success. A save that fails midway leaves the partly written file in place.
 */
#include "tools/fwimage/ImageFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "intelhex/HcdWriter.h"
#include "intelhex/IntelHexGenerator.h"
#include "intelhex/MemoryBlockCollection.h"

namespace {

constexpr uint32_t kHexBytesPerLine = 16;
constexpr uint32_t kHcdBytesPerRecord = 240;  // the console's download block size
// Size of both the read buffer and the block of fill bytes, 64 KiB.
constexpr size_t kFillChunk = 1 << 16;

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Reads the whole file before touching the image, so any error returned here leaves the image as
// it was.
std::string LoadBinary(const std::string& path, uint32_t base, CFirmwareImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "cannot open " + path;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[kFillChunk];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before fclose.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return "cannot read " + path;
    }
    if (bytes.empty()) {
        return path + " holds no data";
    }
    // Compares the last byte's offset with the room above base, which avoids overflow in base +
    // size. At base 0xFFFFFFF0 there is room for offset 15: 16 bytes fit, 17 are refused. The
    // empty file is ruled out above, as size - 1 would wrap.
    if (bytes.size() - 1 > UINT32_MAX - base) {
        return path + " does not fit below 4 GiB at base " + Hex32(base);
    }
    image.Clear();
    CMemoryBlock block(bytes.data(), static_cast<uint32_t>(bytes.size()), CMemoryBlock::Owned);
    block.SetAddress(base);
    image.AddBlock(block);
    // Gives RunConvert a launch address for HCD output when the user names none: the base.
    image.SetStartAddress(base);
    return "";
}

// The ranges as borrowed blocks, in address order.
std::vector<CMemoryBlock> SortedRanges(const CFirmwareImage& image) {
    std::vector<CMemoryBlock> ranges;
    for (const CMemoryBlock& range : image.GetBlocks()) {
        // Empty ranges are dropped, so they neither set the lowest address nor take part in the
        // overlap check.
        if (range.GetLength() != 0) {
            CMemoryBlock view(range.GetData(), range.GetLength(), CMemoryBlock::Borrowed);
            view.SetAddress(range.GetAddress());
            ranges.push_back(view);
        }
    }
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& a, const auto& b) { return a.GetAddress() < b.GetAddress(); });
    return ranges;
}

// Writes the ranges in image order. After the first failure the remaining ranges are skipped.
std::string SaveIntelHex(const std::string& path, const CFirmwareImage& image) {
    CIntelHexGenerator generator(path.c_str());
    if (!generator.IsOpen()) {
        return "cannot create " + path;
    }
    bool ok = true;
    for (const CMemoryBlock& range : image.GetBlocks()) {
        if (range.GetLength() == 0) {
            continue;
        }
        ok = ok && generator.WriteData(range.GetData(), range.GetLength(), range.GetAddress(),
                                       nullptr, kHexBytesPerLine) >= 0;
    }
    // Close stands first so that it runs even after a failed write, and its own failure counts
    // too.
    ok = generator.Close() && ok;
    return ok ? "" : "cannot write " + path;
}

// Passes every range on in image order, overlapping ones included, and returns the writer's error
// text as it is.
std::string SaveHcd(const std::string& path, const CFirmwareImage& image, uint32_t launch) {
    CMemoryBlockCollection blocks;
    for (const CMemoryBlock& range : image.GetBlocks()) {
        CMemoryBlock view(range.GetData(), range.GetLength(), CMemoryBlock::Borrowed);
        view.SetAddress(range.GetAddress());
        blocks.Add(view);
    }
    CHcdWriter writer;
    return writer.SaveHcd(path.c_str(), blocks, CMemoryBlockCollection(), launch,
                          kHcdBytesPerRecord);
}

// Writes count bytes of FF in chunks: 70000 goes out as 65536 and then 4464. A count of 0 writes
// nothing.
bool WriteFill(std::FILE* file, uint64_t count) {
    static const std::vector<uint8_t> fill(kFillChunk, 0xFF);
    while (count > 0) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(count, kFillChunk));
        if (std::fwrite(fill.data(), 1, n, file) != n) {
            return false;
        }
        count -= n;
    }
    return true;
}

std::string SaveBinary(const std::string& path, const CFirmwareImage& image) {
    std::vector<CMemoryBlock> ranges = SortedRanges(image);
    if (ranges.empty()) {
        return "the image holds no data";
    }
    // Overlapping ranges (possible in HCD files) have no single binary form.
    for (size_t i = 1; i < ranges.size(); ++i) {
        // In 64 bits, because a range reaching the top of memory ends at 0x100000000. Ranges that
        // just touch are allowed. Comparing neighbours is enough, since the list is sorted.
        uint64_t previousEnd =
            static_cast<uint64_t>(ranges[i - 1].GetAddress()) + ranges[i - 1].GetLength();
        if (ranges[i].GetAddress() < previousEnd) {
            return "data overlap at address " + Hex32(ranges[i].GetAddress());
        }
    }
    // Opened only after the checks, because "wb" empties an existing file.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "cannot create " + path;
    }
    bool ok = true;
    uint64_t position = ranges.front().GetAddress();
    for (const CMemoryBlock& range : ranges) {
        // With 0x1000-0x100F written, position is 0x1010; a next range at 0x1020 gets 16 fill
        // bytes. The difference cannot go below zero, as overlaps were refused above.
        ok = ok && WriteFill(file, range.GetAddress() - position);
        ok = ok && std::fwrite(range.GetData(), 1, range.GetLength(), file) == range.GetLength();
        position = static_cast<uint64_t>(range.GetAddress()) + range.GetLength();
    }
    // Buffered bytes may reach the disk only at fclose, so its result decides as well.
    ok = std::fclose(file) == 0 && ok;
    return ok ? "" : "cannot write " + path;
}

}  // namespace

std::optional<ImageFormat> FormatFromPath(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "build.hex/image" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension == "hex" || extension == "ihex") {
        return ImageFormat::IntelHex;
    }
    if (extension == "hcd") {
        return ImageFormat::Hcd;
    }
    if (extension == "bin") {
        return ImageFormat::Binary;
    }
    return std::nullopt;
}

const char* FormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::IntelHex:
            return "Intel HEX";
        case ImageFormat::Hcd:
            return "HCD";
        case ImageFormat::Binary:
            return "binary";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string LoadImage(const std::string& path, ImageFormat format, std::optional<uint32_t> base,
                      CFirmwareImage& image) {
    if (format == ImageFormat::Binary) {
        if (!base) {
            return "reading a binary file needs --base ADDR";
        }
        return LoadBinary(path, *base, image);
    }
    // Refused rather than ignored, so that nobody takes the data to have been moved to that
    // address.
    if (base) {
        return "--base applies only to binary input";
    }
    if (format == ImageFormat::IntelHex) {
        return image.LoadIntelHex(path.c_str(), true, false);
    }
    // This copy of the launch address is dropped; the commands ask the image for it.
    uint32_t launch = 0;
    return image.LoadHcd(path.c_str(), &launch, true);
}

std::string SaveImage(const std::string& path, ImageFormat format, const CFirmwareImage& image,
                      uint32_t launchAddress) {
    switch (format) {
        case ImageFormat::IntelHex:
            return SaveIntelHex(path, image);
        case ImageFormat::Hcd:
            return SaveHcd(path, image, launchAddress);
        case ImageFormat::Binary:
            return SaveBinary(path, image);
    }
    return "unknown format";
}

// An image holding data at address 0 also gives 0, so a caller that must tell it from an empty
// image checks the total length, as RunConvert does.
uint32_t LowestAddress(const CFirmwareImage& image) {
    std::vector<CMemoryBlock> ranges = SortedRanges(image);
    return ranges.empty() ? 0 : ranges.front().GetAddress();
}
