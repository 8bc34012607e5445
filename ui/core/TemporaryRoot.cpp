#include "TemporaryRoot.h"

#include <atomic>
#include <vector>

#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

namespace {

using JFLFile::JoinPath;

constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kLockSuffix = ".lock";

// Runs of this process: two windows of one program each have their own.
std::atomic<std::uint64_t> runsStarted{0};

void MakeFolder(const std::string& path) {
    if (!JFLFile::DirectoryExists(path)) JFLFile::CreateDir(path);
}

}  // namespace

std::string TTemporaryRoot::RootFolder() {
    const std::string tag = JFLFile::platform::UserTag();
    return JoinPath(JFLFile::platform::TemporaryFolder(),
                    tag.empty() ? "kelvorn-window" : "kelvorn-window-" + tag);
}

int TTemporaryRoot::RemoveLeftovers() {
    const std::string root = RootFolder();
    std::vector<std::string> runs, locks;
    JFLFile::EnumerateDirectory(root, [&](const std::string& name, bool isDirectory) {
        if (!name.starts_with(kRunPrefix)) return;
        if (isDirectory)
            runs.push_back(name);
        else if (name.ends_with(kLockSuffix))
            locks.push_back(name);
    });
    int removed = 0;
    // A run takes its lock before it makes its folder: a folder whose lock is free, or gone,
    // belongs to a run that is over.
    for (const std::string& run : runs) {
        const std::string lockPath = JoinPath(root, run + std::string(kLockSuffix));
        try {
            const JFLFile::TFileStream probe(lockPath, JFLFile::TFileMode::OpenRead);
        } catch (const JFLFile::EFOpenError& e) {
            if (JFLFile::platform::IsHeldElsewhere(e.ErrorCode)) continue;  // a live run
        }
        if (JFLFile::RemoveTree(JoinPath(root, run))) ++removed;
    }
    for (const std::string& lock : locks) {
        const std::string path = JoinPath(root, lock);
        try {
            const JFLFile::TFileStream probe(path, JFLFile::TFileMode::OpenRead);
        } catch (const JFLFile::EFOpenError&) {
            continue;  // held: a live run; or gone already
        }
        JFLFile::RemoveFile(path);
    }
    return removed;
}

std::string TTemporaryRoot::NewFolder(const std::string& use) {
    if (run_.empty()) {
        const std::string root = RootFolder();
        MakeFolder(root);
        const std::string name = JFLFile::Concat(kRunPrefix, JFLFile::platform::ProcessId(), "-",
                                                 runsStarted.fetch_add(1));
        auto lock = std::make_unique<JFLFile::TFileStream>(
            JoinPath(root, name + std::string(kLockSuffix)), JFLFile::TFileMode::Create);
        const std::string run = JoinPath(root, name);
        JFLFile::RemoveTree(run);  // a leftover of a process that had this number before
        JFLFile::CreateDir(run);
        run_ = run;
        lock_ = std::move(lock);
    }
    const std::string folder = JoinPath(run_, JFLFile::Concat(use, "-", ++folders_));
    JFLFile::CreateDir(folder);
    return folder;
}

TTemporaryRoot::~TTemporaryRoot() {
    if (run_.empty()) return;
    JFLFile::RemoveTree(run_);
    const std::string lockPath = lock_->Path();
    lock_.reset();
    JFLFile::RemoveFile(lockPath);
}

}  // namespace kelvorn_ui
