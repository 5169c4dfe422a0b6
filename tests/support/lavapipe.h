// A fixture for tests on Mesa's lavapipe: the CPU Vulkan driver chosen by its driver file, a
// temporary runtime folder, and, when the test asks for it, the validation layer with a callback
// that counts every error message.
#pragma once

#include <glob.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "render/vesk/vesk.h"

namespace korvel::testing {

// The lavapipe driver file: Mesa 25 names it lvp_icd.json, older Mesa lvp_icd.x86_64.json.
inline std::string lavapipeDriverFile() {
    glob_t found{};
    std::string path;
    if (::glob("/usr/share/vulkan/icd.d/lvp_icd*.json", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[0];
    ::globfree(&found);
    return path;
}

struct ValidationMessages {
    int errors = 0;
    int all = 0;
};

inline void countValidationMessage(const VeskMessage* message, void* userData) {
    auto* messages = static_cast<ValidationMessages*>(userData);
    ++messages->all;
    if (message->isError) ++messages->errors;
    std::fprintf(stderr, "vesk message (%s, kind %u, id %d %s): %s\n", message->isError ? "error" : "warning",
                 message->kind, message->id, message->idName, message->text);
}

// Parameter: whether the run enables the validation layer.
class Lavapipe : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const std::string driver = lavapipeDriverFile();
        ASSERT_FALSE(driver.empty()) << "lavapipe is not installed; ./test.sh installs it";
        ::setenv("VK_ICD_FILENAMES", driver.c_str(), 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-vesk-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        runtime = pattern;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    void TearDown() override {
        if (device != nullptr) {
            EXPECT_EQ(veskDestroyDevice(device), VESK_SUCCESS);
        }
        if (instance != nullptr) {
            EXPECT_EQ(veskDestroyInstance(instance), VESK_SUCCESS);
        }
        EXPECT_EQ(messages.errors, 0) << "the validation layer reported errors";
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }

    VeskInstanceInfo instanceInfo(uint32_t blockSize = 8u << 20, uint32_t allocationsPerBlock = 2048,
                                  uint32_t maxBlocks = 64) {
        const bool validated = GetParam();
        return {"Korvel",
                "Korvel",
                1,
                1,
                blockSize,
                allocationsPerBlock,
                maxBlocks,
                validated ? VESK_INSTANCE_FLAG_DEBUG : 0u,
                validated ? &countValidationMessage : nullptr,
                &messages};
    }

    void createDevice() {
        const VeskInstanceInfo info = instanceInfo();
        ASSERT_EQ(veskCreateInstance(VESK_API_VULKAN, &info, &instance), VESK_SUCCESS);
        ASSERT_EQ(veskCreateDefaultDevice(instance, VESK_DEVICE_PREFERENCE_DEFAULT, &device), VESK_SUCCESS);
    }

    // Records a copy pass that copies a whole one-layer texture, already a copy source, into a
    // buffer laid out as given.
    void copyTextureOut(VeskHandle commands, VeskHandle texture, VeskHandle buffer,
                        const VeskBufferTextureLayout& layout, VeskExtent3D extent) {
        ASSERT_EQ(veskCmdBeginCopyPass(device, commands, nullptr), VESK_SUCCESS);
        ASSERT_EQ(veskCmdCopyTextureToBuffer(device, commands, {texture, 0, 0, 0, 1, 0, 0, 0},
                                             {buffer, 0, layout.sliceSize, layout.rowPitch}, extent),
                  VESK_SUCCESS);
        ASSERT_EQ(veskCmdEndCopyPass(device, commands, nullptr), VESK_SUCCESS);
    }

    // Submits one command buffer that signals the timeline to 1 and waits until it has run.
    void submitAndWait(VeskHandle queue, VeskHandle commands, VeskHandle timeline) {
        const uint64_t one = 1;
        const VeskSubmitDesc submit{0, nullptr, nullptr, 0, nullptr, 1, &commands, 1, &timeline, &one, 0, nullptr};
        ASSERT_EQ(veskSubmit(device, queue, &submit), VESK_SUCCESS);
        ASSERT_EQ(veskWaitSemaphore(device, timeline, 1, std::numeric_limits<uint64_t>::max()), VESK_SUCCESS);
    }

    // Maps a readback buffer holding a texture of four-byte texels laid out as given and counts the
    // texels that differ from the expected bytes, reporting the first few.
    int wrongTexels(VeskHandle readback, const VeskBufferTextureLayout& layout, uint32_t width, uint32_t height,
                    const std::function<std::array<uint8_t, 4>(uint32_t x, uint32_t y)>& expected) {
        void* mapped = nullptr;
        if (veskMapBuffer(device, readback, &mapped) != VESK_SUCCESS) {
            ADD_FAILURE() << "the readback buffer does not map";
            return -1;
        }
        const auto* bytes = static_cast<const uint8_t*>(mapped);
        int wrong = 0;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* texel = bytes + y * layout.rowPitch + x * 4;
                if (std::memcmp(texel, expected(x, y).data(), 4) != 0 && ++wrong <= 3)
                    ADD_FAILURE() << "texel " << x << "," << y << " is " << int(texel[0]) << " " << int(texel[1]) << " "
                                  << int(texel[2]) << " " << int(texel[3]);
            }
        }
        EXPECT_EQ(veskUnmapBuffer(device, readback), VESK_SUCCESS);
        return wrong;
    }

    std::filesystem::path runtime;
    ValidationMessages messages;
    VeskInstance* instance = nullptr;
    VeskDevice* device = nullptr;
};

inline std::string validationName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Validated" : "Plain";
}

}  // namespace korvel::testing
