// Editing an archive in place: a table of edits over an archive with unusual chunking, shared
// data, reserved fields and bytes after names' NULs, each checked for the members it leaves
// alone (stored bytes and records as they were, in their data order), the members it writes
// (decoded against their files, encoded as packing encodes them) and the table's order; the
// refusals, which leave the archive byte for byte as it was; and the update after an unpack.
// The kept ranges are copied within the system where it can; the table of edits and the failed
// writes also run with the system copying in part and with it refusing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>

#include "LogLine.h"
#include "Platform.h"
#include "TestSupport.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/DeepCheck.h"
#include "jfl/EntryReading.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"
#include "jfl/Verify.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

std::vector<TJFLFileEntry> TableOf(const Bytes& archive) {
    std::int32_t count = 0;
    std::memcpy(&count, archive.data(), sizeof count);
    std::vector<TJFLFileEntry> table(static_cast<std::size_t>(count));
    if (!table.empty())
        std::memcpy(table.data(), archive.data() + kCountSize,
                    table.size() * sizeof(TJFLFileEntry));
    return table;
}

std::string NameOf(const TJFLFileEntry& e) {
    return ConvertJFLFileNameToString(e.Name);
}

Bytes StoredOf(const Bytes& archive, const TJFLFileEntry& e) {
    if (e.Size < 0) return {};
    return Bytes(archive.begin() + e.Offset, archive.begin() + e.Offset + e.Size + 1);
}

// Every member of the archive at `path`, decoded, in table order.
std::vector<Bytes> DecodedMembers(const std::string& path) {
    std::vector<Bytes> members;
    WithArchive(path, [&](TJFLArchive& a) {
        for (const TJFLFileEntry& e : a.Entries()) {
            Bytes content;
            DecodeJFLEntry(a, e, [&](const std::uint8_t* b, std::size_t n) {
                content.insert(content.end(), b, b + n);
            });
            members.push_back(std::move(content));
        }
    });
    return members;
}

std::vector<TJFLFinding> DamageOf(const std::string& path) {
    std::vector<TJFLFinding> damage;
    for (const TJFLFinding& f : WithArchive(path, [](TJFLArchive& a) { return DeepCheckJFL(a); }))
        if (f.Damage) damage.push_back(f);
    return damage;
}

// ---- The fixture archive --------------------------------------------------------------------
// Written here rather than by the packer, the way another program might have written it: data
// not in table order, chunking the packer never makes, two entries sharing one stored range,
// an empty member, reserved fields set, bytes after names' NULs, and bytes that no entry
// covers (before the first member and after the last). The last member's range starts and ends
// inside a file-system block and runs over two block boundaries.
struct OddMember {
    std::string Field;  // the name field's bytes (a NUL and more may follow the name)
    Bytes Content;
};

const Bytes kRunsStream = {0x80, 'A', 0x00, 0x81, 'A', 0x02, 'B', 'C', 0xFF, 'Z'};
const Bytes kOnesStream = {0x01, 'h', 0x01, 'e', 0x01, 'l', 0x01, 'l', 0x01, 'o'};
const Bytes kSharedStream = {0x00, 0x05, 's', 'h', 'a', 'r', 'e', 0x80, '!'};

Bytes RunsContent() {
    return Concat({Repeat('A', 3), Repeat('A', 4), ToBytes("BC"), Repeat('Z', 130)});
}

// Entries: 0 "ones.bin", 1 "runs.bmp", 2 "shared.txt", 3 "alias.txt" (the same range as 2),
// 4 "empty" (Size -1), 5 "last.dat". Data order: runs, ones, shared, last.
Bytes OddArchive() {
    constexpr std::int64_t kCount = 6;
    const std::int32_t start = static_cast<std::int32_t>(DataStart(kCount));
    const Bytes lead = ToBytes("JNK");
    const Bytes last = LiteralChunks(Distinct(9000, 7));
    const std::int32_t runsAt = start + 3;
    const std::int32_t onesAt = runsAt + static_cast<std::int32_t>(kRunsStream.size());
    const std::int32_t sharedAt = onesAt + static_cast<std::int32_t>(kOnesStream.size());
    const std::int32_t lastAt = sharedAt + static_cast<std::int32_t>(kSharedStream.size());
    auto size = [](const Bytes& b) { return static_cast<std::int32_t>(b.size()) - 1; };
    const std::vector<Entry> entries = {
        {onesAt, size(kOnesStream), std::string("ones.bin\0old-name", 17), 7, -3},
        {runsAt, size(kRunsStream), "runs.bmp", 0, 0x12345678},
        {sharedAt, size(kSharedStream), "shared.txt", -1, 0},
        {sharedAt, size(kSharedStream), std::string("alias.txt\0\x01\x02", 12), 0, 9},
        {lastAt, -1, "empty", 5, 5},
        {lastAt, size(last), "last.dat", 1, 2},
    };
    return ArchiveBytes(
        entries, Concat({lead, kRunsStream, kOnesStream, kSharedStream, last, ToBytes("~~")}));
}

std::map<std::string, Bytes> OddContents() {
    return {{"ones.bin", ToBytes("hello")},
            {"runs.bmp", RunsContent()},
            {"shared.txt", ToBytes("share!!!")},
            {"alias.txt", ToBytes("share!!!")},
            {"empty", {}},
            {"last.dat", Distinct(9000, 7)}};
}

// A file with these bytes in the scratch folder's "files"; its path.
std::string FileIn(const ScratchDir& d, const std::string& name, const Bytes& bytes) {
    fs::create_directories(d / "files");
    const std::string path = JoinPath(d / "files", name);
    WriteFile(path, bytes);
    return path;
}

// How the system copies the kept ranges.
enum class TCopying {
    kAsItIs,   // within the system where it can (everywhere but Windows)
    kInPart,   // a few bytes a call, most calls starting and ending inside a block
    kRefused,  // not at all: through the stream's buffer, as between file systems
};

void PrintTo(TCopying c, std::ostream* os) {
    *os << (c == TCopying::kAsItIs   ? "copied as the system copies"
            : c == TCopying::kInPart ? "copied in part a call"
                                     : "system copy refused");
}

constexpr TCopying kEveryCopying[] = {TCopying::kAsItIs, TCopying::kInPart, TCopying::kRefused};

// The system copies as `copying` says while it lives.
class SystemCopies {
  public:
    explicit SystemCopies(TCopying copying) {
        if (copying != TCopying::kAsItIs)
            platform::LimitSystemCopies(copying == TCopying::kInPart ? 1000 : 0);
    }
    ~SystemCopies() { platform::CopySystemAsItIs(); }
    SystemCopies(const SystemCopies&) = delete;
    SystemCopies& operator=(const SystemCopies&) = delete;
};

class Editing : public EngineTest {
  protected:
    std::string archive = dir / "odd.jfl";
    TJFLArchive opened;  // the archive as the last edit left it
    void SetUp() override {
        EngineTest::SetUp();
        WriteFile(archive, OddArchive());
    }
    std::string File(const std::string& name, const Bytes& bytes) {
        return FileIn(dir, name, bytes);
    }
    // Runs an edit of the archive through the commands' bracket; the error's message or "".
    std::string Edit(const std::function<void(TJFLEdit&)>& plan,
                     std::int64_t limit = kMaxArchiveSize) {
        return ErrorOf([&] {
            opened.OpenForEditing(archive);
            RunOnOpenArchive(opened, [&](TJFLArchive& a) {
                TJFLEdit edit = StartJFLEdit(a);
                plan(edit);
                ApplyJFLEdit(edit, Sinks(), limit);
            });
        });
    }
};

// ---- The table of edits ---------------------------------------------------------------------

// One entry of the edited table: the old entry it comes from (-1: a new member), whether its
// bytes were replaced, and what it must decode to (for an untouched entry: what it held).
struct Expected {
    std::string Name;
    int From;
    std::optional<Bytes> NewContent;  // set for a replaced or added member
};

struct EditCase {
    const char* Label;
    std::function<void(TJFLEdit&, const ScratchDir&)> Plan;
    std::vector<Expected> Table;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.Label;
}

const Bytes kBig = Distinct(1000, 11);

std::vector<EditCase> EditCases() {
    return {
        {"replace with a larger file keeps its place in table and data",
         [](TJFLEdit& e, const ScratchDir& t) { PlanJFLReplace(e, 1, FileIn(t, "big", kBig)); },
         {{"ones.bin", 0, {}},
          {"runs.bmp", 1, kBig},
          {"shared.txt", 2, {}},
          {"alias.txt", 3, {}},
          {"empty", 4, {}},
          {"last.dat", 5, {}}}},
        {"replace one of two entries sharing data leaves the other its bytes",
         [](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLReplace(e, 3, FileIn(t, "a", ToBytes("own")));
         },
         {{"ones.bin", 0, {}},
          {"runs.bmp", 1, {}},
          {"shared.txt", 2, {}},
          {"alias.txt", 3, ToBytes("own")},
          {"empty", 4, {}},
          {"last.dat", 5, {}}}},
        {"replace the empty member, and a member with an empty file",
         [](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLReplace(e, 4, FileIn(t, "x", ToBytes("now full")));
             PlanJFLReplace(e, 0, FileIn(t, "nothing", {}));
         },
         {{"ones.bin", 0, Bytes{}},
          {"runs.bmp", 1, {}},
          {"shared.txt", 2, {}},
          {"alias.txt", 3, {}},
          {"empty", 4, ToBytes("now full")},
          {"last.dat", 5, {}}}},
        {"add puts new members at the end of table and data",
         [](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLAdd(e, FileIn(t, "new1", ToBytes("one")), "new1", false);
             PlanJFLAdd(e, FileIn(t, "new2", kBig), "renamed-on-add", false);
         },
         {{"ones.bin", 0, {}},
          {"runs.bmp", 1, {}},
          {"shared.txt", 2, {}},
          {"alias.txt", 3, {}},
          {"empty", 4, {}},
          {"last.dat", 5, {}},
          {"new1", -1, ToBytes("one")},
          {"renamed-on-add", -1, kBig}}},
        {"add with replace takes the place of the member of that name",
         [](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLAdd(e, FileIn(t, "ones.bin", ToBytes("HELLO!")), "ones.bin", true);
             PlanJFLAdd(e, FileIn(t, "other", ToBytes("o")), "other", true);
         },
         {{"ones.bin", 0, ToBytes("HELLO!")},
          {"runs.bmp", 1, {}},
          {"shared.txt", 2, {}},
          {"alias.txt", 3, {}},
          {"empty", 4, {}},
          {"last.dat", 5, {}},
          {"other", -1, ToBytes("o")}}},
        {"remove one of two entries sharing data",
         [](TJFLEdit& e, const ScratchDir&) { PlanJFLRemove(e, 2); },
         {{"ones.bin", 0, {}},
          {"runs.bmp", 1, {}},
          {"alias.txt", 3, {}},
          {"empty", 4, {}},
          {"last.dat", 5, {}}}},
        {"remove the first and the last, one of them twice",
         [](TJFLEdit& e, const ScratchDir&) {
             PlanJFLRemove(e, 0);
             PlanJFLRemove(e, 5);
             PlanJFLRemove(e, 0);
         },
         {{"runs.bmp", 1, {}}, {"shared.txt", 2, {}}, {"alias.txt", 3, {}}, {"empty", 4, {}}}},
        {"remove everything",
         [](TJFLEdit& e, const ScratchDir&) {
             for (std::int32_t i = 0; i < 6; ++i) PlanJFLRemove(e, i);
         },
         {}},
        {"rename keeps the record's other fields and the stored bytes",
         [](TJFLEdit& e, const ScratchDir&) { PlanJFLRename(e, 0, "greeting.bin"); },
         {{"greeting.bin", 0, {}},
          {"runs.bmp", 1, {}},
          {"shared.txt", 2, {}},
          {"alias.txt", 3, {}},
          {"empty", 4, {}},
          {"last.dat", 5, {}}}},
    };
}

class EditTable : public Editing,
                  public ::testing::WithParamInterface<std::tuple<EditCase, TCopying>> {};

TEST_P(EditTable, KeepsWhatItLeavesAloneAndWritesWhatItChanges) {
    const EditCase& c = std::get<0>(GetParam());
    const SystemCopies copying(std::get<1>(GetParam()));
    const Bytes before = ReadFile(archive);
    const std::vector<TJFLFileEntry> oldTable = TableOf(before);
    const std::map<std::string, Bytes> oldContents = OddContents();
    ASSERT_EQ(Edit([&](TJFLEdit& e) { c.Plan(e, dir); }), "");

    const Bytes after = ReadFile(archive);
    const std::vector<TJFLFileEntry> table = TableOf(after);
    ASSERT_EQ(table.size(), c.Table.size());
    const std::vector<Bytes> decoded = DecodedMembers(archive);
    const std::int64_t start = DataStart(static_cast<std::int64_t>(table.size()));
    EXPECT_EQ(Bytes(after.begin() + start - kGapSize, after.begin() + start), Bytes(kGapSize, 0));

    std::int64_t stored = 0;              // the distinct ranges' bytes
    std::map<std::int32_t, int> rangeOf;  // new Offset of a kept range -> its old entry
    std::int64_t lastKeptOffset = -1, firstAddedOffset = static_cast<std::int64_t>(after.size());
    std::vector<std::pair<std::int32_t, std::int32_t>> keptOrder;  // old Offset, new Offset
    std::map<std::int32_t, std::int32_t> sharedAt;  // old Offset -> new: shared data stays so
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Expected& want = c.Table[i];
        const TJFLFileEntry& got = table[i];
        SCOPED_TRACE(want.Name);
        EXPECT_EQ(NameOf(got), want.Name);
        if (want.From < 0) {
            EXPECT_EQ(decoded[i], *want.NewContent);
            EXPECT_EQ(StoredOf(after, got), LiteralChunks(*want.NewContent));
            EXPECT_EQ(got.Hlam0, 0);
            EXPECT_EQ(got.Hlam1, 0);
            if (got.Size >= 0)
                firstAddedOffset = std::min<std::int64_t>(firstAddedOffset, got.Offset);
            stored += got.Size + 1;
            continue;
        }
        const TJFLFileEntry& old = oldTable[static_cast<std::size_t>(want.From)];
        // The record as it was but for Offset (and Size when its bytes were replaced, the
        // name field when renamed).
        EXPECT_EQ(got.Hlam0, old.Hlam0);
        EXPECT_EQ(got.Hlam1, old.Hlam1);
        if (NameOf(old) == want.Name) {
            EXPECT_EQ(got.Name, old.Name);
        } else {
            EXPECT_EQ(got.Name, MakeJFLFileName(want.Name));
        }
        if (want.NewContent) {
            EXPECT_EQ(decoded[i], *want.NewContent);
            EXPECT_EQ(StoredOf(after, got), LiteralChunks(*want.NewContent));
            stored += got.Size + 1;
        } else {
            EXPECT_EQ(got.Size, old.Size);
            EXPECT_EQ(StoredOf(after, got), StoredOf(before, old));
            EXPECT_EQ(decoded[i], oldContents.at(NameOf(old)));
            if (old.Size >= 0) {
                const auto [it, fresh] = rangeOf.emplace(got.Offset, want.From);
                if (fresh) stored += got.Size + 1;
                keptOrder.emplace_back(old.Offset, got.Offset);
                const auto [shared, first] = sharedAt.emplace(old.Offset, got.Offset);
                EXPECT_EQ(shared->second, got.Offset);
            }
        }
        if (got.Size >= 0) lastKeptOffset = std::max<std::int64_t>(lastKeptOffset, got.Offset);
    }
    // Shared data stays shared; kept data keeps its order; new members come after it; the
    // file holds nothing but the table, the gap and the members' data.
    std::sort(keptOrder.begin(), keptOrder.end());
    for (std::size_t k = 1; k < keptOrder.size(); ++k)
        EXPECT_LE(keptOrder[k - 1].second, keptOrder[k].second);
    EXPECT_LT(lastKeptOffset, firstAddedOffset);
    EXPECT_EQ(static_cast<std::int64_t>(after.size()), start + stored);
    EXPECT_TRUE(DamageOf(archive).empty());
    EXPECT_EQ(opened.Count(), static_cast<std::int32_t>(c.Table.size()));
}

INSTANTIATE_TEST_SUITE_P(Edits, EditTable,
                         ::testing::Combine(::testing::ValuesIn(EditCases()),
                                            ::testing::ValuesIn(kEveryCopying)));

// ---- Encoding, order of the data, the empty member ------------------------------------------

TEST_F(Editing, NewDataIsEncodedAsPackingEncodesIt) {
    // A run-heavy bitmap and a text file, with compression for bitmaps only: the replaced and
    // the added member come out as a pack of the same files with the same switches.
    const Bytes bitmap = Concat({Repeat(0, 500), Distinct(40, 3), Repeat(9, 200)});
    const Bytes text = Concat({Repeat('x', 300), ToBytes("end")});
    options.Rle = options.BitmapsOnly = true;
    fs::create_directories(dir / "pack");
    WriteFile(dir / "pack/runs.bmp", bitmap);
    WriteFile(dir / "pack/notes.txt", text);
    RunPackCommand(dir / "packed.jfl", dir / "pack");
    const Bytes packed = ReadFile(dir / "packed.jfl");
    const std::vector<TJFLFileEntry> packedTable = TableOf(packed);
    std::map<std::string, Bytes> packedStored;
    for (const TJFLFileEntry& e : packedTable) packedStored[NameOf(e)] = StoredOf(packed, e);

    messages.Texts.clear();
    ASSERT_EQ(Edit([&](TJFLEdit& e) {
                  PlanJFLReplace(e, 1, dir / "pack/runs.bmp");
                  PlanJFLAdd(e, dir / "pack/notes.txt", "notes.txt", false);
              }),
              "");
    const Bytes after = ReadFile(archive);
    const std::vector<TJFLFileEntry> table = TableOf(after);
    EXPECT_EQ(StoredOf(after, table[1]), packedStored.at("runs.bmp"));
    EXPECT_EQ(StoredOf(after, table[6]), packedStored.at("notes.txt"));
    EXPECT_NE(packedStored.at("runs.bmp"), LiteralChunks(bitmap));  // it was compressed
    EXPECT_EQ(DecodedMembers(archive)[1], bitmap);
    // The compressor spoke as it does when packing.
    EXPECT_FALSE(messages.Texts.empty());
}

TEST_F(Editing, ReplacedDataGoesWhereTheOldStoodAndTheEmptyMemberPointsAfterIt) {
    ASSERT_EQ(Edit([&](TJFLEdit& e) { PlanJFLReplace(e, 0, File("o", kBig)); }), "");
    const std::vector<TJFLFileEntry> t = TableOf(ReadFile(archive));
    // Data order as it was: runs, ones (now larger), shared, last; the empty member points at
    // the data that followed it.
    EXPECT_EQ(t[1].Offset, DataStart(6));
    EXPECT_EQ(t[0].Offset, t[1].Offset + t[1].Size + 1);
    EXPECT_EQ(t[2].Offset, t[0].Offset + t[0].Size + 1);
    EXPECT_EQ(t[5].Offset, t[2].Offset + t[2].Size + 1);
    EXPECT_EQ(t[4].Offset, t[5].Offset);
}

TEST_F(Editing, AnEditWithoutChangesLeavesTheFileUntouched) {
    const auto written = fs::last_write_time(archive);
    ASSERT_EQ(Edit([&](TJFLEdit& e) { PlanJFLRename(e, 2, "shared.txt"); }), "");
    EXPECT_EQ(ReadFile(archive), OddArchive());
    EXPECT_EQ(fs::last_write_time(archive), written);
    EXPECT_EQ(NamesIn(dir.Str()), (std::set<std::string>{"odd.jfl"}));
}

// ---- Addressing -----------------------------------------------------------------------------

TEST_F(Editing, EntriesAreAddressedByNameOrNumber) {
    WriteFile(archive, ArchiveOfStreams({{"dup", {0x01, 'a'}},
                                         {"dup", {0x01, 'b'}},
                                         {"#1", {0x01, 'c'}},
                                         {"##", {0x01, 'd'}}}));
    InitJFLForReading(archive);
    struct {
        const char* Address;
        std::int32_t Entry;  // -1: refused with the message below
        const char* Error;
    } const cases[] = {
        {"dup", 0, ""},
        {"#1", 1, ""},
        {"#0001", 1, ""},
        {"##1", 2, ""},
        {"###", 3, ""},
        {"#4", -1, "has no entry #4 (its entries are #0 to #3)"},
        {"#99999999999999999999", -1, "has no entry #99999999999999999999"},
        {"#", -1, "\"#\" is neither an entry number (#N) nor a name"},
        {"#x", -1, "with its \"#\" doubled (\"##x\")"},
        {"##x", -1, "\"#x\" is not a member of"},
        {"DUP", -1, "\"DUP\" is not a member of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        std::int32_t found = -1;
        const std::string error =
            ErrorOf([&] { found = FindJFLEntry(DefaultJFLArchive(), c.Address); });
        EXPECT_EQ(found, c.Entry);
        if (c.Entry < 0) {
            EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        }
    }
}

// ---- Refusals and failures: the archive stays as it was -------------------------------------

struct RefusalCase {
    const char* Label;
    std::function<void(TJFLEdit&, const ScratchDir&)> Plan;
    const char* Error;  // a part of the message
    std::int64_t Limit = kMaxArchiveSize;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.Label;
}

std::vector<RefusalCase> RefusalCases() {
    const std::string longName(201, 'n');
    return {
        {"a name the archive holds, without replace",
         [](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLAdd(e, FileIn(t, "f", {}), "runs.bmp", false);
         },
         "already holds a member named \"runs.bmp\" (entry #1)"},
        {"the same new name twice",
         [](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLAdd(e, FileIn(t, "f", {}), "new", true);
             PlanJFLAdd(e, FileIn(t, "g", {}), "new", true);
         },
         "Name \"new\" is given twice"},
        {"a name longer than the name field",
         [longName](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLAdd(e, FileIn(t, "f", {}), longName, false);
         },
         "refused: longer than 200 bytes (201)"},
        {"an unsafe name",
         [](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLAdd(e, FileIn(t, "f", {}), "../up", false);
         },
         "Name \"../up\" refused: unsafe name (\"..\" component)"},
        {"rename onto a name another entry bears",
         [](TJFLEdit& e, const ScratchDir&) { PlanJFLRename(e, 0, "alias.txt"); },
         "already holds a member named \"alias.txt\" (entry #3)"},
        {"rename to an empty name", [](TJFLEdit& e, const ScratchDir&) { PlanJFLRename(e, 0, ""); },
         "Name \"\" refused: unsafe name (empty name)"},
        {"a file that is not there",
         [](TJFLEdit& e, const ScratchDir& t) { PlanJFLReplace(e, 0, t / "nothing-here"); },
         "Unable to open file"},
        {"update from a folder that does not exist",
         [](TJFLEdit& e, const ScratchDir& t) { PlanJFLUpdate(e, t / "no-such-dir", false); },
         "is not a directory"},
        {"an archive that would pass the limit",
         [](TJFLEdit& e, const ScratchDir& t) {
             PlanJFLAdd(e, FileIn(t, "big", kBig), "big", false);
         },
         "would grow past 11000 bytes, the most a JFL archive can hold (its positions are signed "
         "32-bit), at \"",
         11000},
        {"a limit that the kept data alone passes",
         [](TJFLEdit& e, const ScratchDir&) { PlanJFLRemove(e, 0); }, "would grow past 1200 bytes",
         1200},
    };
}

class RefusalTable : public Editing, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTable, LeavesTheArchiveAsItWas) {
    const RefusalCase& c = GetParam();
    const std::string error = Edit([&](TJFLEdit& e) { c.Plan(e, dir); }, c.Limit);
    EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    EXPECT_EQ(ReadFile(archive), OddArchive());
    for (const std::string& name : NamesIn(dir.Str()))  // no new version left beside it
        EXPECT_TRUE(name == "odd.jfl" || name == "files") << name;
    EXPECT_FALSE(JFLFileStream);
}

INSTANTIATE_TEST_SUITE_P(Edits, RefusalTable, ::testing::ValuesIn(RefusalCases()));

TEST_F(Editing, AFailedWriteLeavesTheArchiveAsItWas) {
    // The new member is written first (where the old one stood), then the members after it are
    // copied: 105000 fails in the middle of that copy.
    const std::string file = File("big", Distinct(100000, 5));
    for (const TCopying how : kEveryCopying) {
        const SystemCopies copying(how);
        for (const std::int64_t after : {0, 100, 1400, 50000, 105000}) {
            SCOPED_TRACE(testing::PrintToString(how) + ", " + std::to_string(after));
            std::string error;
            {
                const WritesFailAfter failing(after);
                error = Edit([&](TJFLEdit& e) { PlanJFLReplace(e, 1, file); });
            }
            EXPECT_EQ(error, "Stream write error");
            EXPECT_EQ(ReadFile(archive), OddArchive());
        }
    }
    EXPECT_EQ(Edit([&](TJFLEdit& e) { PlanJFLReplace(e, 1, file); }), "");
}

// Stored ranges that cannot be copied as they stand: the edit refuses the archive rather than
// write a worse one. A damaged entry that the edit removes or replaces is no obstacle.
TEST_F(Editing, RefusesDataThatCannotBeCopiedAsItStands) {
    const std::int32_t start = static_cast<std::int32_t>(DataStart(2));
    struct {
        const char* Label;
        std::vector<Entry> Table;
        const char* Error;
    } const cases[] = {
        {"partial overlap",
         {{start, 5, "a"}, {start + 3, 5, "b"}},
         "entry 1 \"b\": its stored range 444..449 overlaps that of entry 0"},
        {"one range inside another",
         {{start, 9, "a"}, {start + 2, 1, "b"}},
         "its stored range 443..444 overlaps that of entry 0"},
        {"past the end of the file",
         {{start, 3, "a"}, {start + 4, 50, "b"}},
         "entry 1 \"b\": its stored range 445..495 runs past the end of the file (451 bytes)"},
        {"inside the table",
         {{start, 3, "a"}, {8, 3, "b"}},
         "its data starts at 8, inside the table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const Bytes damaged =
            ArchiveBytes(c.Table, Concat({Bytes{0x01, 'x'}, Bytes{0x01, 'x'}, Bytes{0x01, 'x'},
                                          Bytes{0x01, 'x'}, Bytes{0x01, 'x'}}));
        WriteFile(archive, damaged);
        const std::string error =
            Edit([&](TJFLEdit& e) { PlanJFLAdd(e, File("n", ToBytes("n")), "n", false); });
        EXPECT_NE(error.find("Damaged archive \"" + archive + "\" not edited: "), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        EXPECT_EQ(ReadFile(archive), damaged);
        // Removing the entry at fault repairs the archive.
        EXPECT_EQ(Edit([&](TJFLEdit& e) { PlanJFLRemove(e, 1); }), "");
        EXPECT_TRUE(DamageOf(archive).empty());
    }
}

// A kept member is copied alone where what follows its range changes, so its chunk stream must
// end where its Size puts the end: one that runs on into bytes the edit drops would come out
// cut short or other than it was. Two fixtures that check --deep reports as damaged:
//   "overlapping": one stored stream "xyz" "pq"; a.txt (entry 0) is all of it, b.txt (entry 1)
//   starts at the chunk "pq" but its Size stops a byte short of the chunk's end;
//   "running on": a.txt's Size stops a byte short of the end of its one chunk, whose last byte
//   is the first of b.txt's run chunk (no ranges overlap).
TEST_F(Editing, NoEditDamagesAMemberItKeeps) {
    const std::int32_t start = static_cast<std::int32_t>(DataStart(2));
    const Bytes overlapping = ArchiveBytes({{start, 6, "a.txt"}, {start + 4, 1, "b.txt"}},
                                           Bytes{0x03, 'x', 'y', 'z', 0x02, 'p', 'q'});
    const Bytes runningOn =
        ArchiveBytes({{start, 1, "a.txt"}, {start + 2, 1, "b.txt"}}, Bytes{0x02, 'A', 0x81, 'Z'});
    const std::string overlapRunsOn =
        JFLFile::Concat("entry 1 \"b.txt\": its stored range ", start + 4, "..", start + 5,
                        " overlaps that of entry 0, and its chunk stream runs on to position ",
                        start + 7, ", past the end its Size gives");
    const std::string cutRunsOn =
        JFLFile::Concat("entry 0 \"a.txt\": its chunk stream runs on to position ", start + 3,
                        ", past the end its Size gives, into bytes that the edit does not keep");
    struct {
        const char* Label;
        const Bytes& Fixture;
        std::function<void(TJFLEdit&)> Plan;
        std::string Error;             // "" when the edit goes through
        std::vector<Bytes> Remaining;  // then: the members left, decoded
    } const cases[] = {
        {"overlapping: replace the member it overlaps",
         overlapping,
         [&](TJFLEdit& e) { PlanJFLReplace(e, 0, File("new.txt", ToBytes("new"))); },
         overlapRunsOn,
         {}},
        {"overlapping: remove the member it overlaps",
         overlapping,
         [](TJFLEdit& e) { PlanJFLRemove(e, 0); },
         overlapRunsOn,
         {}},
        {"overlapping: add beside both",
         overlapping,
         [&](TJFLEdit& e) { PlanJFLAdd(e, File("n", ToBytes("n")), "n", false); },
         "entry 1 \"b.txt\": its stored range",
         {}},
        {"overlapping: remove the member that runs on, the other is whole",
         overlapping,
         [](TJFLEdit& e) { PlanJFLRemove(e, 1); },
         "",
         {ToBytes("xyzpq")}},
        {"overlapping: remove both",
         overlapping,
         [](TJFLEdit& e) { PlanJFLRemove(e, 0), PlanJFLRemove(e, 1); },
         "",
         {}},
        {"running on: remove the member it runs into",
         runningOn,
         [](TJFLEdit& e) { PlanJFLRemove(e, 1); },
         cutRunsOn,
         {}},
        {"running on: replace the member it runs into",
         runningOn,
         [&](TJFLEdit& e) { PlanJFLReplace(e, 1, File("new.txt", ToBytes("new"))); },
         cutRunsOn,
         {}},
        {"running on: rename, every byte kept in place",
         runningOn,
         [](TJFLEdit& e) { PlanJFLRename(e, 1, "c.txt"); },
         "",
         {ToBytes("A\x81"), ToBytes("ZZZZ")}},
        {"running on: remove the member that runs on",
         runningOn,
         [](TJFLEdit& e) { PlanJFLRemove(e, 0); },
         "",
         {ToBytes("ZZZZ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteFile(archive, c.Fixture);
        const std::string error = Edit(c.Plan);
        if (!c.Error.empty()) {
            EXPECT_NE(error.find("Damaged archive \"" + archive + "\" not edited: " + c.Error),
                      std::string::npos)
                << error;
            EXPECT_EQ(ReadFile(archive), c.Fixture);
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(DecodedMembers(archive), c.Remaining);
    }
}

// ---- The file an edit takes -----------------------------------------------------------------

// What a killed edit or pack can leave beside the archive is a new version under a name of its
// own; the next edit removes those that nobody holds, and nothing else.
TEST_F(Editing, NewVersionsThatAKilledEditLeftAreRemovedByTheNext) {
    const std::string left = dir / ".odd.jfl.kelvorn-new-0123abcd";
    const std::string held = dir / ".odd.jfl.kelvorn-new-89abcdef";
    const std::set<std::string> others = {
        ".odd.jfl.kelvorn-new-0123abcg", ".odd.jfl.kelvorn-new-0123abc",
        ".odd.jfl.kelvorn-new-0123abcde", ".other.jfl.kelvorn-new-0123abcd",
        "odd.jfl.kelvorn-new-0123abcd"};
    WriteFile(left, OddArchive());
    WriteFile(held, OddArchive());
    for (const std::string& name : others) WriteFile(dir / name, ToBytes("not ours"));
    const TFileStream holder(held, TFileMode::OpenRead);  // an edit still writing it

    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRename(e, 0, "renamed.bin"); }), "");
    std::set<std::string> expected = others;
    expected.insert({"odd.jfl", ".odd.jfl.kelvorn-new-89abcdef"});
    EXPECT_EQ(NamesIn(dir.Str()), expected);
    EXPECT_EQ(NameOf(TableOf(ReadFile(archive))[0]), "renamed.bin");
}

#ifndef _WIN32
// Another edit can put its new version in the archive's place between this one's open and its
// lock (on Windows the open takes the file, which then can be neither renamed nor replaced). The
// file edited is the one the path names once it is held, so the other edit's work stays.
TEST_F(Editing, TheFileEditedIsTheOneThePathNamesOnceHeld) {
    const Bytes theirs = ArchiveOfStreams({{"theirs.txt", LiteralChunks(ToBytes("theirs"))}});
    const std::string src = dir / "src";
    fs::create_directories(src);
    WriteFile(JoinPath(src, "packed.txt"), ToBytes("packed"));
    std::unique_ptr<TFileStream> holder;  // the other edit, still holding its new version
    struct {
        const char* Label;
        bool Held;  // the other edit still holds what it put in place
        std::function<std::string()> Run;
        const char* Error;  // "" when the command goes through
        std::vector<std::string> Names;
    } const cases[] = {
        {"an edit after another put its version in place",
         false,
         [&] {
             return Edit([&](TJFLEdit& e) { PlanJFLAdd(e, File("n", ToBytes("n")), "n", false); });
         },
         "",
         {"theirs.txt", "n"}},
        {"an edit while the other still holds it",
         true,
         [&] { return Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }); },
         "Unable to create file",
         {"theirs.txt"}},
        {"a pack while the other still holds it",
         true,
         [&] { return ErrorOf([&] { RunPackCommand(archive, src); }); },
         "Unable to create file",
         {"theirs.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteFile(archive, OddArchive());
        platform::BeforeTakingNextReplaced([&] {
            WriteFile(dir / "theirs.jfl", theirs);
            fs::rename(dir / "theirs.jfl", archive);
            if (c.Held) holder = std::make_unique<TFileStream>(archive, TFileMode::OpenRead);
        });
        const std::string error = c.Run();
        platform::BeforeTakingNextReplaced(nullptr);
        holder.reset();
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        if (c.Error[0] == '\0') {
            EXPECT_EQ(error, "");
        }
        std::vector<std::string> names;
        for (const TJFLFileEntry& e : TableOf(ReadFile(archive))) names.push_back(NameOf(e));
        EXPECT_EQ(names, c.Names);
        EXPECT_EQ(NamesIn(dir.Str()), (std::set<std::string>{"odd.jfl", "files", "src"}));
    }
}
#endif

// ---- Update after unpack --------------------------------------------------------------------

TEST_F(Editing, UpdateBringsTheArchiveInLineWithItsUnpackedFolder) {
    // Two entries of one name: the second unpacks as "0_dup" and is addressed by that file.
    WriteFile(archive, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("a"))},
                                         {"dup", LiteralChunks(ToBytes("first"))},
                                         {"dup", LiteralChunks(ToBytes("second"))},
                                         {"gone.bin", LiteralChunks(ToBytes("g"))},
                                         {"same.bin", LiteralChunks(Distinct(400))}}));
    RunUnpackCommand(archive, dir.Str());
    const std::string out = dir / "odd";
    ASSERT_EQ(NamesIn(out),
              (std::set<std::string>{"a.txt", "dup", "0_dup", "gone.bin", "same.bin"}));
    WriteFile(JoinPath(out, "0_dup"), ToBytes("second, edited"));
    WriteFile(JoinPath(out, "new.txt"), ToBytes("new"));
    fs::remove(JoinPath(out, "gone.bin"));

    // Without --remove-missing the member whose file is gone stays.
    TJFLEdit kept;
    TJFLArchive edited;
    ASSERT_EQ(ErrorOf([&] {
                  edited.OpenForEditing(archive);
                  RunOnOpenArchive(edited, [&](TJFLArchive& a) {
                      kept = StartJFLEdit(a);
                      PlanJFLUpdate(kept, out, false);
                      a.Discard();
                  });
              }),
              "");
    EXPECT_EQ(kept.Changes.size(), 2u);

    TJFLEdit edit;
    ASSERT_EQ(ErrorOf([&] {
                  edit = EditJFLArchive(edited, archive, {}, Sinks(),
                                        [&](TJFLEdit& e) { PlanJFLUpdate(e, out, true); });
              }),
              "");
    std::vector<std::string> changes;
    for (const TJFLEditChange& c : edit.Changes)
        changes.push_back(std::to_string(c.Kind) + ":" + c.Name);
    EXPECT_EQ(changes, (std::vector<std::string>{"1:dup", "2:gone.bin", "0:new.txt"}));

    const std::vector<TJFLFileEntry> table = TableOf(ReadFile(archive));
    std::vector<std::string> names;
    for (const TJFLFileEntry& e : table) names.push_back(NameOf(e));
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "dup", "dup", "same.bin", "new.txt"}));
    const TJFLVerifyResult verified =
        WithArchive(archive, [&](TJFLArchive& a) { return VerifyJFLAgainstDirectory(a, out); });
    EXPECT_TRUE(verified.Findings.empty());

    // Once in line, an update changes nothing and leaves the file alone.
    const Bytes inLine = ReadFile(archive);
    const auto written = fs::last_write_time(archive);
    TJFLEdit again;
    ASSERT_EQ(ErrorOf([&] {
                  again = EditJFLArchive(edited, archive, {}, Sinks(),
                                         [&](TJFLEdit& e) { PlanJFLUpdate(e, out, true); });
              }),
              "");
    EXPECT_TRUE(again.Changes.empty());
    EXPECT_EQ(ReadFile(archive), inLine);
    EXPECT_EQ(fs::last_write_time(archive), written);
}

}  // namespace
}  // namespace kelvorn_test
