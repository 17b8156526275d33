// A short text built in place, without the heap: failure messages, the report, formatted numbers.
// Appending past the capacity drops the excess.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rovnice {

template <std::size_t Capacity>
class FixedText {
 public:
  constexpr FixedText() = default;
  constexpr explicit FixedText(std::string_view text) { Append(text); }

  constexpr void Append(std::string_view text) {
    const std::size_t count = std::min(text.size(), Capacity - size_);
    std::copy_n(text.data(), count, bytes_ + size_);
    size_ += count;
  }
  constexpr void Append(char c) { Append(std::string_view(&c, 1)); }
  constexpr void AppendRepeated(char c, std::size_t count) {
    for (; count > 0; --count) Append(c);
  }

  // Decimal digits of value, with "-" for a negative one.
  constexpr void AppendInteger(long long value) {
    if (value < 0) Append('-');
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    char digits[20];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) Append(digits[--count]);
  }

  // The low 32 bits of value as 8 uppercase hexadecimal digits.
  constexpr void AppendHex8(std::uint64_t value) {
    for (int shift = 28; shift >= 0; shift -= 4) Append("0123456789ABCDEF"[(value >> shift) & 15]);
  }

  constexpr std::string_view View() const { return {bytes_, size_}; }

 private:
  char bytes_[Capacity];  // only the first size_ bytes are ever read
  std::size_t size_ = 0;
};

}  // namespace rovnice
