#include "raster/PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <utility>

namespace {

// The palette of a picture when it has at most 256 colours: the greys by level, the few other
// colours (range circles, poles, mirror images) in a short list. False when there are more.
bool Palette_Of(const Picture& pic, std::vector<uint8_t>& palette, std::vector<uint8_t>& index) {
  std::array<int, 256> greyIndex;
  greyIndex.fill(-1);
  std::vector<std::pair<uint32_t, int>> others;
  palette.clear();
  // The bounds in locals: the byte stores below may alias anything, the picture's size too.
  const int width = pic.Width(), height = pic.Height();
  index.resize(static_cast<size_t>(width) * height);
  uint8_t* out = index.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = pic.ScanLines[y];
    const uint8_t* const end = p + 3 * static_cast<size_t>(width);
    int last = -1;  // the index of the pixel before, for the runs of one colour
    for (; p != end; p += 3) {
      if (last >= 0) {
        // The rest of a run of one colour in a tight loop: most of a picture is such runs.
        const uint8_t b0 = p[-3], g0 = p[-2], r0 = p[-1];
        const uint8_t k0 = static_cast<uint8_t>(last);
        while (p != end && p[0] == b0 && p[1] == g0 && p[2] == r0) {
          *out++ = k0;
          p += 3;
        }
        if (p == end) break;
      }
      const uint8_t b = p[0], g = p[1], r = p[2];
      int k;
      if (r == g && g == b) {
        k = greyIndex[r];
        if (k >= 0) {
          *out++ = static_cast<uint8_t>(last = k);
          continue;
        }
        k = greyIndex[r] = static_cast<int>(palette.size() / 3);
      } else {
        const uint32_t c = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        const auto found =
            std::find_if(others.begin(), others.end(),
                         [c](const std::pair<uint32_t, int>& e) { return e.first == c; });
        if (found != others.end()) {
          *out++ = static_cast<uint8_t>(last = found->second);
          continue;
        }
        k = static_cast<int>(palette.size() / 3);
        others.emplace_back(c, k);
      }
      if (k > 255) {
        palette.clear();
        return false;
      }
      palette.insert(palette.end(), {r, g, b});
      *out++ = static_cast<uint8_t>(last = k);
    }
  }
  return true;
}

// Where libpng writes the encoded file; its errors come back through the jump buffer.
struct PngSink {
  std::vector<uint8_t> bytes;
  std::string error;
};

void Png_Write(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}

void Png_Flush(png_structp) {}

[[noreturn]] void Png_Error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  sink->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void Png_Warning(png_structp, png_const_charp) {}

// The bits a pixel of the image takes in the file: a contour picture has a handful of greys, and
// half a byte a pixel is half the bytes to compress.
int Png_Depth(const PngImage& image) {
  if (!image.Indexed()) return 8;
  const size_t colours = image.palette.size() / 3;
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// Encodes the image, its rows already at `depth` bits a pixel, into sink->bytes; false with
// sink->error set when libpng refused. Nothing with a destructor lives in this frame, so the jump
// back from an error skips nothing.
bool Encode_Rows(const PngImage& image, int depth, const png_bytep* rows, PngSink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, Png_Error, Png_Warning);
  if (!png) {
    sink->error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    sink->error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, Png_Write, Png_Flush);
  // zlib's fastest level: compressing harder took most of the time of a picture, for files
  // hardly smaller. A picture of few colours (contours) is long runs of one colour: looking for
  // runs alone is faster and even smaller there, though not for the greys of a shading.
  png_set_compression_level(png, 1);
  if (depth < 8) png_set_compression_strategy(png, Z_RLE);
  if (image.Indexed()) {
    const int colours = static_cast<int>(image.palette.size() / 3);
    png_set_IHDR(png, info, image.width, image.height, depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> entries;
    for (int k = 0; k < colours; ++k)
      entries[k] = {image.palette[3 * k], image.palette[3 * k + 1], image.palette[3 * k + 2]};
    png_set_PLTE(png, info, entries.data(), colours);
  } else {
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

PngImage Picture_To_Image(const Picture& pic, int scale) {
  scale = std::max(1, scale);
  const int width = pic.Width(), height = pic.Height();
  PngImage image;
  image.width = width * scale;
  image.height = height * scale;
  // A picture of few colours (every picture but a rare shading) is written with a palette: a
  // third of the bytes to compress.
  std::vector<uint8_t> index;
  if (Palette_Of(pic, image.palette, index)) {
    if (scale == 1) {
      image.pixels = std::move(index);
      return image;
    }
    const size_t rowBytes = static_cast<size_t>(image.width);
    image.pixels.resize(rowBytes * image.height);
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = index.data() + static_cast<size_t>(y) * width;
      uint8_t* row = image.pixels.data() + rowBytes * y * scale;
      for (int x = 0; x < width; ++x) std::memset(row + x * scale, src[x], scale);
      for (int k = 1; k < scale; ++k) std::memcpy(row + rowBytes * k, row, rowBytes);
    }
    return image;
  }
  const size_t rowBytes = static_cast<size_t>(3) * image.width;
  image.pixels.resize(rowBytes * image.height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pic.ScanLines[y];
    uint8_t* row = image.pixels.data() + rowBytes * y * scale;
    for (int x = 0; x < width; ++x) {
      const uint8_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
      for (int k = 0; k < scale; ++k) {
        uint8_t* p = row + 3 * (x * scale + k);
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
    }
    for (int k = 1; k < scale; ++k) std::memcpy(row + rowBytes * k, row, rowBytes);
  }
  return image;
}

bool Encode_Png(const PngImage& image, std::vector<uint8_t>& bytes, std::string& error) {
  const int depth = Png_Depth(image);
  const size_t rowBytes = static_cast<size_t>(image.width) * (image.Indexed() ? 1 : 3);
  // Indices of fewer bits are packed here, the first pixel in the high bits of its byte, in one
  // pass instead of libpng's pixel by pixel.
  std::vector<uint8_t> packed;
  size_t packedBytes = rowBytes;
  if (depth < 8) {
    const int perByte = 8 / depth;
    packedBytes = (static_cast<size_t>(image.width) + perByte - 1) / perByte;
    packed.resize(packedBytes * image.height);
    uint8_t* dst = packed.data();
    for (int y = 0; y < image.height; ++y) {
      const uint8_t* src = image.pixels.data() + rowBytes * y;
      for (int x = 0; x < image.width;) {
        unsigned byte = 0;
        for (int i = 0; i < perByte; ++i, ++x)
          byte = (byte << depth) | (x < image.width ? src[x] : 0u);
        *dst++ = static_cast<uint8_t>(byte);
      }
    }
  }
  const uint8_t* base = depth < 8 ? packed.data() : image.pixels.data();
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(base + packedBytes * y);
  PngSink sink;
  if (!Encode_Rows(image, depth, rows.data(), &sink)) {
    error = "the picture could not be encoded as PNG";
    return false;
  }
  bytes = std::move(sink.bytes);
  return true;
}
