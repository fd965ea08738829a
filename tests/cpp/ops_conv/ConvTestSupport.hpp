// Readers of translated records and a maker of file-backed attribute tensors, shared by the tests
// of the convolution-family and spatial op classes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrStaticTensor.hpp"
#include "ops_main/OpsMainSupport.hpp"
#include "zil/ZilOpConfigRecords.hpp"

namespace ops_conv_test {

using ops_main_test::Dims;

inline std::vector<std::string> paramNames(const Zil_OpConfig_t* config) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < config->numParams; ++i) names.emplace_back(config->params[i].name);
  return names;
}

inline const Zil_Param_t* param(const Zil_OpConfig_t* config, const std::string& name) {
  for (uint32_t i = 0; i < config->numParams; ++i) {
    if (name == config->params[i].name) return &config->params[i];
  }
  return nullptr;
}

// A UINT_32 constant of the dims whose values lie in a temporary file, not yet loaded. The file
// is removed when the returned holder goes.
struct FileBackedWords {
  std::string path;
  std::shared_ptr<modeltools::IrStaticTensor> tensor;

  FileBackedWords(const std::string& name, const Dims& dims, const std::vector<uint32_t>& values)
      : path(::testing::TempDir() + "ops_conv_" + name + ".bin") {
    {
      std::ofstream file(path, std::ios::binary);
      file.write(reinterpret_cast<const char*>(values.data()),
                 static_cast<std::streamsize>(values.size() * sizeof(uint32_t)));
    }
    const auto bytes = static_cast<uint32_t>(values.size() * sizeof(uint32_t));
    modeltools::ExternalDataInfo info{
        path, 0, bytes, {dims.begin(), dims.end()}, ZIL_DATATYPE_UINT_32};
    tensor = std::make_shared<modeltools::IrStaticTensor>(
        name, dims, bytes, info, ZIL_DATATYPE_UINT_32, ZIL_DATATYPE_UINT_32, false,
        modeltools::IrQuantizationInfo(), modeltools::AxisFormat::NOT_YET_DEFINED,
        modeltools::AxisFormat::NOT_YET_DEFINED, false, Dims{}, nullptr);
  }
  ~FileBackedWords() { std::remove(path.c_str()); }
  FileBackedWords(const FileBackedWords&) = delete;
  FileBackedWords& operator=(const FileBackedWords&) = delete;
};

}  // namespace ops_conv_test
