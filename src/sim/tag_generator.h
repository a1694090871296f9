#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sim/tag_record.h"

namespace sim {

// Plausible tag reads for one simulated scanner: a small herd of animals,
// each wearing one tag of its own (FDX-B, FDX-B with a temperature sensor or
// FDX-A), read in random order; now and then the animal read last is read
// again, as happens when a reader is held to the same ear twice. Everything
// follows from the seed, so a session can be replayed.
class TagGenerator {
  public:
    struct Animal {
        int type = kTypeFdxB;
        // FDX-B: the twelve-digit national number; FDX-A: five raw bytes.
        std::uint64_t number = 0;
        // Sensor byte at the animal's normal temperature (FDX-B with temperature).
        int rawTemperature = 0;
    };

    explicit TagGenerator(std::uint32_t seed, int herdSize = 24);

    // The next read at `time`. The record number is left 0: the scanner
    // numbers what it stores.
    TagRecord next(const ReadTime& time);
    // A pause between two reads, `minSeconds` to `maxSeconds`.
    float nextInterval(float minSeconds, float maxSeconds);

    const std::vector<Animal>& herd() const { return herd_; }

    // One in `kRepeatOneIn` reads is the animal read just before.
    static constexpr int kRepeatOneIn = 6;
    // National numbers fit the 38 bits an FDX-B tag gives them.
    static constexpr std::uint64_t kLargestNationalNumber = 274877906943ULL;

  private:
    std::mt19937 random_;
    std::vector<Animal> herd_;
    int last_ = -1;
};

// A stable seed from a text (FNV-1a), the same on every platform.
std::uint32_t seedOf(const std::string& text);

}  // namespace sim
