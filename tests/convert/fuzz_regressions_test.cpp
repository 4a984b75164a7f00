// glyph13-convert's readers on every input a fuzz target found a problem with and on their seed
// corpus, through the very checks the fuzz targets make (fuzz/convert_checks.h).
#include "../../fuzz/convert_checks.h"
#include "../../fuzz/regression_inputs.h"
#include "convert_support.h"

namespace {

using reader_check = std::string (*)(const uint8_t* data, size_t size);

struct family {
  const char* target;
  reader_check check;
};

constexpr family families[] = {
    {"convert_psf_fuzz", convert_checks::check_psf},         {"convert_gzip_fuzz", convert_checks::check_gzip},
    {"convert_bdf_fuzz", convert_checks::check_bdf},         {"convert_png_fuzz", convert_checks::check_png},
    {"convert_raw_fuzz", convert_checks::check_raw},         {"convert_text_fuzz", convert_checks::check_text},
    {"convert_header_fuzz", convert_checks::check_header},   {"convert_palette_fuzz", convert_checks::check_palette},
    {"convert_probe_fuzz", convert_checks::check_probe}};

class convert_fuzz_regressions : public convert_test::in_folder {};

TEST_F(convert_fuzz_regressions, every_reader_family_takes_its_inputs) {
  for (const family& f : families) {
    const std::vector<std::filesystem::path> files = regression_inputs::inputs_of(f.target);
    EXPECT_FALSE(files.empty()) << "no inputs for " << f.target;
    for (const std::filesystem::path& file : files) {
      const convert_test::bytes input = convert_test::file_bytes(file);
      EXPECT_EQ(f.check(input.data(), input.size()), "") << file;
    }
  }
}

}  // namespace
