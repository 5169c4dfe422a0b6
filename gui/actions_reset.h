// Returning the Projects page to its plain state after an open or a new project.
#pragma once

namespace hub {

class View;

// Clears the search text and filters, shows the Projects page and scrolls it to the top.
void resetProjectsPage(View& view);

}  // namespace hub
