// Bounded copies of C strings and memory.
#pragma once

#include <cstddef>

namespace zil::os {

// Copies at most size - 1 characters and terminates dst when size > 0 (nothing is written
// when size is 0); returns the full length of src.
size_t boundedStrcpy(char* dst, const char* src, size_t size);
// Appends src to the text in dst, keeping the whole within size bytes with a terminator;
// returns strlen(dst) + strlen(src). When dst holds no terminator within size, writes nothing
// and returns size + strlen(src).
size_t boundedStrcat(char* dst, const char* src, size_t size);
// Copies min(dstSize, srcSize) bytes and returns the count; 0 for a null pointer or size.
size_t boundedMemcpy(void* dst, size_t dstSize, const void* src, size_t srcSize);
char* duplicateString(const char* text, size_t maxLength);
char* tokenizeString(char* text, const char* delimiters, char** savePointer);

}  // namespace zil::os
