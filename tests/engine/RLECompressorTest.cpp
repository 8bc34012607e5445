// The block compressor: its segment table, its chunk encoding and its message.
#include <gtest/gtest.h>

#include <random>

#include "RLECompressor.h"
#include "TestSupport.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;

TJFLBlockContent BlockOf(const Bytes& data) {
    TJFLBlockContent block;
    std::copy(data.begin(), data.end(), block.Bytes);
    return block;
}

// A block of data with the buffer past its end holding bytes that would continue its last
// stretch: nothing past OLen may count.
TJFLBlockContent PaddedBlockOf(const Bytes& data) {
    TJFLBlockContent block;
    std::fill(std::begin(block.Bytes), std::end(block.Bytes), data.back());
    std::copy(data.begin(), data.end(), block.Bytes);
    return block;
}

// len bytes drawn from `values` different values.
Bytes RandomData(std::mt19937& rng, int len, unsigned values) {
    Bytes data(static_cast<std::size_t>(len));
    for (auto& b : data) b = static_cast<std::uint8_t>(rng() % values);
    return data;
}

// Runs of the given lengths, each of a value different from the run before it.
Bytes Runs(std::initializer_list<int> lengths) {
    Bytes out;
    std::uint8_t value = 'a';
    for (int n : lengths) {
        out.insert(out.end(), static_cast<std::size_t>(n), value);
        ++value;
    }
    return out;
}

// A chunk stream in memory, read the way the unpacker reads an archive.
class MemorySource {
  public:
    explicit MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::int64_t Position() const { return static_cast<std::int64_t>(pos_); }
    std::size_t Read(void* buf, std::size_t n) {
        n = std::min(n, size_ - pos_);
        std::copy(data_ + pos_, data_ + pos_ + n, static_cast<std::uint8_t*>(buf));
        pos_ += n;
        return n;
    }
    bool ReadByte(std::uint8_t& b) { return Read(&b, 1) == 1; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Decodes a stored block as one member whose stream it is: Size one less than its length.
Bytes Decode(const std::uint8_t* stored, std::size_t length) {
    MemorySource src(stored, length);
    Bytes out;
    const TDecodeResult r = DecodeChunks(
        src, static_cast<std::int64_t>(length) - 1,
        [&](const std::uint8_t* b, std::size_t n) { out.insert(out.end(), b, b + n); });
    EXPECT_FALSE(r.EndedEarly);
    EXPECT_EQ(src.Position(), static_cast<std::int64_t>(length))
        << "decoding stops right after the last chunk";
    return out;
}

struct Record {
    std::uint8_t Type;
    std::uint8_t Len;
    std::uint8_t Value;  // Segment[1]: the byte of the record's last position
    bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
    return os << "{" << int(r.Type) << "," << int(r.Len) << ",'" << r.Value << "'}";
}

std::vector<Record> Scan(const Bytes& data) {
    TJFLSegmentTable table;
    ScanJFLSegments(BlockOf(data), static_cast<std::uint8_t>(data.size()), table);
    std::vector<Record> records;
    for (int i = 1; i <= table.Count; ++i)
        records.push_back({table[i].SegmentType, table[i].SegmentLen, table[i].Segment[1]});
    return records;
}

// The scan position by position, as the rule reads: a reference for the scan's records.
std::vector<Record> ScanByPosition(const Bytes& data) {
    std::vector<Record> records;
    for (std::size_t p = 1; p < data.size(); ++p) {  // data[p - 1] is position p
        const std::uint8_t type = data[p - 1] == data[p] ? kSegmentRun : kSegmentNonRun;
        if (records.empty() || records.back().Type != type) records.push_back({type, 0, 0});
        ++records.back().Len;
        records.back().Value = data[p - 1];
    }
    return records;
}

TEST(SegmentScan, Table) {
    const Bytes distinct = Distinct(127);
    const struct {
        const char* name;
        Bytes block;
        std::vector<Record> records;
    } cases[] = {
        {"127 equal bytes", Repeat('x', 127), {{kSegmentRun, 126, 'x'}}},
        {"127 bytes, none equal to the next", distinct, {{kSegmentNonRun, 126, distinct[125]}}},
        {"three equal then one different",
         ToBytes("aaab"),
         {{kSegmentRun, 2, 'a'}, {kSegmentNonRun, 1, 'a'}}},
        {"one byte", ToBytes("a"), {}},
        {"two equal bytes", ToBytes("aa"), {{kSegmentRun, 1, 'a'}}},
        {"two different bytes", ToBytes("ab"), {{kSegmentNonRun, 1, 'a'}}},
        {"non-run, run, non-run",
         ToBytes("abccd"),
         {{kSegmentNonRun, 2, 'b'}, {kSegmentRun, 1, 'c'}, {kSegmentNonRun, 1, 'c'}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Scan(c.block), c.records) << c.name;
}

TEST(SegmentScan, PairsFillOneRecordPerPosition) {
    Bytes pairs;
    for (int i = 0; pairs.size() < 127; ++i)
        pairs.insert(pairs.end(), 2, static_cast<std::uint8_t>(i));
    pairs.resize(127);
    const std::vector<Record> records = Scan(pairs);
    ASSERT_EQ(records.size(), 126u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].Type, i % 2 == 0 ? kSegmentRun : kSegmentNonRun) << i;
        EXPECT_EQ(records[i].Len, 1) << i;
        EXPECT_EQ(records[i].Value, pairs[i]) << i;
    }
}

TEST(SegmentScan, RecordsAccountForEveryPositionButTheLast) {
    std::mt19937 rng(7);
    for (int len = 1; len <= kMaxBlockLen; ++len) {
        Bytes block(static_cast<std::size_t>(len));
        for (auto& b : block) b = static_cast<std::uint8_t>(rng() % 3);  // plenty of runs
        int total = 0;
        std::uint8_t previous = kSegmentUnused;
        for (const Record& r : Scan(block)) {
            EXPECT_NE(r.Type, previous) << "runs and non-runs alternate";
            previous = r.Type;
            total += r.Len;
        }
        EXPECT_EQ(total, len - 1) << len;
    }
}

// Every length, from all-equal to random data, with the buffer past OLen holding bytes that
// would continue the block's last stretch: the records are those of the plain scan.
TEST(SegmentScan, MatchesAPositionByPositionScan) {
    std::mt19937 rng(5);
    for (int len = 1; len <= kMaxBlockLen; ++len) {
        for (unsigned values : {1u, 2u, 3u, 256u}) {
            for (int round = 0; round < 3; ++round) {
                const Bytes data = RandomData(rng, len, values);
                const TJFLBlockContent block = PaddedBlockOf(data);
                TJFLSegmentTable table;
                ScanJFLSegments(block, static_cast<std::uint8_t>(len), table);
                std::vector<Record> records;
                for (int i = 1; i <= table.Count; ++i)
                    records.push_back(
                        {table[i].SegmentType, table[i].SegmentLen, table[i].Segment[1]});
                ASSERT_EQ(records, ScanByPosition(data))
                    << len << " bytes of " << values << " values";
            }
        }
    }
}

// Compresses a copy of data and returns the stored bytes.
Bytes Compress(const Bytes& data) {
    TJFLBlockContent block = BlockOf(data);
    std::uint8_t length = static_cast<std::uint8_t>(data.size());
    JFLCompress(block, length);
    return Bytes(block.Bytes, block.Bytes + length);
}

TEST(Compressor, EncodesRunsOfThreeOrMoreAsRunChunks) {
    const Bytes distinct = Distinct(127);
    const struct {
        const char* name;
        Bytes block;
        Bytes stored;
    } cases[] = {
        {"127 equal bytes", Repeat('x', 127), {0xFC, 'x'}},
        {"3 equal bytes", ToBytes("aaa"), {0x80, 'a'}},
        {"run then a literal", ToBytes("aaab"), {0x80, 'a', 0x01, 'b'}},
        {"literal, run, literal", ToBytes("abbbbbc"), {0x01, 'a', 0x82, 'b', 0x01, 'c'}},
        {"two equal bytes stay literal", ToBytes("aab"), {0x03, 'a', 'a', 'b'}},
        {"one byte", ToBytes("q"), {0x01, 'q'}},
        {"back-to-back runs", Runs({3, 4, 126 - 7}), {0x80, 'a', 0x81, 'b', 0x80 + 116, 'c'}},
        {"nothing to gain: plain framing", distinct, Concat({Bytes{0x7F}, distinct})},
        {"pairs between runs", ToBytes("aabbbcc"), {0x02, 'a', 'a', 0x80, 'b', 0x02, 'c', 'c'}},
    };
    for (const auto& c : cases) EXPECT_EQ(Compress(c.block), c.stored) << c.name;
}

// Blocks of every length in several shapes: each decodes back to itself and never takes more
// room than the plain framing.
TEST(Compressor, EveryBlockDecodesBackAndFitsThePlainFraming) {
    std::mt19937 rng(11);
    auto shapes = [&](int len) {
        std::vector<Bytes> out;
        Bytes random(static_cast<std::size_t>(len)), fewValues(static_cast<std::size_t>(len)), runs;
        for (auto& b : random) b = static_cast<std::uint8_t>(rng());
        for (auto& b : fewValues) b = static_cast<std::uint8_t>(rng() % 2);
        while (runs.size() < static_cast<std::size_t>(len))
            runs.insert(runs.end(), 1 + rng() % 6, static_cast<std::uint8_t>(rng() % 4));
        runs.resize(static_cast<std::size_t>(len));
        Bytes worst;  // a literal byte between runs of three: the costliest mix
        for (std::uint8_t v = 0; worst.size() < static_cast<std::size_t>(len); v += 2)
            worst.insert(worst.end(),
                         {v, static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 1),
                          static_cast<std::uint8_t>(v + 1)});
        worst.resize(static_cast<std::size_t>(len));
        return std::vector<Bytes>{random, fewValues, runs, worst,
                                  Repeat(0, static_cast<std::size_t>(len))};
    };
    for (int len = 1; len <= kMaxBlockLen; ++len) {
        for (const Bytes& data : shapes(len)) {
            const Bytes stored = Compress(data);
            EXPECT_LE(stored.size(), data.size() + 1) << len;
            EXPECT_EQ(Decode(stored.data(), stored.size()), data) << len;
        }
    }
}

// The compressor's output is always the rebuild of the block's segment table, whichever way
// it gets there: runs of exactly three at either end, pairs, and a buffer past OLen whose
// bytes would lengthen the block's last stretch into a run.
TEST(Compressor, GivesTheRebuildOfTheSegmentTable) {
    std::mt19937 rng(17);
    for (int len = 1; len <= kMaxBlockLen; ++len) {
        for (unsigned values : {2u, 3u, 8u, 256u}) {
            for (int round = 0; round < 4; ++round) {
                Bytes data = RandomData(rng, len, values);
                if (round == 1 && len >= 3) std::fill(data.end() - 3, data.end(), data.back());
                if (round == 2 && len >= 3) std::fill(data.begin(), data.begin() + 3, data[0]);
                TJFLBlockContent block = PaddedBlockOf(data);
                const auto olen = static_cast<std::uint8_t>(len);

                TJFLSegmentTable table;
                ScanJFLSegments(block, olen, table);
                std::uint8_t rebuilt[kBlockContentSize];
                const int rebuiltLength = EncodeJFLSegments(block, olen, table, rebuilt);

                std::uint8_t length = olen;
                JFLCompress(block, length);
                ASSERT_EQ(Bytes(block.Bytes, block.Bytes + length),
                          Bytes(rebuilt, rebuilt + rebuiltLength))
                    << len << " bytes of " << values << " values, round " << round;
            }
        }
    }
}

TEST(Compressor, ShowsTheNewLengthOnEveryCall) {
    RecordingMessages messages;
    InitJFLMessageBox(&messages);
    Compress(Repeat('x', 127));
    Compress(ToBytes("q"));
    InitJFLMessageBox(nullptr);
    EXPECT_EQ(messages.Texts, (std::vector<std::string>{"Block length=2", "Block length=2"}));
    EXPECT_EQ(Compress(ToBytes("abc")), (Bytes{3, 'a', 'b', 'c'}))
        << "no message box: nothing shown";
}

TEST(Compressor, RefusesABlockLongerThanThePackerFills) {
    TJFLBlockContent block;
    std::uint8_t length = kMaxBlockLen + 1;
    EXPECT_NE(ErrorOf([&] { JFLCompress(block, length); }), "");
    EXPECT_EQ(length, kMaxBlockLen + 1);
}

}  // namespace
}  // namespace kelvorn_test
