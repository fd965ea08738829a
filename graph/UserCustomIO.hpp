// The converter's custom input/output requests, kept by the graph for the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace modeltools {

// A requested quantization of a graph input or output.
struct QuantParam {
  double scale = 0.0;
  int32_t offset = 0;
  std::string type;  // the text given as "Type"
};

struct UserCustomIOEntry {
  std::string ioName;
  std::shared_ptr<std::string> dataType;   // null when not given
  std::shared_ptr<QuantParam> quantParam;  // null when not given
  bool optional = false;
};

}  // namespace modeltools
