/*
 * Wraps dlopen and dlsym; RTLD_NOW makes unresolved functions fail the load, not a later call.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace korvel::platform {

void* loadLibrary(const char* name) noexcept { return ::dlopen(name, RTLD_NOW | RTLD_LOCAL); }

void* librarySymbol(void* library, const char* name) noexcept {
    // To dlsym a null handle is RTLD_DEFAULT, which would search what is already loaded.
    return library == nullptr ? nullptr : ::dlsym(library, name);
}

}  // namespace korvel::platform
