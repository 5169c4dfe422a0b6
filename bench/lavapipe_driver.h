// Points the Vulkan loader at Mesa's lavapipe, the CPU driver the renderer benchmarks run on.
#pragma once

#include <glob.h>
#include <stdlib.h>

namespace korvel::bench {

// False when lavapipe is not installed (Mesa 25 names its file lvp_icd.json, older Mesa
// lvp_icd.x86_64.json).
inline bool useLavapipe() {
    glob_t found{};
    const bool there = ::glob("/usr/share/vulkan/icd.d/lvp_icd*.json", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    if (there) ::setenv("VK_ICD_FILENAMES", found.gl_pathv[0], 1);
    ::globfree(&found);
    return there;
}

}  // namespace korvel::bench
