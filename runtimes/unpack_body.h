// Copying one package body into a staging folder: the file created exclusively, its bytes
// written as they are read and checked against the manifest's digest, then handed to the disk.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "runtimes/runtime_manifest.h"
#include "runtimes/runtime_package.h"

namespace hub {

enum class BodyCopy { Done, NotCreated, NotWritten, WrongDigest };

// Hands over the next n bytes of the body (n at most the piece size); the view stays valid
// until the next call. It throws when the bytes cannot be read.
using BodyReader = std::function<std::string_view(std::size_t n)>;

// Creates the file in the staging folder (listed there once made, for the roll-back) and copies
// its bytes from the reader in pieces of at most `piece` bytes. The disk starts taking the file
// once its digest matched, so the flush before the install's rename has little left to wait for.
BodyCopy unpackBody(StagingFolder& staging, const RuntimeFile& file, std::size_t piece, const BodyReader& read);

}  // namespace hub
