// Building and validating graphs must cost the same per op whatever the graph's size: adding an
// op, finding ops and tensors and validating an op never walk the whole graph.
//
// For 1,000, 10,000 and 100,000 ops the benchmark builds a graph through addOp by names (generic
// ops of the runtime type "Cast", each reading the previous op's output and, every tenth op, a
// graph input, so that tensors gain several consumers), then validates it with validateGraph,
// and also inserts a few ops at the front and looks every op's position up. It reports the time
// per op of each phase and the ratio of the per-op cost at the largest size to the smallest.
//
//   bench_graph           full run: 1,000, 10,000 and 100,000 ops
//   bench_graph --quick   1,000 and 10,000 ops, for the test suite
// Reports the ratios and exits 0 either way: figures, not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graph/IrGraph.hpp"
#include "ir/IrAttributes.hpp"
#include "ops/IrOp.hpp"

namespace {

using namespace modeltools;
using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Result {
  double addMicrosPerOp;
  double validateMicrosPerOp;
  double lookupMicrosPerOp;
};

Result run(uint32_t count) {
  IrGraph graph("bench");
  graph.addTensor(std::make_shared<IrTensor>("in", std::vector<uint32_t>{1, 8},
                                             ZIL_DATATYPE_FLOAT_32, AxisFormat::NF,
                                             IR_TENSOR_TYPE_APP_WRITE, std::vector<uint32_t>{}));
  std::vector<std::shared_ptr<ops::IrOp>> ops;
  ops.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ops.push_back(std::make_shared<ops::IrOp>("cast_" + std::to_string(i), "Cast",
                                              std::make_shared<IrAttributes>()));
  }

  auto start = Clock::now();
  std::string previous = "in";
  for (uint32_t i = 0; i < count; ++i) {
    std::string output = "t_" + std::to_string(i);
    graph.addOp(ops[i], {i % 10 == 9 ? std::string("in") : previous}, {output});
    previous = std::move(output);
  }
  const double addMicros = microsSince(start);

  start = Clock::now();
  graph.validateGraph();
  const double validateMicros = microsSince(start);

  start = Clock::now();
  uint64_t positions = 0;
  for (const auto& op : ops) positions += graph.getOpIndex(op);
  for (uint32_t i = 0; i < 20; ++i) {
    graph.addOp(std::make_shared<ops::IrOp>("front_" + std::to_string(i), "Cast",
                                            std::make_shared<IrAttributes>()),
                {"in"}, {"front_out_" + std::to_string(i)}, {}, 0);
  }
  positions += graph.getOpIndex(ops.back());
  const double lookupMicros = microsSince(start);
  if (positions == 0) std::printf("unexpected positions\n");

  return {addMicros / count, validateMicros / count, lookupMicros / count};
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::vector<uint32_t> counts =
      quick ? std::vector<uint32_t>{1000, 10000} : std::vector<uint32_t>{1000, 10000, 100000};
  run(counts.front());  // warm the allocator and the caches once

  std::printf("%10s %14s %18s %16s\n", "ops", "addOp us/op", "validate us/op", "lookup us/op");
  std::vector<Result> results;
  for (const uint32_t count : counts) {
    // Best of three runs, so that a stray pause does not count.
    Result best = run(count);
    for (int repeat = 0; repeat < 2; ++repeat) {
      const Result r = run(count);
      best.addMicrosPerOp = std::min(best.addMicrosPerOp, r.addMicrosPerOp);
      best.validateMicrosPerOp = std::min(best.validateMicrosPerOp, r.validateMicrosPerOp);
      best.lookupMicrosPerOp = std::min(best.lookupMicrosPerOp, r.lookupMicrosPerOp);
    }
    results.push_back(best);
    std::printf("%10u %14.3f %18.3f %16.3f\n", count, best.addMicrosPerOp, best.validateMicrosPerOp,
                best.lookupMicrosPerOp);
  }
  const double smallest = results.front().addMicrosPerOp + results.front().validateMicrosPerOp;
  const double largest = results.back().addMicrosPerOp + results.back().validateMicrosPerOp;
  const double ratio = largest / smallest;
  std::printf("per-op cost of building and validating, %u ops against %u ops: %.2fx\n",
              counts.back(), counts.front(), ratio);
  return 0;
}
