// SPDX-License-Identifier: MIT
// The part of zlib's interface that glyph13-convert calls, for its build in the web page, where
// there is no zlib: gzip data packed and unpacked whole by the browser's own compression streams
// (codecs.cpp), and the CRC-32. Only what the converter uses is here.
#pragma once

#include <cstddef>

using Bytef = unsigned char;
using uInt = unsigned int;
using uLong = unsigned long;

struct z_stream {
  Bytef* next_in;
  uInt avail_in;
  Bytef* next_out;
  uInt avail_out;
  uLong total_out;
  const char* msg;
  void* state;  // the stream's bytes, packed or unpacked in one go at the first call
};

inline constexpr int Z_OK = 0;
inline constexpr int Z_STREAM_END = 1;
inline constexpr int Z_NEED_DICT = 2;
inline constexpr int Z_DATA_ERROR = -3;
inline constexpr int Z_MEM_ERROR = -4;
inline constexpr int Z_BUF_ERROR = -5;
inline constexpr int Z_NO_FLUSH = 0;
inline constexpr int Z_FINISH = 4;
inline constexpr int Z_DEFLATED = 8;
inline constexpr int Z_DEFAULT_STRATEGY = 0;

int inflateInit2(z_stream* stream, int window_bits);  // window_bits 15 + 16: gzip data
int inflate(z_stream* stream, int flush);             // Z_STREAM_END once the whole member is out
int inflateReset(z_stream* stream);                   // the next member
int inflateEnd(z_stream* stream);
int deflateInit2(z_stream* stream, int level, int method, int window_bits, int memory_level, int strategy);
uLong deflateBound(z_stream* stream, uLong size);    // room enough for the packed bytes
int deflate(z_stream* stream, int flush);             // with Z_FINISH: all of next_in, packed
int deflateEnd(z_stream* stream);
uLong crc32(uLong crc, const Bytef* data, uInt size);  // crc32(0, nullptr, 0) is the start value
