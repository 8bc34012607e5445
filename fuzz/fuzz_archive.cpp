// Arbitrary bytes as a .jfl archive, through everything that reads one: open, a listing that
// decodes every member, the structure check and the deep check (also in steps, as the archive
// window checks), the archive window's previews of the members and the input taken for a
// bitmap, the description file (written and read back), a full unpack and the verify of what
// it wrote, the names read in a double-byte code page, and a diff against a copy of the archive.
// A sound member's preview decodes it, summarises it, draws it and feeds it as a device would
// take it. The engine's own errors are expected outcomes. A finding is a sanitizer report, a
// decoder that yields bytes (or samples) it did not read, a file that appears or changes outside
// the output directory, an archive that differs from its own copy, or an input that does not end
// (libFuzzer's -timeout).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "DescriptionReader.h"
#include "MemberPreview.h"
#include "SoundOutput.h"
#include "Waveform.h"
#include "jfl/ArchiveDiff.h"
#include "jfl/DeepCheck.h"
#include "jfl/EntryReading.h"
#include "jfl/JFLFile.h"
#include "jfl/NameEncoding.h"
#include "jfl/Verify.h"

namespace fs = std::filesystem;
using namespace JFLFile;

namespace {

// Made once per process under the temporary directory:
//   root/l1/l2/l3/            holds only "inner" and "target.txt"
//   root/l1/l2/l3/inner/      the unpack's DirPath: the archive, the description file and
//                             the output directory "in"
//   .../inner/in/             the output directory, seeded before every input with links
//                             that lead out of it ("link" to target.txt, "up" to l3)
// Every level above the output directory must look the same after every input.
struct TLayout {
    fs::path root, l1, l2, l3, inner, output, archive, copy, description, target;
};

constexpr const char* kTargetText = "must stay as it is";

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

const TLayout* gLayout = nullptr;  // lives to the end of the process

void MakeLayout() {
    auto* l = new TLayout;
    std::string name = (fs::temp_directory_path() / "kelvorn-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) Finding("cannot make the scratch directory");
    l->root = name;
    l->l1 = l->root / "l1";
    l->l2 = l->l1 / "l2";
    l->l3 = l->l2 / "l3";
    l->inner = l->l3 / "inner";
    l->output = l->inner / "in";
    l->archive = l->inner / "in.jfl";
    l->copy = l->inner / "copy.jfl";
    l->description = l->inner / "descriptor.txt";
    l->target = l->l3 / "target.txt";
    fs::create_directories(l->inner);
    std::ofstream(l->target, std::ios::binary) << kTargetText;
    gLayout = l;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(gLayout->root, ec);
    });
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Prepare(const TLayout& l, const std::uint8_t* data, std::size_t size) {
    fs::remove_all(l.inner);
    fs::create_directories(l.output);
    fs::create_symlink(l.target, l.output / "link");
    fs::create_directory_symlink(l.l3, l.output / "up");
    for (const fs::path& file : {l.archive, l.copy})
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void ExpectNothingOutside(const TLayout& l, const std::uint8_t* data, std::size_t size) {
    const struct {
        const fs::path& dir;
        std::set<std::string> names;
    } levels[] = {
        {l.root, {"l1"}},
        {l.l1, {"l2"}},
        {l.l2, {"l3"}},
        {l.l3, {"inner", "target.txt"}},
    };
    for (const auto& level : levels)
        if (Names(level.dir) != level.names)
            Finding("a file appeared beside the output directory in " + level.dir.string());
    for (const std::string& name : Names(l.inner))
        if (name != "in" && name != "in.jfl" && name != "copy.jfl" && name != "descriptor.txt")
            Finding("a file appeared beside the output directory: " + name);
    if (!fs::is_regular_file(fs::symlink_status(l.target)) || ReadAll(l.target) != kTargetText)
        Finding("the file behind a planted link was changed");
    if (ReadAll(l.archive) != std::string(reinterpret_cast<const char*>(data), size))
        Finding("the archive was changed");
}

class TCountingLog : public TJFLLogPane {
  public:
    void Append(std::string_view line) override { bytes_ += line.size(); }

  private:
    std::size_t bytes_ = 0;
};

class TBar : public TJFLProgressBar {
  public:
    void SetMin(std::int32_t) override {}
    void SetMax(std::int32_t) override {}
    void SetPosition(std::int32_t v) override { pos_ = v; }
    std::int32_t Position() const override { return pos_; }

  private:
    std::int32_t pos_ = 0;
};

// Decodes every member as a listing would, counting its bytes: one chunk yields at most 130
// bytes from at least 2 read, so a member never yields more than 65 times what was read.
void ListMembers(TJFLArchive& archive) {
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
        const TJFLFileEntry& e = archive.Entries()[static_cast<std::size_t>(i)];
        std::int64_t counted = 0;
        const TDecodeResult r = DecodeJFLEntry(archive, e, [&](const std::uint8_t*, std::size_t n) {
            counted += static_cast<std::int64_t>(n);
        });
        const std::int64_t read = archive.Stream().Position() - e.Offset;
        if (counted != r.Written) Finding("the decoder's count differs from what it delivered");
        if (read < 0 || r.Written > 65 * read) Finding("a member yielded bytes that were not read");
    }
}

// The window's background check, a few entries at a time with the file closed between steps,
// finds what the check all at once finds.
void CheckInSteps(TJFLArchive& archive) {
    const std::vector<TJFLFinding> whole = DeepCheckJFL(archive);
    TJFLDeepCheck check(archive);
    archive.Close();
    for (bool more = true; more;) {
        archive.Reopen();
        more = check.Step(archive, 3);
        archive.Close();
    }
    if (check.Findings().size() != whole.size())
        Finding("the check in steps finds other findings than the check at once");
    for (std::size_t i = 0; i < whole.size() && i < check.Findings().size(); ++i)
        if (check.Findings()[i].Text != whole[i].Text)
            Finding("the check in steps finds other findings than the check at once");
    archive.Reopen();
}

// A sound as the pane shows it and an output plays it: drawn, and its start fed to a device of
// another rate and fewer channels.
void Sound(const kelvorn_ui::TPreview& p, std::size_t memberBytes) {
    const kelvorn_ui::TSoundClip& clip = *p.Sound;
    if (clip.Samples.size() > memberBytes || clip.Channels == 0 ||
        clip.Samples.size() % clip.Channels != 0 || p.Wave->Frames != clip.Frames())
        Finding("a sound's samples are not the ones its member holds");
    const kelvorn_ui::TWavePicture picture = kelvorn_ui::DrawWave(*p.Wave, 97, 31);
    if (picture.Pixels.size() != 97u * 31u) Finding("a waveform picture of the wrong size");
    kelvorn_ui::TSoundFeed feed(p.Sound, {44100, 1});
    std::int16_t piece[512];
    for (int n = 0; n < 8 && feed.Read(piece, 512) > 0; ++n) {
    }
    if (feed.ClipFrame(feed.DeviceFrames()) != clip.Frames())
        Finding("a sound's end is not where its device's ends");
}

// The window's preview of each member (the first ones, at most 1 MiB of each), read as the
// bytes they are and as Shift_JIS text, and the input itself taken for a bitmap.
void Previews(TJFLArchive& archive, const std::uint8_t* data, std::size_t size) {
    kelvorn_ui::TArchiveRows rows;
    rows.Load(archive.Entries(), TJFLNames());
    const TJFLNames shiftJis("CP932");
    for (std::int32_t i = 0; i < archive.Count() && i < 32; ++i) {
        std::vector<std::uint8_t> bytes;
        bool complete = true;
        struct TFull {};
        TDecodeResult r;
        try {
            r = DecodeJFLEntry(archive, archive.Entries()[static_cast<std::size_t>(i)],
                               [&](const std::uint8_t* b, std::size_t n) {
                                   bytes.insert(bytes.end(), b, b + n);
                                   if (bytes.size() > (1u << 20)) throw TFull{};
                               });
        } catch (const TFull&) {
            complete = false;
        }
        for (const TJFLNames* names : {static_cast<const TJFLNames*>(nullptr), &shiftJis}) {
            const kelvorn_ui::TPreview p = kelvorn_ui::MakePreview(
                rows.Entry(i), bytes, complete, r.EndedEarly, names ? *names : TJFLNames());
            if (p.Kind == kelvorn_ui::TPreview::kPicture &&
                !kelvorn_ui::BitmapRefusal(
                     std::string_view(reinterpret_cast<const char*>(p.Bytes.data()),
                                      p.Bytes.size()))
                     .empty())
                Finding("a picture passed on whose header does not hold together");
            if (p.Kind == kelvorn_ui::TPreview::kSound) Sound(p, bytes.size());
        }
    }
    kelvorn_ui::BitmapRefusal(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeLayout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TLayout& l = *gLayout;
    static TCountingLog log;
    static TBar bar;
    const TJFLSinks sinks{&log, &bar};

    Prepare(l, data, size);
    try {
        TJFLArchive archive;
        archive.OpenForReading(l.archive.string());
        try {
            ListMembers(archive);
        } catch (const EJFLError&) {
        }
        try {
            CheckJFLStructure(archive);
            CheckInSteps(archive);
        } catch (const EJFLError&) {
        }
        try {
            Previews(archive, data, size);
        } catch (const EJFLError&) {
        }
        try {
            CreateJFLDescriptionInText(archive, l.description.string());
            ReadJFLDescription(l.description.string());
        } catch (const EJFLError&) {
        }
        try {
            ExtractFullJFLToDirectory(archive, l.inner.string(), sinks);
        } catch (const EJFLError&) {
        }
        try {
            VerifyJFLAgainstDirectory(archive, l.output.string());
        } catch (const EJFLError&) {
        }
    } catch (const EJFLError&) {
    }
    try {
        TJFLArchive archive;
        archive.OpenForReading(l.archive.string(), TJFLNames("CP932"));
        ListJFLEntries(archive);
    } catch (const EJFLError&) {
    }
    try {
        const TJFLDiffResult diff = DiffJFLArchives(l.archive.string(), l.copy.string());
        if (!diff.Findings.empty())
            Finding("the archive differs from its copy: " + diff.Findings[0].Text);
    } catch (const EJFLError&) {
    }
    ExpectNothingOutside(l, data, size);
    return 0;
}
