// SPDX-License-Identifier: MIT
// zlib's and libpng's part that glyph13-convert uses (zlib.h, png.h here), in the web page over
// the browser's own codecs: gzip through its compression streams, PNG through its image decoder
// and a canvas's encoder. The browser answers asynchronously; the converter waits for it through
// Asyncify, so its code stays as it is on the desktop. A stream is unpacked or packed whole at the
// first call.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "glyph13/byte_order.h"
#include "glyph13/convert.h"
#include "png.h"
#include "zlib.h"

using glyph13::big_endian_at;

namespace {

char browser_message[128];  // what the browser said of the last thing it refused

}  // namespace

// The bytes through one of the browser's codecs, the result in a block of malloc: gzip unpacked
// or packed, or width x height RGBA pixels encoded as PNG; used says how many bytes it took.
// Unpacking stops one byte past limit, enough for the converter to refuse the file, so a small
// file that unpacks to a great deal costs no more memory than that.
// Gzip data that ends early gives what it unpacked to and 2 (complete data gives 1, a refusal 0).
// The browser unpacks one gzip member and refuses anything after it, so when it refuses the whole,
// the first member is the one start of the bytes, up to where another member could begin, that it
// unpacks alone; the rest is left for the next call, as zlib leaves it.
enum class codec { gunzip = 0, gzip = 1, png = 2 };
EM_ASYNC_JS(int, js_code_bytes, (int which, const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                                 size_t limit, uint8_t** result, size_t* result_size, size_t* used, char* message,
                                 size_t message_size), {
  try {
    const input = HEAPU8.slice(data, data + size);
    const most = limit >>> 0;
    let endsEarly = false;
    const stream = async (bytes) => {
      const reader = new Blob([bytes]).stream().pipeThrough(
        which ? new CompressionStream('gzip') : new DecompressionStream('gzip')).getReader();
      const parts = [];
      let total = 0;
      try {
        for (let part = await reader.read(); !part.done; part = total > most ? { done: true } : await reader.read()) {
          parts.push(part.value);
          total += part.value.length;
        }
      } catch (error) {
        if (which !== 0 || !/truncated/i.test(error.message)) throw error;
        endsEarly = true;
      }
      reader.cancel().catch(() => {});
      const whole = new Uint8Array(Math.min(total, most + 1));
      let at = 0;
      for (const part of parts) {
        whole.set(part.subarray(0, whole.length - at), at);
        at += Math.min(part.length, whole.length - at);
      }
      return whole;
    };
    let bytes, taken = input.length;
    if (which === 2) {
      const canvas = new OffscreenCanvas(width, height);
      canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(input.buffer), width, height), 0, 0);
      bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
    } else {
      try {
        bytes = await stream(input);
      } catch (whole) {
        if (which !== 0) throw whole;
        for (let end = 18; !bytes && end + 3 <= input.length; ++end) {
          if (input[end] !== 0x1F || input[end + 1] !== 0x8B || input[end + 2] !== 8) continue;
          bytes = await stream(input.subarray(0, end)).catch(() => null);
          taken = end;
        }
        if (!bytes) throw whole;
      }
    }
    const block = _malloc(Math.max(bytes.length, 1));
    if (!block) throw new Error('out of memory');
    HEAPU8.set(bytes, block);
    HEAPU32[result >> 2] = block;
    HEAPU32[result_size >> 2] = bytes.length;
    HEAPU32[used >> 2] = taken;
    return endsEarly ? 2 : 1;
  } catch (error) {
    stringToUTF8(String(error.message || error), message, message_size);
    return 0;
  }
});

// The RGBA pixels of a PNG file of width x height pixels, as they are stored (no colour management).
EM_ASYNC_JS(int, js_decode_png, (const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint8_t* rgba,
                                 char* message, size_t message_size), {
  try {
    const file = new Blob([HEAPU8.slice(data, data + size)], { type: 'image/png' });
    const bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    if (bitmap.width !== width || bitmap.height !== height) throw new Error('its pixels do not match its header');
    const context = new OffscreenCanvas(width, height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    HEAPU8.set(context.getImageData(0, 0, width, height).data, rgba);
    return 1;
  } catch (error) {
    stringToUTF8(String(error.message || error), message, message_size);
    return 0;
  }
});

// ---- zlib ----

namespace {

struct whole_stream {
  uint8_t* bytes = nullptr;  // the stream's other side, all of it
  size_t size = 0;
  size_t given = 0;          // bytes of it handed out so far
  bool done = false;         // packed or unpacked already
  bool ends_early = false;   // the gzip data stops before its end
};

whole_stream& state_of(z_stream* stream) { return *static_cast<whole_stream*>(stream->state); }

int start(z_stream* stream) {
  stream->state = new (std::nothrow) whole_stream;
  stream->total_out = 0;
  stream->msg = nullptr;
  return stream->state != nullptr ? Z_OK : Z_MEM_ERROR;
}

void forget(z_stream* stream) {
  std::free(state_of(stream).bytes);
  state_of(stream) = whole_stream{};
}

int end(z_stream* stream) {
  if (stream->state == nullptr) return Z_OK;
  forget(stream);
  delete &state_of(stream);
  stream->state = nullptr;
  return Z_OK;
}

// Runs all of next_in through the browser; false, with its message, when it refuses.
bool take_input(z_stream* stream, bool pack) {
  whole_stream& s = state_of(stream);
  s.done = true;
  const int which = static_cast<int>(pack ? codec::gzip : codec::gunzip);
  size_t used = 0;
  const size_t limit = pack ? SIZE_MAX - 1 : glyph13::largest_font_file;  // the larger cap: load_input then holds a palette to its own
  const int coded = js_code_bytes(which, stream->next_in, stream->avail_in, 0, 0, limit, &s.bytes, &s.size, &used,
                                  browser_message, sizeof browser_message);
  if (coded == 0) {
    stream->msg = browser_message;
    return false;
  }
  s.ends_early = coded == 2;
  stream->next_in += used;
  stream->avail_in -= static_cast<uInt>(used);
  return true;
}

// Hands out as much of the result as next_out has room for.
void give_output(z_stream* stream) {
  whole_stream& s = state_of(stream);
  const size_t count = std::min<size_t>(stream->avail_out, s.size - s.given);
  std::memcpy(stream->next_out, s.bytes + s.given, count);
  s.given += count;
  stream->next_out += count;
  stream->avail_out -= static_cast<uInt>(count);
  stream->total_out += count;
}

}  // namespace

int inflateInit2(z_stream* stream, int) { return start(stream); }

int inflate(z_stream* stream, int) {
  whole_stream& s = state_of(stream);
  if (!s.done && !take_input(stream, false)) return Z_DATA_ERROR;
  give_output(stream);
  return s.given == s.size && !s.ends_early ? Z_STREAM_END : Z_OK;
}

int inflateReset(z_stream* stream) {
  forget(stream);
  return Z_OK;
}

int inflateEnd(z_stream* stream) { return end(stream); }

int deflateInit2(z_stream* stream, int, int, int, int, int) { return start(stream); }

// gzip adds a header, a trailer and five bytes for each stored block of up to 64 KiB.
uLong deflateBound(z_stream*, uLong size) { return size + size / 8192 * 5 + 1024; }

int deflate(z_stream* stream, int flush) {
  if (flush != Z_FINISH) return Z_BUF_ERROR;
  whole_stream& s = state_of(stream);
  if (!s.done && !take_input(stream, true)) return Z_DATA_ERROR;
  if (s.size - s.given > stream->avail_out) return Z_BUF_ERROR;
  give_output(stream);
  return Z_STREAM_END;
}

int deflateEnd(z_stream* stream) { return end(stream); }

uLong crc32(uLong crc, const Bytef* data, uInt size) {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
  for (uInt i = 0; data != nullptr && i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// ---- libpng ----

namespace {

constexpr uint8_t png_signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

std::vector<uint8_t>& file_of(png_image* image) { return *static_cast<std::vector<uint8_t>*>(image->opaque); }

int refuse(png_image* image, const char* why) {
  std::snprintf(image->message, sizeof image->message, "%s", why);
  png_image_free(image);
  return 0;
}

// Gray or RGB pixels as RGBA.
std::vector<uint8_t> rgba_of(const png_image* image, const uint8_t* pixels) {
  const size_t count = size_t{image->width} * image->height;
  const size_t channels = image->format == PNG_FORMAT_RGB ? 3 : 1;
  std::vector<uint8_t> rgba(4 * count, 255);
  for (size_t i = 0; i < count; ++i) {
    for (size_t k = 0; k < 3; ++k) rgba[4 * i + k] = pixels[channels * i + (channels == 3 ? k : 0)];
  }
  return rgba;
}

}  // namespace

int png_sig_cmp(const uint8_t* bytes, size_t start, size_t count) {
  if (start >= sizeof png_signature) return 0;
  return std::memcmp(bytes, png_signature + start, std::min(count, sizeof png_signature - start)) != 0 ? 1 : 0;
}

int png_image_begin_read_from_memory(png_image* image, const void* memory, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(memory);
  if (size < 24 || png_sig_cmp(bytes, 0, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
    return refuse(image, "no PNG header");
  }
  image->width = big_endian_at(bytes + 16);
  image->height = big_endian_at(bytes + 20);
  if (image->width == 0 || image->height == 0) return refuse(image, "a picture of no pixels");
  image->opaque = new (std::nothrow) std::vector<uint8_t>(bytes, bytes + size);
  return image->opaque != nullptr ? 1 : refuse(image, "out of memory");
}

int png_image_finish_read(png_image* image, const void*, void* buffer, int32_t, void*) {
  if (image->opaque == nullptr || image->format != PNG_FORMAT_RGBA) return refuse(image, "no picture to read");
  const std::vector<uint8_t>& file = file_of(image);
  const bool ok = js_decode_png(file.data(), file.size(), image->width, image->height, static_cast<uint8_t*>(buffer),
                                browser_message, sizeof browser_message) != 0;
  if (!ok) return refuse(image, browser_message);
  png_image_free(image);
  return 1;
}

void png_image_free(png_image* image) {
  delete static_cast<std::vector<uint8_t>*>(image->opaque);
  image->opaque = nullptr;
}

int png_image_write_to_memory(png_image* image, void* memory, png_alloc_size_t* memory_bytes, int, const void* buffer,
                              int32_t, const void*) {
  if (image->opaque == nullptr) {
    const std::vector<uint8_t> rgba = rgba_of(image, static_cast<const uint8_t*>(buffer));
    uint8_t* file = nullptr;
    size_t size = 0, used = 0;
    if (!js_code_bytes(static_cast<int>(codec::png), rgba.data(), rgba.size(), image->width, image->height, 0, &file,
                       &size, &used, browser_message, sizeof browser_message)) {
      return refuse(image, browser_message);
    }
    image->opaque = new (std::nothrow) std::vector<uint8_t>(file, file + size);
    std::free(file);
    if (image->opaque == nullptr) return refuse(image, "out of memory");
  }
  const std::vector<uint8_t>& file = file_of(image);
  if (memory == nullptr) {
    *memory_bytes = file.size();
    return 1;
  }
  if (*memory_bytes < file.size()) return refuse(image, "too little room for the picture");
  std::memcpy(memory, file.data(), file.size());
  *memory_bytes = file.size();
  png_image_free(image);
  return 1;
}
