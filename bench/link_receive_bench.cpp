/*
 * Measures how fast link text is turned back into frames, next to plain copies of the same bytes.
 * A synthetic stream is built once per benchmark, outside the timed loop, and cut into pieces that
 * are replayed on each iteration. Two benchmarks push the pieces through the receive path, one
 * calling the bridge directly and one by way of the native entry; both count frames through the
 * shared handler's frameBack and report an error if the count is off. The other two only copy
 * memory, and all four report throughput over the same stream length, so their figures compare
 * directly.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/java/inprocess_host.h"
#include "link/ble_handler.h"
#include "link/frame_codec.h"
#include "link/zet_bluetooth.h"

namespace {

constexpr int kFrames = 1000;
constexpr std::size_t kPieceLength = 20;

// kFrames live-tag frames (code 0x73, one 16-byte record) back to back, as
// one scanner's notifications would carry them.
std::string liveTagStream() {
    std::string stream;
    for (int i = 0; i < kFrames; ++i) {
        // 22 bytes in all; the initialiser zeroes the rest, so bytes 19 and 20, between the record
        // and the end byte, stay 0.
        unsigned char frame[5 + 17] = {0x3A, 17, 0x73};
        for (int b = 0; b < 16; ++b) {
            // The cast wraps at 256, so records differ from frame to frame: frame 1 starts at 31,
            // frame 9 at 279 - 256 = 23.
            frame[3 + b] = static_cast<unsigned char>(i * 31 + b);
        }
        frame[sizeof frame - 1] = 0x23;
        // Room for two characters per frame byte, 44 here; textLen says how many were written.
        unsigned char text[2 * sizeof frame];
        int textLen = 0;
        frame_codec::changeCharToAssic(frame, sizeof frame, text, textLen);
        stream.append(reinterpret_cast<char*>(text), static_cast<std::size_t>(textLen));
    }
    return stream;
}

std::vector<std::vector<unsigned char>> piecesOf(const std::string& stream) {
    std::vector<std::vector<unsigned char>> pieces;
    // Cuts ignore frame boundaries, so a frame may straddle pieces and the receiver has to join
    // them. The last piece may be shorter: 44 characters would give 20, 20 and 4.
    for (std::size_t at = 0; at < stream.size(); at += kPieceLength) {
        const std::size_t end = std::min(stream.size(), at + kPieceLength);
        pieces.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return pieces;
}

// 20-character pieces in, byte frames out at frameBack: the bridge's data
// entry, reassembly and decoding.
void BM_ReceiveLiveTagPieces(benchmark::State& state) {
    const std::string stream = liveTagStream();
    auto pieces = piecesOf(stream);
    BLEHandler* handler = BLEHandler::getInstance();
    ZetBlueTooth* bridge = ZetBlueTooth::getInstance();
    long long frames = 0;
    // The lambda holds a reference to the local counter, so it must be removed from the handler
    // before this function returns.
    handler->frameBack = [&frames](const std::string&, const std::string&, unsigned char* frame,
                                   int len) {
        benchmark::DoNotOptimize(frame[len - 1]);
        ++frames;
    };
    const std::string name = "Bench";
    const std::string uuid = "BENCH-UUID";
    for (auto _ : state) {
        for (auto& piece : pieces) {
            bridge->readDataBack(name, uuid, piece.data(), static_cast<int>(piece.size()));
        }
    }
    handler->frameBack = nullptr;
    // The stream ends on a whole frame, so each iteration should deliver exactly kFrames: 3
    // iterations must give 3000.
    if (frames != kFrames * static_cast<long long>(state.iterations())) {
        state.SkipWithError("frames lost");
    }
    // Counts the text characters fed in, not the decoded bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(stream.size()));
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceiveLiveTagPieces);

// The same pieces through the in-process bridge's native entry, as the
// simulated scanner delivers them (arguments as bridge Values).
void BM_ReceiveLiveTagPiecesThroughNative(benchmark::State& state) {
    namespace jv = engine::java;
    const std::string stream = liveTagStream();
    // Argument lists are built before timing starts, so the loop measures the call and the receive
    // work, not the making of Values.
    std::vector<std::vector<jv::Value>> calls;
    for (const auto& piece : piecesOf(stream)) {
        calls.push_back({std::string("Bench"), std::string("BENCH-UUID"), jv::Bytes(piece)});
    }
    BLEHandler* handler = BLEHandler::getInstance();
    long long frames = 0;
    handler->frameBack = [&frames](const std::string&, const std::string&, unsigned char*, int) {
        ++frames;
    };
    for (auto _ : state) {
        for (const auto& args : calls) {
            jv::inprocess::callNative("MyBluetooth", "readDataCallBack", args);
        }
    }
    handler->frameBack = nullptr;
    if (frames != kFrames * static_cast<long long>(state.iterations())) {
        state.SkipWithError("frames lost");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(stream.size()));
}
BENCHMARK(BM_ReceiveLiveTagPiecesThroughNative);

// The floor: a plain copy of the same bytes.
void BM_MemcpySameBytes(benchmark::State& state) {
    const std::string stream = liveTagStream();
    std::vector<char> copy(stream.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler assume the copy is read, so it can't drop the memcpy as dead work.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(stream.size()));
}
BENCHMARK(BM_MemcpySameBytes);

// The copy as the pieces come: one 20-byte memcpy per piece.
void BM_MemcpySamePieces(benchmark::State& state) {
    const std::string stream = liveTagStream();
    const auto pieces = piecesOf(stream);
    // One piece long is enough, as piecesOf never makes a longer one; each copy overwrites the
    // last.
    std::vector<unsigned char> copy(kPieceLength);
    for (auto _ : state) {
        for (const auto& piece : pieces) {
            std::memcpy(copy.data(), piece.data(), piece.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(stream.size()));
}
BENCHMARK(BM_MemcpySamePieces);

}  // namespace

BENCHMARK_MAIN();
