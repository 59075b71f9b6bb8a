// Loading and saving a CFirmwareImage in the formats fwimage knows, chosen by file extension.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "intelhex/FirmwareImage.h"

enum class ImageFormat { IntelHex, Hcd, Binary };

// By extension (any case): .hex/.ihex, .hcd, .bin. Empty when the extension is none of these.
std::optional<ImageFormat> FormatFromPath(const std::string& path);
const char* FormatName(ImageFormat format);

// A raw binary needs the address of its first byte; the other formats carry their addresses.
std::string LoadImage(const std::string& path, ImageFormat format, std::optional<uint32_t> base,
                      CFirmwareImage& image);

// Intel HEX: data records only. HCD: WRITE_RAM records, then LAUNCH_RAM with launchAddress.
// Binary: from the lowest address to the highest, gaps filled with FF.
std::string SaveImage(const std::string& path, ImageFormat format, const CFirmwareImage& image,
                      uint32_t launchAddress);

// The lowest address an image holds (0 for an empty image).
uint32_t LowestAddress(const CFirmwareImage& image);
