// A sound's waveform as the preview pane shows it, drawn by Kelvorn so that both toolkits show
// the same picture: each channel in a lane of its own, the whole sound fitted to the width, each
// column of pixels spanning the least to the greatest sample of the frames it stands for.
//
// Drawing reads a summary made once with the samples (on the window's worker), not the
// samples, so a picture for a new width costs the same for a second of sound and for an hour.
#pragma once

#include <cstdint>
#include <vector>

#include "SoundMember.h"

namespace kelvorn_ui {

// A summary has at most this many blocks: more than any pane is wide.
inline constexpr std::int64_t kWaveBlocks = 16384;

// Each channel's least and greatest sample over runs of BlockFrames frames.
struct TWaveSummary {
    std::int64_t Frames = 0;
    std::uint16_t Channels = 0;
    std::int64_t BlockFrames = 1;
    std::vector<std::int16_t> Low, High;  // [block * Channels + channel]
    std::int64_t Blocks() const {
        return Channels ? static_cast<std::int64_t>(Low.size() / Channels) : 0;
    }
};

TWaveSummary SummarizeWave(const TSoundClip& clip);

// The picture's colours, 0xAARRGGBB with AA 0xFF.
inline constexpr std::uint32_t kWaveBackground = 0xFFFFFFFF;
inline constexpr std::uint32_t kWaveAxis = 0xFFD0D0D0;     // a lane's zero line
inline constexpr std::uint32_t kWaveDivider = 0xFF808080;  // between lanes
inline constexpr std::uint32_t kWaveInk = 0xFF1F4E9A;
// The line that moves across the picture while the sound plays: the views draw it.
inline constexpr std::uint32_t kWavePlayLine = 0xFFD02020;

// Pixels row by row from the top, 32 bits each as 0xAARRGGBB: a QImage of Format_RGB32 and a
// top-down 32-bit DIB alike.
struct TWavePicture {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(x)];
    }
};

// The waveform at the given size (an empty picture when either is below 1). A channel's lane is
// Height / Channels rows (the last takes what is left over), with a divider row between lanes;
// the greatest sample 32767 lies on a lane's first row, the least -32768 on its last.
TWavePicture DrawWave(const TWaveSummary& summary, int width, int height);

// The row of a lane `rows` high on which a sample value lies (0: the lane's top).
int WaveRow(std::int32_t value, int rows);

// The column of a picture `width` wide at which the play line stands when `frame` of `frames`
// is heard.
int PlayLineColumn(std::int64_t frame, std::int64_t frames, int width);

}  // namespace kelvorn_ui
