// Every way of replacing a constant tensor's data, as one table for the tests of the tensors and of
// the records lent their data.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ir/IrStaticTensor.hpp"

namespace tensor_test {

struct DataReplacement {
  const char* what;
  // Replaces the 32 bytes of data of a tensor by the 32 bytes of eight words (the shorter copy:
  // by the first 8 bytes).
  std::function<void(modeltools::IrStaticTensor&, const std::vector<uint32_t>&)> apply;
  // The bytes are written into the tensor's own buffer: its data pointer and size stay.
  bool inSameBuffer;
};

inline std::unique_ptr<uint8_t[]> bufferOf(const std::vector<uint32_t>& words) {
  auto buffer = std::make_unique<uint8_t[]>(words.size() * sizeof(uint32_t));
  std::memcpy(buffer.get(), words.data(), words.size() * sizeof(uint32_t));
  return buffer;
}

inline const std::vector<DataReplacement>& dataReplacements() {
  using modeltools::IrStaticTensor;
  using Words = std::vector<uint32_t>;
  static const std::vector<DataReplacement> replacements = {
      {"copyData", [](IrStaticTensor& t, const Words& w) { t.copyData(w.data(), 32); }, false},
      {"copyData, shorter (in place)",
       [](IrStaticTensor& t, const Words& w) { t.copyData(w.data(), 8); }, false},
      {"setData", [](IrStaticTensor& t, const Words& w) { t.setData(bufferOf(w)); }, false},
      {"updateData, handed over",
       [](IrStaticTensor& t, const Words& w) { t.updateData(bufferOf(w).release(), 32, true); },
       false},
      {"updateData, copied",
       [](IrStaticTensor& t, const Words& w) { t.updateData(w.data(), 32, false); }, true},
  };
  return replacements;
}

}  // namespace tensor_test
