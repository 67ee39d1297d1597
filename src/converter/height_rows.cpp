// Made rows a block at a time.
#include "converter/height_rows.h"

#include <algorithm>
#include <cstddef>

#include "converter/height_maker.h"

namespace {

// The rows of a block: some 32 KiB of heights, one row at least.
constexpr std::size_t kBlockHeights = std::size_t{32} << 10 >> 1;

}  // namespace

const std::uint16_t* HeightRowReader::row(int i) {
  if (heights_.rows)
    return heights_.rows[i];
  const std::size_t width = static_cast<std::size_t>(std::max(heights_.cols, 0));
  if (i < first_ || i >= first_ + count_) {
    const int per_block =
        static_cast<int>(std::max<std::size_t>(1, kBlockHeights / std::max<std::size_t>(width, 1)));
    // Onward from the first row or one after the block, back from another.
    const bool onward = count_ == 0 ? i == 0 : i >= first_ + count_;
    first_ = onward ? i : std::max(0, i - per_block + 1);
    count_ = onward ? std::min(per_block, heights_.row_count - i) : i - first_ + 1;
    block_.resize(static_cast<std::size_t>(count_) * width);
    heights_.maker->make(first_, count_, block_.data());
  }
  return block_.data() + static_cast<std::size_t>(i - first_) * width;
}
