// HCD records: the shared record reader, the two loaders and the writer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "intelhex/FirmwareImage.h"
#include "intelhex/HcdFileReader.h"
#include "intelhex/HcdRecord.h"
#include "intelhex/HcdWriter.h"
#include "intelhex/MemoryBlockCollection.h"
#include "tests/common/HcdText.h"
#include "tests/common/TempDir.h"

namespace {

// Builds small HCD streams from record helpers or raw bytes, puts them in a scratch folder and
// compares what reading or writing gives. The tests go from single records to the file reader,
// then to the two loaders, the writer and a round trip. A record is a three-byte header, whose
// last byte counts the address and the data, then four address bytes and the data. Loaders and
// writer return an empty string for success and a message otherwise. The loaders differ after a
// launch record: the image reads on, the collection stops.
struct RecordCase {
    const char* name;
    std::vector<uint8_t> bytes;
    HcdReadStatus status;
};

// The instantiated tests are registered as Streams/HcdRecordRead, so the plain tests below can use
// the same suite name without mixing fixtures.
class HcdRecordRead : public testing::TestWithParam<RecordCase> {};

TEST_P(HcdRecordRead, ClassifiesTheStream) {
    TempDir dir;
    std::string path = dir.WriteBytes("r.hcd", GetParam().bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    HcdRecord record;
    EXPECT_EQ(ReadHcdRecord(file, record), GetParam().status);
    std::fclose(file);
}

// The length byte includes the four address bytes: 4 is a record without data, 3 cannot hold an
// address and is a bad header, and 6 promises two data bytes, of which ShortData has one. A stream
// that ends inside the header is told apart from one that ends before it. The case names become
// test names, so they must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Streams, HcdRecordRead,
    testing::Values(
        RecordCase{"Write", HcdWrite(0x1000, {1, 2}), HcdReadStatus::Record},
        RecordCase{"EmptyWrite", HcdWrite(0x1000, {}), HcdReadStatus::Record},
        RecordCase{"Launch", HcdLaunch(0x1000), HcdReadStatus::Record},
        RecordCase{"TwoByteTail", {0x4C, 0xFC}, HcdReadStatus::PartialHeader},
        RecordCase{"OneByteTail", {0x4E}, HcdReadStatus::PartialHeader},
        RecordCase{"Empty", {}, HcdReadStatus::EndOfFile},
        RecordCase{"WrongHighByte", {0x4C, 0xFD, 4, 0, 0, 0, 0}, HcdReadStatus::BadHeader},
        RecordCase{"WrongLowByte", {0x4D, 0xFC, 4, 0, 0, 0, 0}, HcdReadStatus::BadHeader},
        RecordCase{"LengthThree", {0x4C, 0xFC, 3, 0, 0, 0}, HcdReadStatus::BadHeader},
        RecordCase{"ShortAddress", {0x4C, 0xFC, 4, 0, 0, 0}, HcdReadStatus::BadAddress},
        RecordCase{"ShortData", {0x4C, 0xFC, 6, 0, 0, 0, 0, 1}, HcdReadStatus::ShortData}),
    [](const testing::TestParamInfo<RecordCase>& param) { return param.param.name; });

TEST(HcdRecordRead, LaunchDataAreReadSoTheStreamStaysInStep) {
    TempDir dir;
    // A launch record with two data bytes, then a write: taking the data bytes for the next
    // header would misread the rest of the file.
    std::string path = dir.WriteBytes(
        "l.hcd", Concat({HcdRecordBytes(0x4E, 0x20, {0xAA, 0xBB}), HcdWrite(0x30, {7})}));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    HcdRecord record;
    ASSERT_EQ(ReadHcdRecord(file, record), HcdReadStatus::Record);
    EXPECT_TRUE(record.isLaunch);
    EXPECT_EQ(record.address, 0x20u);
    // The count leaves out the address: a length byte of 6 gives 2.
    EXPECT_EQ(record.dataCount, 2u);
    ASSERT_EQ(ReadHcdRecord(file, record), HcdReadStatus::Record);
    EXPECT_FALSE(record.isLaunch);
    EXPECT_EQ(record.address, 0x30u);
    EXPECT_EQ(ReadHcdRecord(file, record), HcdReadStatus::EndOfFile);
    std::fclose(file);
}

// Only a regular file is read: a directory or a device would otherwise read as an empty file
// (or, for a pipe, wait for ever).
TEST(HcdFileReader, OpensOnlyRegularFiles) {
    TempDir dir;
    const std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CHcdFileReader reader;
    // A failed open must leave the reader closed, because the same object goes on to the next path
    // and later opens a real file.
    for (const std::string& path :
         {dir.Path(""), fifo, std::string("/dev/null"), dir.Path("missing.hcd"), std::string()}) {
        EXPECT_FALSE(reader.Open(path.c_str())) << path;
        EXPECT_FALSE(reader.IsOpen());
    }
    HcdRecord record;
    // Without an open file the answer is an error, not the end of the file, so a caller cannot
    // take a failed open for an empty file.
    EXPECT_EQ(reader.Next(record), HcdReadStatus::ReadError);

    const std::string path = dir.WriteBytes("f.hcd", Concat({HcdWrite(0x10, {1, 2}), {0x4C}}));
    ASSERT_TRUE(reader.Open(path.c_str()));
    // Three header bytes, four address bytes and two data bytes make 9; the stray 0x4C is the
    // tenth.
    EXPECT_EQ(reader.Size(), 10u);
    EXPECT_EQ(reader.Next(record), HcdReadStatus::Record);
    // One byte is left, too few for a header, and that is reported as a cut record and not as a
    // normal end.
    EXPECT_EQ(reader.Next(record), HcdReadStatus::PartialHeader);

    // The loaders refuse such paths as files they cannot open.
    CFirmwareImage image;
    uint32_t launch = 0;
    EXPECT_EQ(image.LoadHcd(dir.Path("").c_str(), &launch, true),
              "Failed to open HCD file " + dir.Path(""));
    CMemoryBlockCollection collection;
    EXPECT_EQ(collection.LoadHcd("/dev/null"), "Failed to open file /dev/null");
}

TEST(HcdRecordRead, TextsCarryNoLineFeed) {
    // Callers get these texts as their whole message and compare them exactly. The end of the file
    // has the empty text, which is also what the loaders return for success.
    EXPECT_STREQ(HcdReadStatusText(HcdReadStatus::BadHeader),
                 "Wrong HCD file format trying to read the command information");
    EXPECT_STREQ(HcdReadStatusText(HcdReadStatus::BadAddress),
                 "Wrong HCD file format trying to read 32-bit address");
    EXPECT_STREQ(HcdReadStatusText(HcdReadStatus::ShortData),
                 "Not enough HCD data bytes in record");
    EXPECT_STREQ(HcdReadStatusText(HcdReadStatus::EndOfFile), "");
}

TEST(FirmwareImageHcd, MergesContiguousWritesOnlyWhenAsked) {
    TempDir dir;
    // The write at 0x100 ends at 0x102, where the next one starts, so the two join into three
    // bytes. 0x200 starts a second range, and the write at 0x201 still joins it although a launch
    // record stands between them.
    std::string path = dir.WriteBytes(
        "m.hcd", Concat({HcdWrite(0x100, {1, 2}), HcdWrite(0x102, {3}), HcdWrite(0x200, {4}),
                         HcdLaunch(0x101), HcdWrite(0x201, {5}), HcdLaunch(0x102)}));
    CFirmwareImage merged;
    uint32_t launch = 0;
    ASSERT_EQ(merged.LoadHcd(path.c_str(), &launch, true), "");
    ASSERT_EQ(merged.GetRangeCount(), 2u);  // records after a launch record are read too
    EXPECT_EQ(merged.GetRangeLength(0), 3u);
    EXPECT_EQ(merged.GetRangeAddress(1), 0x200u);
    EXPECT_EQ(merged.GetRangeLength(1), 2u);
    EXPECT_EQ(launch, 0x102u);  // the last launch record wins
    EXPECT_TRUE(merged.HasLaunchAddress());
    EXPECT_EQ(merged.GetLaunchAddress(), 0x102u);
    EXPECT_EQ(merged.GetStartAddress(), 0x100u);

    CFirmwareImage separate;
    ASSERT_EQ(separate.LoadHcd(path.c_str(), &launch, false), "");
    // Without merging, the four writes stay four ranges; launch records add none.
    EXPECT_EQ(separate.GetRangeCount(), 4u);
}

TEST(FirmwareImageHcd, LaunchOutsideTheDataIsNotKept) {
    TempDir dir;
    CFirmwareImage image;
    // Starts at a value neither file contains, so both later checks prove that the load wrote it.
    uint32_t launch = 1;
    std::string path = dir.WriteBytes("o.hcd", Concat({HcdWrite(0x100, {1}), HcdLaunch(0x5000)}));
    ASSERT_EQ(image.LoadHcd(path.c_str(), &launch, true), "");
    // The caller still gets the address from the file; just the image declines it, because 0x5000
    // lies outside its single byte at 0x100.
    EXPECT_EQ(launch, 0x5000u);
    EXPECT_FALSE(image.HasLaunchAddress());

    // The data byte sits at address 0, so the reported 0 would lie inside the range. The image
    // must therefore go by the missing record, not by the value.
    path = dir.WriteBytes("n.hcd", HcdWrite(0, {1}));  // no launch record at all
    ASSERT_EQ(image.LoadHcd(path.c_str(), &launch, true), "");
    EXPECT_EQ(launch, 0u);
    EXPECT_FALSE(image.HasLaunchAddress());
}

TEST(FirmwareImageHcd, ErrorsKeepWhatWasReadBefore) {
    TempDir dir;
    CFirmwareImage image;
    uint32_t launch = 7;
    EXPECT_EQ(image.LoadHcd("", &launch, true), "Invalid HCD file name!");
    EXPECT_EQ(image.LoadHcd(dir.Path("none.hcd").c_str(), &launch, true),
              "Failed to open HCD file " + dir.Path("none.hcd"));
    // A length of 9 promises five data bytes and none follow. The launch record before it is
    // intact, yet its address must not reach the caller once the load fails.
    std::string path = dir.WriteBytes(
        "e.hcd", Concat({HcdWrite(0x10, {1}), HcdLaunch(0x10), {0x4C, 0xFC, 9, 0, 0, 0, 0}}));
    EXPECT_EQ(image.LoadHcd(path.c_str(), &launch, true), "Not enough HCD data bytes in record");
    // The write before the broken record stays in the image, so a caller that wants nothing after
    // an error has to clear it.
    EXPECT_EQ(image.GetRangeCount(), 1u);
    EXPECT_EQ(launch, 7u);  // untouched after an error
}

TEST(CollectionHcd, StopsAtTheFirstLaunchRecord) {
    TempDir dir;
    // Reading past the launch record would add a third block at 0x300 and then meet the stray
    // 0xFF, which is no complete header.
    std::string path = dir.WriteBytes("c.hcd", Concat({HcdWrite(0x100, {1, 2}),
                                                       HcdWrite(0x102, {3}),
                                                       HcdLaunch(0x100),
                                                       HcdWrite(0x300, {4}),
                                                       {0xFF}}));
    CMemoryBlockCollection collection;
    ASSERT_EQ(collection.LoadHcd(path.c_str()), "");
    EXPECT_EQ(collection.GetCount(), 2u);  // no merging
    ASSERT_TRUE(collection.GetLaunchAddress().has_value());
    EXPECT_EQ(*collection.GetLaunchAddress(), 0x100u);
}

TEST(CollectionHcd, ReportsMalformedRecords) {
    TempDir dir;
    CMemoryBlockCollection collection;
    EXPECT_EQ(collection.LoadHcd(nullptr), "NULL or empty file name specified");
    EXPECT_EQ(collection.LoadHcd(dir.Path("x").c_str()), "Failed to open file " + dir.Path("x"));
    // A length of 2 cannot cover the address, so the header is refused; the block read before it
    // stays in the collection.
    std::string header = dir.WriteBytes("h.hcd", Concat({HcdWrite(0, {1}), {0x4C, 0xFC, 2}}));
    EXPECT_EQ(collection.LoadHcd(header.c_str()),
              "Wrong HCD file format trying to read the command information");
    EXPECT_EQ(collection.GetCount(), 1u);
    // A launch record that promises four address bytes and has two. The collection reports it with
    // the text for short data, not with the one for a bad address.
    std::string address = dir.WriteBytes("a.hcd", {0x4E, 0xFC, 4, 1, 2});
    EXPECT_EQ(collection.LoadHcd(address.c_str()), "Not enough HCD data bytes in record");
}

TEST(HcdWriter, CutsBlocksIntoRecordsOfTheMaximum) {
    TempDir dir;
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i) {
        // 7 shares no factor with 256, so the pattern repeats only after 256 bytes and a record
        // cut at the wrong offset shows up in the comparison.
        data[i] = static_cast<uint8_t>(i * 7);
    }
    CMemoryBlock block(data.data(), 600, CMemoryBlock::Owned);
    block.SetAddress(0x20000);
    CHcdWriter writer;
    ASSERT_EQ(writer.Open(dir.Path("w.hcd").c_str()), "");
    EXPECT_EQ(writer.WriteRam(block, 240), "");
    EXPECT_EQ(writer.WriteLaunch(0x20004), "");
    EXPECT_EQ(writer.Close(), "");
    // 600 bytes at no more than 240 give 240, 240 and 120. The addresses advance by the bytes
    // already written: 0x20000 + 240 is 0x200F0, and 240 more is 0x201E0.
    std::vector<uint8_t> expected =
        Concat({HcdWrite(0x20000, {data.begin(), data.begin() + 240}),
                HcdWrite(0x200F0, {data.begin() + 240, data.begin() + 480}),
                HcdWrite(0x201E0, {data.begin() + 480, data.end()}), HcdLaunch(0x20004)});
    EXPECT_EQ(ReadBytes(dir.Path("w.hcd")), expected);
}

TEST(HcdWriter, MaximaOutsideARecordMeanFullRecords) {
    TempDir dir;
    std::vector<uint8_t> data(300, 0x5A);
    CMemoryBlock block(data.data(), 300, CMemoryBlock::Owned);
    // A record holds at most 251 data bytes, because its length byte ends at 255 and four of those
    // count for the address. 0 and the first value above the limit, 252, are treated like 1000:
    // 300 bytes become 251 and 49.
    for (uint32_t maximum : {0u, 252u, 1000u}) {
        CHcdWriter writer;
        ASSERT_EQ(writer.Open(dir.Path("w.hcd").c_str()), "");
        EXPECT_EQ(writer.WriteRam(block, maximum), "");
        EXPECT_EQ(writer.Close(), "");
        // The block was given no address and is written from 0. The name is reused, so each open
        // must also replace the earlier content.
        EXPECT_EQ(ReadBytes(dir.Path("w.hcd")),
                  Concat({HcdWrite(0, std::vector<uint8_t>(251, 0x5A)),
                          HcdWrite(251, std::vector<uint8_t>(49, 0x5A))}))
            << maximum;
    }
}

TEST(HcdWriter, StateErrors) {
    TempDir dir;
    CHcdWriter writer;
    CMemoryBlock block(4, 0);
    EXPECT_EQ(writer.WriteRam(block, 4), "File not open");
    EXPECT_EQ(writer.WriteLaunch(0), "File not open");
    EXPECT_EQ(writer.Close(), "Not open");
    // Neither failed open may leave the writer in a half-open state: the next open on the same
    // object has to succeed.
    EXPECT_EQ(writer.Open(""), "Invalid name");
    EXPECT_EQ(writer.Open("/nonexistent-dir/x.hcd"), "Failed to open file /nonexistent-dir/x.hcd");
    ASSERT_EQ(writer.Open(dir.Path("a.hcd").c_str()), "");
    EXPECT_EQ(writer.Open(dir.Path("b.hcd").c_str()), "Already open");
}

TEST(HcdWriter, SaveWritesBlocksThenMergedAdditionalBlocksThenLaunch) {
    TempDir dir;
    auto block = [](uint32_t address, std::vector<uint8_t> bytes) {
        // The vector dies when the lambda returns, so the block needs its own copy of the bytes.
        CMemoryBlock b(bytes.data(), static_cast<uint32_t>(bytes.size()), CMemoryBlock::Owned);
        b.SetAddress(address);
        return b;
    };
    CMemoryBlockCollection first;
    first.Add(block(0x500, {1}));
    CMemoryBlockCollection extra;
    extra.Add(block(0x100, {2, 3}));
    extra.Add(block(0x102, {4}));
    CHcdWriter writer;
    ASSERT_EQ(writer.SaveHcd(dir.Path("s.hcd").c_str(), first, extra, 0x500, 240), "");
    // The block at 0x500 comes before the one at 0x100: the first collection is written ahead of
    // the second, with no sorting across them. The two extra blocks touch at 0x102 and become one
    // record. The launch record must be last, as the collection loader ignores what follows it.
    EXPECT_EQ(ReadBytes(dir.Path("s.hcd")),
              Concat({HcdWrite(0x500, {1}), HcdWrite(0x100, {2, 3, 4}), HcdLaunch(0x500)}));

    CHcdWriter second;
    // Address 0 counts as unset in the additional blocks, and the save fails with the message of
    // the merge step.
    extra.Add(block(0, {9}));
    EXPECT_EQ(second.SaveHcd(dir.Path("t.hcd").c_str(), first, extra, 0, 240),
              "An unexpected NULL address encountered in one of the original buffers");
    CHcdWriter third;
    // The extra blocks still include the one at address 0, so this message shows that an empty
    // first collection is refused before the merge looks at them.
    EXPECT_EQ(third.SaveHcd(dir.Path("u.hcd").c_str(), CMemoryBlockCollection(), extra, 0, 240),
              "No data to output");
}

TEST(CollectionHcd, SaveRoundTripsAndCutsLongBlocks) {
    TempDir dir;
    CMemoryBlockCollection collection;
    EXPECT_EQ(collection.SaveToHcd(dir.Path("e.hcd").c_str()), "No data to save");
    // The collection is still empty here, so the name is checked before the data.
    EXPECT_EQ(collection.SaveToHcd(""), "NULL or empty file name specified");
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    CMemoryBlock big(data.data(), 300, CMemoryBlock::Owned);
    big.SetAddress(0x1000);
    collection.Add(big);
    ASSERT_EQ(collection.SaveToHcd(dir.Path("r.hcd").c_str()), "");
    // No maximum is passed, so the first record is full at 251 bytes and the second holds 49. A
    // launch record with address 0 is written although the collection has no launch address.
    EXPECT_EQ(ReadBytes(dir.Path("r.hcd")),
              Concat({HcdWrite(0x1000, {data.begin(), data.begin() + 251}),
                      HcdWrite(0x1000 + 251, {data.begin() + 251, data.end()}), HcdLaunch(0)}));

    CFirmwareImage image;
    uint32_t launch = 1;
    // Merging undoes the cut at 251, so the image holds one range again.
    ASSERT_EQ(image.LoadHcd(dir.Path("r.hcd").c_str(), &launch, true), "");
    ASSERT_EQ(image.GetRangeCount(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(image.GetRangeData(0), image.GetRangeData(0) + 300), data);
}

}  // namespace
