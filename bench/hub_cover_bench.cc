// Project covers at 3840 x 2160: the thumbnail of an already decoded picture, and the hub's PNG
// decode beside stb_image's own decode of the same file, in interleaved rounds on one thread;
// prints the median, lowest and highest time of each.
#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/clocks.h"
#include "bench/spread.h"
#include "gui/view.h"
#include "render/image/decode_budget.h"
#include "render/image/image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Builds one synthetic RGBA picture, encodes it to PNG in memory and times three operations on it.
// The thumbnail works from the raw pixels, while both decoders read the same PNG bytes, so their
// times compare directly. Each round runs all three in turn, which spreads a drift in machine load
// over them. One output byte per operation goes into a printed sum, which keeps the results in
// use.
constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kRounds = 31;

// A picture a renderer might give: smooth shading with fine noise, so that the PNG is neither
// trivial to inflate nor all noise.
std::vector<unsigned char> scenePixels() {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    // The seed is fixed, so the picture is the same on every run. It must not be zero, since these
    // shifts and XORs would then yield only zeros.
    std::uint32_t state = 0x9E3779B9u;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = static_cast<int>(state & 7);
            unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            // The mask wraps rather than clamps: at x = 3839 the shade is 254, and noise of 7
            // makes 261, stored as 5.
            pixel[0] = static_cast<unsigned char>((x * 255 / kWidth + noise) & 0xFF);
            pixel[1] = static_cast<unsigned char>((y * 255 / kHeight + noise) & 0xFF);
            // Dividing first gives diagonal bands 32 pixels wide in steps of 16, which start again
            // at 0 when x + y reaches 512.
            pixel[2] = static_cast<unsigned char>(((x + y) / 32 * 16 + noise) & 0xFF);
            pixel[3] = 255;
        }
    }
    return pixels;
}

// Adds to the string, so output handed over in several pieces ends up joined in order.
void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

void report(const char* what, const std::vector<double>& times) {
    const korvel::bench::Spread spread = korvel::bench::spreadOf(times);
    std::printf("%-34s median %8.2f ms  (low %.2f, high %.2f)\n", what, spread.median, spread.low, spread.high);
}

}  // namespace

int main() {
    const std::vector<unsigned char> pixels = scenePixels();
    std::string png;
    stbi_write_png_to_func(append, &png, kWidth, kHeight, 4, pixels.data(), kWidth * 4);
    // Points into the string's own buffer, so png must stay unchanged while the rounds run.
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
    const korvel::Image decoded{kWidth, kHeight, pixels};
    std::printf("cover PNG: %dx%d, %zu bytes; load %s\n", kWidth, kHeight, png.size(),
                korvel::bench::loadAverage().c_str());

    std::vector<double> thumbnail, hubDecode, stbDecode;
    std::uint64_t check = 0;
    for (int round = 0; round < kRounds; ++round) {
        double start = korvel::bench::threadCpuMs();
        const korvel::Image small = hub::makeCoverThumbnail(decoded);
        thumbnail.push_back(korvel::bench::threadCpuMs() - start);
        check += small.rgba[round];

        start = korvel::bench::threadCpuMs();
        {
            // The budget the hub decodes a cover file under.
            const korvel::DecodeBudgetScope budget(128ull * 1024 * 1024);
            const korvel::Image image = korvel::decodeImage(std::span<const unsigned char>(bytes, png.size()));
            check += image.rgba[static_cast<std::size_t>(round)];
        }
        hubDecode.push_back(korvel::bench::threadCpuMs() - start);

        start = korvel::bench::threadCpuMs();
        {
            int width = 0, height = 0, channels = 0;
            stbi_uc* image = stbi_load_from_memory(bytes, static_cast<int>(png.size()), &width, &height, &channels, 4);
            if (image == nullptr) throw std::runtime_error("stb_image could not decode the benchmark picture.");
            check += image[round];
            stbi_image_free(image);
        }
        stbDecode.push_back(korvel::bench::threadCpuMs() - start);
    }
    report("makeCoverThumbnail (3840x2160)", thumbnail);
    report("hub PNG decode (decodeImage)", hubDecode);
    report("stb_image decode alone", stbDecode);
    // Above 1 the hub's decode is the slower one: medians of 60 and 50 ms give 1.200.
    std::printf("decode ratio hub / stb_image: %.3f   (check %llu)\n",
                korvel::bench::spreadOf(hubDecode).median / korvel::bench::spreadOf(stbDecode).median,
                static_cast<unsigned long long>(check));
    return 0;
}
