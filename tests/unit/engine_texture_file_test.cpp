// Raw texture files: what is accepted, what is refused, and that nothing beyond the file is
// read or allocated. Uploading is covered by the GL tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "support/temp_dir.h"

namespace {

// Builds the 8-byte header: width, then height, each as four bytes with the lowest first. The
// value is made unsigned before shifting, so a negative side keeps its two's complement bytes: -1
// becomes four bytes of 255.
std::vector<std::uint8_t> header(std::int32_t w, std::int32_t h) {
  std::vector<std::uint8_t> bytes;
  for (std::int32_t v : {w, h})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  return bytes;
}

// Neighbouring bytes differ by 7 modulo 256, so pixels read from a wrong offset would not compare
// equal.
std::vector<std::uint8_t> with_pixels(std::vector<std::uint8_t> bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  return bytes;
}

// The stream is a temporary, closed at the end of the statement, so the whole file is on disk
// before a test reads it back.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct BadFile {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* why_contains;
};

// Each entry breaks one rule, and the fragment tells which check refused it. A 2 x 2 picture needs
// 16 bytes, so 15 is the nearest miss. 65536 x 65536 x 4 is 2^34, which is 0 in 32 bits: a wrapped
// product would find 16 bytes plenty.
std::vector<BadFile> bad_files() {
  return {
      {"empty", {}, "header"},
      {"half header", {1, 0, 0, 0}, "header"},
      {"zero width", with_pixels(header(0, 4), 64), "positive"},
      {"negative height", with_pixels(header(2, -1), 64), "positive"},
      {"one byte short", with_pixels(header(2, 2), 15), "holds 15"},
      {"header only", header(1, 1), "holds 0"},
      // 2^31-1 squared times 4 overflows 32 and 63 bits' worth of naive int arithmetic; the
      // side limit refuses such headers before the file's size is even looked at.
      {"overflowing", with_pixels(header(0x7fffffff, 0x7fffffff), 16), "limit"},
      {"product past 2^32", with_pixels(header(65536, 65536), 16), "limit"},
      {"within the limit, beyond the file", with_pixels(header(kMaxTextureSide, kMaxTextureSide), 16), "needs"},
  };
}

// Every bad file goes through both the memory decoder and the file reader, which must refuse it
// for the same reason. The file is read by its bare name, so that name has to resolve inside the
// temporary directory while `dir` lives.
TEST(RawTextureFile, RefusesImpossibleOrShortFiles) {
  ScopedTempDir dir;
  for (const BadFile& bad : bad_files()) {
    std::string why;
    EXPECT_FALSE(decode_raw_texture(bad.bytes.data(), bad.bytes.size(), &why)) << bad.name;
    EXPECT_NE(why.find(bad.why_contains), std::string::npos) << bad.name << ": " << why;
    write_file(dir.file("t"), bad.bytes);
    // Without clearing, the decoder's message would still be there and could satisfy the check on
    // the reader's.
    why.clear();
    EXPECT_FALSE(read_raw_texture_file("t", &why)) << bad.name;
    EXPECT_NE(why.find(bad.why_contains), std::string::npos) << bad.name << ": " << why;
  }
  std::string why;
  EXPECT_FALSE(read_raw_texture_file("no such file", &why));
  EXPECT_EQ(why, "cannot open file");
  // Some platforms let a directory be opened and fail at the first read, so just the refusal is
  // checked here and not its wording.
  std::filesystem::create_directory(dir.file("a folder"));
  EXPECT_FALSE(read_raw_texture_file("a folder", &why));
}

// Unequal sides show up a swapped width and height. The pixels are 3 * 5 * 4 = 60 bytes starting
// after the 8-byte header, so bytes 68 to 76 must be left out. Passing null for the reason is
// allowed in both functions.
TEST(RawTextureFile, ReadsExactlyThePromisedPixelsAndIgnoresTheRest) {
  ScopedTempDir dir;
  const std::vector<std::uint8_t> bytes = with_pixels(header(3, 5), 3 * 5 * 4 + 9);  // 9 trailing bytes
  write_file(dir.file("t"), bytes);
  for (const std::optional<RawImage>& image :
       {decode_raw_texture(bytes.data(), bytes.size(), nullptr), read_raw_texture_file("t", nullptr)}) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 5);
    EXPECT_EQ(image->pixels, std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + 60));
  }
  // The smallest picture, 12 bytes with nothing after it, so a size check that is off by one would
  // refuse it.
  const std::vector<std::uint8_t> one = with_pixels(header(1, 1), 4);
  const std::optional<RawImage> tiny = decode_raw_texture(one.data(), one.size(), nullptr);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->pixels.size(), 4u);
}

}  // namespace
