#include "core/hub.h"

namespace hub {

// Superseded Cloud working copies are recognised by the project records; until those exist in
// this build nothing in the history counts as one, so the history is kept as it is.
void Hub::tidyHistory(korvel::Json&) const {}

}  // namespace hub
