/*
 * Both forms end in decodeImageData; the temporary file bytes live until decoding returns, so the
 * span stays valid.
 */
#include "render/image/asset_file.h"
#include "render/image/image.h"

namespace korvel {

Image loadImage(const std::filesystem::path& path) { return decodeImage(readAssetFile(path)); }

Image decodeImage(std::span<const unsigned char> bytes) { return decodeImageData(bytes.data(), bytes.size()); }

}  // namespace korvel
