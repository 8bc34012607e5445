/*
 * Finds file names held by two or more archives of a folder and sorts each name's copies into
 * groups of equal bytes. FindJFLDuplicates reads the tables first and keeps names that span
 * archives, then reads those archives again to take each copy's length and hash, and last lets
 * Group compare bytes where both agree. TArchiveState carries an archive's stamp and first error
 * through these passes, so a file that changes in between is noticed. A failing archive is
 * reported as unreadable and its copies leave the work, while an interruption ends the whole
 * search.
 */
#include "jfl/FolderDuplicates.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <numeric>
#include <optional>

#include "ContentSearch.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"

namespace JFLFile {

namespace {

// ---- The copies' contents ----

// A hash of a member's bytes, over words of eight, so that it costs little beside decoding.
// Equal hashes only say where to compare bytes.
class TContentHash {
  public:
    // The result depends on how the bytes are cut: a block whose length is no multiple of eight
    // mixes a tail word, so the blocks before the last must be whole words for equal contents to
    // hash alike.
    void Add(const std::uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            Mix(w);
        }
        if (i < n) {  // only a member's last block has a tail: blocks are kContentBlock long
            // A tail has 1 to 7 bytes, so its length fits into the word beside it. On a
            // little-endian machine a tail of 3 puts 3 into byte 0 and the data into bytes 1 to 3,
            // which keeps "ab" apart from "ab" followed by a zero byte.
            std::uint64_t w = n - i;
            std::memcpy(reinterpret_cast<std::uint8_t*>(&w) + 1, p + i, n - i);
            Mix(w);
        }
    }
    std::uint64_t Value() const { return h_; }

  private:
    void Mix(std::uint64_t w) {
        h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

// A member's stored bytes read through a buffer of its own, so that two members of one
// archive can be decoded side by side: a source for DecodeChunk.
class TStoredBytes {
  public:
    TStoredBytes(TFileStream& stream, std::int64_t offset) : stream_(stream), pos_(offset) {}
    std::int64_t Position() const { return pos_; }
    bool ReadByte(std::uint8_t& b) {
        if (at_ == have_ && !Fill()) return false;
        b = buf_[at_++];
        ++pos_;
        return true;
    }
    // Hands out bytes in place, without copying, if the buffer still holds n of them. Otherwise it
    // returns nullptr and consumes nothing, so the same bytes can still be fetched with Read. The
    // pointer holds until the next Fill.
    const std::uint8_t* ReadSpan(std::size_t n) {
        if (have_ - at_ < n) return nullptr;
        const std::uint8_t* p = buf_ + at_;
        at_ += n;
        pos_ += static_cast<std::int64_t>(n);
        return p;
    }
    std::size_t Read(void* dst, std::size_t n) {
        auto* out = static_cast<std::uint8_t*>(dst);
        std::size_t done = 0;
        while (done < n && (at_ < have_ || Fill())) {
            const std::size_t take = std::min(n - done, have_ - at_);
            std::memcpy(out + done, buf_ + at_, take);
            at_ += take;
            done += take;
            pos_ += static_cast<std::int64_t>(take);
        }
        return done;
    }

  private:
    // Called only when the buffer is used up, so pos_ is the file position of the next unread
    // byte. The seek is needed each time because the other member may have moved the same stream
    // since.
    bool Fill() {
        stream_.Seek(pos_);
        have_ = stream_.Read(buf_, sizeof buf_);
        at_ = 0;
        return have_ > 0;
    }
    TFileStream& stream_;
    std::int64_t pos_;
    std::uint8_t buf_[16 * 1024];
    std::size_t at_ = 0, have_ = 0;
};

// One member decoded on demand, a chunk at a time.
class TPulledMember {
  public:
    TPulledMember(TFileStream& stream, const TJFLFileEntry& entry)
        : source_(stream, entry.Offset), endMark_(EndMark(entry)) {}
    // Gives the next run of decoded bytes, valid until the following call, or false with n at 0
    // once the member is over. Chunks that yield nothing are passed over. Bytes delivered by a
    // chunk that also ends the decoding are still returned, and done_ makes the next call report
    // the end.
    bool Next(const std::uint8_t*& data, std::size_t& n) {
        n = 0;
        while (!done_ && source_.Position() < endMark_) {
            if (!DecodeChunk(source_, buf_, result_, [&](const std::uint8_t* p, std::size_t k) {
                    data = p;
                    n = k;
                }))
                done_ = true;
            if (n > 0) return true;
        }
        done_ = true;
        return false;
    }

  private:
    TStoredBytes source_;
    std::int64_t endMark_;
    std::uint8_t buf_[256];
    TDecodeResult result_;
    bool done_ = false;
};

// The two members may be cut into chunks differently, so only the shorter run is compared and the
// longer one keeps its rest. With 200 and 50 bytes at hand, 50 are compared, 150 stay and only b
// is pulled again. The contents are equal when both run out together. Both streams may be the same
// object.
bool SameContent(TFileStream& sa, const TJFLFileEntry& a, TFileStream& sb, const TJFLFileEntry& b) {
    const auto pa = std::make_unique<TPulledMember>(sa, a);
    const auto pb = std::make_unique<TPulledMember>(sb, b);
    const std::uint8_t *da = nullptr, *db = nullptr;
    std::size_t na = 0, nb = 0;
    for (;;) {
        if (na == 0) pa->Next(da, na);
        if (nb == 0) pb->Next(db, nb);
        if (na == 0 || nb == 0) return na == nb;
        const std::size_t n = std::min(na, nb);
        if (std::memcmp(da, db, n) != 0) return false;
        da += n, db += n, na -= n, nb -= n;
    }
}

// ---- The work ----

struct TArchiveState {
    platform::TFileStamp Stamp;  // as the table was read
    std::string Error;           // why it could not be read; "" while it could
};

struct TCopyWork {
    TJFLCopy Copy;
    TJFLFileEntry Entry;  // Offset and Size; the name field unused
    std::string Name, StoredName;
    TShownName Shown;
    std::uint64_t Hash = 0;
};

struct TNameWork {
    std::vector<TCopyWork> Copies;
};

// A failure of one archive, past the reading of its table.
struct TArchiveFailure {
    std::size_t Archive;
    std::string Error;
};

// Counts changes of archive between neighbours, which relies on the copies being sorted by
// archive: archives 0, 0, 2 give 2. Erasing copies keeps that order.
std::size_t ArchivesHolding(const std::vector<TCopyWork>& copies) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (i == 0 || copies[i].Copy.Archive != copies[i - 1].Copy.Archive) ++n;
    return n;
}

// The archives' streams, opened as comparisons need them and kept for the next few: each
// must still be the file whose table was read.
class TStreams {
  public:
    TStreams(const std::vector<TJFLFolderArchive>& archives,
             const std::vector<TArchiveState>& states)
        : archives_(archives), states_(states) {}

    // The returned stream stays open until seven other archives at most have been asked for after
    // it, or Close drops it. Group holds two at once, which works because the second call can only
    // evict the least recently used stream, not the one just moved to the front.
    TFileStream& Of(std::size_t archive) {
        for (auto it = open_.begin(); it != open_.end(); ++it)
            if (it->first == archive) {
                open_.splice(open_.begin(), open_, it);  // most recently used first
                return *open_.front().second;
            }
        // The oldest stream is closed before the new one is opened, so no more than kKept are open
        // at a time.
        if (open_.size() == kKept) open_.pop_back();
        try {
            auto stream =
                std::make_unique<TFileStream>(archives_[archive].Path, TFileMode::OpenRead);
            platform::TFileStamp now;
            if (!stream->Stamp(now) || now != states_[archive].Stamp)
                throw EJFLArchiveChanged(archives_[archive].Path);
            open_.emplace_front(archive, std::move(stream));
        } catch (const EJFLInterrupted&) {
            throw;
        } catch (const EJFLError& e) {
            // The failure carries the archive's index, so that the caller knows whose copies to
            // take out.
            throw TArchiveFailure{archive, ExplainedError(e)};
        }
        return *open_.front().second;
    }
    void Close(std::size_t archive) {
        open_.remove_if([&](const auto& o) { return o.first == archive; });
    }

  private:
    static constexpr std::size_t kKept = 8;
    const std::vector<TJFLFolderArchive>& archives_;
    const std::vector<TArchiveState>& states_;
    std::list<std::pair<std::size_t, std::unique_ptr<TFileStream>>> open_;
};

// Numbers the groups of one name's copies: a copy joins the group of the first copy before it
// that holds the same bytes.
void Group(TNameWork& name, TStreams& streams) {
    std::vector<TCopyWork>& copies = name.Copies;
    // An earlier round may have been broken off by a failing archive, so old numbers are wiped; 0
    // means not yet grouped.
    for (TCopyWork& c : copies) c.Copy.Group = 0;
    std::int32_t groups = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        // A copy that already has a number equals an earlier one, and whatever equals it was found
        // then too. Contents A, B, A are numbered 1, 2, 1.
        if (copies[i].Copy.Group != 0) continue;
        copies[i].Copy.Group = ++groups;
        for (std::size_t j = i + 1; j < copies.size(); ++j) {
            TCopyWork &a = copies[i], &b = copies[j];
            if (b.Copy.Group != 0 || a.Copy.Length != b.Copy.Length || a.Hash != b.Hash) continue;
            ThrowIfInterrupted();
            // Two table entries of one archive that point at the same range decode to the same
            // bytes, so nothing has to be read.
            const bool shared = a.Copy.Archive == b.Copy.Archive &&
                                a.Entry.Offset == b.Entry.Offset && a.Entry.Size == b.Entry.Size;
            if (shared) {
                b.Copy.Group = groups;
                continue;
            }
            TFileStream& sa = streams.Of(a.Copy.Archive);
            TFileStream& sb = streams.Of(b.Copy.Archive);
            bool same;
            try {
                same = SameContent(sa, a.Entry, sb, b.Entry);
            } catch (const EJFLInterrupted&) {
                throw;
            } catch (const EJFLError& e) {
                // If both copies lie in one archive, either choice gives the same index.
                const std::size_t which = e.Path == sb.Path() ? b.Copy.Archive : a.Copy.Archive;
                throw TArchiveFailure{which, ExplainedError(e)};
            }
            if (same) b.Copy.Group = groups;
        }
    }
}

}  // namespace

// Group numbering starts at 1 with the first copy, so a second content shows up as some number
// above 1.
bool TJFLDuplicateName::Same() const {
    return std::all_of(Copies.begin(), Copies.end(),
                       [](const TJFLCopy& c) { return c.Group == 1; });
}

// Relies on copies of one archive standing next to each other, as FindJFLDuplicates leaves them.
std::size_t TJFLDuplicateName::ArchiveCount() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < Copies.size(); ++i)
        if (i == 0 || Copies[i].Archive != Copies[i - 1].Archive) ++n;
    return n;
}

TJFLDuplicates FindJFLDuplicates(const std::string& folder, const TJFLNames& names) {
    const TJFLNameEncoding binding(names);
    TJFLFolderArchives found = FindJFLArchives(folder);
    // This refers into found, and so does streams below, so the list may be moved out only after
    // their last use.
    const std::vector<TJFLFolderArchive>& archives = found.Archives;
    std::vector<TArchiveState> states(archives.size());
    const auto fail = [&](std::size_t archive, const std::string& error) {
        // The first error of an archive is the one reported; later ones are dropped.
        if (states[archive].Error.empty()) states[archive].Error = error;
    };

    // Every name of every table, as the file system tells names apart.
    struct TNameRef {
        std::string Key;
        std::uint32_t Archive;
        std::int32_t Index;
    };
    std::vector<TNameRef> refs;
    for (std::size_t i = 0; i < archives.size(); ++i) {
        ThrowIfInterrupted();
        try {
            TJFLArchive archive;
            ReadJFLArchive(archive, archives[i].Path, names, [&](TJFLArchive& a) {
                states[i].Stamp = a.Stamp();
                for (std::int32_t k = 0; k < a.Count(); ++k)
                    refs.push_back({FileNameKey(a.EntryName(k)), static_cast<std::uint32_t>(i), k});
            });
        } catch (const EJFLInterrupted&) {
            throw;
        } catch (const EJFLError& e) {
            fail(i, ExplainedError(e));
            // Names gathered before the failure must go too, or the archive would still count as a
            // holder of them.
            std::erase_if(refs, [&](const TNameRef& r) { return r.Archive == i; });
        }
    }
    std::sort(refs.begin(), refs.end(), [](const TNameRef& a, const TNameRef& b) {
        if (a.Key != b.Key) return a.Key < b.Key;
        if (a.Archive != b.Archive) return a.Archive < b.Archive;
        return a.Index < b.Index;
    });
    std::vector<TNameWork> work;
    for (std::size_t i = 0; i < refs.size();) {
        std::size_t end = i + 1;
        while (end < refs.size() && refs[end].Key == refs[i].Key) ++end;
        // Within one key the refs are sorted by archive, so comparing the first and last tells
        // whether the name spans archives. Archives 0, 0 are skipped; 0, 0, 3 are kept with all
        // three copies.
        if (refs[end - 1].Archive != refs[i].Archive) {
            TNameWork name;
            for (std::size_t k = i; k < end; ++k) {
                TCopyWork c;
                c.Copy.Archive = refs[k].Archive;
                c.Copy.Index = refs[k].Index;
                name.Copies.push_back(std::move(c));
            }
            work.push_back(std::move(name));
        }
        i = end;
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<TNameRef>().swap(refs);
    // Puts the names in the order of their first copies, by archive and then by table index,
    // instead of by key.
    std::sort(work.begin(), work.end(), [](const TNameWork& a, const TNameWork& b) {
        const TJFLCopy &x = a.Copies.front().Copy, &y = b.Copies.front().Copy;
        return x.Archive != y.Archive ? x.Archive < y.Archive : x.Index < y.Index;
    });

    // Each copy's length and hash, every archive read once in the order of its data.
    std::vector<std::vector<TCopyWork*>> byArchive(archives.size());
    for (TNameWork& name : work)
        for (TCopyWork& c : name.Copies) byArchive[c.Copy.Archive].push_back(&c);
    std::vector<std::uint8_t> block;
    for (std::size_t i = 0; i < archives.size(); ++i) {
        if (byArchive[i].empty()) continue;
        ThrowIfInterrupted();
        try {
            TJFLArchive archive;
            ReadJFLArchive(archive, archives[i].Path, names, [&](TJFLArchive& a) {
                // The indices come from the first reading and mean nothing in a table that has
                // changed since.
                if (a.Stamp() != states[i].Stamp) throw EJFLArchiveChanged(archives[i].Path);
                for (TCopyWork* c : byArchive[i]) {
                    c->Entry = a.Entries()[static_cast<std::size_t>(c->Copy.Index)];
                    c->Name = a.EntryName(c->Copy.Index);
                    c->StoredName = ConvertJFLFileNameToString(c->Entry.Name);
                    c->Shown = ShowJFLName(c->StoredName, a.Names());
                }
                std::vector<TCopyWork*> order = byArchive[i];
                std::stable_sort(order.begin(), order.end(),
                                 [](const TCopyWork* x, const TCopyWork* y) {
                                     return x->Entry.Offset < y->Entry.Offset;
                                 });
                for (TCopyWork* c : order) {
                    TContentHash hash;
                    const TDecodeResult r = DecodeJFLEntryInBlocks(
                        a.Stream(), c->Entry, block, 0,
                        [&](const std::uint8_t* data, std::size_t n, std::int64_t) {
                            hash.Add(data, n);
                            return true;
                        });
                    c->Copy.Length = r.Written;
                    c->Copy.EndedEarly = r.EndedEarly;
                    c->Hash = hash.Value();
                }
            });
        } catch (const EJFLInterrupted&) {
            throw;
        } catch (const EJFLError& e) {
            fail(i, ExplainedError(e));
        }
    }
    std::vector<std::vector<TCopyWork*>>().swap(byArchive);

    // The groups: where length and hash agree, the bytes decide. An archive that fails now
    // takes its copies out, and the groups are numbered again without them.
    TStreams streams(archives, states);
    // Names are checked after their copies are erased. A name held by archives 0, 1, 1 keeps two
    // copies when 0 fails, but both lie in one archive, so the name goes as well.
    const auto dropFailed = [&] {
        for (TNameWork& name : work)
            std::erase_if(name.Copies, [&](const TCopyWork& c) {
                return !states[c.Copy.Archive].Error.empty();
            });
        std::erase_if(work, [](const TNameWork& name) { return ArchivesHolding(name.Copies) < 2; });
    };
    // Each failure marks one more archive, whose copies are gone in the next round, so the loop
    // ends. Numbering starts over because the first copy may have been lost: groups 1, 2, 2
    // without their first copy become 1, 1.
    for (;;) {
        dropFailed();
        try {
            for (TNameWork& name : work) Group(name, streams);
            break;
        } catch (const TArchiveFailure& f) {
            fail(f.Archive, f.Error);
            streams.Close(f.Archive);
        }
    }

    TJFLDuplicates result;
    result.Unreadable = std::move(found.Unlisted);
    for (std::size_t i = 0; i < archives.size(); ++i)
        if (!states[i].Error.empty())
            result.Unreadable.push_back({archives[i].Relative, states[i].Error});
    for (TNameWork& name : work) {
        TJFLDuplicateName d;
        // dropFailed left at least two copies in each name, so front() exists, and its archive
        // came through the hashing pass, which filled in the names.
        TCopyWork& first = name.Copies.front();
        d.Name = std::move(first.Name);
        d.StoredName = std::move(first.StoredName);
        d.Shown = std::move(first.Shown);
        for (const TCopyWork& c : name.Copies) d.Copies.push_back(c.Copy);
        result.Names.push_back(std::move(d));
    }
    // Failed archives stay in the list, because Copy.Archive is an index into it.
    result.Archives = std::move(found.Archives);
    return result;
}

}  // namespace JFLFile
