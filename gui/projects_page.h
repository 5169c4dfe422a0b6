// The Projects page's parts shared by its files: the shown order, the area's geometry, an
// entry's engine chip and its date text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/view.h"

namespace hub {

// The filtered and ordered entries, kept in the View; valid until the project list changes.
const std::vector<const Project*>& shownProjects(const View& view);
// The lowered keys of an entry of the shown order.
const ProjectOrder::Keys& projectKeys(const View& view, const Project& project);

// Where the entries of the project area go, in UI units.
struct ProjectArea {
    int columns = 1;
    float tileWidth = 0;
    float coverHeight = 0;
    float tileHeight = 0;
    float rowPitch = 0;
};
ProjectArea projectArea(float left, float right, bool grid);

// The engine chip of an entry: its label and what it says about the entry.
struct EngineChip {
    std::string label;
    bool existsLocal = false;
    bool installed = false;
    bool cloudOnly = false;
};
EngineChip engineChip(const View& view, const Project& project);

// The day, the English month abbreviation and, with year set, the year of the time (seconds
// since 1970) in local time, joined by single spaces.
std::string projectDate(std::int64_t seconds, bool year);

// Paints one entry at (x, y) and queues its presses.
void paintProjectEntry(View& view, const Project& project, const ProjectArea& area, float left, float right,
                       float x, float y);

// The page's header buttons and toolbar (projects_toolbar.cc).
void paintProjectsHeader(View& view, float right);
void paintProjectSearch(View& view, float left, float right);
void paintProjectFilters(View& view, float right);

}  // namespace hub
