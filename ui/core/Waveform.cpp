/*
 * Reduces a clip to the least and greatest sample of each block and channel, then paints that
 * summary as pixels. SummarizeWave reads every sample once; DrawWave needs only its result and can
 * run again for each new size. WaveRow gives DrawWave its vertical scale, and PlayLineColumn maps
 * a frame to a column on the same horizontal scale as the picture.
 */
#include "Waveform.h"

#include <algorithm>

namespace kelvorn_ui {

TWaveSummary SummarizeWave(const TSoundClip& clip) {
    TWaveSummary s;
    s.Frames = clip.Frames();
    s.Channels = clip.Channels;
    // Rounded up to keep within kWaveBlocks: 40000 frames give blocks of 3 and 13334 of them, the
    // last holding one frame. The minimum of 1 keeps the next division valid for an empty clip,
    // which gets no blocks.
    s.BlockFrames = std::max<std::int64_t>(1, (s.Frames + kWaveBlocks - 1) / kWaveBlocks);
    const std::int64_t blocks = (s.Frames + s.BlockFrames - 1) / s.BlockFrames;
    const std::size_t c = clip.Channels;
    s.Low.assign(static_cast<std::size_t>(blocks) * c, 0);
    s.High.assign(static_cast<std::size_t>(blocks) * c, 0);
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t from = b * s.BlockFrames;
        const std::int64_t to = std::min(s.Frames, from + s.BlockFrames);
        for (std::size_t ch = 0; ch < c; ++ch) {
            // Starting from the block's own first sample, not from 0, keeps a block that lies
            // wholly above or below zero exact.
            std::int16_t low = clip.Samples[static_cast<std::size_t>(from) * c + ch];
            std::int16_t high = low;
            for (std::int64_t f = from + 1; f < to; ++f) {
                const std::int16_t v = clip.Samples[static_cast<std::size_t>(f) * c + ch];
                low = std::min(low, v);
                high = std::max(high, v);
            }
            s.Low[static_cast<std::size_t>(b) * c + ch] = low;
            s.High[static_cast<std::size_t>(b) * c + ch] = high;
        }
    }
    return s;
}

int WaveRow(std::int32_t value, int rows) {
    const std::int64_t fromTop = 32767 - std::clamp<std::int32_t>(value, -32768, 32767);
    // Rounded to the nearest row; `rows` must be at least 1. In 101 rows, 32767 lies on row 0, 0
    // on row 50 and -32768 on row 100.
    return static_cast<int>((fromTop * (rows - 1) + 32767) / 65535);
}

int PlayLineColumn(std::int64_t frame, std::int64_t frames, int width) {
    if (frames <= 0 || width <= 0) return 0;
    const std::int64_t x = std::clamp<std::int64_t>(frame, 0, frames) * width / frames;
    // A frame equal to `frames` would fall one past the picture: 1000 of 1000 at width 200 gives
    // 200, cut to 199.
    return static_cast<int>(std::min<std::int64_t>(x, width - 1));
}

TWavePicture DrawWave(const TWaveSummary& s, int width, int height) {
    TWavePicture p;
    if (width < 1 || height < 1) return p;
    p.Width = width;
    p.Height = height;
    p.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                    kWaveBackground);
    const auto put = [&](int x, int y, std::uint32_t colour) {
        p.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] = colour;
    };
    const int channels = s.Channels;
    const std::int64_t blocks = s.Blocks();
    for (int ch = 0; ch < channels; ++ch) {
        // Each lane ends where the next begins, so rounding leaves no gap: 100 rows for 3 channels
        // split at 33 and 66.
        int top = static_cast<int>(static_cast<std::int64_t>(ch) * height / channels);
        const int bottom = static_cast<int>(static_cast<std::int64_t>(ch + 1) * height / channels);
        if (ch > 0 && top < bottom) {
            for (int x = 0; x < width; ++x) put(x, top, kWaveDivider);
            ++top;
        }
        const int rows = bottom - top;
        // Happens when the picture has too few rows for its channels; WaveRow needs at least one.
        if (rows < 1) continue;
        const int axis = top + WaveRow(0, rows);
        for (int x = 0; x < width; ++x) put(x, axis, kWaveAxis);
        if (s.Frames == 0 || blocks == 0) continue;
        for (int x = 0; x < width; ++x) {
            // The frames this column stands for, at least one, and the blocks that hold them.
            const std::int64_t from = x * s.Frames / width;
            // When columns outnumber frames the bounds can coincide: for 10 frames in 40 columns,
            // column 5 gets from 1 and to 1, raised to 2.
            const std::int64_t to = std::max((x + 1) * s.Frames / width, from + 1);
            const std::int64_t firstBlock = from / s.BlockFrames;
            const std::int64_t endBlock =
                std::min(blocks, (to + s.BlockFrames - 1) / s.BlockFrames);
            // Crossed on purpose: any sample replaces both, and they stay crossed if no block is
            // read.
            std::int16_t low = 32767, high = -32768;
            for (std::int64_t b = firstBlock; b < endBlock; ++b) {
                const std::size_t at =
                    static_cast<std::size_t>(b) * s.Channels + static_cast<std::size_t>(ch);
                low = std::min(low, s.Low[at]);
                high = std::max(high, s.High[at]);
            }
            if (low > high) continue;
            // Rows count downwards, so the greatest sample gives the first row. Both ends are
            // included, so silence still shows as one pixel on the axis.
            for (int y = top + WaveRow(high, rows); y <= top + WaveRow(low, rows); ++y)
                put(x, y, kWaveInk);
        }
    }
    return p;
}

}  // namespace kelvorn_ui
