// Libraries loaded when first needed rather than at start-up, so that a command that never
// talks to a server or the keyring does not pay for mapping them.
#pragma once

namespace korvel::platform {

// The library by its file name (say "libcurl.so.4"), kept loaded for the life of the process;
// null when it cannot be loaded.
void* loadLibrary(const char* name) noexcept;

// The address of a function of a loaded library (or of a library it depends on); null when
// there is none.
void* librarySymbol(void* library, const char* name) noexcept;

// Fills function pointers from one library and tells whether all of them were found.
class FunctionLoader {
public:
    explicit FunctionLoader(const char* library) noexcept : library_(loadLibrary(library)), complete_(library_) {}

    template <typename Function>
    FunctionLoader& take(Function& function, const char* name) noexcept {
        function = reinterpret_cast<Function>(librarySymbol(library_, name));
        complete_ = complete_ && function != nullptr;
        return *this;
    }

    bool complete() const noexcept { return complete_; }

private:
    void* library_;
    bool complete_;
};

}  // namespace korvel::platform
