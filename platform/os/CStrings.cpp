/*
 * Provides bounded string and memory copies and thin wrappers over strndup and strtok_r. The
 * string copies return the length they tried to produce, so a result at or above size tells the
 * caller the text was cut.
 */
#include "platform/os/CStrings.hpp"

#include <algorithm>
#include <cstring>

namespace zil::os {

size_t boundedStrcpy(char* dst, const char* src, size_t size) {
  const size_t length = std::strlen(src);
  if (size > 0) {
    // Example: src "hello" with size 4 copies "hel" and returns 5.
    const size_t count = std::min(length, size - 1);
    std::memcpy(dst, src, count);
    dst[count] = '\0';
  }
  return length;
}

size_t boundedStrcat(char* dst, const char* src, size_t size) {
  const size_t sourceLength = std::strlen(src);
  // strnlen stops at size, so a dst with no terminator inside the buffer is never read past its
  // end.
  const size_t destinationLength = ::strnlen(dst, size);
  if (destinationLength == size) return size + sourceLength;
  // Example: dst "ab", size 5, src "cdef": count is min(4, 2) = 2, which gives "abcd" and a result
  // of 6.
  const size_t count = std::min(sourceLength, size - destinationLength - 1);
  std::memcpy(dst + destinationLength, src, count);
  dst[destinationLength + count] = '\0';
  return destinationLength + sourceLength;
}

size_t boundedMemcpy(void* dst, size_t dstSize, const void* src, size_t srcSize) {
  if (dst == nullptr || src == nullptr || dstSize == 0 || srcSize == 0) return 0;
  const size_t count = std::min(dstSize, srcSize);
  std::memcpy(dst, src, count);
  return count;
}

// strndup copies at most maxLength characters, always adds a terminator and returns malloc memory
// that the caller frees.
char* duplicateString(const char* text, size_t maxLength) { return ::strndup(text, maxLength); }

char* tokenizeString(char* text, const char* delimiters, char** savePointer) {
  return ::strtok_r(text, delimiters, savePointer);
}

}  // namespace zil::os
