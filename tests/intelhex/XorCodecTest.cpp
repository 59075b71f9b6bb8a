// The XOR codec, its factory, the file and line helpers and the encoded line reader.
#include <gtest/gtest.h>

#include "intelhex/EncodedLineReader.h"
#include "intelhex/XorEncoderDecoder.h"
#include "tests/common/TempDir.h"

namespace {

// Runs one codec call and returns its output. The codec keeps its key position between calls, so
// consecutive calls act as one stream. The input must not be empty, because the codec answers that
// with an error.
std::vector<uint8_t> Apply(CBaseEncoderDecoder& codec, const std::vector<uint8_t>& input,
                           bool encode = true) {
    CMemoryBlock in(input.data(), static_cast<uint32_t>(input.size()), CMemoryBlock::Owned);
    CMemoryBlock out;
    EXPECT_EQ(encode ? codec.Encode(in, out) : codec.Decode(in, out), "");
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetLength());
}

// The factory hands back a codec that is already initialized, so callers can encode at once. The
// key must be one the factory accepts, since callers dereference the result unchecked.
std::unique_ptr<CBaseEncoderDecoder> Xor(const char* key) {
    std::unique_ptr<CBaseEncoderDecoder> codec = CreateEncoderDecoder("XOR", key);
    EXPECT_NE(codec, nullptr);
    return codec;
}

TEST(XorCodec, KeyPositionCarriesFromCallToCall) {
    auto codec = Xor("01 02 04");
    EXPECT_EQ(Apply(*codec, {0, 0, 0, 0}), (std::vector<uint8_t>{1, 2, 4, 1}));
    // Four bytes have used the 3-byte key once and one byte more, so this call starts at key byte
    // 02: 0x10 ^ 0x02 = 0x12, then 0x10 ^ 0x04 = 0x14.
    EXPECT_EQ(Apply(*codec, {0x10, 0x10}), (std::vector<uint8_t>{0x12, 0x14}));
    // Decoding has to begin at the first key byte again. The six bytes then decode in one call,
    // although they were encoded in two.
    EXPECT_EQ(codec->ResetDecoder(), "");
    EXPECT_EQ(Apply(*codec, {1, 2, 4, 1, 0x12, 0x14}, false),
              (std::vector<uint8_t>{0, 0, 0, 0, 0x10, 0x10}));
}

// Encodes in pieces of 13 and decodes in pieces of 200. Neither is a multiple of the 7-byte key
// (the remainders are 6 and 4), so a codec that restarted the key at each call would not give the
// data back.
TEST(XorCodec, ChunkSizesNeedNotMatch) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 37);
    }
    auto codec = Xor("0x11 22 33 44 55 66 77");
    std::vector<uint8_t> encoded;
    for (size_t at = 0; at < data.size(); at += 13) {
        // The last piece is shorter: 76 pieces of 13 cover 988 bytes and leave 12.
        size_t n = std::min<size_t>(13, data.size() - at);
        std::vector<uint8_t> part = Apply(*codec, {data.begin() + static_cast<long>(at),
                                                   data.begin() + static_cast<long>(at + n)});
        encoded.insert(encoded.end(), part.begin(), part.end());
    }
    codec->ResetDecoder();
    std::vector<uint8_t> decoded;
    for (size_t at = 0; at < encoded.size(); at += 200) {
        size_t n = std::min<size_t>(200, encoded.size() - at);
        std::vector<uint8_t> part = Apply(
            *codec,
            {encoded.begin() + static_cast<long>(at), encoded.begin() + static_cast<long>(at + n)},
            false);
        decoded.insert(decoded.end(), part.begin(), part.end());
    }
    EXPECT_EQ(decoded, data);
}

TEST(XorCodec, StateErrors) {
    // Built directly rather than by the factory, the codec refuses to work until Initialize has
    // been called, and Initialize succeeds only once.
    CSimpleXOREncoderDecoder codec("AA");
    CMemoryBlock in(1, 0), out;
    EXPECT_EQ(codec.Encode(in, out), "Not Initialized!");
    EXPECT_EQ(codec.Initialize(), "");
    EXPECT_EQ(codec.Initialize(), "Object is already initialized");
    EXPECT_EQ(codec.Decode(CMemoryBlock(), out), "Empty Input data buffer");
    // The constructor has no way to report the bad digit G, so it is Initialize that returns the
    // key error.
    CSimpleXOREncoderDecoder bad("AG");
    EXPECT_EQ(bad.Initialize(), "Incorrect Key");
}

// The codec name is matched without regard to case. An unknown name, a null argument or a key that
// does not parse gives a null pointer instead of an error text; "100" fails because a key byte has
// at most two digits.
TEST(XorCodec, FactoryKnowsOnlyXorAndValidKeys) {
    EXPECT_NE(CreateEncoderDecoder("xor", "01"), nullptr);
    EXPECT_EQ(CreateEncoderDecoder("AES", "01"), nullptr);
    EXPECT_EQ(CreateEncoderDecoder("XOR", "100"), nullptr);
    EXPECT_EQ(CreateEncoderDecoder("XOR", ""), nullptr);
    EXPECT_EQ(CreateEncoderDecoder(nullptr, "01"), nullptr);
    EXPECT_EQ(CreateEncoderDecoder("XOR", nullptr), nullptr);

    std::string key256;
    for (int i = 0; i < 256; ++i) {
        key256 += "5A ";
    }
    auto codec = CreateEncoderDecoder("XOR", key256.c_str());
    ASSERT_NE(codec, nullptr) << "a key of 256 bytes fits";
    EXPECT_EQ(Apply(*codec, {0x5A}), (std::vector<uint8_t>{0}));
    // key256 ends in a space, so the added 01 is a separate 257th byte, one more than fits.
    EXPECT_EQ(CreateEncoderDecoder("XOR", (key256 + "01").c_str()), nullptr);
}

TEST(XorFiles, EncodeFileRoundTrips) {
    TempDir dir;
    // 450 bytes are 150 whole turns of the 3-byte key, so encoding ends on a key boundary.
    std::vector<uint8_t> data(450);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    std::string plain = dir.WriteBytes("plain.bin", data);
    auto codec = Xor("A5 5A 0F");
    ASSERT_EQ(codec->EncodeFile(plain.c_str(), dir.Path("enc.bin").c_str()), "");
    std::vector<uint8_t> encoded = ReadBytes(dir.Path("enc.bin"));
    ASSERT_EQ(encoded.size(), data.size());
    // Byte 3 is the first one of the key's second turn, so it meets A5 again.
    EXPECT_EQ(encoded[3], data[3] ^ 0xA5);
    ASSERT_EQ(codec->DecodeFile(dir.Path("enc.bin").c_str(), dir.Path("dec.bin").c_str()), "");
    EXPECT_EQ(ReadBytes(dir.Path("dec.bin")), data);

    // The first call lacks its input file and the second its output directory; each message quotes
    // the path concerned.
    EXPECT_EQ(codec->EncodeFile(dir.Path("none").c_str(), dir.Path("x").c_str()),
              "File \"" + dir.Path("none") + "\" dest not exists");
    EXPECT_EQ(codec->DecodeFile(plain.c_str(), "/nonexistent-dir/x"),
              "Failed to open \"/nonexistent-dir/x\" for writing");
}

TEST(XorFiles, EncodeLinesPoursLinesInto200ByteChunks) {
    TempDir dir;
    auto codec = Xor("FF");
    // At 250 characters the line is longer than a 200-byte chunk, so its end shares the second
    // chunk with the next line.
    std::string line(250, 'a');
    ASSERT_EQ(codec->EncodeLines({line, "b"}, dir.Path("l.enc").c_str()), "");
    std::vector<uint8_t> encoded = ReadBytes(dir.Path("l.enc"));
    // Each line is written with CR LF, the last one too, which makes 252 + 3 = 255 bytes. The
    // one-byte key lets every byte be checked without regard to its position.
    std::string expected = line + "\r\nb\r\n";
    ASSERT_EQ(encoded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(encoded[i], static_cast<uint8_t>(expected[i] ^ 0xFF)) << i;
    }
    std::vector<std::string> lines;
    ASSERT_EQ(codec->DecodeFileToLines(dir.Path("l.enc").c_str(), &lines), "");
    // The line ends that EncodeLines added are removed again here, whereas CEncodedLineReader
    // below hands them out as a line feed.
    EXPECT_EQ(lines, (std::vector<std::string>{line, "b"}));
    EXPECT_EQ(codec->EncodeLines({}, dir.Path("x").c_str()), "No Input Lines to encode");
    EXPECT_EQ(codec->DecodeFileToLines(dir.Path("none").c_str(), &lines),
              "Failed to open \"" + dir.Path("none") + "\" for reading");
}

TEST(EncodedLineReader, TellsPlainFromEncodedByTheFirst200Bytes) {
    TempDir dir;
    auto codec = Xor("A5");
    EXPECT_TRUE(
        CEncodedLineReader(codec.get(), dir.Write("p.txt", "one\r\ntwo\n").c_str()).IsPlainText());
    // A single tab is enough to make a file count as encoded, while CR and LF do not.
    EXPECT_FALSE(
        CEncodedLineReader(codec.get(), dir.Write("t.txt", "a\tb\n").c_str()).IsPlainText());
    // The tab is at index 200, the first byte that no longer takes part in the decision.
    std::string late(200, 'x');
    late.push_back('\t');
    EXPECT_TRUE(CEncodedLineReader(codec.get(), dir.Write("late.txt", late).c_str()).IsPlainText());
    // This is the file with the tab from above: without a codec it counts as plain.
    EXPECT_TRUE(CEncodedLineReader(nullptr, dir.Path("t.txt").c_str()).IsPlainText());
}

TEST(EncodedLineReader, ReadsEveryLineOfASmallFile) {
    // A file shorter than one chunk is read to its end at the first refill; its remaining lines
    // must still come out.
    TempDir dir;
    auto codec = Xor("A5 01");
    ASSERT_EQ(codec->EncodeLines({"first", "second", "third"}, dir.Path("s.enc").c_str()), "");
    CEncodedLineReader reader(codec.get(), dir.Path("s.enc").c_str());
    ASSERT_FALSE(reader.IsPlainText());
    std::vector<std::string> lines;
    while (!reader.AtEnd()) {
        lines.push_back(reader.GetLine());
    }
    // The file holds CR LF, but GetLine returns each line with a bare line feed.
    EXPECT_EQ(lines, (std::vector<std::string>{"first\n", "second\n", "third\n"}));

    CEncodedLineReader plain(codec.get(), dir.Write("p.txt", "a\nb\n").c_str());
    lines.clear();
    while (!plain.AtEnd()) {
        lines.push_back(plain.GetLine());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "b\n"}));

    // A file that cannot be opened shows no error here: the reader is at its end from the start
    // and GetLine gives an empty string.
    CEncodedLineReader missing(codec.get(), dir.Path("none").c_str());
    EXPECT_TRUE(missing.AtEnd());
    EXPECT_EQ(missing.GetLine(), "");
}

TEST(EncodedLineReader, EncodedLinesSpanChunks) {
    TempDir dir;
    auto codec = Xor("7F");  // 'z' ^ 7F is a control character, so the file reads as encoded
    // With CR LF the line takes 452 bytes, so it crosses the 200-byte boundaries at 200 and 400
    // and has to be put together from three pieces.
    std::string longLine(450, 'z');
    ASSERT_EQ(codec->EncodeLines({longLine, "end"}, dir.Path("c.enc").c_str()), "");
    CEncodedLineReader reader(codec.get(), dir.Path("c.enc").c_str());
    ASSERT_FALSE(reader.IsPlainText());
    EXPECT_EQ(reader.GetLine(), longLine + "\n");
    EXPECT_EQ(reader.GetLine(), "end\n");
    EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
