// The row writer of the scaled draw: one source row gathered through a column
// map and written to every destination row that shows it, straight from
// registers, so that each output pixel costs one store and nothing is read back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Colors.h"

namespace vantorel {

// For each of `rows` rows starting at `to`, `stride` pixels apart:
// row[i] = from[map[i]] for i < count. The rows do not overlap `from` or `map`.
void GatherRows(TPixel* to, std::ptrdiff_t stride, std::int64_t rows, const TPixel* from, const std::int32_t* map,
                std::size_t count);

}  // namespace vantorel
