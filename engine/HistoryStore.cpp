#include "HistoryStore.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "LogLine.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

constexpr char kStateMagic[4] = {'K', 'V', 'H', 'S'};
constexpr char kWhatMagic[4] = {'K', 'V', 'H', 'W'};
constexpr std::uint32_t kFormat = 1;
constexpr const char* kLockName = "lock";
constexpr const char* kStateName = "state";
// A state or what file larger than this is no file the history wrote.
constexpr std::int64_t kMostRead = 256LL << 20;
// How long a history's lock is waited for: its holders keep it for a step's length at most.
constexpr auto kLockPatience = std::chrono::seconds(20);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

// ---- Names ----

// 64-bit FNV-1a: a stable name for a path, the same in every run and on every system.
std::string HashName(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 0x100000001B3ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) name[static_cast<std::size_t>(i)] = kHex[h & 15];
    return name;
}

// Makes the folder and every folder above it that is missing.
void MakeFolders(const std::string& path) {
    if (DirectoryExists(path)) return;
    if (platform::FileSize(path) >= 0) throw EJFLError(Quoted(path) + " is not a folder", path);
    const std::string parent = ExtractFileDir(path);
    if (!parent.empty() && parent != path && parent != ".") MakeFolders(parent);
    try {
        CreateDir(path);
    } catch (const EJFLError&) {
        if (!DirectoryExists(path)) throw;  // another process made it meanwhile: that is fine
    }
}

// ---- Small files, read and written whole ----

std::string ReadWhole(const std::string& path, const std::string& what) {
    TFileStream in(path, TFileMode::OpenRead);
    if (in.Size() > kMostRead) throw EJFLHistoryDamaged(what + ": it is far too large");
    std::string bytes(static_cast<std::size_t>(in.Size()), '\0');
    bytes.resize(in.Read(bytes.data(), bytes.size()));
    return bytes;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    TFileStream out(path, TFileMode::Replace);
    out.Write(bytes.data(), bytes.size());
    out.Close();
}

// A checksum of everything before it closes the bytes.
void Seal(THistoryWriter& w) {
    TJFLChecksum sum;
    sum.Add(w.Bytes().data(), w.Bytes().size());
    w.U64(sum.Value());
}

std::string_view Unsealed(const std::string& bytes, const std::string& what) {
    if (bytes.size() < 8) throw EJFLHistoryDamaged(what + ": it ends early");
    const std::string_view body(bytes.data(), bytes.size() - 8);
    TJFLChecksum sum;
    sum.Add(body.data(), body.size());
    THistoryReader tail(std::string_view(bytes).substr(body.size()), what);
    if (tail.U64() != sum.Value()) throw EJFLHistoryDamaged(what + ": its checksum does not match");
    return body;
}

void Magic(THistoryWriter& w, const char (&magic)[4]) {
    w.Bytes().append(magic, 4);
    w.U32(kFormat);
}

void ExpectMagic(THistoryReader& r, std::string_view bytes, const char (&magic)[4]) {
    if (bytes.substr(0, 4) != std::string_view(magic, 4)) r.Fail("it is not the history's");
    r.U32();
    if (r.U32() != kFormat) r.Fail("it is kept in a format this version does not read");
}

// ---- The state ----

void PutData(THistoryWriter& w, const THistoryData& d) {
    w.U8(static_cast<std::uint8_t>(d.Kind));
    w.Text(d.File);
    w.I64(d.Size);
    w.U64(d.Checksum);
    w.Stamp(d.Stamp);
}

THistoryData GetData(THistoryReader& r) {
    THistoryData d;
    const std::uint8_t kind = r.U8();
    if (kind < 1 || kind > 3) r.Fail("a record keeps its data in no known way");
    d.Kind = static_cast<THistoryKeep>(kind);
    d.File = r.Text();
    d.Size = r.I64();
    d.Checksum = r.U64();
    d.Stamp = r.Stamp();
    return d;
}

void PutRecord(THistoryWriter& w, const THistoryRecord& rec) {
    w.U64(rec.Id);
    w.I64(rec.When);
    w.Text(rec.Command);
    w.Text(rec.Names);
    w.U64(rec.ChangeCount);
    w.Text(rec.WhatFile);
    w.I64(rec.What.Size);
    w.U64(rec.What.Checksum);
    w.I64(rec.SizeBefore);
    w.I64(rec.SizeAfter);
    w.U8(rec.Undone ? 1 : 0);
    PutData(w, rec.Data);
}

THistoryRecord GetRecord(THistoryReader& r) {
    THistoryRecord rec;
    rec.Id = r.U64();
    rec.When = r.I64();
    rec.Command = r.Text();
    rec.Names = r.Text();
    rec.ChangeCount = r.U64();
    rec.WhatFile = r.Text();
    rec.What.Size = r.I64();
    rec.What.Checksum = r.U64();
    rec.SizeBefore = r.I64();
    rec.SizeAfter = r.I64();
    rec.Undone = r.U8() != 0;
    rec.Data = GetData(r);
    return rec;
}

std::string EncodeState(const THistoryState& s) {
    THistoryWriter w;
    Magic(w, kStateMagic);
    w.Text(s.Archive);
    w.U8(s.HasHead ? 1 : 0);
    w.Stamp(s.Head);
    w.U64(s.NextId);
    w.U64(s.Done);
    w.U64(s.Records.size());
    for (const THistoryRecord& rec : s.Records) PutRecord(w, rec);
    const THistoryPending& p = s.Pending;
    w.U8(static_cast<std::uint8_t>(p.Step));
    if (p.Step != THistoryStep::kNone) {
        PutRecord(w, p.Record);
        w.Stamp(p.Before);
        w.U64(p.NewDevice);
        w.U64(p.NewFile);
        w.I64(p.NewSize);
        w.U8(p.Linked ? 1 : 0);
        w.U8(p.Continues ? 1 : 0);
    }
    Seal(w);
    return w.Bytes();
}

// A data file's name: a plain name of the folder, nothing that leads out of it.
void RequirePlainName(THistoryReader& r, const std::string& name, bool mayBeEmpty) {
    if (name.empty() ? !mayBeEmpty
                     : name.find_first_of("/\\:") != std::string::npos || name == "." ||
                           name == ".." || name == kLockName || name == kStateName)
        r.Fail("it names a file outside its folder");
}

THistoryState DecodeState(const std::string& bytes, const std::string& what) {
    const std::string_view body = Unsealed(bytes, what);
    THistoryReader r(body, what);
    ExpectMagic(r, body, kStateMagic);
    THistoryState s;
    s.Archive = r.Text();
    s.HasHead = r.U8() != 0;
    s.Head = r.Stamp();
    s.NextId = r.U64();
    s.Done = r.U64();
    const std::uint64_t count = r.Count(8);
    for (std::uint64_t i = 0; i < count; ++i) s.Records.push_back(GetRecord(r));
    if (s.Done > s.Records.size()) r.Fail("it counts more records done than it holds");
    THistoryPending& p = s.Pending;
    const std::uint8_t step = r.U8();
    if (step > 3) r.Fail("its step under way is of no known kind");
    p.Step = static_cast<THistoryStep>(step);
    if (p.Step != THistoryStep::kNone) {
        p.Record = GetRecord(r);
        p.Before = r.Stamp();
        p.NewDevice = r.U64();
        p.NewFile = r.U64();
        p.NewSize = r.I64();
        p.Linked = r.U8() != 0;
        p.Continues = r.U8() != 0;
    }
    if (!r.AtEnd()) r.Fail("bytes follow its end");
    for (const THistoryRecord& rec : s.Records) {
        RequirePlainName(r, rec.Data.File, false);
        RequirePlainName(r, rec.WhatFile, true);
    }
    if (p.Step != THistoryStep::kNone) {
        RequirePlainName(r, p.Record.Data.File, false);
        RequirePlainName(r, p.Record.WhatFile, true);
    }
    return s;
}

// ---- The lock ----

std::unique_ptr<TFileStream> TakeLock(const std::string& path, bool wait) {
    const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
        try {
            return std::make_unique<TFileStream>(path, TFileMode::Create);
        } catch (const EFCreateError& e) {
            if (!platform::IsHeldElsewhere(e.ErrorCode)) throw;
            if (!wait) return nullptr;
            if (std::chrono::steady_clock::now() > giveUp) throw;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
}

}  // namespace

std::string HistoryRoot() {
    const std::string state = platform::StateFolder();
    return state.empty() ? "" : JoinPath(state, "history");
}

// ---- THistoryFolder ----

THistoryFolder::THistoryFolder(std::string path, std::unique_ptr<TFileStream> lock)
    : path_(std::move(path)), lock_(std::move(lock)) {}

std::string THistoryFolder::FilePath(const std::string& name) const {
    return JoinPath(path_, name);
}

void THistoryFolder::Read() {
    state_.reset();
    damage_.clear();
    const std::string path = FilePath(kStateName);
    if (platform::FileSize(path) < 0 && !DirectoryExists(path)) return;  // none yet
    try {
        state_ = DecodeState(ReadWhole(path, Quoted(path)), Quoted(path));
    } catch (const EJFLHistoryDamaged& e) {
        damage_ = e.what();
    }
}

std::unique_ptr<THistoryFolder> THistoryFolder::Open(const std::string& root,
                                                     const std::string& archive, bool create) {
    if (!DirectoryExists(root)) {
        if (!create) {
            if (platform::FileSize(root) >= 0)
                throw EJFLError(Quoted(root) + " is not a folder", root);
            return nullptr;
        }
        MakeFolders(root);
    }
    const std::string key = HashName(FileNameKey(archive));
    // Another path of the same hash has its folder: the next name is tried.
    for (int k = 0; k < 16; ++k) {
        const std::string path = JoinPath(root, k == 0 ? key : Concat(key, "-", k));
        if (!DirectoryExists(path)) {
            if (platform::FileSize(path) >= 0)
                throw EJFLError(Quoted(path) + " is not a folder", path);
            if (!create) return nullptr;
            MakeFolders(path);
        }
        std::unique_ptr<THistoryFolder> folder(
            new THistoryFolder(path, TakeLock(JoinPath(path, kLockName), true)));
        folder->Read();
        // A folder without a state, or whose state cannot be read, is taken to be this
        // archive's: its name is this path's, and no other has written to it.
        if (!folder->state_ || folder->state_->Archive == archive) return folder;
    }
    throw EJFLError(Concat("Too many histories in ", Quoted(root), " share the name ", key), root);
}

std::unique_ptr<THistoryFolder> THistoryFolder::TryOpen(const std::string& path) {
    std::unique_ptr<TFileStream> lock;
    try {
        lock = TakeLock(JoinPath(path, kLockName), false);
    } catch (const EJFLError&) {
        return nullptr;
    }
    if (!lock) return nullptr;
    std::unique_ptr<THistoryFolder> folder(new THistoryFolder(path, std::move(lock)));
    folder->Read();
    return folder;
}

void THistoryFolder::Save(const THistoryState& state) {
    WriteWhole(FilePath(kStateName), EncodeState(state));
    state_ = state;
    damage_.clear();
}

void THistoryFolder::RemoveUnused(const THistoryState& state) const {
    const std::vector<std::string> named = FilesNamedBy(state);
    const std::set<std::string> keep(named.begin(), named.end());
    std::vector<std::string> unused;
    EnumerateDirectory(path_, [&](const std::string& name, bool isDirectory) {
        if (!isDirectory && name != kLockName && name != kStateName && !keep.count(name))
            unused.push_back(name);
    });
    for (const std::string& name : unused) RemoveFile(FilePath(name));
}

std::int64_t THistoryFolder::Size() const {
    std::int64_t total = 0;
    EnumerateDirectory(path_, [&](const std::string& name, bool isDirectory) {
        if (!isDirectory) total += std::max<std::int64_t>(platform::FileSize(FilePath(name)), 0);
    });
    return total;
}

// ---- What files ----

TJFLKeptFile WriteHistoryWhat(const std::string& path, const std::vector<TJFLEditChange>& changes) {
    THistoryWriter w;
    Magic(w, kWhatMagic);
    w.U64(changes.size());
    for (const TJFLEditChange& c : changes) {
        w.U8(static_cast<std::uint8_t>(c.Kind));
        w.Text(c.Name);
        w.Text(c.NewName);
    }
    TJFLChecksum sum;
    sum.Add(w.Bytes().data(), w.Bytes().size());
    WriteWhole(path, w.Bytes());
    return {static_cast<std::int64_t>(w.Bytes().size()), sum.Value()};
}

std::vector<TJFLEditChange> ReadHistoryWhat(const std::string& path, const TJFLKeptFile& kept) {
    const std::string what = Quoted(path);
    const std::string bytes = ReadWhole(path, what);
    TJFLChecksum sum;
    sum.Add(bytes.data(), bytes.size());
    THistoryReader r(bytes, what);
    if (static_cast<std::int64_t>(bytes.size()) != kept.Size || sum.Value() != kept.Checksum)
        r.Fail("its checksum does not match");
    ExpectMagic(r, bytes, kWhatMagic);
    std::vector<TJFLEditChange> changes(static_cast<std::size_t>(r.Count(17)));
    for (TJFLEditChange& c : changes) {
        const std::uint8_t kind = r.U8();
        if (kind > TJFLEditChange::kRenamed) r.Fail("a change is of no known kind");
        c.Kind = static_cast<TJFLEditChange::TKind>(kind);
        c.Name = r.Text();
        c.NewName = r.Text();
    }
    return changes;
}

// ---- Settling a step ----

THistoryOutcome PendingOutcome(const THistoryPending& p,
                               const std::optional<platform::TVersionStamp>& now) {
    if (!now) return THistoryOutcome::kElsewhere;
    if (now->File.Device == p.NewDevice && now->File.File == p.NewFile &&
        now->File.Size == p.NewSize)
        return THistoryOutcome::kMade;
    // The link into the folder moved the change time of the version before, and only that.
    if (*now == p.Before || (p.Linked && now->File == p.Before.File))
        return THistoryOutcome::kNotMade;
    return THistoryOutcome::kElsewhere;
}

std::vector<std::string> FilesNamedBy(const THistoryState& state) {
    std::vector<std::string> files;
    const auto add = [&](const THistoryRecord& r) {
        files.push_back(r.Data.File);
        if (!r.WhatFile.empty()) files.push_back(r.WhatFile);
    };
    for (const THistoryRecord& r : state.Records) add(r);
    if (state.Pending.Step != THistoryStep::kNone) add(state.Pending.Record);
    return files;
}

namespace {

// Gives a linked version its stamp once the archive has let it go.
void StampLinked(THistoryData& data, const THistoryFolder& folder) {
    if (data.Kind != THistoryKeep::kLinked || data.Stamp.File.Size >= 0) return;
    if (!platform::VersionStampAt(folder.FilePath(data.File), data.Stamp))
        data.Stamp = platform::TVersionStamp{};
}

THistoryRecord* RecordById(THistoryState& s, std::uint64_t id) {
    for (THistoryRecord& r : s.Records)
        if (r.Id == id) return &r;
    return nullptr;
}

}  // namespace

std::vector<std::string> SettlePending(THistoryState& s, THistoryOutcome outcome,
                                       const std::optional<platform::TVersionStamp>& now,
                                       const THistoryFolder& folder, bool restamp) {
    std::vector<std::string> unused;
    THistoryPending p = std::move(s.Pending);
    s.Pending = THistoryPending{};
    if (p.Step == THistoryStep::kNone) return unused;
    const auto dropRecord = [&](const THistoryRecord& r) {
        unused.push_back(r.Data.File);
        if (!r.WhatFile.empty()) unused.push_back(r.WhatFile);
    };
    if (outcome != THistoryOutcome::kMade) {
        const bool wasHead = s.HasHead && s.Head == p.Before;
        if (p.Step == THistoryStep::kChange) {
            dropRecord(p.Record);
        } else {
            unused.push_back(p.Record.Data.File);
        }
        std::optional<platform::TVersionStamp> after = now;
        if (p.Linked && outcome == THistoryOutcome::kNotMade && restamp) {
            // The link shares the archive's file: it goes first, and the archive's change time
            // with it, before the archive is stamped again.
            RemoveFile(folder.FilePath(p.Record.Data.File));
            platform::TVersionStamp again;
            if (platform::VersionStampAt(s.Archive, again)) after = again;
        }
        if (outcome == THistoryOutcome::kNotMade && after && wasHead) s.Head = *after;
        return unused;
    }
    s.HasHead = now.has_value();
    if (now) s.Head = *now;
    StampLinked(p.Record.Data, folder);
    switch (p.Step) {
        case THistoryStep::kChange:
            if (p.Continues) {
                for (std::size_t i = static_cast<std::size_t>(s.Done); i < s.Records.size(); ++i)
                    dropRecord(s.Records[i]);
                s.Records.resize(static_cast<std::size_t>(s.Done));
            } else {
                for (const THistoryRecord& r : s.Records) dropRecord(r);
                s.Records.clear();
            }
            s.Records.push_back(std::move(p.Record));
            s.Done = s.Records.size();
            break;
        case THistoryStep::kUndo:
        case THistoryStep::kRedo: {
            THistoryRecord* r = RecordById(s, p.Record.Id);
            if (!r) {  // dropped meanwhile: what it would keep goes too
                unused.push_back(p.Record.Data.File);
                break;
            }
            unused.push_back(r->Data.File);
            r->Data = p.Record.Data;
            r->Undone = p.Step == THistoryStep::kUndo;
            std::uint64_t done = 0;
            while (done < s.Records.size() && !s.Records[done].Undone) ++done;
            s.Done = done;
            break;
        }
        case THistoryStep::kNone:
            break;
    }
    return unused;
}

namespace {
std::function<void(std::string_view)>& StepHook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}
}  // namespace

void OnHistoryStep(std::function<void(std::string_view)> hook) {
    StepHook() = std::move(hook);
}

void HistoryStepReached(std::string_view step) {
    if (StepHook()) StepHook()(step);
}

}  // namespace JFLFile
