#pragma once

#include <cstdint>
#include <span>

// The program's pictures, compiled in as BMP images.
namespace resources {

// 215 x 228, 24 bits per pixel: a tennis court seen from above.
std::span<const uint8_t> CourtPicture();
// 32 x 32, 24 bits per pixel: a tennis ball.
std::span<const uint8_t> WindowIcon();

}  // namespace resources
