#include "sim/tag_generator.h"

#include <algorithm>

namespace sim {

namespace {

// Sensor bytes from 125 to 150 read 37.3 to 40.1 degrees Celsius, the body
// temperatures of farm animals.
constexpr int kLowestRawTemperature = 125;
constexpr int kHighestRawTemperature = 150;

}  // namespace

std::uint32_t seedOf(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

TagGenerator::TagGenerator(std::uint32_t seed, int herdSize) : random_(seed) {
    herdSize = std::max(herdSize, 1);
    // One herd is tagged from one delivery of tags: FDX-B numbers run on
    // from a common start with small gaps.
    std::uniform_int_distribution<std::uint64_t> firstNumber(100000000000ULL, 270000000000ULL);
    std::uniform_int_distribution<int> gap(1, 40);
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_int_distribution<std::uint64_t> raw(0, 0xFFFFFFFFFFULL);
    std::uniform_int_distribution<int> temperature(kLowestRawTemperature + 3,
                                                   kHighestRawTemperature - 3);
    std::uint64_t national = firstNumber(random_);
    for (int i = 0; i < herdSize; ++i) {
        Animal animal;
        const int k = kind(random_);
        // About half plain FDX-B, a quarter with a sensor, a quarter FDX-A.
        animal.type = k < 11 ? kTypeFdxB : k < 16 ? kTypeFdxBWithTemperature : kTypeFdxA;
        if (animal.type == kTypeFdxA) {
            animal.number = raw(random_);
        } else {
            national = std::min(national + static_cast<std::uint64_t>(gap(random_)),
                                kLargestNationalNumber);
            animal.number = national;
        }
        animal.rawTemperature = temperature(random_);
        herd_.push_back(animal);
    }
}

TagRecord TagGenerator::next(const ReadTime& time) {
    const int count = static_cast<int>(herd_.size());
    std::uniform_int_distribution<int> repeat(1, kRepeatOneIn);
    std::uniform_int_distribution<int> pick(0, count - 1);
    int index = last_;
    if (index < 0 || repeat(random_) != 1) {
        index = pick(random_);
        // A different animal, unless the herd has only one.
        if (count > 1 && index == last_)
            index = (index + 1) % count;
    }
    last_ = index;
    const Animal& animal = herd_[static_cast<std::size_t>(index)];
    std::uniform_int_distribution<int> jitter(-3, 3);
    const int rawTemperature = std::clamp(animal.rawTemperature + jitter(random_),
                                          kLowestRawTemperature, kHighestRawTemperature);
    return makeTagRecord(animal.type, time, 0, animal.number,
                         static_cast<unsigned char>(rawTemperature));
}

float TagGenerator::nextInterval(float minSeconds, float maxSeconds) {
    if (maxSeconds <= minSeconds)
        return minSeconds;
    std::uniform_real_distribution<float> pause(minSeconds, maxSeconds);
    return pause(random_);
}

}  // namespace sim
