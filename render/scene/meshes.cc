// The full-scene renderer's mesh table: registered meshes start in upload memory and are copied
// into device-local buffers by one copy pass before the next scene frame.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "render/renderer/mesh_bounds.h"
#include "render/renderer/access.h"
#include "render/scene/scene.h"
#include "render/renderer/vesk_check.h"

namespace korvel {

namespace {

// The joints a skin reaches (largest index + 1), after checking it against the mesh.
uint32_t checkedJointCount(std::span<const JointWeights> skin, std::size_t vertexCount) {
    // A skin has one entry per vertex, in vertex order, so a shorter or longer list is refused
    // before any entry is read.
    if (skin.size() != vertexCount) throw std::invalid_argument("Skin vertex count mismatch");
    uint32_t joints = 0;
    for (const JointWeights& s : skin) {
        float sum = 0;
        for (int i = 0; i < 4; ++i) {
            // The negated comparison also refuses NaN, for which every ordered comparison is
            // false; `weights[i] < 0` would let it through.
            if (!(s.weights[i] >= 0)) throw std::invalid_argument("Invalid skin weight");
            sum += s.weights[i];
            // A joint counts even when its weight is 0, so joints {0, 7, 0, 0} with weights {1, 0,
            // 0, 0} still give 8 and need a palette of 8.
            joints = std::max<uint32_t>(joints, s.joints[i] + 1u);
        }
        if (!(std::fabs(sum - 1) <= 0.0001f)) throw std::invalid_argument("Unnormalized skin weights");
    }
    return joints;
}

}  // namespace

uint32_t registerSceneMesh(Renderer& renderer, const Mesh& mesh, std::span<const JointWeights> skin) {
    return RendererAccess::impl(renderer).registerMesh(mesh, skin);
}

// All checks on the mesh and skin run before the first buffer is created, so a refused mesh leaves
// both the device and the mesh table as they were.
uint32_t Renderer::Impl::registerMesh(const Mesh& mesh, std::span<const JointWeights> skin) {
    const std::size_t vertexCount = mesh.vertices.size();
    const uint32_t jointCount = skin.empty() ? 0 : checkedJointCount(skin, vertexCount);
    // The order of the tests matters: largestIndex only sees a non-empty index list, and the
    // bounds loop below may read vertices[0] because an empty vertex list fails here.
    const bool triangles = !mesh.indices.empty() && mesh.indices.size() % 3 == 0 && vertexCount != 0 &&
                           largestIndex(mesh.indices) < vertexCount;
    if (!triangles) throw std::invalid_argument("Mesh must contain valid indexed triangles");
    SceneMesh m;
    // Both corners start at the first vertex rather than at zero, which would pull the box towards
    // the origin. Vertices with x from 2 to 6 give centre 4 and half extent 2.
    Vec3 low = mesh.vertices[0].position, high = low;
    for (const MeshVertex& v : mesh.vertices) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y), std::min(low.z, v.position.z)};
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y), std::max(high.z, v.position.z)};
    }
    m.centre = (low + high) * 0.5f;
    m.halfExtent = (high - low) * 0.5f;
    m.count = static_cast<uint32_t>(mesh.indices.size());
    m.jointCount = jointCount;
    try {
        writeBuffer(device, m.skin, skin.data(), skin.size_bytes(), VESK_BUFFER_USAGE_VERTEX);
        writeBuffer(device, m.vertices, mesh.vertices.data(), vertexCount * sizeof(MeshVertex),
                    VESK_BUFFER_USAGE_VERTEX);
        writeBuffer(device, m.indices, mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t),
                    VESK_BUFFER_USAGE_INDEX);
    } catch (...) {
        // The failure can come at any of the three writes, so only buffers that already have a
        // handle are destroyed.
        for (const GpuBuffer* b : {&m.vertices, &m.indices, &m.skin})
            if (b->handle != 0) veskDestroyBuffer(device, b->handle);
        throw;
    }
    // Marks the buffers as upload copies; makeMeshesResident picks its work by this flag.
    m.uploadPending = true;
    scene.meshes.push_back(m);
    return static_cast<uint32_t>(scene.meshes.size() - 1);
}

// Works in two steps: new buffers are made and filled for all pending meshes, and only then do
// they replace the upload buffers. A failure in the first step leaves the meshes as they were and
// still pending, so the next call tries again.
void Renderer::Impl::makeMeshesResident() {
    std::vector<SceneMesh*> pending;
    // These pointers go into scene.meshes, so nothing may be added to that vector until the
    // function is done with them.
    for (SceneMesh& m : scene.meshes)
        if (m.uploadPending) pending.push_back(&m);
    if (pending.empty()) return;
    // Device-local copies of each pending mesh's vertex, index and joint-weight buffers, in that
    // order; a mesh without joint weights has none to copy.
    std::vector<GpuBuffer> resident(pending.size() * 3);
    try {
        std::vector<VeskBufferBarrier> ready;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const GpuBuffer* sources[3] = {&pending[i]->vertices, &pending[i]->indices, &pending[i]->skin};
            const uint32_t usages[3] = {VESK_BUFFER_USAGE_VERTEX, VESK_BUFFER_USAGE_INDEX, VESK_BUFFER_USAGE_VERTEX};
            for (int k = 0; k < 3; ++k) {
                if (sources[k]->handle == 0) continue;
                // Each mesh owns three consecutive slots, so the index buffer (k = 1) of the third
                // pending mesh (i = 2) is at 7. A skipped skin leaves its slot with handle 0.
                GpuBuffer& r = resident[3 * i + k];
                ensureBuffer(device, r, sources[k]->written, usages[k] | VESK_BUFFER_USAGE_COPY_DESTINATION, true,
                             maxStorageRange);
                // The whole record later replaces the mesh's old one, so the byte count has to
                // come along.
                r.written = sources[k]->written;
                ready.push_back({r.handle, VESK_BUFFER_STATE_COPY_DESTINATION, VESK_BUFFER_STATE_READABLE});
            }
        }
        beginCommands();
        checkVesk(veskCmdBeginCopyPass(device, cmd, nullptr), "veskCmdBeginCopyPass(device, cmd, nullptr)");
        // Walks the meshes and buffers with the same order and skip rule as the loop above, so
        // each source meets the slot made for it.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const GpuBuffer* sources[3] = {&pending[i]->vertices, &pending[i]->indices, &pending[i]->skin};
            for (int k = 0; k < 3; ++k)
                if (sources[k]->handle != 0)
                    checkVesk(veskCmdCopyBuffer(device, cmd, sources[k]->handle, 0, resident[3 * i + k].handle, 0,
                                                sources[k]->written),
                              "veskCmdCopyBuffer");
        }
        // Makes vertex-stage reads wait for the copies. It points into ready, which must stay
        // unchanged until the pass has ended.
        const VeskBarrierGroup group{VESK_STAGE_TRANSFER,
                                     VESK_STAGE_VERTEX,
                                     static_cast<uint32_t>(ready.size()),
                                     ready.data(),
                                     0,
                                     nullptr,
                                     0,
                                     0};
        const VeskBarrierDesc after{1, &group};
        checkVesk(veskCmdEndCopyPass(device, cmd, &after), "veskCmdEndCopyPass(device, cmd, &post.pass)");
        submit(false, true);
    } catch (const std::exception&) {
        // The upload buffers are still owned by their meshes here; only the new copies are given
        // back.
        for (const GpuBuffer& r : resident)
            if (r.handle != 0) veskDestroyBuffer(device, r.handle);
        throw std::runtime_error("Unable to upload mesh buffers to device memory");
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        SceneMesh& m = *pending[i];
        GpuBuffer* buffers[3] = {&m.vertices, &m.indices, &m.skin};
        for (int k = 0; k < 3; ++k) {
            if (buffers[k]->handle == 0) continue;
            // The old handle must be destroyed before the assignment overwrites it, since nothing
            // else here holds it.
            veskDestroyBuffer(device, buffers[k]->handle);
            *buffers[k] = resident[3 * i + k];
        }
        m.uploadPending = false;
    }
}

}  // namespace korvel
