// The full-scene renderer's mesh table: registered meshes start in upload memory and are copied
// into device-local buffers by one copy pass before the next scene frame.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "render/renderer_access.h"
#include "render/renderer_scene.h"
#include "render/vesk_check.h"

namespace korvel {

uint32_t registerSceneMesh(Renderer& renderer, const Mesh& mesh) {
    return RendererAccess::impl(renderer).registerMesh(mesh);
}

// Validates the mesh, measures its bounding box, writes both arrays to buffers and returns the
// mesh's position in scene.meshes as its id. makeMeshesResident later swaps the buffers in place,
// so ids keep their meaning.
uint32_t Renderer::Impl::registerMesh(const Mesh& mesh) {
    const std::size_t vertexCount = mesh.vertices.size();
    // The emptiness test must come first, since max_element of an empty range may not be
    // dereferenced. Four vertices with indices 0 1 2 0 2 3 pass: six divides by three and the
    // largest index, 3, is below 4.
    const bool triangles = !mesh.indices.empty() && mesh.indices.size() % 3 == 0 && vertexCount != 0 &&
                           *std::max_element(mesh.indices.begin(), mesh.indices.end()) < vertexCount;
    if (!triangles) throw std::invalid_argument("Mesh must contain valid indexed triangles");
    SceneMesh m;
    // Starts from a real vertex, which the check above guarantees; starting from zero would pull
    // the origin into every box.
    Vec3 low = mesh.vertices[0].position, high = low;
    for (const MeshVertex& v : mesh.vertices) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y), std::min(low.z, v.position.z)};
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y), std::max(high.z, v.position.z)};
    }
    // For x running from -1 to 3 the centre is 1 and the half extent 2.
    m.centre = (low + high) * 0.5f;
    m.halfExtent = (high - low) * 0.5f;
    m.count = static_cast<uint32_t>(mesh.indices.size());
    try {
        writeBuffer(device, m.vertices, mesh.vertices.data(), vertexCount * sizeof(MeshVertex),
                    VESK_BUFFER_USAGE_VERTEX);
        writeBuffer(device, m.indices, mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t),
                    VESK_BUFFER_USAGE_INDEX);
    } catch (...) {
        // The second write can fail after the first has made its buffer, and m is a local that
        // nothing else would clean up.
        for (const GpuBuffer* b : {&m.vertices, &m.indices})
            if (b->handle != 0) veskDestroyBuffer(device, b->handle);
        throw;
    }
    m.uploadPending = true;
    scene.meshes.push_back(m);
    return static_cast<uint32_t>(scene.meshes.size() - 1);
}

// Creates device-local buffers for the pending meshes, records all copies in one pass, submits,
// and only then swaps the handles in the table. With nothing pending it returns before any command
// is recorded.
void Renderer::Impl::makeMeshesResident() {
    // These point into scene.meshes, so no mesh may be added until the last loop is done with
    // them.
    std::vector<SceneMesh*> pending;
    for (SceneMesh& m : scene.meshes)
        if (m.uploadPending) pending.push_back(&m);
    if (pending.empty()) return;
    // Device-local copies of each pending mesh's vertex and index buffers, in that order.
    std::vector<GpuBuffer> resident(pending.size() * 2);
    try {
        std::vector<VeskBufferBarrier> ready;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const GpuBuffer* sources[2] = {&pending[i]->vertices, &pending[i]->indices};
            const uint32_t usages[2] = {VESK_BUFFER_USAGE_VERTEX, VESK_BUFFER_USAGE_INDEX};
            for (int k = 0; k < 2; ++k) {
                // Mesh i owns slots 2i and 2i + 1, so the second pending mesh has its vertices in
                // slot 2 and its indices in slot 3.
                GpuBuffer& r = resident[2 * i + k];
                ensureBuffer(device, r, sources[k]->written, usages[k] | VESK_BUFFER_USAGE_COPY_DESTINATION, true,
                             maxStorageRange);
                // Set by hand because the contents arrive through a copy command, not through
                // writeBuffer.
                r.written = sources[k]->written;
                ready.push_back({r.handle, VESK_BUFFER_STATE_COPY_DESTINATION, VESK_BUFFER_STATE_READABLE});
            }
        }
        beginCommands();
        checkVesk(veskCmdBeginCopyPass(device, cmd, nullptr), "veskCmdBeginCopyPass(device, cmd, nullptr)");
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const GpuBuffer* sources[2] = {&pending[i]->vertices, &pending[i]->indices};
            for (int k = 0; k < 2; ++k)
                checkVesk(veskCmdCopyBuffer(device, cmd, sources[k]->handle, 0, resident[2 * i + k].handle, 0,
                                            sources[k]->written),
                          "veskCmdCopyBuffer");
        }
        // Makes vertex fetching wait for the copies and moves every new buffer from copy
        // destination to readable.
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
        // The table has not been touched yet, so the meshes keep their upload buffers and pending
        // flags and the next call tries again.
        for (const GpuBuffer& r : resident)
            if (r.handle != 0) veskDestroyBuffer(device, r.handle);
        throw std::runtime_error("Unable to upload mesh buffers to device memory");
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        SceneMesh& m = *pending[i];
        // The old buffers are the sources of the copies, so they go only after the submission has
        // returned without throwing.
        veskDestroyBuffer(device, m.vertices.handle);
        veskDestroyBuffer(device, m.indices.handle);
        m.vertices = resident[2 * i];
        m.indices = resident[2 * i + 1];
        m.uploadPending = false;
    }
}

}  // namespace korvel
