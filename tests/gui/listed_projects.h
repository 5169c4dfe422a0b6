// Whether a View lists a project, by name.
#pragma once

#include <string>

#include "gui/view.h"

namespace hub::testing {

inline bool lists(const View& view, const std::string& name) {
    for (const Project& project : view.projects) {
        if (project.name == name) return true;
    }
    return false;
}

}  // namespace hub::testing
