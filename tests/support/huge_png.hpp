#pragma once

#include <cstdint>
#include <string>

#include <zlib.h>

namespace testsupport {

// A whole, valid PNG of any size (black, RGB) that costs little to make and to
// send: its pixel data is one deflate segment of a few rows, ended by a full
// flush (so it stands alone) and repeated. A 30000x30000 picture is 2.6 MB;
// decoded it would be 2.7 GB.
inline std::string hugePng(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
  };
  std::uint32_t rows = 1;
  for (std::uint32_t r = 64; r > 1; --r) {
    if (height % r == 0) {
      rows = r;
      break;
    }
  }
  const std::uint64_t row_bytes = 1 + std::uint64_t{width} * 3;  // filter byte, then RGB
  const std::string raw(static_cast<std::size_t>(row_bytes * rows), '\0');
  std::string segment(compressBound(static_cast<uLong>(raw.size())) + 64, '\0');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // raw deflate: no header
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(segment.data());
  z.avail_out = static_cast<uInt>(segment.size());
  deflate(&z, Z_FULL_FLUSH);
  segment.resize(z.total_out);
  deflateEnd(&z);

  std::string idat = "\x78\xda";
  for (std::uint32_t i = 0; i < height / rows; ++i) {
    idat += segment;
  }
  idat += std::string("\x03\x00", 2);  // an empty final block
  // Adler-32 of nothing but zero bytes: a stays 1, b counts the bytes.
  const std::uint64_t total = row_bytes * height;
  be32(idat, static_cast<std::uint32_t>(((total % 65521) << 16) | 1));

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  be32(header, width);
  be32(header, height);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}

}  // namespace testsupport
