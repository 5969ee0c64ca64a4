// Draws the program's pictures and writes them as BMP images inside a C++
// source file, so that the program carries them as a Windows program carries
// its resources. Usage: draw_pictures OUTPUT.cpp [PICTURE.bmp [ICON.png]]
// The PNG copy of the window icon is the one the desktop's menu shows.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Colour {
  uint8_t r, g, b;
};

constexpr Colour kGrass{60, 122, 74};
constexpr Colour kCourt{46, 94, 168};
constexpr Colour kLine{245, 245, 245};
constexpr Colour kNet{30, 30, 30};
constexpr Colour kBall{222, 236, 58};

class Image {
 public:
  Image(int width, int height, Colour fill)
      : width_(width), height_(height), pixels_(size_t(width * height), fill) {}

  void Fill(int left, int top, int right, int bottom, Colour colour) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, colour);
  }
  void Disc(double cx, double cy, double radius, Colour colour) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) Set(x, y, colour);
  }
  void Set(int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[size_t(y * width_ + x)] = colour;
  }

  // 24-bit BMP: rows bottom-up, blue-green-red, each row padded to 4 bytes.
  std::vector<uint8_t> Bmp() const {
    const uint32_t rowBytes = uint32_t((width_ * 3 + 3) & ~3);
    const uint32_t dataBytes = rowBytes * uint32_t(height_);
    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t v) {
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
      put16(v & 0xffff);
      put16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    put32(54 + dataBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(uint32_t(width_));
    put32(uint32_t(height_));
    put16(1);
    put16(24);
    put32(0);
    put32(dataBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = height_ - 1; y >= 0; --y) {
      for (int x = 0; x < width_; ++x) {
        const Colour c = pixels_[size_t(y * width_ + x)];
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
      }
      for (uint32_t pad = uint32_t(width_ * 3); pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
  }

  // 8-bit RGB PNG with one stored (uncompressed) deflate block: small
  // pictures only, under 64 KiB of rows.
  std::vector<uint8_t> Png() const {
    std::vector<uint8_t> rows;
    for (int y = 0; y < height_; ++y) {
      rows.push_back(0);  // no filter
      for (int x = 0; x < width_; ++x) {
        const Colour c = pixels_[size_t(y * width_ + x)];
        rows.insert(rows.end(), {c.r, c.g, c.b});
      }
    }
    // zlib header, then the one final stored block and its length.
    std::vector<uint8_t> zlib = {0x78, 0x01, 0x01};
    const uint16_t length = uint16_t(rows.size());
    zlib.insert(zlib.end(), {uint8_t(length), uint8_t(length >> 8), uint8_t(~length),
                             uint8_t(uint16_t(~length) >> 8)});
    zlib.insert(zlib.end(), rows.begin(), rows.end());
    PutBig(zlib, Adler32(rows), 4);

    std::vector<uint8_t> header;
    PutBig(header, uint32_t(width_), 4);
    PutBig(header, uint32_t(height_), 4);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", zlib);
    PutChunk(out, "IEND", {});
    return out;
  }

 private:
  static void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
      out.push_back(uint8_t(value >> shift));
  }
  static uint32_t Adler32(const std::vector<uint8_t>& bytes) {
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : bytes) {
      a = (a + byte) % 65521;
      b = (b + a) % 65521;
    }
    return b << 16 | a;
  }
  static uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    static const std::array<uint32_t, 256> table = [] {
      std::array<uint32_t, 256> t{};
      for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
      }
      return t;
    }();
    uint32_t crc = 0xffffffffu;
    for (const uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
  }
  static void PutChunk(std::vector<uint8_t>& out, const char* type,
                       const std::vector<uint8_t>& data) {
    PutBig(out, uint32_t(data.size()), 4);
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig(out, Crc32(typed), 4);
  }

  int width_, height_;
  std::vector<Colour> pixels_;
};

// A doubles court in its true proportions, net across the middle.
Image DrawCourt() {
  Image image(215, 228, kGrass);
  const int left = 61, right = 154, top = 14, bottom = 214;
  const int singlesInset = 12;
  const int net = (top + bottom) / 2;
  const int serviceDepth = 54;
  const int middle = (left + right) / 2;
  image.Fill(left - 6, top - 6, right + 6, bottom + 6, kCourt);
  image.Fill(left, top, right, top + 2, kLine);
  image.Fill(left, bottom - 2, right, bottom, kLine);
  image.Fill(left, top, left + 2, bottom, kLine);
  image.Fill(right - 2, top, right, bottom, kLine);
  image.Fill(left + singlesInset, top, left + singlesInset + 1, bottom, kLine);
  image.Fill(right - singlesInset - 1, top, right - singlesInset, bottom, kLine);
  image.Fill(left + singlesInset, net - serviceDepth, right - singlesInset, net - serviceDepth + 1,
             kLine);
  image.Fill(left + singlesInset, net + serviceDepth, right - singlesInset, net + serviceDepth + 1,
             kLine);
  image.Fill(middle, net - serviceDepth, middle + 1, net + serviceDepth, kLine);
  image.Fill(middle, top, middle + 1, top + 5, kLine);
  image.Fill(middle, bottom - 5, middle + 1, bottom, kLine);
  image.Fill(left - 10, net - 1, right + 10, net + 1, kNet);
  image.Disc(middle + 22, net + 70, 3.5, kBall);
  return image;
}

Image DrawIcon() {
  Image image(32, 32, kCourt);
  image.Disc(16, 16, 14, kBall);
  for (int i = 0; i < 32; ++i) {
    const double angle = i * M_PI / 31;
    image.Set(int(6 + 8 * std::sin(angle)), int(2 + i * 0.9), kLine);
    image.Set(int(26 - 8 * std::sin(angle)), int(2 + i * 0.9), kLine);
  }
  return image;
}

void WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteArray(std::ofstream& out, const char* name, const std::vector<uint8_t>& bytes) {
  out << "const uint8_t " << name << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) out << (i % 24 ? "" : "\n") << int(bytes[i]) << ',';
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp [PICTURE.bmp [ICON.png]]\n", argv[0]);
    return 2;
  }
  const std::vector<uint8_t> court = DrawCourt().Bmp();
  const Image iconImage = DrawIcon();
  const std::vector<uint8_t> icon = iconImage.Bmp();
  std::ofstream out(argv[1]);
  out << "// Made by draw_pictures; do not edit.\n#include \"resources/resources.h\"\n\n"
         "namespace resources {\nnamespace {\n";
  WriteArray(out, "kCourt", court);
  WriteArray(out, "kIcon", icon);
  out << "}  // namespace\n\n"
         "std::span<const uint8_t> CourtPicture() { return kCourt; }\n"
         "std::span<const uint8_t> WindowIcon() { return kIcon; }\n\n"
         "}  // namespace resources\n";
  if (argc > 2) WriteFile(argv[2], court);
  if (argc > 3) WriteFile(argv[3], iconImage.Png());
  return out ? 0 : 1;
}
