// The deep check: everything about an archive that can be proved from its bytes, decoding
// every member without writing anything. It runs all at once (DeepCheckJFL), or a few entries
// at a time (TJFLDeepCheck) for a window that checks in the background and may close the file
// between steps.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "jfl/JFLArchive.h"

namespace JFLFile {

struct TJFLFinding {
    bool Damage;         // false: worth knowing, but the archive still unpacks whole
    std::int32_t Entry;  // the entry concerned, or -1 for the archive as a whole
    std::string Text;    // one line, naming the entry and what is wrong
    std::string What;    // what is wrong, without naming the entry ("" for the whole archive)
};

// Every finding about the open archive, in table order (archive-wide findings first, overlaps
// last). Changes nothing but the archive stream's position.
std::vector<TJFLFinding> DeepCheckJFL(TJFLArchive& archive);

// The same check in steps. The archive must be open for each step (it may be closed and
// opened again between them, TJFLArchive::Reopen) and its table must not change meanwhile.
class TJFLDeepCheck {
  public:
    explicit TJFLDeepCheck(const TJFLArchive& archive);

    // Checks up to `count` more entries (the first step also the bytes after the table);
    // returns whether entries remain. The last step adds the overlaps.
    bool Step(TJFLArchive& archive, std::int32_t count);
    std::int32_t Checked() const { return next_; }
    bool Done() const { return done_; }

    // The findings so far, in DeepCheckJFL's order once done.
    const std::vector<TJFLFinding>& Findings() const { return findings_; }
    // Each checked entry's unpacked length: what its chunk stream decodes to (-1 where it was
    // not decoded: an entry whose fields put its data nowhere).
    const std::vector<std::int64_t>& Lengths() const { return lengths_; }

  private:
    struct TRange {
        std::int64_t First, Last;  // inclusive
        std::int32_t Entry;
    };
    void CheckGap(TJFLArchive& archive);
    void CheckEntry(TJFLArchive& archive, std::int32_t i);
    void CheckOverlaps(const TJFLArchive& archive);

    std::vector<TJFLFinding> findings_;
    std::vector<std::int64_t> lengths_;
    std::vector<TRange> ranges_;
    // The first entry of each name, for the same-name finding: by the name's hash (a table of
    // 100,000 names costs half as much), and by the name itself for the rare name whose hash
    // another name has.
    std::int32_t FirstOfName(const TJFLArchive& archive, const std::string& name, std::int32_t i);
    std::unordered_map<std::size_t, std::int32_t> firstByHash_;
    std::unordered_map<std::string, std::int32_t> firstByName_;
    std::int32_t next_ = 0;
    bool started_ = false, done_ = false;
};

}  // namespace JFLFile
