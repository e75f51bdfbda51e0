// Writing read-back pixels as PNG files (libpng), each replaced whole: the
// picture goes to a temporary file first and is renamed into place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantorel::sim {

// 0x00RRGGBB pixels, `width` per row. Raises Exception on failure.
void WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, std::int32_t width,
              std::int32_t height);

}  // namespace vantorel::sim
