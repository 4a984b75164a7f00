// SPDX-License-Identifier: MIT
// The extended mode's files by name: a font or a palette in any format glyph13-convert reads, kept
// with everything the file holds beside them, and written back in the file's own format. The glyphs
// travel as a font of the file's size: its first glyph13::max_edit_glyphs glyphs, with their
// Unicode values; the palette as a .pal holds it (768 bytes of 0-63).
// Every function that fails gives the converter's one-line message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "glyph13/font_model.h"

// Reads the font file name into glyphs; message gets what the reading noted (lines), or the error.
// A font read through FreeType is read at pixel_size as glyph13-convert --size N reads it: the
// bitmap strike of that size, or the outlines drawn at it; --size for any other font is refused.
bool open_font_document(const char* name, glyph13::font_data& glyphs, std::string& message,
                        std::optional<long> pixel_size = std::nullopt);
bool reread_font_document(glyph13::font_data& glyphs, std::string& message);  // the same file, read again
// Writes glyphs (as reading gave them, edited) to the file in its own format; the font's glyphs
// past them stay as they were. A format that cannot be written back (raw with a layout the reading
// guessed) saves to a companion beside it, NAME.fnt or, when a file of that name is there already,
// the first free NAME.N.fnt: the font's file from then on; message then says so.
bool save_font_document(const glyph13::font_data& glyphs, std::string& message);
const std::string& font_document_name();  // the font's file, as given or as saved
std::string font_save_target();           // the file the next save writes: the font's own, or its companion
// The font's Unicode table is one of its own, beside glyphs whose codes are only places (a PSF's):
// inserting and deleting glyphs moves it with them. In the other formats a code is a character.
bool font_document_table_moves();
bool font_document_is_fnt();  // the font's file is a .fnt of the classic editor's
std::string font_document_format();  // the name of the font file's format ("bdf", "yaff"); "" without one
// A font of count blank glyphs of width x height in the format name's ending gives, to be written
// as name at its first save; false, with a message, when the file is there already or its name
// gives no font format. A PSF is PSF1 for width 8 and 256 or 512 glyphs, else PSF2; 256 glyphs get
// code page 437's Unicode table (message notes a font without one).
bool new_font_document(const char* name, int width, int height, long count, glyph13::font_data& glyphs,
                       std::string& message);

bool open_palette_document(const char* name, uint8_t* rgb, std::string& message);  // likewise
bool reread_palette_document(uint8_t* rgb, std::string& message);
bool save_palette_document(const uint8_t* rgb, std::string& message);
const std::string& palette_document_name();

void close_documents();  // forgets both files and gives their memory back
