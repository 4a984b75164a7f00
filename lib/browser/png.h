// SPDX-License-Identifier: MIT
// The part of libpng's simplified interface that glyph13-convert calls, for its build in the web
// page, where there is no libpng: pictures decoded and encoded by the browser's own image codecs
// (codecs.cpp). Only what the converter uses is here.
#pragma once

#include <cstddef>
#include <cstdint>

using png_alloc_size_t = size_t;

inline constexpr uint32_t PNG_IMAGE_VERSION = 1;
inline constexpr uint32_t PNG_FORMAT_GRAY = 0;  // one byte a pixel
inline constexpr uint32_t PNG_FORMAT_RGB = 2;   // red, green, blue
inline constexpr uint32_t PNG_FORMAT_RGBA = 3;  // red, green, blue, alpha

struct png_image {
  void* opaque;  // the file's bytes between the calls
  uint32_t version, width, height, format, flags, colormap_entries, warning_or_error;
  char message[64];
};

int png_sig_cmp(const uint8_t* bytes, size_t start, size_t count);  // 0 when they are PNG's signature
int png_image_begin_read_from_memory(png_image* image, const void* memory, size_t size);  // the size
int png_image_finish_read(png_image* image, const void* background, void* buffer, int32_t row_stride,
                          void* colormap);  // the pixels, as RGBA
void png_image_free(png_image* image);
// Gray or RGB pixels as a PNG file: with memory null, only its size.
int png_image_write_to_memory(png_image* image, void* memory, png_alloc_size_t* memory_bytes, int convert_to_8bit,
                              const void* buffer, int32_t row_stride, const void* colormap);
