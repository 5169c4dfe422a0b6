// korvelhublauncher: the root's KorvelHub, which starts the current version's KorvelHub and
// leaves it running.
#pragma once

namespace hub {

// 0 once the hub was started; 1 after a failure shown on standard error and in a dialog.
int hubStubMain(int argc, char** argv);

}  // namespace hub
