#include "FolderRows.h"

#include <algorithm>

#include "LogLine.h"
#include "MemberPatterns.h"
#include "NameText.h"
#include "Paths.h"

namespace kelvorn_ui {

namespace {

char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string s) {
    for (char& c : s) c = Fold(c);
    return s;
}

bool HasWildcard(const std::string& pattern) {
    return pattern.find_first_of("*?") != std::string::npos;
}

}  // namespace

const char* FolderColumnTitle(TFolderColumn column) {
    switch (column) {
        case TFolderColumn::Archive:
            return "Archive";
        case TFolderColumn::Index:
            return "#";
        case TFolderColumn::Name:
            return "Name";
        case TFolderColumn::Length:
            return "Length";
        case TFolderColumn::Stored:
            return "Stored";
        case TFolderColumn::Offset:
            return "Offset";
        case TFolderColumn::State:
            return "State";
        case TFolderColumn::Copies:
            return "Copies";
        case TFolderColumn::FirstHit:
            return "First hit";
    }
    return "";
}

std::int32_t TFolderRows::AddArchive(const std::string& relative,
                                     const JFLFile::TJFLFileEntries& entries,
                                     const JFLFile::TJFLNames& names) {
    const auto archive = static_cast<std::int32_t>(archives_.size());
    archives_.push_back(relative);
    firstRow_.push_back(RowCount());
    std::unordered_map<std::string, std::int32_t> seen;
    // Room for this archive, growing as a vector grows: an exact reserve per archive would move
    // every row of the archives before at each one.
    if (rows_.capacity() < rows_.size() + entries.size())
        rows_.reserve(std::max(rows_.size() + entries.size(), 2 * rows_.capacity()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JFLFile::TJFLFileEntry& e = entries[i];
        TFolderRow row;
        row.Archive = archive;
        TArchiveRow& m = row.Member;
        m.Index = static_cast<std::int32_t>(i);
        m.Stored = JFLFile::ConvertJFLFileNameToString(e.Name);
        m.Occurrence = seen[m.Stored]++;
        m.Offset = e.Offset;
        m.Size = e.Size;
        JFLFile::TShownName shown = JFLFile::ShowJFLName(m.Stored, names);
        m.Shown = std::move(shown.Text);
        m.NameIsText = shown.IsText;
        std::string key = JFLFile::FileNameKey(m.Shown);
        keys_.push_back(key == m.Shown ? std::string() : std::move(key));
        rows_.push_back(std::move(row));
    }
    Arrange();
    return archive;
}

std::int32_t TFolderRows::AddUnreadable(const std::string& relative, const std::string& error) {
    const auto archive = static_cast<std::int32_t>(archives_.size());
    archives_.push_back(relative);
    firstRow_.push_back(RowCount());
    TFolderRow row;
    row.Archive = archive;
    row.Member.Index = -1;
    row.Member.Damaged = true;
    row.Member.State = error;
    rows_.push_back(std::move(row));
    keys_.emplace_back();
    Arrange();
    return archive;
}

void TFolderRows::Clear() {
    archives_.clear();
    rows_.clear();
    firstRow_.clear();
    keys_.clear();
    narrowed_ = false;
    copiesKnown_ = false;
    Arrange();
}

std::int32_t TFolderRows::RowOf(std::int32_t archive, std::int32_t entry) const {
    if (archive < 0 || archive >= ArchiveCount() || entry < 0) return -1;
    const std::int32_t row = firstRow_[Size(archive)] + entry;
    const std::int32_t end =
        archive + 1 < ArchiveCount() ? firstRow_[Size(archive + 1)] : RowCount();
    return row < end && !rows_[Size(row)].Unreadable() ? row : -1;
}

void TFolderRows::SetChecked(std::int32_t archive, std::int32_t entry, std::int64_t length,
                             bool damage, const std::string& state) {
    const std::int32_t row = RowOf(archive, entry);
    if (row < 0) return;
    TArchiveRow& m = rows_[Size(row)].Member;
    m.Checked = true;
    m.Length = length;
    m.Damaged = damage;
    m.State = state;
}

void TFolderRows::SetCopies(const JFLFile::TJFLDuplicates& duplicates) {
    std::unordered_map<std::string, std::int32_t> byPath;
    for (std::int32_t a = 0; a < ArchiveCount(); ++a) byPath.emplace(archives_[Size(a)], a);
    for (TFolderRow& row : rows_) {
        row.CopyArchives = row.Unreadable() ? 0 : 1;
        row.CopiesDiffer = false;
    }
    for (const JFLFile::TJFLDuplicateName& name : duplicates.Names) {
        const auto archives = static_cast<std::int32_t>(name.ArchiveCount());
        for (const JFLFile::TJFLCopy& copy : name.Copies) {
            const auto found = byPath.find(duplicates.Archives[copy.Archive].Relative);
            if (found == byPath.end()) continue;
            const std::int32_t row = RowOf(found->second, copy.Index);
            if (row < 0) continue;
            rows_[Size(row)].CopyArchives = archives;
            rows_[Size(row)].CopiesDiffer = !name.Same();
        }
    }
    copiesKnown_ = true;
    Arrange();
}

void TFolderRows::SetFilter(const std::string& pattern) {
    filter_ = pattern;
    Arrange();
}

void TFolderRows::SetDuplicatesOnly(bool only) {
    duplicatesOnly_ = only;
    Arrange();
}

void TFolderRows::SetHits(const std::vector<TFolderHit>& hits) {
    for (TFolderRow& row : rows_) row.FirstHit = -1;
    for (const TFolderHit& hit : hits) {
        const std::int32_t row = RowOf(hit.Archive, hit.Entry);
        if (row >= 0) rows_[Size(row)].FirstHit = hit.FirstHit;
    }
    narrowed_ = true;
    Arrange();
}

void TFolderRows::ClearHits() {
    for (TFolderRow& row : rows_) row.FirstHit = -1;
    narrowed_ = false;
    if (sortColumn_ == TFolderColumn::FirstHit) sortColumn_ = TFolderColumn::Index;
    Arrange();
}

void TFolderRows::SortBy(TFolderColumn column) {
    if (column == sortColumn_ && column != TFolderColumn::Index)
        descending_ = !descending_;
    else
        descending_ = false;
    sortColumn_ = column;
    Arrange();
}

void TFolderRows::Arrange(const std::string& filter, TFolderColumn column, bool descending) {
    filter_ = filter;
    sortColumn_ = column;
    descending_ = descending;
    Arrange();
}

bool TFolderRows::Kept(const TFolderRow& row, std::size_t i, const std::string& key,
                       bool anywhere) const {
    if (narrowed_ && row.FirstHit < 0) return false;
    if (duplicatesOnly_ && row.CopyArchives < 2) return false;
    if (filter_.empty()) return true;
    if (row.Unreadable()) return false;
    const std::string& name = keys_[i].empty() ? row.Member.Shown : keys_[i];
    // Plain text is looked for as it is, the quickest way through many rows; both sides are
    // text, so it cannot be found in the middle of a character.
    if (anywhere) return name.find(key) != std::string::npos;
    return JFLFile::MatchesMemberPattern(row.Member.Shown, filter_);
}

void TFolderRows::Arrange() {
    shown_.clear();
    shown_.reserve(rows_.size());
    const bool anywhere = !filter_.empty() && !HasWildcard(filter_);
    const std::string key = anywhere ? JFLFile::FileNameKey(filter_) : std::string();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (Kept(rows_[i], i, key, anywhere)) shown_.push_back(static_cast<std::int32_t>(i));

    const auto by = [this](auto less) {
        std::stable_sort(shown_.begin(), shown_.end(), [&](std::int32_t a, std::int32_t b) {
            return less(rows_[Size(a)], rows_[Size(b)]);
        });
    };
    // Text folded once, not at every comparison: the sort compares each many times. Letters
    // without regard to case first, then byte for byte, then the folder's order.
    const auto byText = [this](auto text) {
        std::vector<std::pair<std::string, std::int32_t>> keys;
        keys.reserve(shown_.size());
        for (const std::int32_t r : shown_) keys.emplace_back(Folded(text(rows_[Size(r)])), r);
        std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            const std::string &ta = text(rows_[Size(a.second)]), &tb = text(rows_[Size(b.second)]);
            return ta != tb ? ta < tb : a.second < b.second;
        });
        for (std::size_t k = 0; k < keys.size(); ++k) shown_[k] = keys[k].second;
    };
    switch (sortColumn_) {
        case TFolderColumn::Index:
            break;  // the folder's order, each archive's entries in table order
        case TFolderColumn::Archive:
            byText([this](const TFolderRow& r) -> const std::string& {
                return archives_[Size(r.Archive)];
            });
            break;
        case TFolderColumn::Name:
            byText([](const TFolderRow& r) -> const std::string& { return r.Member.Shown; });
            break;
        case TFolderColumn::Length:
            by([](const TFolderRow& a, const TFolderRow& b) {
                return a.Member.Length < b.Member.Length;
            });
            break;
        case TFolderColumn::Stored:
            by([](const TFolderRow& a, const TFolderRow& b) {
                return a.Member.StoredBytes() < b.Member.StoredBytes();
            });
            break;
        case TFolderColumn::Offset:
            by([](const TFolderRow& a, const TFolderRow& b) {
                return a.Member.Offset < b.Member.Offset;
            });
            break;
        case TFolderColumn::State:
            by([](const TFolderRow& a, const TFolderRow& b) {
                return a.Member.Damaged != b.Member.Damaged ? a.Member.Damaged < b.Member.Damaged
                                                            : a.Member.State < b.Member.State;
            });
            break;
        case TFolderColumn::Copies:
            by([](const TFolderRow& a, const TFolderRow& b) {
                return a.CopyArchives != b.CopyArchives ? a.CopyArchives < b.CopyArchives
                                                        : a.CopiesDiffer < b.CopiesDiffer;
            });
            break;
        case TFolderColumn::FirstHit:
            by([](const TFolderRow& a, const TFolderRow& b) { return a.FirstHit < b.FirstHit; });
            break;
    }
    if (descending_) std::reverse(shown_.begin(), shown_.end());

    position_.assign(rows_.size(), -1);
    for (std::size_t at = 0; at < shown_.size(); ++at)
        position_[Size(shown_[at])] = static_cast<std::int32_t>(at);
}

std::int32_t TFolderRows::PositionOf(std::int32_t row) const {
    return row >= 0 && Size(row) < position_.size() ? position_[Size(row)] : -1;
}

std::string TFolderRows::Cell(std::int32_t at, TFolderColumn column) const {
    const TFolderRow& row = Shown(at);
    const TArchiveRow& m = row.Member;
    if (row.Unreadable() && column != TFolderColumn::Archive && column != TFolderColumn::State)
        return "";
    switch (column) {
        case TFolderColumn::Archive:
            return JFLFile::ShowJFLPath(archives_[Size(row.Archive)]);
        case TFolderColumn::Index:
            return JFLFile::Concat("#", m.Index);
        case TFolderColumn::Name:
            return m.Shown;
        case TFolderColumn::Length:
            return m.Length >= 0 ? JFLFile::Concat(m.Length) : "";
        case TFolderColumn::Stored:
            return JFLFile::Concat(m.StoredBytes());
        case TFolderColumn::Offset:
            return JFLFile::Concat(m.Offset);
        case TFolderColumn::State:
            if (!m.State.empty()) return m.State;
            if (!m.NameIsText) return "name is not text";
            return m.Checked ? "ok" : "";
        case TFolderColumn::Copies:
            if (row.CopyArchives < 2) return "";
            return JFLFile::Concat(row.CopyArchives, ", ", row.CopiesDiffer ? "differs" : "same");
        case TFolderColumn::FirstHit:
            return row.FirstHit >= 0 ? JFLFile::Concat(row.FirstHit) : "";
    }
    return "";
}

std::int32_t TFolderRows::FindByPrefix(const std::string& prefix, std::int32_t after) const {
    const auto n = static_cast<std::int32_t>(shown_.size());
    if (n == 0 || prefix.empty()) return -1;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t at = ((after < 0 ? -1 : after) + k) % n;
        const std::string& name = Shown(at).Member.Shown;
        if (name.size() < prefix.size()) continue;
        if (std::equal(prefix.begin(), prefix.end(), name.begin(),
                       [](char a, char b) { return Fold(a) == Fold(b); }))
            return at;
    }
    return -1;
}

}  // namespace kelvorn_ui
