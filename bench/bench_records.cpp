// Memory and time of the runtime records when they are asked for (IrGraph::getZilOps).
//
// Builds the chain of bench/bench_python_ops.py in C++ (repeated blocks of Reshape (to NHWC),
// Conv2d, bias add, Reshape (flatten) and MatMul, each op consuming the previous op's output, the
// constant attribute tensors made per op as Python makes them) and reports per op, for 10,000
// and 100,000 ops, the growth of the process's resident set after addOp, after validateGraph
// and after getZilOps (the graph and every op's cached record), each size in a fresh process,
// with the allocator's free pages handed back before each reading; then the time per op of a
// first getZilOps (translating and caching) and of a second one (every record a cache hit).
//
//   bench_records             10,000 and 100,000 ops
//   bench_records --quick     1,000 ops
//   bench_records --memory N  one reading of N ops, in this process (used by the runs above)
// Figures only; exits 0.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ops/conv/Conv2dOps.hpp"
#include "ops/elementwise/ElementwiseBinaryOp.hpp"
#include "ops/layout/ReshapeOp.hpp"
#include "ops/matrix/MatMulOp.hpp"

namespace {

using namespace modeltools;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFlat = 32;  // the feature map [1, 4, 4, 2] between blocks, flattened

template <typename T>
std::shared_ptr<IrStaticTensor> constant(const std::string& name, std::vector<uint32_t> dims,
                                         const std::vector<T>& values, Zil_DataType_t dataType) {
  return std::make_shared<IrStaticTensor>(name, dims,
                                          static_cast<uint32_t>(values.size() * sizeof(T)),
                                          values.data(), dataType);
}

std::unique_ptr<IrGraph> newGraph() {
  auto graph = std::make_unique<IrGraph>("chain");
  graph->addTensor(std::make_shared<IrTensor>("x", std::vector<uint32_t>{1, kFlat},
                                              ZIL_DATATYPE_FLOAT_32, AxisFormat::NOT_YET_DEFINED,
                                              IR_TENSOR_TYPE_APP_WRITE, std::vector<uint32_t>{}));
  graph->addTensor(constant("conv_w", {3, 3, 2, 2}, std::vector<float>(36, 0.1f),
                            ZIL_DATATYPE_FLOAT_32));
  graph->addTensor(constant("bias", {2}, std::vector<float>(2, 0.0f), ZIL_DATATYPE_FLOAT_32));
  std::vector<float> eye(kFlat * kFlat, 0.0f);
  for (uint32_t i = 0; i < kFlat; ++i) eye[i * kFlat + i] = 1.0f;
  graph->addTensor(constant("fc_w", {kFlat, kFlat}, eye, ZIL_DATATYPE_FLOAT_32));
  return graph;
}

void addChain(IrGraph& graph, uint32_t count) {
  constexpr auto kSupplemental = IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL;
  std::string previous = "x";
  for (uint32_t i = 0; i < count; ++i) {
    auto attrs = std::make_shared<IrAttributes>();
    const std::string name = "op" + std::to_string(i);
    std::shared_ptr<ops::IrOp> op;
    std::vector<std::string> inputs = {previous};
    switch (i % 5) {
      case 0:
        attrs->add("shape", constant<int32_t>("s" + std::to_string(i), {4}, {1, 4, 4, 2},
                                              ZIL_DATATYPE_INT_32),
                   kSupplemental);
        op = std::make_shared<ops::ReshapeOp>(name, attrs);
        break;
      case 1:
        attrs->add("stride", constant<uint32_t>("stride", {2}, {1, 1}, ZIL_DATATYPE_UINT_32));
        attrs->add("pad_amount",
                   constant<uint32_t>("pad", {2, 2}, {1, 1, 1, 1}, ZIL_DATATYPE_UINT_32));
        op = std::make_shared<ops::Conv2dOp>(name, attrs);
        inputs.push_back("conv_w");
        break;
      case 2:
        attrs->add<uint32_t>("operation", 0);  // add
        op = std::make_shared<ops::ElementwiseBinaryOp>(name, attrs);
        inputs.push_back("bias");
        break;
      case 3:
        attrs->add("shape", constant<int32_t>("s" + std::to_string(i), {2}, {1, -1},
                                              ZIL_DATATYPE_INT_32),
                   kSupplemental);
        op = std::make_shared<ops::ReshapeOp>(name, attrs);
        break;
      default:
        op = std::make_shared<ops::MatMulOp>(name, attrs);
        inputs.push_back("fc_w");
        break;
    }
    previous = "t" + std::to_string(i);
    graph.addOp(op, inputs, {previous});
  }
}

// The resident set in bytes, after the allocator has handed its free pages back.
double residentBytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  double size = 0;
  double resident = 0;
  statm >> size >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// KB per op after addOp, validateGraph and getZilOps.
void measureMemory(uint32_t count) {
  newGraph()->validateGraph();  // first-use costs (validators, tables) come first
  auto graph = newGraph();
  const double base = residentBytes();
  addChain(*graph, count);
  const double added = residentBytes();
  graph->validateGraph();
  const double validated = residentBytes();
  const auto records = graph->getZilOps();
  const double cached = residentBytes();
  if (records.size() != count) std::printf("unexpected record count\n");
  for (const double reading : {added, validated, cached}) {
    std::printf("%.3f ", (reading - base) / count / 1024.0);
  }
  std::printf("\n");
}

double microsPerOp(Clock::time_point start, uint32_t count) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--memory") == 0) {
    measureMemory(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    return 0;
  }
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::vector<uint32_t> counts =
      quick ? std::vector<uint32_t>{1000} : std::vector<uint32_t>{10000, 100000};

  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string self = length > 0 ? std::string(path, static_cast<size_t>(length)) : argv[0];
  std::printf("%10s %16s %22s %18s   (KB per op, each size in a fresh process)\n", "ops",
              "after addOp", "after validateGraph", "after getZilOps");
  for (const uint32_t count : counts) {
    const std::string command = "'" + self + "' --memory " + std::to_string(count);
    std::FILE* pipe = popen(command.c_str(), "r");
    double readings[3] = {};
    const bool read = pipe != nullptr && std::fscanf(pipe, "%lf %lf %lf", &readings[0],
                                                     &readings[1], &readings[2]) == 3;
    if (pipe != nullptr) pclose(pipe);
    if (!read) {
      std::printf("%10u (no reading)\n", count);
      continue;
    }
    std::printf("%10u %13.2f KB %19.2f KB %15.2f KB\n", count, readings[0], readings[1],
                readings[2]);
  }

  std::printf("\n%10s %22s %22s   (us per op, best of three)\n", "ops", "first getZilOps",
              "second getZilOps");
  for (const uint32_t count : counts) {
    double first = 1e9;
    double second = 1e9;
    for (int round = 0; round < 3; ++round) {
      auto graph = newGraph();
      addChain(*graph, count);
      auto start = Clock::now();
      graph->getZilOps();
      first = std::min(first, microsPerOp(start, count));
      start = Clock::now();
      graph->getZilOps();
      second = std::min(second, microsPerOp(start, count));
    }
    std::printf("%10u %22.3f %22.3f\n", count, first, second);
  }
  return 0;
}
