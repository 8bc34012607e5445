// Plays a WAVE file through the toolkit's sound output as the archive window does (the file
// read as a member's preview, its clip handed to the output), so that a test can hear it from
// outside. Prints what it saw, one "key=value" a line:
//
//   sound-play FILE [--after SECONDS] [--stop-after SECONDS] [--linger SECONDS]
//
// --after: the time between making the output and Play (default 0), as a window is open a
// while before a sound is played; the output looks for its device meanwhile.
//
//   decode_ms        how long the preview took to read and decode the file (the window's worker)
//   play_call_ms     how long Play held the calling thread (the window's, in the window)
//   started_ms       from Play until the output told a frame past the first heard
//   stop_call_ms     how long Stop held the calling thread (with --stop-after)
//   stopped          Position right after Stop (-1: nothing plays)
//   ended_s          when the sound ended by itself (without --stop-after)
//   unavailable      why nothing plays, when the output says so
//
// After a Stop (or the end) the program stays --linger seconds (default 1), so that what is
// heard then is the output's doing and not the program's end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "MemberPreview.h"
#include "SoundOutput.h"

#ifdef KELVORN_SOUND_QT
#include <QCoreApplication>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: sound-play FILE [--after SECONDS] [--stop-after SECONDS] "
                 "[--linger SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef KELVORN_SOUND_QT
    QCoreApplication application(argc, argv);
#endif
    if (argc < 2) return Usage();
    double after = 0, stopAfter = -1, linger = 1;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) return Usage();
        if (std::strcmp(argv[i], "--after") == 0)
            after = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--stop-after") == 0)
            stopAfter = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--linger") == 0)
            linger = std::atof(argv[i + 1]);
        else
            return Usage();
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "sound-play: cannot read %s\n", argv[1]);
        return 2;
    }
    kelvorn_ui::TArchiveRow row;
    row.Index = 0;
    row.Stored = row.Shown = argv[1];
    row.Size = static_cast<std::int32_t>(bytes.size());
    const Clock::time_point decoding = Clock::now();
    const kelvorn_ui::TPreview preview =
        kelvorn_ui::MakePreview(row, std::move(bytes), true, false, JFLFile::TJFLNames());
    const double decodeMs = Ms(decoding, Clock::now());
    if (preview.Kind != kelvorn_ui::TPreview::kSound) {
        std::fprintf(stderr, "sound-play: no sound to play: %s\n", preview.Note.c_str());
        return 2;
    }
    std::printf("facts=%s\ndecode_ms=%.1f\n", preview.SoundFacts.c_str(), decodeMs);

    const std::unique_ptr<kelvorn_ui::TSoundOutput> output = kelvorn_ui::MakeSoundOutput();
    const double seconds =
        static_cast<double>(preview.Sound->Frames()) / static_cast<double>(preview.Sound->Rate);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(after * 1000)));
    const Clock::time_point start = Clock::now();
    output->Play(preview.Sound);
    const Clock::time_point played = Clock::now();
    std::printf("play_call_ms=%.3f\n", Ms(start, played));

    bool started = false;
    const Clock::time_point deadline =
        start + std::chrono::milliseconds(static_cast<int>(1000 * (seconds + 5)));
    for (;;) {
        const std::int64_t position = output->Position();
        const Clock::time_point now = Clock::now();
        if (!started && position > 0) {
            started = true;
            std::printf("started_ms=%.1f\n", Ms(start, now));
        }
        if (position < 0) {
            const std::string why = output->Unavailable();
            if (!why.empty())
                std::printf("unavailable=%s\n", why.c_str());
            else
                std::printf("ended_s=%.2f\n", Ms(start, now) / 1000);
            break;
        }
        if (stopAfter >= 0 && Ms(start, now) >= stopAfter * 1000) {
            const Clock::time_point asked = Clock::now();
            output->Stop();
            std::printf("stop_call_ms=%.3f\n", Ms(asked, Clock::now()));
            std::printf("stopped=%lld\n", static_cast<long long>(output->Position()));
            break;
        }
        if (now > deadline) {
            std::printf("never_ended\n");
            std::fflush(stdout);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(linger * 1000)));
    return 0;
}
