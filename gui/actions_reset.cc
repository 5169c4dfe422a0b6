#include "gui/actions_reset.h"

#include "gui/view.h"

namespace hub {

void resetProjectsPage(View& view) {
    view.search.clear();
    view.favoritesOnly = false;
    view.location = 0;
    view.setPage(0);
    view.scroll = 0;
}

}  // namespace hub
