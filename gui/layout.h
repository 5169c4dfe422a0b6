// The window's fixed layout shared by the frame and the sidebar, in UI units.
#pragma once

#include <array>
#include <cstdint>

namespace hub {

inline constexpr float kSidebarWidth = 192;
inline constexpr float kHeaderHeight = 76;
// In page order.
inline constexpr std::array<const char*, 3> kPageNames{"Projects", "Installs", "Settings"};

class View;

// A turning arc centred at (centreX, centreY) in UI units, stroked width
// pixels wide; marks the View dirty so that the frames keep coming while it shows (layout.cc).
void paintSpinner(View& view, float centreX, float centreY, float radius, std::uint32_t colour, float width);

}  // namespace hub
