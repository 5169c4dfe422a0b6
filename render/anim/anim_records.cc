/*
 * Builds skeletons, poses and clips as deep copies of their descriptions and stores them in the
 * context's pools. A creator writes 0 to out, fills a local record whose pointers start as null,
 * and hands it to add. Because of those nulls, one free function per record type serves failed
 * creation, single destruction and the end of the context alike.
 */
#include "render/anim/anim_records.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "render/anim/anim_context.h"

namespace anim {

namespace {

constexpr uint32_t kInitialCapacity = 32;

void freeSkeleton(Skeleton& s) {
    delete[] s.parents;
    delete[] s.nameOffsets;
    delete[] s.names;
}

void freePose(Pose& p) { delete[] p.transforms; }

void freeTrack(Track& track) {
    for (AnimChannel& channel : track.channels) delete[] channel.keys;
}

void freeClip(Clip& c) {
    // tracks is still null when an earlier allocation failed, though trackCount is already set.
    // Keys are freed before the array that points to them.
    for (uint32_t i = 0; c.tracks && i < c.trackCount; ++i) freeTrack(c.tracks[i]);
    if (c.root) freeTrack(*c.root);
    delete c.root;
    delete[] c.tracks;
    delete[] c.jointIndex;
}

// Copies the keys of every channel that has some; the times span all of them.
void copyTrack(const AnimTrackDesc& desc, Track& track) {
    // Reversed limits let the first key set both ends: keys from 0.5 to 2 in one channel and from
    // 0 to 1 in another give 0 to 2. Without keys, startTime stays above endTime.
    track.startTime = std::numeric_limits<float>::max();
    track.endTime = -std::numeric_limits<float>::max();
    for (unsigned c = 0; c < kAnimChannels; ++c) {
        const AnimChannel& from = desc.channels[c];
        // A channel claiming keys without giving them is taken as one without keys.
        if (from.keyCount == 0 || !from.keys) continue;
        auto* keys = new AnimKey[from.keyCount];
        std::memcpy(keys, from.keys, sizeof(AnimKey) * from.keyCount);
        // Stored at once, so that freeClip finds these keys if a later channel's allocation
        // throws.
        track.channels[c] = {from.keyCount, keys, from.interpolation};
        for (uint32_t k = 0; k < from.keyCount; ++k) {
            if (keys[k].time < track.startTime) track.startTime = keys[k].time;
            if (keys[k].time > track.endTime) track.endTime = keys[k].time;
        }
    }
}

// Inserts the record; on a pool that cannot grow the record's arrays are freed and 0 written.
template <class T, class Free>
void add(vesk::TypedPool<T>& pool, T& record, AnimHandle* out, Free free) {
    // On success the pool's record owns the arrays, and the caller's local one is dropped without
    // freeing.
    const uint32_t handle = pool.insert(record);
    if (handle == 0) free(record);
    *out = handle;
}

}  // namespace

AnimResult createSkeleton(AnimContext* context, const AnimSkeletonDesc* desc, AnimHandle* out) {
    if (!context || !desc || !out) return 0;
    *out = 0;
    const uint32_t n = desc->jointCount;
    if (n > 0 && !desc->parents) return 0;
    Skeleton s{n, nullptr, nullptr, nullptr, true};
    try {
        s.parents = new int32_t[n];
        std::memcpy(s.parents, desc->parents, sizeof(int32_t) * n);
        // Widening to int64_t keeps the comparison signed; against an unsigned i, the root mark -1
        // would become a huge number and fail. Parents {-1, 0, 1} pass, while {1, -1} clear the
        // flag but still make a skeleton.
        for (uint32_t i = 0; i < n; ++i)
            if (s.parents[i] < -1 || s.parents[i] >= static_cast<int64_t>(i)) s.parentsPrecedeChildren = false;
        if (desc->names) {
            std::size_t size = 0;
            for (uint32_t i = 0; i < n; ++i) size += std::strlen(desc->names[i]) + 1;
            s.nameOffsets = new uint32_t[n];
            // Zero-filled, so the copies below need not write terminators: "hip" and "leg" take 8
            // bytes, at offsets 0 and 4.
            s.names = new char[size]();
            std::size_t offset = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const std::size_t length = std::strlen(desc->names[i]);
                s.nameOffsets[i] = static_cast<uint32_t>(offset);
                std::memcpy(s.names + offset, desc->names[i], length);
                offset += length + 1;
            }
        }
    } catch (const std::bad_alloc&) {
        freeSkeleton(s);
        return 0;
    }
    add(context->skeletons, s, out, freeSkeleton);
    return 0;
}

AnimResult createPose(AnimContext* context, const AnimPoseDesc* desc, AnimHandle* out) {
    if (!context || !desc || !out) return 0;
    *out = 0;
    const Skeleton* skeleton = context->skeleton(desc->skeleton);
    if (!skeleton) return 0;
    // The count is copied because the skeleton may be destroyed while the pose lives on.
    Pose p{desc->skeleton, nullptr, skeleton->jointCount};
    p.transforms = new (std::nothrow) AnimTransform[p.jointCount];
    if (!p.transforms) return 0;
    // Zero bytes are not the identity: rotations and scales are zero too until something writes
    // them.
    if (desc->initial)
        std::memcpy(p.transforms, desc->initial, sizeof(AnimTransform) * p.jointCount);
    else
        std::memset(p.transforms, 0, sizeof(AnimTransform) * p.jointCount);
    add(context->poses, p, out, freePose);
    return 0;
}

AnimResult createClip(AnimContext* context, const AnimClipDesc* desc, AnimHandle* out) {
    if (!context || !desc || !out) return 0;
    *out = 0;
    if (desc->trackCount > 0 && (!desc->jointIndex || !desc->tracks)) return 0;
    Clip c{desc->userData, desc->trackCount, nullptr, nullptr, nullptr};
    try {
        c.jointIndex = new uint32_t[c.trackCount];
        std::memcpy(c.jointIndex, desc->jointIndex, sizeof(uint32_t) * c.trackCount);
        // The parentheses zero the tracks, giving a channel without keys a count of 0 and a null
        // pointer; freeTrack and sampleTrack depend on that.
        c.tracks = new Track[c.trackCount]();
        for (uint32_t i = 0; i < c.trackCount; ++i) copyTrack(desc->tracks[i], c.tracks[i]);
        if (desc->root) {
            // Kept in the record before copying, so that freeClip reaches it if copyTrack throws.
            c.root = new Track();
            copyTrack(*desc->root, *c.root);
        }
    } catch (const std::bad_alloc&) {
        freeClip(c);
        return 0;
    }
    add(context->clips, c, out, freeClip);
    return 0;
}

AnimResult destroySkeleton(AnimContext* context, AnimHandle skeleton) {
    if (!context) return 0;
    if (Skeleton* s = context->skeleton(skeleton)) {
        // The arrays go first, while the handle still leads to the record.
        freeSkeleton(*s);
        context->skeletons.release(static_cast<uint32_t>(skeleton));
    }
    return 0;
}

AnimResult destroyPose(AnimContext* context, AnimHandle pose) {
    if (!context) return 0;
    if (Pose* p = context->pose(pose)) {
        freePose(*p);
        context->poses.release(static_cast<uint32_t>(pose));
    }
    return 0;
}

AnimResult destroyClip(AnimContext* context, AnimHandle clip) {
    if (!context) return 0;
    if (Clip* c = context->clip(clip)) {
        freeClip(*c);
        context->clips.release(static_cast<uint32_t>(clip));
    }
    return 0;
}

AnimResult destroyContext(AnimContext* context) {
    if (!context) return 0;
    // The pointers to the arrays are in the pools' records, so the arrays are freed before the
    // pools are destroyed.
    context->clips.forEach(freeClip);
    context->poses.forEach(freePose);
    context->skeletons.forEach(freeSkeleton);
    context->clips.destroy();
    context->poses.destroy();
    context->skeletons.destroy();
    delete context;
    return 0;
}

}  // namespace anim

AnimResult animCreateContext(AnimContext** out) {
    if (!out) return 0;
    *out = nullptr;
    try {
        // Owned here until the three pools are ready; a bad_alloc before that leaves out null.
        auto context = std::make_unique<AnimContext>();
        context->skeletons.init(anim::kInitialCapacity);
        context->poses.init(anim::kInitialCapacity);
        context->clips.init(anim::kInitialCapacity);
        *out = context.release();
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
