// Creating constant tensors whose data stay in an external file must read no file bytes, and
// the memory they take must grow with the number of tensors, not with the size of their data.
//
// For each tensor count and range size the benchmark creates that many external-data tensors
// over a sparse file and reports the file bytes read (/proc/self/io "rchar", less the cost of
// reading that file itself, which may vary by a byte or two), the heap growth per tensor
// (mallinfo2) and the time per tensor. Afterwards one tensor is loaded to show that the read
// counter does see file reads.
//
//   bench_external_tensors           full run: 1000 and 10000 tensors of 1 KiB and 1 MiB ranges
//   bench_external_tensors --quick   small run for the test suite; exits 1 when a check fails
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ir/IrStaticTensor.hpp"

namespace {

using namespace modeltools;

constexpr uint64_t kCounterNoise = 16;

uint64_t readCharCount() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

uint64_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Result {
  uint64_t fileBytesRead;
  double heapBytesPerTensor;
  double microsPerTensor;
};

Result createTensors(const std::string& path, uint32_t count, uint32_t rangeBytes,
                     uint64_t fileBytes, uint64_t probeCost,
                     std::vector<std::shared_ptr<IrStaticTensor>>& tensors) {
  tensors.clear();
  tensors.reserve(count);
  const uint64_t slots = fileBytes / rangeBytes;
  const uint64_t heapBefore = heapInUse();
  const uint64_t readBefore = readCharCount();
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t i = 0; i < count; ++i) {
    const ExternalDataInfo info{
        path, (i % slots) * rangeBytes, rangeBytes, {rangeBytes / 4}, ZIL_DATATYPE_FLOAT_32};
    tensors.push_back(std::make_shared<IrStaticTensor>(
        "weight_" + std::to_string(i), std::vector<uint32_t>{rangeBytes / 4}, rangeBytes, info,
        ZIL_DATATYPE_FLOAT_32, ZIL_DATATYPE_FLOAT_32, true, IrQuantizationInfo(), AxisFormat::ANY,
        AxisFormat::ANY, false, std::vector<uint32_t>{}, nullptr));
  }
  const auto stop = std::chrono::steady_clock::now();
  const uint64_t readAfter = readCharCount();
  const uint64_t heapAfter = heapInUse();
  const double micros = std::chrono::duration<double, std::micro>(stop - start).count();
  const uint64_t delta = readAfter - readBefore;
  return {delta > probeCost ? delta - probeCost : 0,
          (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / count,
          micros / count};
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::vector<uint32_t> counts =
      quick ? std::vector<uint32_t>{200, 2000} : std::vector<uint32_t>{1000, 10000};
  const std::vector<uint32_t> rangeSizes =
      quick ? std::vector<uint32_t>{1024, 64 * 1024} : std::vector<uint32_t>{1024, 1024 * 1024};
  const uint64_t fileBytes = uint64_t{64} * rangeSizes.back();

  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("bench_external_tensors_" + std::to_string(::getpid()));
  { std::ofstream create(path, std::ios::binary); }
  std::filesystem::resize_file(path, fileBytes);  // sparse: takes no disk space

  // What reading the counter itself adds to it.
  const uint64_t first = readCharCount();
  const uint64_t probeCost = readCharCount() - first;

  bool ok = true;
  std::vector<std::shared_ptr<IrStaticTensor>> tensors;
  std::printf("%10s %12s %16s %18s %14s\n", "tensors", "range bytes", "file bytes read",
              "heap bytes/tensor", "us/tensor");
  for (uint32_t count : counts) {
    for (uint32_t rangeBytes : rangeSizes) {
      const Result r =
          createTensors(path.string(), count, rangeBytes, fileBytes, probeCost, tensors);
      std::printf("%10u %12u %16llu %18.1f %14.3f\n", count, rangeBytes,
                  static_cast<unsigned long long>(r.fileBytesRead), r.heapBytesPerTensor,
                  r.microsPerTensor);
      // Reading even one range would show its full size (1 KiB at least); the counter's own
      // text may grow by a digit between two probes. An unloaded tensor costs a small, fixed
      // record, a loaded one its full range.
      if (r.fileBytesRead > kCounterNoise || r.heapBytesPerTensor > 4096) ok = false;
    }
  }

  const uint64_t before = readCharCount();
  tensors.front()->ensureData();
  const uint64_t loaded = readCharCount() - before - probeCost;
  std::printf("loading one tensor of %u bytes read %llu file bytes\n",
              tensors.front()->getDataSize(), static_cast<unsigned long long>(loaded));
  if (loaded < tensors.front()->getDataSize()) ok = false;

  tensors.clear();
  std::filesystem::remove(path);
  std::printf("%s\n", ok ? "OK" : "FAILED");
  return ok ? 0 : 1;
}
