// How much the window adds to an unpack: the engine alone with nobody listening, against the
// main window's Unpack button with the log pane and the overall bar, on an archive of many
// small members. Rounds alternate the two; the medians of wall time and of processor time
// (less disturbed by other work on the machine) and their ratios are printed last.
//
//   ui_unpack_timing [entries=20000] [rounds=5]
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "EngineAdapters.h"
#include "JFLCommands.h"
#include "Unit1.h"
#include "Unit2.h"

namespace fs = std::filesystem;

namespace {

// Works on its own copy, so the sort leaves the caller's round order alone. An odd count gives the
// middle value, an even count the mean of the two middle ones: {3, 1, 2} gives 2 and {4, 1, 3, 2}
// gives 2.5. It needs at least one value.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// N files of 100 to 4,000 bytes, packed by the engine.
void MakeArchive(const fs::path& work, int entries, const std::string& archive) {
    const fs::path src = work / "src";
    fs::create_directories(src);
    // The fixed seed gives the same sizes and bytes on every run with the same entry count, so
    // separate runs time the same data.
    std::mt19937 random(20000);
    std::vector<char> bytes(4000);
    for (int i = 0; i < entries; ++i) {
        // The remainder is 0 to 3900, so size is 100 to 4000 and stays within the buffer.
        const std::size_t size = 100 + random() % 3901;
        for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>(random());
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the pack reads the folder.
        std::ofstream(src / ("member" + std::to_string(i) + ".bin"), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
    }
    JFLFile::RunPackCommand(archive, src.string());
    fs::remove_all(src);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int entries = argc > 1 ? std::stoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 5;

    const fs::path work =
        fs::temp_directory_path() /
        ("kelvorn-unpack-timing-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(work);
    const std::string archive = (work / "fron1.jfl").string();
    const fs::path out = work / "out";
    MakeArchive(work, entries, archive);

    Form1 = new TForm1;
    frm_options = new Tfrm_options;
    kelvorn_ui::TOptionsAdapter options(*frm_options);
    JFLFile::InitJFLOptions(&options);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1)) std::fprintf(stderr, "the window was not shown\n");
    Form1->txt_JFLfilename->setText(QString::fromStdString(archive));
    Form1->txt_dirForFiles->setText(QString::fromStdString(out.string()));

    // The listeners are cleared on every call, not once, because window runs come in between.
    const auto engineAlone = [&] {
        JFLFile::InitJFLMemoBox(nullptr);
        JFLFile::InitJFLFileProgress(nullptr);
        JFLFile::RunUnpackCommand(archive, out.string());
    };
    const auto window = [&] {
        // Emptied so that the log holds the lines of one unpack; the line count taken after the
        // rounds depends on it.
        Form1->Progress->clear();
        QTest::mouseClick(Form1->btn_unpack, Qt::LeftButton);
    };
    struct Times {
        std::vector<double> wall, cpu;
    };
    // The run must have finished its unpack when it returns, because the clocks are read and the
    // output folder removed right after. Making and removing that folder stay outside the timed
    // part. Both figures are in milliseconds.
    const auto timed = [&](auto&& run, Times& times) {
        fs::create_directories(out);
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpu = std::clock();
        run();
        times.cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
        times.wall.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        fs::remove_all(out);
        QCoreApplication::processEvents();
    };

    Times engine, windowed;
    for (int r = 0; r < rounds; ++r) {
        // Even rounds start with the engine and odd ones with the window, so neither is always the
        // one to go second.
        if (r % 2 == 0) {
            timed(engineAlone, engine);
            timed(window, windowed);
        } else {
            timed(window, windowed);
            timed(engineAlone, engine);
        }
        std::printf("round %d: engine %.0f ms (cpu %.0f), window %.0f ms (cpu %.0f)\n", r + 1,
                    engine.wall.back(), engine.cpu.back(), windowed.wall.back(),
                    windowed.cpu.back());
    }
    // Read while the form still exists.
    const int lines = Form1->Progress->document()->lineCount();

    // The engine lets go of the log, the bar and the options before the forms behind them are
    // deleted.
    JFLFile::InitJFLMemoBox(nullptr);
    JFLFile::InitJFLFileProgress(nullptr);
    JFLFile::InitJFLOptions(nullptr);
    delete frm_options;
    delete Form1;
    fs::remove_all(work);

    const double e = Median(engine.wall), w = Median(windowed.wall);
    const double ec = Median(engine.cpu), wc = Median(windowed.cpu);
    std::printf(
        "%d entries, %d log lines, platform %s: engine %.0f ms, window %.0f ms, ratio %.2f; "
        "processor time: engine %.0f ms, window %.0f ms, ratio %.2f\n",
        entries, lines, qPrintable(QGuiApplication::platformName()), e, w, w / e, ec, wc, wc / ec);
    // The log length doubles as a check that the last window run was complete: 20000 entries must
    // leave 120001 lines, and any other count gives exit status 1.
    return lines == 1 + 6 * entries ? 0 : 1;
}
