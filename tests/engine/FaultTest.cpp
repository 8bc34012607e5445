// The engine under faults of its environment: a disk that fills up, files held by another
// process, folders it may not write, too many open files. Each fault ends the command with
// the system's own error, leaves no stream open (the same command succeeds once the fault is
// gone) and damages nothing that existed before.
//
// The faults are made with POSIX means: a real full file system, flock in a child process,
// file system user ids and descriptor limits. (WriteFailureTest makes every write site fail on
// every system.)
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "TestSupport.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/History.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// While it lives, no further descriptor can be opened.
class NoMoreDescriptors {
  public:
    NoMoreDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoMoreDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

// Another process that holds an exclusive lock on a file (creating it when missing) until this
// object goes away.
class HeldByOtherProcess {
  public:
    explicit HeldByOtherProcess(const std::string& path) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        const char* file = path.c_str();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(file, O_RDWR | O_CREAT, 0666);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            if (::write(ready[1], &held, 1) != 1) ::_exit(1);
            char c;
            while (::read(release[0], &c, 1) > 0) {
            }  // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char held = 0;
        held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
        release_ = release[1];
    }
    ~HeldByOtherProcess() { Release(); }
    void Release() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool Held() const { return held_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// Takes the write bits of a folder away until it goes away.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0555);
    }
    ~ReadOnlyFolder() { ::chmod(path_.c_str(), 0755); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// Permission bits do not stop root: while this lives, a process running as root checks file
// access as an unprivileged user (of the group `group` too, when one is given).
class AsUnprivilegedUser {
  public:
    explicit AsUnprivilegedUser(gid_t group = kNoGroup) : group_(group) {
        if (::geteuid() != 0) return;
        if (group != kNoGroup) {
            ::setfsgid(group);
            groupSwitched_ = static_cast<gid_t>(::setfsgid(kNoGroup)) == group;
        }
        ::setfsuid(kNobody);
        switched_ = ::setfsuid(static_cast<uid_t>(-1)) == kNobody;
    }
    ~AsUnprivilegedUser() {
        if (switched_) ::setfsuid(0);
        if (groupSwitched_) ::setfsgid(0);
    }
    bool Switched() const { return switched_ && (group_ == kNoGroup || groupSwitched_); }
    // Whether the folder now refuses new files.
    static bool Refuses(const ReadOnlyFolder& folder) {
        const std::string probe = JoinPath(folder.Path(), ".probe");
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }
    // Whether the file can still be read.
    static bool CanRead(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        ::close(fd);
        return true;
    }

    static constexpr uid_t kNobody = 65534;
    static constexpr gid_t kNoGroup = static_cast<gid_t>(-1);

  private:
    gid_t group_;
    bool switched_ = false;
    bool groupSwitched_ = false;
};

class Fault : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // What existed before every command: a file beside the output directory.
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        WriteFile(dir / "beside.txt", ToBytes("unrelated"));
    }
    // An archive of three members, "mid" of `midSize` bytes, in the scratch directory.
    std::string Archive(std::size_t midSize = 3) {
        const std::string path = dir / "arc.jfl";
        WriteFile(path, ArchiveOfStreams({{"first", LiteralChunks(ToBytes("one"))},
                                          {"mid", LiteralChunks(Distinct(midSize))},
                                          {"last", LiteralChunks(ToBytes("three"))}}));
        ::chmod(path.c_str(), 0644);
        return path;
    }
    std::string Out(const std::string& name) const { return JoinPath(dir / "arc", name); }
    void ExpectNothingElseDamaged(const std::string& archive, const Bytes& archiveBytes) {
        EXPECT_EQ(ReadText(dir / "beside.txt"), "unrelated");
        EXPECT_EQ(ReadFile(archive), archiveBytes) << "the archive is only read";
        EXPECT_EQ(JFLFileStream, nullptr) << "the failed command closed its archive";
    }
    // The unpack succeeds once the fault is gone: nothing it opened is still held.
    void ExpectUnpackWorks(const std::string& archive, std::size_t midSize = 3) {
        log.Lines.clear();
        RunUnpackCommand(archive, dir.Str());
        EXPECT_EQ(ReadText(Out("first")), "one");
        EXPECT_EQ(ReadFile(Out("mid")), Distinct(midSize));
        EXPECT_EQ(ReadText(Out("last")), "three");
    }

    // The members of Archive() as files of the directory "src", to pack.
    std::string Source(std::size_t midSize = 3) {
        const std::string src = dir / "src";
        fs::create_directories(src);
        ::chmod(src.c_str(), 0755);
        const std::pair<const char*, Bytes> members[] = {
            {"first", ToBytes("one")}, {"mid", Distinct(midSize)}, {"last", ToBytes("three")}};
        for (const auto& [name, content] : members) {
            WriteFile(JoinPath(src, name), content);
            ::chmod(JoinPath(src, name).c_str(), 0644);
        }
        return src;
    }
    // The pack succeeds once the fault is gone, the members are untouched, and the archive
    // unpacks to them.
    void ExpectPackWorks(const std::string& archive, const std::string& src,
                         std::size_t midSize = 3) {
        RunPackCommand(archive, src);
        const std::string check = dir / "check";
        fs::create_directories(check);
        RunUnpackCommand(archive, check);
        const std::string out = JoinPath(check, ArchiveBaseName(archive));
        EXPECT_EQ(ReadText(JoinPath(out, "first")), "one");
        EXPECT_EQ(ReadFile(JoinPath(out, "mid")), Distinct(midSize));
        EXPECT_EQ(ReadText(JoinPath(out, "last")), "three");
        EXPECT_EQ(ReadFile(JoinPath(src, "mid")), Distinct(midSize));
    }
};

// A small file system of its own, in a mount namespace of its own, when this process may make
// one: the real "no space left on device".
TEST_F(Fault, RealFullFileSystem) {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "cannot make a mount namespace here";
    const fs::path small = dir.Path() / "small";
    fs::create_directories(small);
    if (::mount("kelvorn-test", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};

    constexpr std::size_t kMid = 300 * 1024;
    const std::string archive = Archive(kMid);
    const std::string src = Source(kMid);
    const std::string packed = (small / "packed.jfl").string();

    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, small.string()); }), "Stream write error");
    EXPECT_EQ(ReadText((small / "arc" / "first").string()), "one");
    EXPECT_FALSE(fs::exists(small / "arc" / "mid"));
    EXPECT_EQ(JFLFileStream, nullptr);

    EXPECT_EQ(ErrorOf([&] { RunPackCommand(packed, src); }), "Stream write error");
    EXPECT_EQ(NamesIn(small.string()), std::set<std::string>{"arc"})
        << "no archive, and nothing of one, is left";
    EXPECT_EQ(JFLFileStream, nullptr);

    // Fill what is left, then the description file has no room at all.
    WriteFile((small / "filler").string(), Repeat(0, 128 * 1024));
    options.Describe = true;
    options.Path = (small / "descriptor.txt").string();
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, small.string()); }), "Disk Full");
    EXPECT_EQ(JFLFileStream, nullptr);

    // Room again: the same commands go through.
    ASSERT_EQ(::mount(nullptr, small.c_str(), nullptr, MS_REMOUNT, "size=8m"), 0);
    RunUnpackCommand(archive, small.string());
    EXPECT_EQ(ReadFile((small / "arc" / "mid").string()), Distinct(kMid));
    EXPECT_EQ(ReadText(options.Path).substr(0, 8), "# This l");
    ExpectPackWorks(packed, src, kMid);
}

TEST_F(Fault, ArchiveHeldByAnotherProcess) {
    const std::string archive = Archive();
    const Bytes before = ReadFile(archive);
    HeldByOtherProcess holder(archive);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, dir.Str()); }),
              "Unable to open file \"" + archive + "\"");
    EXPECT_EQ(ErrorOf([&] { RunCheckCommand(archive); }),
              "Unable to open file \"" + archive + "\"");
    EXPECT_FALSE(fs::exists(dir / "arc"));
    holder.Release();
    ExpectNothingElseDamaged(archive, before);
    ExpectUnpackWorks(archive);
}

TEST_F(Fault, OutputFileHeldByAnotherProcess) {
    const std::string archive = Archive();
    const Bytes before = ReadFile(archive);
    fs::create_directories(dir / "arc");
    WriteFile(Out("mid"), ToBytes("someone else's"));
    HeldByOtherProcess holder(Out("mid"));
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, dir.Str()); }),
              "Unable to create file \"" + Out("mid") + "\"");
    EXPECT_EQ(ReadText(Out("mid")), "someone else's") << "a held file is not emptied";
    EXPECT_FALSE(fs::exists(Out("last")));
    holder.Release();
    ExpectNothingElseDamaged(archive, before);
    ExpectUnpackWorks(archive);
}

TEST_F(Fault, DescriptionFileHeldByAnotherProcess) {
    const std::string archive = Archive();
    options.Describe = true;
    WriteFile(options.Path, ToBytes("older description"));
    HeldByOtherProcess holder(options.Path);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, dir.Str()); }), "Access denied");
    EXPECT_EQ(ReadText(options.Path), "older description");
    EXPECT_TRUE(fs::is_empty(dir / "arc"));
    holder.Release();
    ExpectUnpackWorks(archive);
}

TEST_F(Fault, DescriptionPathInAMissingFolder) {
    const std::string archive = Archive();
    const Bytes before = ReadFile(archive);
    options.Describe = true;
    options.Path = dir / "no/such/descriptor.txt";
    EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, dir.Str()); }), "Invalid filename");
    EXPECT_TRUE(fs::is_empty(dir / "arc"));
    EXPECT_FALSE(fs::exists(dir / "no"));
    ExpectNothingElseDamaged(archive, before);
    options.Path = dir / "descriptor.txt";
    ExpectUnpackWorks(archive);
}

TEST_F(Fault, ReadOnlyOutputFolders) {
    const std::string archive = Archive();
    const Bytes before = ReadFile(archive);
    options.Describe = true;
    options.Path = dir / "locked/descriptor.txt";
    fs::create_directories(dir / "locked");
    fs::create_directories(dir / "arc");
    {
        const ReadOnlyFolder parent(dir.Str()), output(dir / "arc"), descriptions(dir / "locked");
        const AsUnprivilegedUser user;
        if (!user.Refuses(parent) || !user.Refuses(output) || !user.Refuses(descriptions) ||
            !user.CanRead(archive))
            GTEST_SKIP() << "cannot make a folder read-only for this process";

        // The folder the output directory would be made in.
        EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, dir / "locked"); }), "Access denied");
        // The description file's folder.
        EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, dir.Str()); }), "Access denied");
        // The output directory itself: the first entry ends the unpack.
        options.Describe = false;
        EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, dir.Str()); }),
                  "Unable to create file \"" + Out("first") + "\"");
        EXPECT_EQ(log.Lines.back(), "0:first,3," + std::to_string(DataStart(3)));
    }
    EXPECT_TRUE(fs::is_empty(dir / "arc"));
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
    ExpectNothingElseDamaged(archive, before);
    ExpectUnpackWorks(archive);
}

TEST_F(Fault, UnreadableArchive) {
    const std::string archive = Archive();
    fs::permissions(archive, fs::perms::none);
    {
        const AsUnprivilegedUser user;
        if (user.CanRead(archive)) {
            fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write);
            GTEST_SKIP() << "cannot make a file unreadable for this process";
        }
        EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(archive, dir.Str()); }),
                  "Unable to open file \"" + archive + "\"");
    }
    fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(dir / "arc"));
    ExpectUnpackWorks(archive);
}

TEST_F(Fault, PackWithAnUnreadableMember) {
    const std::string src = Source();
    const std::string member = JoinPath(src, "mid");
    const std::string shared = dir / "shared";  // where an unprivileged user may write
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all);
    const std::string packed = JoinPath(shared, "packed.jfl");
    fs::permissions(member, fs::perms::none);
    {
        const AsUnprivilegedUser user;
        if (user.CanRead(member) || !user.CanRead(JoinPath(src, "first")))
            GTEST_SKIP() << "cannot make a file unreadable for this process";
        EXPECT_EQ(ErrorOf([&] { RunPackCommand(packed, src); }),
                  "Unable to open file \"" + member + "\"");
    }
    fs::permissions(member, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(log.Lines.back(), " <<<< " + member + " >>>>");
    EXPECT_TRUE(fs::is_empty(shared)) << "no archive, and nothing of one, is left";
    EXPECT_EQ(JFLFileStream, nullptr);
    ExpectPackWorks(packed, src);
}

TEST_F(Fault, PackIntoAnArchiveHeldByAnotherProcess) {
    const std::string src = Source();
    const std::string packed = dir / "packed.jfl";
    WriteFile(packed, ToBytes("someone else's archive"));
    HeldByOtherProcess holder(packed);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(ErrorOf([&] { RunPackCommand(packed, src); }),
              "Unable to create file \"" + packed + "\"");
    EXPECT_EQ(ReadText(packed), "someone else's archive") << "a held file is not emptied";
    EXPECT_TRUE(log.Lines.empty());
    holder.Release();
    ExpectPackWorks(packed, src);
}

TEST_F(Fault, PackIntoAReadOnlyFolder) {
    const std::string src = Source();
    const std::string packed = dir / "locked/packed.jfl";
    fs::create_directories(dir / "locked");
    {
        const ReadOnlyFolder locked(dir / "locked");
        const AsUnprivilegedUser user;
        if (!user.Refuses(locked))
            GTEST_SKIP() << "cannot make a folder read-only for this process";
        EXPECT_EQ(ErrorOf([&] { RunPackCommand(packed, src); }),
                  "Unable to create file \"" + packed + "\"");
    }
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
    ExpectPackWorks(packed, src);
}

// An update reads the folder and each member's file as the user it runs as. A folder that user
// may not list, or a file that user may not read, fails the update naming it: neither is ever
// taken for files that are gone, which --remove-missing would remove from the archive.
TEST_F(Fault, UpdateFromAFolderThisUserMayNotRead) {
    const std::string archive = dir / "arc.jfl";
    WriteFile(archive, ArchiveOfStreams({{"first", LiteralChunks(ToBytes("one"))},
                                         {"sub/deep", LiteralChunks(ToBytes("two"))}}));
    const Bytes before = ReadFile(archive);
    const std::string out = dir / "arc";  // as unpacked, the folder of the name made by hand
    fs::create_directories(JoinPath(out, "sub"));
    WriteFile(JoinPath(out, "first"), ToBytes("one"));
    WriteFile(JoinPath(out, "sub/deep"), ToBytes("two"));
    struct {
        const char* Label;
        std::string Locked;  // made unreadable for the update: a folder (mode 0700) or a file
        bool RemoveMissing;
        std::string Error;
    } const cases[] = {
        {"the folder", out, false, "\"" + out + "\" cannot be listed"},
        {"the folder, with remove-missing", out, true, "\"" + out + "\" cannot be listed"},
        // Members with folders in their names are not in the folder's listing: only one that
        // is gone is removed.
        {"a folder of a member's name, with remove-missing", JoinPath(out, "sub"), true,
         "Unable to open file \"" + JoinPath(out, "sub/deep") + "\""},
        {"a member's file", JoinPath(out, "first"), false,
         "Unable to open file \"" + JoinPath(out, "first") + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const fs::perms mode = fs::status(c.Locked).permissions();
        fs::permissions(c.Locked,
                        fs::is_directory(c.Locked) ? fs::perms::owner_all : fs::perms::owner_read);
        {
            const AsUnprivilegedUser user;
            if (user.CanRead(JoinPath(out, "first")) && user.CanRead(JoinPath(out, "sub/deep"))) {
                fs::permissions(c.Locked, mode);
                GTEST_SKIP() << "cannot make a folder unreadable for this process";
            }
        }
        TJFLArchive edited;
        const std::string error = ErrorOf([&] {
            EditJFLArchive(edited, archive, {}, Sinks(), [&](TJFLEdit& edit) {
                const AsUnprivilegedUser user;  // the archive is root's
                PlanJFLUpdate(edit, out, c.RemoveMissing);
            });
        });
        fs::permissions(c.Locked, mode);
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(ReadFile(archive), before);
        EXPECT_FALSE(edited.IsOpen());
    }
}

// An edited archive is a new file that takes the old one's owner and group as far as the system
// lets the user who edits it give them: root gives both, a member of the archive's group the
// group. What it could not give, the replacing stream tells the command.
TEST_F(Fault, AnEditedArchiveKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    constexpr uid_t kOwner = 4242;
    constexpr gid_t kGroup = 4343, kOtherGroup = 4444;
    fs::permissions(dir.Path(), fs::perms::all);  // where the other users may make files
    struct {
        const char* Label;
        bool AsRoot;
        gid_t EditorGroup;
        fs::perms Mode;
        uid_t Owner;  // after the edit
        gid_t Group;
        const char* NotKept;
    } const cases[] = {
        {"by root", true, 0, fs::perms::owner_read | fs::perms::owner_write, kOwner, kGroup, ""},
        {"by a member of its group", false, kGroup,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
             fs::perms::group_write,
         AsUnprivilegedUser::kNobody, kGroup, "owner"},
        {"by a user of another group it lets write", false, kOtherGroup,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
             fs::perms::others_write,
         AsUnprivilegedUser::kNobody, kOtherGroup, "owner and group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string archive = Archive();
        ASSERT_EQ(::chown(archive.c_str(), kOwner, kGroup), 0);
        fs::permissions(archive, c.Mode);
        std::string error, notKept = "?";
        {
            std::optional<AsUnprivilegedUser> user;
            if (!c.AsRoot) {
                user.emplace(c.EditorGroup);
                if (!user->Switched()) GTEST_SKIP() << "cannot act as another user here";
            }
            error = ErrorOf([&] {
                TJFLArchive edited;
                EditJFLArchive(edited, archive, {}, Sinks(),
                               [](TJFLEdit& edit) { PlanJFLRename(edit, 0, "renamed"); });
                notKept = edited.OwnerOrGroupNotKept();
            });
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(notKept, c.NotKept);
        struct stat st;
        ASSERT_EQ(::stat(archive.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.Owner);
        EXPECT_EQ(st.st_gid, c.Group);
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.Mode));
        fs::remove(archive);
    }
}

// Gives the folder and every folder below it the mode.
bool SetFolderModes(const fs::path& top, mode_t mode) {
    std::vector<fs::path> folders = {top};
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.is_directory()) folders.push_back(e.path());
    bool all = true;
    for (const fs::path& f : folders) all = ::chmod(f.c_str(), mode) == 0 && all;
    return all;
}

// The history of a change that its folder cannot take (a full file system, a folder this user
// may not write): the change is made all the same, with a warning that names the history and
// says why, and no undo can go past it.
TEST_F(Fault, AChangeGoesOnWhenItsHistoryCannotBeWritten) {
    const bool mounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    fs::permissions(dir.Path(), fs::perms::all);  // where an unprivileged user may edit
    struct {
        const char* Label;
        std::function<bool(const OwnStateFolder&)> Arrange;  // false: not possible here
        bool Unprivileged;
        std::string Reason;
    } const cases[] = {
        {"a full file system",
         [&](const OwnStateFolder& s) {
             return mounts &&
                    ::mount("kelvorn-test", s.Path().c_str(), "tmpfs", 0, "size=64k") == 0;
         },
         false, "Stream write error ("},
        {"a folder this user may not write",
         [](const OwnStateFolder& s) { return SetFolderModes(s.Path(), 0555); }, true,
         "(Permission denied)"},
    };
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const OwnStateFolder state;
        const std::string archive = Archive(300 * 1024);
        ::chmod(archive.c_str(), 0666);
        const std::string replacement = dir / "replacement";
        WriteFile(replacement, Distinct(200 * 1024, 5));
        // A change the history holds, before the one it cannot.
        ASSERT_EQ(ErrorOf([&] {
                      TJFLArchive edited;
                      EditJFLArchive(edited, archive, {}, Sinks(),
                                     [](TJFLEdit& e) { PlanJFLRename(e, 0, "renamed"); });
                  }),
                  "");
        if (!c.Arrange(state)) continue;
        std::optional<AsUnprivilegedUser> user;
        if (c.Unprivileged) {
            user.emplace();
            if (::geteuid() == 0 && !user->Switched()) continue;
        }
        RecordingLog warnings;
        TJFLSinks sinks = Sinks();
        sinks.Warnings = &warnings;
        const std::string error = ErrorOf([&] {
            TJFLArchive edited;
            EditJFLArchive(edited, archive, {}, sinks,
                           [&](TJFLEdit& e) { PlanJFLReplace(e, 1, replacement); });
        });
        user.reset();
        SetFolderModes(state.Path(), 0755);
        ++ran;
        ASSERT_EQ(error, "");
        const Bytes edited = ReadFile(archive);
        EXPECT_EQ(WithArchive(archive, [](TJFLArchive& a) { return a.Entries()[1].Size; }),
                  static_cast<std::int32_t>(LiteralChunks(Distinct(200 * 1024, 5)).size()) - 1);
        ASSERT_EQ(warnings.Lines.size(), 1u);
        EXPECT_EQ(
            warnings.Lines[0].rfind("This change of " + Quoted(archive) +
                                        " cannot be undone: its history (" + state.Path().string(),
                                    0),
            0u)
            << warnings.Lines[0];
        EXPECT_NE(warnings.Lines[0].find(c.Reason), std::string::npos) << warnings.Lines[0];
        EXPECT_NE(ErrorOf([&] { UndoJFLArchive(archive, Sinks()); }), "");
        EXPECT_EQ(ReadFile(archive), edited) << "no undo goes past a change it does not hold";
        ::umount2(state.Path().c_str(), MNT_DETACH);
        fs::remove(archive);
    }
    if (ran == 0) GTEST_SKIP() << "no file system or user to fail with here";
}

TEST_F(Fault, TooManyOpenFilesEndsTheUnpack) {
#ifdef __SANITIZE_ADDRESS__
    // The undefined-behaviour checker opens a pipe whenever its small cache of checked types
    // misses, and with no descriptor left it reports every such object as broken.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    const std::string archive = Archive();
    InitJFLForReading(archive);
    std::string error;
    {
        NoMoreDescriptors limit;
        error = ErrorOf([&] { ExtractFullJFLToDirectory(dir.Str()); });
    }
    EXPECT_EQ(error, "Unable to create file \"" + Out("first") + "\"");
    EXPECT_EQ(log.Lines.back(), "0:first,3," + std::to_string(DataStart(3)));
    UnInitJFL();
    ExpectUnpackWorks(archive);
}

}  // namespace
}  // namespace kelvorn_test

#endif  // _WIN32
