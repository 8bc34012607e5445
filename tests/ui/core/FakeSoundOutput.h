// A sound output for the windows' tests: it plays nothing, tells what it was asked, and says
// what the test sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SoundOutput.h"

namespace kelvorn_test {

class FakeSoundOutput final : public kelvorn_ui::TSoundOutput {
  public:
    std::string Why;          // Unavailable()
    std::int64_t Heard = -1;  // Position(): Play makes it 0, Stop -1
    std::vector<std::shared_ptr<const kelvorn_ui::TSoundClip>> Played;
    int Stops = 0;

    std::string Unavailable() const override { return Why; }
    void Play(std::shared_ptr<const kelvorn_ui::TSoundClip> clip) override {
        Played.push_back(std::move(clip));
        Heard = 0;
    }
    void Stop() override {
        ++Stops;
        Heard = -1;
    }
    std::int64_t Position() const override { return Heard; }
};

}  // namespace kelvorn_test
