// The budget of the whole history store: what KELVORN_HISTORY_BUDGET allows, and the oldest
// records of any archive's history given up until a change's record fits.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <queue>

#include "HistoryStore.h"
#include "jfl/Paths.h"

namespace JFLFile {

std::int64_t HistoryBudget() {
    const char* text = std::getenv("KELVORN_HISTORY_BUDGET");
    if (!text || !*text) return kDefaultHistoryBudget;
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "off") return 0;
    std::size_t digits = 0;
    while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
    if (digits == 0 || digits > 15) return kDefaultHistoryBudget;
    const std::string unit = s.substr(digits);
    std::int64_t scale = 1;
    if (unit == "k" || unit == "kib")
        scale = 1LL << 10;
    else if (unit == "m" || unit == "mib")
        scale = 1LL << 20;
    else if (unit == "g" || unit == "gib")
        scale = 1LL << 30;
    else if (!unit.empty())
        return kDefaultHistoryBudget;
    return std::stoll(s.substr(0, digits)) * scale;
}

namespace {

struct TCandidate {
    std::int64_t When;
    std::size_t History;
};
struct TLater {
    bool operator()(const TCandidate& a, const TCandidate& b) const { return a.When > b.When; }
};

struct THeldHistory {
    std::unique_ptr<THistoryFolder> Folder;  // none for the one in hand
    THistoryState* State = nullptr;
    THistoryState Own;
    std::uint64_t Keep = 0;                      // the record it gives up none from
    std::size_t FromOldest = 0, FromNewest = 0;  // records dropped at each end
    bool Changed = false;
};

std::int64_t RecordCost(const THistoryRecord& r) {
    return r.Data.Size + r.What.Size;
}

// The record a history gives up next: its oldest done one, then its newest undone one.
const THistoryRecord* NextToDrop(const THeldHistory& h) {
    const THistoryState& s = *h.State;
    const std::size_t done = static_cast<std::size_t>(s.Done);
    const THistoryRecord* next = nullptr;
    if (h.FromOldest < done)
        next = &s.Records[h.FromOldest];
    else if (h.FromNewest < s.Records.size() - done)
        next = &s.Records[s.Records.size() - 1 - h.FromNewest];
    return next && next->Id != h.Keep ? next : nullptr;
}

}  // namespace

void TrimHistoryStore(const std::string& root, std::int64_t budget, std::int64_t needed,
                      const THistoryFolder* own, THistoryState* ownState, std::uint64_t keep) {
    std::vector<std::string> folders;
    EnumerateDirectory(root, [&](const std::string& name, bool isDirectory) {
        if (isDirectory) folders.push_back(JoinPath(root, name));
    });
    std::int64_t total = 0;
    for (const std::string& f : folders) {
        if (own && f == own->Path()) {
            total += own->Size();
            continue;
        }
        std::int64_t size = 0;
        EnumerateDirectory(f, [&](const std::string& name, bool isDirectory) {
            if (!isDirectory)
                size += std::max<std::int64_t>(platform::FileSize(JoinPath(f, name)), 0);
        });
        total += size;
    }
    if (total + needed <= budget) return;

    std::vector<THeldHistory> held;
    for (const std::string& f : folders) {
        THeldHistory h;
        if (own && f == own->Path()) {
            if (!ownState) continue;
            h.State = ownState;
            h.Keep = keep;
        } else {
            h.Folder = THistoryFolder::TryOpen(f);
            // A history in use, or with a step under way, is left to its own process.
            if (!h.Folder || !h.Folder->State() ||
                h.Folder->State()->Pending.Step != THistoryStep::kNone)
                continue;
            h.Own = *h.Folder->State();
        }
        held.push_back(std::move(h));
    }
    for (THeldHistory& h : held)
        if (h.Folder) h.State = &h.Own;

    std::priority_queue<TCandidate, std::vector<TCandidate>, TLater> oldest;
    for (std::size_t i = 0; i < held.size(); ++i)
        if (const THistoryRecord* r = NextToDrop(held[i])) oldest.push({r->When, i});
    while (total + needed > budget && !oldest.empty()) {
        const TCandidate c = oldest.top();
        oldest.pop();
        THeldHistory& h = held[c.History];
        const THistoryRecord* r = NextToDrop(h);
        total -= RecordCost(*r);
        if (h.FromOldest < h.State->Done)
            ++h.FromOldest;
        else
            ++h.FromNewest;
        h.Changed = true;
        if (const THistoryRecord* next = NextToDrop(h)) oldest.push({next->When, c.History});
    }
    for (THeldHistory& h : held) {
        if (!h.Changed) continue;
        THistoryState& s = *h.State;
        s.Records.erase(s.Records.end() - static_cast<std::ptrdiff_t>(h.FromNewest),
                        s.Records.end());
        s.Records.erase(s.Records.begin(),
                        s.Records.begin() + static_cast<std::ptrdiff_t>(h.FromOldest));
        s.Done -= h.FromOldest;
        if (!h.Folder) continue;  // the one in hand saves its own state
        try {
            h.Folder->Save(s);
            h.Folder->RemoveUnused(s);
        } catch (const EJFLError&) {
            // Left as it was: the next change tries again.
        }
    }
}

}  // namespace JFLFile
