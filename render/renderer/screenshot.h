// Screenshots: the read-back rows packed into R, G, B, A pixels and written as a PNG file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace korvel {

struct ReadbackRect {
    int x, y, width, height;
};

// Copies the rectangle's rows out of a read-back image of the given row pitch into tight rows
// of four bytes a pixel; with bgra, swaps the first and third byte of every pixel.
std::vector<unsigned char> packReadback(const unsigned char* mapped, uint32_t rowPitch, ReadbackRect rect, bool bgra);

// Writes tight RGBA rows as a PNG (created or truncated). Throws std::runtime_error
// "Can't save screenshot <path>" when encoding, opening or writing fails.
void writeScreenshot(const std::filesystem::path& path, const std::vector<unsigned char>& rgba, int width, int height);

}  // namespace korvel
