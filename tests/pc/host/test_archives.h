#pragma once

// Archives made byte by byte for the tests, so that a test can make exactly
// the damaged or crafted one it needs (a lying size, an entry named
// "../FILE_ID.DIZ", a link, an encryption flag) without a tool that would
// refuse to: ZIP (stored, or a deflate stream of zeros of any length), LZH
// with stored (-lh0-) members, and gzip around a stream of such blocks.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace archives {

inline uint32_t Crc32(std::string_view data) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// The CRC-16 LHA uses (polynomial A001h, reflected, starting at 0).
inline uint16_t Crc16(std::string_view data) {
  uint16_t crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k)
      crc = crc & 1 ? static_cast<uint16_t>(0xA001 ^ (crc >> 1)) : crc >> 1;
  }
  return crc;
}

inline void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A raw deflate stream, built from stored blocks and blocks of zeros.
class Deflate {
 public:
  void Stored(std::string_view bytes) {
    do {
      std::string_view part = bytes.substr(0, 65535);
      bytes.remove_prefix(part.size());
      Bits(0, 1);
      Bits(0, 2);
      Align();
      Put16(out_, static_cast<uint32_t>(part.size()));
      Put16(out_, static_cast<uint32_t>(~part.size() & 0xFFFF));
      out_ += part;
    } while (!bytes.empty());
  }
  // `count` zero bytes (count >= 259) in one dynamic block: a literal 0, then
  // matches of 258 at distance 1 (one bit each for length and distance, so
  // about a thousand to one), then literals for the rest.
  void Zeros(uint64_t count) {
    Bits(0, 1);
    Bits(2, 2);
    Bits(29, 5);  // 286 length codes
    Bits(0, 5);   // 1 distance code
    Bits(14, 4);  // 18 code-length code lengths
    // Order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: 18 gets 1, 2 and 1 get 2.
    const int order[18] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    for (int length : order) Bits(static_cast<uint32_t>(length), 3);
    // Code-length codes: 18 -> 0, 1 -> 10, 2 -> 11.
    auto zeros = [&](int run) {
      Code(0, 1);
      Bits(static_cast<uint32_t>(run - 11), 7);
    };
    Code(3, 2);  // literal 0: length 2
    zeros(138);
    zeros(117);  // literals 1-255: none
    Code(3, 2);  // 256 (end of block): length 2
    zeros(28);   // 257-284: none
    Code(2, 2);  // 285 (length 258): length 1
    Code(2, 2);  // distance 0: length 1
    // Literal/length codes: 285 -> 0, 0 -> 10, 256 -> 11; distance 0 -> 0.
    Code(2, 2);
    uint64_t left = count - 1;
    for (; left >= 258; left -= 258) Bits(0, 2);
    for (; left > 0; --left) Code(2, 2);
    Code(3, 2);
  }
  // The last block: an empty stored one.
  std::string Finish() {
    Bits(1, 1);
    Bits(0, 2);
    Align();
    Put16(out_, 0);
    Put16(out_, 0xFFFF);
    return out_;
  }

 private:
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // A Huffman code goes out from its first bit.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void Bit(uint32_t bit) {
    if (used_ == 0) out_ += '\0';
    if (bit) out_.back() = static_cast<char>(out_.back() | (1 << used_));
    used_ = (used_ + 1) % 8;
  }
  void Align() { used_ = 0; }

  std::string out_;
  int used_ = 0;
};

inline std::string DeflatedZeros(uint64_t count) {
  Deflate stream;
  stream.Zeros(count);
  return stream.Finish();
}

struct ZipEntry {
  std::string name;
  std::string data;  // as stored: the bytes themselves, or a deflate stream
  bool deflated = false;
  uint32_t size = 0;  // the uncompressed size the headers give; 0: data's
  uint32_t crc = 0;   // 0: data's CRC when stored
  bool encrypted = false;
  bool symlink = false;
};

inline std::string Zip(const std::vector<ZipEntry>& entries) {
  std::string out, directory;
  for (const ZipEntry& entry : entries) {
    uint32_t offset = static_cast<uint32_t>(out.size());
    uint32_t size = entry.size != 0 ? entry.size : static_cast<uint32_t>(entry.data.size());
    uint32_t crc = entry.crc != 0 || entry.deflated ? entry.crc : Crc32(entry.data);
    uint16_t flags = entry.encrypted ? 1 : 0;
    uint16_t method = entry.deflated ? 8 : 0;
    auto common = [&](std::string& header) {
      Put16(header, 20);  // version needed
      Put16(header, flags);
      Put16(header, method);
      Put16(header, 0);       // time
      Put16(header, 0x5821);  // date: 1 January 2024
      Put32(header, crc);
      Put32(header, static_cast<uint32_t>(entry.data.size()));
      Put32(header, size);
      Put16(header, static_cast<uint32_t>(entry.name.size()));
      Put16(header, 0);  // extra
    };
    Put32(out, 0x04034B50);
    common(out);
    out += entry.name;
    out += entry.data;
    Put32(directory, 0x02014B50);
    Put16(directory, 0x0314);  // made by: Unix, 2.0
    common(directory);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, (entry.symlink ? 0120777u : 0100644u) << 16);
    Put32(directory, offset);
    directory += entry.name;
  }
  uint32_t directoryOffset = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, directoryOffset);
  Put16(out, 0);
  return out;
}

struct LzhMember {
  std::string name;
  std::string data;
};

// Level-0 headers, members stored as they are.
inline std::string Lzh(const std::vector<LzhMember>& members) {
  std::string out;
  for (const LzhMember& member : members) {
    std::string header = "-lh0-";
    Put32(header, static_cast<uint32_t>(member.data.size()));
    Put32(header, static_cast<uint32_t>(member.data.size()));
    Put16(header, 0);       // time
    Put16(header, 0x5821);  // date
    header += '\x20';       // archive attribute
    header += '\0';         // level 0
    header += static_cast<char>(member.name.size());
    header += member.name;
    Put16(header, Crc16(member.data));
    uint8_t sum = 0;
    for (unsigned char c : header) sum = static_cast<uint8_t>(sum + c);
    out += static_cast<char>(header.size());
    out += static_cast<char>(sum);
    out += header;
    out += member.data;
  }
  out += '\0';
  return out;
}

// A ustar header block for a plain file of `size` bytes.
inline std::string TarHeader(std::string_view name, uint64_t size) {
  std::string block(512, '\0');
  block.replace(0, name.size(), name);
  auto octal = [&](size_t at, size_t width, uint64_t value) {
    std::string digits(width - 1, '0');
    for (size_t i = width - 1; i-- > 0; value >>= 3)
      digits[i] = static_cast<char>('0' + (value & 7));
    block.replace(at, width - 1, digits);
  };
  octal(100, 8, 0644);
  octal(108, 8, 0);
  octal(116, 8, 0);
  octal(124, 12, size);
  octal(136, 12, 0);
  block.replace(148, 8, "        ");
  block[156] = '0';
  block.replace(257, 6, std::string("ustar\0", 6));
  block.replace(263, 2, "00");
  unsigned sum = 0;
  for (unsigned char c : block) sum += c;
  octal(148, 7, sum);
  block[155] = ' ';
  return block;
}

// A gzip member around a raw deflate stream; the trailer's CRC is only right
// when given.
inline std::string Gzip(const std::string& deflate, uint32_t crc, uint32_t size) {
  std::string out("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  out += deflate;
  Put32(out, crc);
  Put32(out, size);
  return out;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace archives
