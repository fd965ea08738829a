// Shared helpers of the tensor tests: byte views, float bit patterns and temporary data files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "ir/IrStaticTensor.hpp"
#include "ir_shapes/ExpectThrow.hpp"

namespace tensor_test {

using namespace modeltools;

template <typename T>
std::vector<uint8_t> bytesOf(const std::vector<T>& values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

inline std::vector<uint8_t> bytesOf(std::span<const uint8_t> view) {
  return {view.begin(), view.end()};
}

inline std::vector<uint16_t> halvesOf(std::span<const uint8_t> view) {
  std::vector<uint16_t> halves(view.size() / 2);
  if (!halves.empty()) std::memcpy(halves.data(), view.data(), halves.size() * 2);
  return halves;
}

// A directory of its own under the system's temporary directory, removed with the fixture.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("ir_tensors_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Writes bytes to a new file in the directory and returns its path.
  std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string pathOf(const std::string& name) const { return (dir_ / name).string(); }

  // An external FLOAT_32-style static tensor of the given data type reading info's range.
  static std::shared_ptr<IrStaticTensor> externalTensor(const std::string& name,
                                                        const ExternalDataInfo& info,
                                                        Zil_DataType_t dataType,
                                                        uint32_t dataSize) {
    std::vector<uint32_t> dims(info.dims.begin(), info.dims.end());
    return std::make_shared<IrStaticTensor>(name, dims, dataSize, info, dataType, dataType, false,
                                            IrQuantizationInfo(), AxisFormat::NOT_YET_DEFINED,
                                            AxisFormat::NOT_YET_DEFINED, false,
                                            std::vector<uint32_t>{}, nullptr);
  }

  std::filesystem::path dir_;
};

}  // namespace tensor_test
