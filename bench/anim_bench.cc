// Sampling and blending of 100 clips on a 64-joint skeleton per frame, with allocations counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "render/anim/anim.h"

// Benchmarks sampling, blending and the two together, reporting time per unit of work and heap
// allocations per frame. The C allocation functions below forward to glibc and raise one
// process-wide counter, and the C++ operators go through them. A Scene builds the clips, poses and
// weights before timing starts; its sampling writes one pose per clip, and its blending reads
// those poses, so sampling has to come first. runFrames drives the timed loop and reads the
// counter before and after each frame.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {
// Constant-initialized, so allocations made before this file's dynamic initialization are counted
// too. Relaxed order is enough because the counter guards no other data.
std::atomic<uint64_t> allocations{0};
}

// Every allocation of the process is counted, whether it comes from C or C++.
extern "C" void* malloc(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }
// Goes through the malloc above, so one new counts once. A zero size becomes 1 because malloc(0)
// may return null, which would be taken here for a failed allocation.
void* operator new(size_t n) {
    if (void* p = malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return malloc(n ? n : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace {

constexpr uint32_t kJoints = 64;
constexpr uint32_t kClips = 100;
constexpr uint32_t kKeys = 30;
constexpr uint32_t kChannels = 10;

// 100 clips of 30 keys per channel over one second: linear translation, slerped rotation, cubic scale.
struct Scene {
    const AnimTable* api = animGetTable();
    AnimContext* context = nullptr;
    std::vector<AnimHandle> clips, poses;
    std::vector<float> weights;
    AnimHandle output = 0;

    Scene() {
        animCreateContext(&context);
        std::vector<int32_t> parents(kJoints);
        // Makes one chain: joint 0 gets -1, joint 1 gets 0, and so on to joint 63, which gets 62.
        for (uint32_t j = 0; j < kJoints; ++j) parents[j] = static_cast<int32_t>(j) - 1;
        const AnimSkeletonDesc skeletonDesc{kJoints, parents.data(), nullptr};
        AnimHandle skeleton = 0;
        api->animCreateSkeleton(context, &skeletonDesc, &skeleton);
        // The fixed seed repeats the same keys on each run. The generator carries on from clip to
        // clip, so the clips differ.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1, 1);
        std::vector<AnimKey> keys(kKeys * kChannels);
        std::vector<AnimTrackDesc> tracks(kJoints);
        std::vector<uint32_t> jointIndex(kJoints);
        for (uint32_t j = 0; j < kJoints; ++j) jointIndex[j] = j;
        for (uint32_t c = 0; c < kClips; ++c) {
            for (uint32_t k = 0; k < kKeys; ++k) {
                // Dividing by kKeys - 1 puts key 0 at time 0 and key 29 at exactly 1.
                const float time = static_cast<float>(k) / (kKeys - 1);
                float q[4] = {value(random), value(random), value(random), value(random)};
                const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                for (uint32_t ch = 0; ch < kChannels; ++ch) {
                    // Channels 3 to 6 take the four parts of one quaternion, scaled to unit
                    // length; the other six take independent values.
                    const float v = ch >= 3 && ch < 7 ? q[ch - 3] / length : value(random);
                    // Keys lie channel by channel, so each channel is one contiguous run: key 2 of
                    // channel 4 is at 4 * 30 + 2 = 122.
                    keys[ch * kKeys + k] = {time, v, 0, value(random), 0, value(random)};
                }
            }
            for (uint32_t j = 0; j < kJoints; ++j)
                for (uint32_t ch = 0; ch < kChannels; ++ch) {
                    const uint32_t interpolation = ch < 3   ? ANIM_INTERP_LINEAR
                                                   : ch < 7 ? ANIM_INTERP_SLERP
                                                            : ANIM_INTERP_CUBIC;
                    // The joints of a clip all point at the same ten key runs; a clip still has
                    // 640 channels to sample.
                    tracks[j].channels[ch] = {kKeys, keys.data() + ch * kKeys, interpolation};
                }
            const AnimClipDesc clipDesc{0, kJoints, jointIndex.data(), tracks.data(), nullptr};
            // The new element is the output slot. Its address holds for this call, as the vector
            // grows again only in the next round.
            api->animCreateClip(context, &clipDesc, &clips.emplace_back());
            const AnimPoseDesc poseDesc{skeleton, 0, nullptr};
            api->animCreatePose(context, &poseDesc, &poses.emplace_back());
            weights.push_back(1.0f / kClips);
        }
        const AnimPoseDesc poseDesc{skeleton, 0, nullptr};
        api->animCreatePose(context, &poseDesc, &output);
    }
    ~Scene() { api->animDestroy(context); }

    void sample(float time) {
        for (uint32_t c = 0; c < kClips; ++c) api->animSampleClip(context, clips[c], time, poses[c]);
    }
    void blend() { api->animBlendPoses(context, kClips, poses.data(), weights.data(), output); }
};

// Repeats every 60 frames, from 0.004 to about 0.987, inside the keys' range of 0 to 1. The offset
// keeps the times from falling exactly on a key.
float frameTime(uint64_t frame) { return static_cast<float>(frame % 60) / 60.0f + 0.004f; }

template <class Frame>
void runFrames(benchmark::State& state, Scene& scene, Frame frame, double workPerFrame) {
    uint64_t frames = 0, allocated = 0;
    for (auto _ : state) {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        frame(frameTime(frames++));
        // The counter covers the whole process, so allocations by other threads during the frame
        // are included.
        allocated += allocations.load(std::memory_order_relaxed) - before;
    }
    benchmark::DoNotOptimize(scene.output);
    // The inverted rate is seconds / (iterations * value), and the 1e-9 turns it into nanoseconds
    // per unit. A frame of 0.32 ms with 64,000 units gives 0.00032 / 0.000064 = 5.
    state.counters["ns_per_unit"] = benchmark::Counter(
        workPerFrame * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Dividing as double keeps rare allocations visible: 3 in 1,000 frames shows as 0.003.
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
}

// Unit: one channel sampled (100 clips x 64 tracks x 10 channels per frame).
void BM_SampleClips(benchmark::State& state) {
    Scene scene;
    runFrames(
        state, scene, [&](float t) { scene.sample(t); }, double{kClips} * kJoints * kChannels);
}

// Unit: one joint of one input pose blended (100 poses x 64 joints per frame).
void BM_BlendPoses(benchmark::State& state) {
    Scene scene;
    // Fills the input poses once, outside the timing; each frame then blends these same poses and
    // ignores its time.
    scene.sample(0.5f);
    runFrames(
        state, scene, [&](float) { scene.blend(); }, double{kClips} * kJoints);
}

// Unit: one whole frame, sampling then blending.
void BM_Frame(benchmark::State& state) {
    Scene scene;
    runFrames(
        state, scene,
        [&](float t) {
            scene.sample(t);
            scene.blend();
        },
        1);
}

BENCHMARK(BM_SampleClips);
BENCHMARK(BM_BlendPoses);
BENCHMARK(BM_Frame);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
