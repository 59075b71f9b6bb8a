/*
 * Carries out the info, convert and xor commands. Info and convert share one path: ReadOptions
 * splits the arguments into options and file names, then LoadFromArguments picks the format from
 * the file name, loads the image and applies --launch on top. Info prints the resulting image;
 * convert hands it to SaveImage in the format of the second name. Xor works on whole files through
 * a codec and does not look at image formats. Helpers report errors as text, empty for success,
 * and the commands turn that text into an exit status.
 */
#include "tools/fwimage/Commands.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "intelhex/XorEncoderDecoder.h"
#include "support/NumberText.h"
#include "tools/fwimage/ImageFiles.h"

namespace {

// Decimal or 0x-hexadecimal, 0 to 0xFFFFFFFF.
std::optional<uint32_t> ParseAddress(const std::string& text) {
    int32_t value = 0;
    // A minus sign is refused here because the cast below would turn a negative number into a high
    // address: -1 would become 0xFFFFFFFF.
    if (text.empty() || text[0] == '-' || !ParseNumber(text.c_str(), &value)) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Info uses these too. The optionals keep an option that was not given apart from address 0.
struct ConvertOptions {
    std::optional<uint32_t> base;
    std::optional<uint32_t> launch;
    Arguments positional;
};

// Reads --base and --launch (with their value as the next argument) among the arguments.
std::string ReadOptions(const Arguments& args, ConvertOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--base" && arg != "--launch") {
            // A bare "--" and names with a single dash, such as "-x", count as positional
            // arguments.
            if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
                return "unknown option " + arg;
            }
            options.positional.push_back(arg);
            continue;
        }
        if (i + 1 == args.size()) {
            return arg + " needs an address";
        }
        // Takes the next argument whatever it is, so "--base --launch" fails as not an address.
        // When an option is repeated, the last value wins.
        std::optional<uint32_t> value = ParseAddress(args[++i]);
        if (!value) {
            return "not an address: " + args[i];
        }
        (arg == "--base" ? options.base : options.launch) = value;
    }
    return "";
}

// Leaves *format untouched on error.
std::string FormatOf(const std::string& path, ImageFormat* format) {
    std::optional<ImageFormat> found = FormatFromPath(path);
    if (!found) {
        return "cannot tell the format of " + path + " (use .hex, .ihex, .hcd or .bin)";
    }
    *format = *found;
    return "";
}

// Loads the file, then sets the launch address given by the user. The order matters: loading a
// binary clears the image, and SetLaunchAddress can only be judged against data that is already
// there.
std::string LoadFromArguments(const std::string& path, const ConvertOptions& options,
                              CFirmwareImage& image, ImageFormat* format) {
    std::string error = FormatOf(path, format);
    if (error.empty()) {
        error = LoadImage(path, *format, options.base, image);
    }
    if (error.empty() && options.launch && !image.SetLaunchAddress(*options.launch)) {
        char text[80];
        std::snprintf(text, sizeof text, "launch address 0x%08X lies outside the image",
                      *options.launch);
        error = text;
    }
    return error;
}

// The label is padded to 8 columns, so that "start:" and "launch:" line up.
void PrintAddress(const char* label, bool present, uint32_t address) {
    if (present) {
        std::printf("%-8s0x%08X\n", label, address);
    } else {
        std::printf("%-8snone\n", label);
    }
}

// "A55A0F" is taken as "A5 5A 0F"; texts with blanks or 0x prefixes pass as they are.
std::string KeyText(const std::string& key) {
    // A key of one byte, such as "A5", needs no splitting, and one with an odd number of digits
    // has no clear split; both go to the codec unchanged.
    bool compact = key.size() > 2 && key.size() % 2 == 0;
    for (char c : key) {
        // The cast is needed because isxdigit is undefined for negative char values.
        compact = compact && std::isxdigit(static_cast<unsigned char>(c));
    }
    if (!compact) {
        return key;
    }
    std::string spaced;
    for (size_t i = 0; i < key.size(); i += 2) {
        spaced += key.substr(i, 2) + " ";
    }
    return spaced;
}

}  // namespace

// Returns the failure status, so that a command can end with "return Fail(...)".
int Fail(const std::string& message) {
    std::fprintf(stderr, "fwimage: %s\n", message.c_str());
    return kExitFailure;
}

int RunInfo(const Arguments& args) {
    ConvertOptions options;
    std::string error = ReadOptions(args, options);
    if (!error.empty() || options.positional.size() != 1) {
        std::fprintf(stderr, "usage: fwimage info FILE [--base ADDR] [--launch ADDR]\n");
        return kExitUsage;
    }
    const std::string& path = options.positional[0];
    CFirmwareImage image;
    ImageFormat format = ImageFormat::IntelHex;
    error = LoadFromArguments(path, options, image, &format);
    if (!error.empty()) {
        return Fail(error);
    }
    std::printf("file:   %s\nformat: %s\nranges: %zu\n", path.c_str(), FormatName(format),
                image.GetRangeCount());
    for (size_t i = 0; i < image.GetRangeCount(); ++i) {
        uint32_t start = image.GetRangeAddress(i);
        uint32_t length = image.GetRangeLength(i);
        // Prints the last address inclusively: 0x1000 with 0x10 bytes gives 0x1000-0x100F. An
        // empty range subtracts nothing, or its end would lie before its start. A range up to the
        // top of memory also works, as 0xFFFFFFF0 + 0x10 wraps to 0 and less 1 is 0xFFFFFFFF.
        std::printf("  0x%08X-0x%08X  %u bytes\n", start, start + length - (length != 0 ? 1 : 0),
                    length);
    }
    std::printf("total:  %llu bytes\n", static_cast<unsigned long long>(image.GetTotalLength()));
    PrintAddress("start:", image.HasStartAddress(), image.GetStartAddress());
    PrintAddress("launch:", image.HasLaunchAddress(), image.GetLaunchAddress());
    return kExitOk;
}

int RunConvert(const Arguments& args) {
    ConvertOptions options;
    std::string error = ReadOptions(args, options);
    if (!error.empty() || options.positional.size() != 2) {
        if (!error.empty()) {
            std::fprintf(stderr, "fwimage: %s\n", error.c_str());
        }
        std::fprintf(stderr, "usage: fwimage convert IN OUT [--base ADDR] [--launch ADDR]\n");
        return kExitUsage;
    }
    ImageFormat inFormat = ImageFormat::IntelHex;
    ImageFormat outFormat = ImageFormat::IntelHex;
    // The output name is checked first, so a wrong extension fails before the input is read.
    error = FormatOf(options.positional[1], &outFormat);
    if (!error.empty()) {
        return Fail(error);
    }
    CFirmwareImage image;
    error = LoadFromArguments(options.positional[0], options, image, &inFormat);
    if (!error.empty()) {
        return Fail(error);
    }
    // Stops before SaveImage, so an existing output file is left as it was.
    if (image.GetTotalLength() == 0) {
        return Fail(options.positional[0] + " holds no data");
    }
    // The launch record of an HCD file: as given, as read, else where the image starts.
    uint32_t launch = image.HasLaunchAddress()  ? image.GetLaunchAddress()
                      : image.HasStartAddress() ? image.GetStartAddress()
                                                : LowestAddress(image);
    error = SaveImage(options.positional[1], outFormat, image, launch);
    return error.empty() ? kExitOk : Fail(error);
}

int RunXor(const Arguments& args) {
    if (args.size() != 4 || (args[0] != "encode" && args[0] != "decode")) {
        std::fprintf(stderr, "usage: fwimage xor encode|decode KEYHEX IN OUT\n");
        return kExitUsage;
    }
    // KeyText comes first so that a key typed without blanks reaches the codec as separate bytes.
    // A null codec means that the key was refused.
    std::unique_ptr<CBaseEncoderDecoder> codec =
        CreateEncoderDecoder("XOR", KeyText(args[1]).c_str());
    if (codec == nullptr) {
        return Fail("not a key of 1 to 256 hexadecimal bytes: " + args[1]);
    }
    std::string error = args[0] == "encode" ? codec->EncodeFile(args[2].c_str(), args[3].c_str())
                                            : codec->DecodeFile(args[2].c_str(), args[3].c_str());
    return error.empty() ? kExitOk : Fail(error);
}
