// Editing a graph must cost the same per edit whatever the graph's size: injecting, squashing
// and pruning an op look ops and tensors up by name and position and touch only their
// neighbours, never the whole op list.
//
// For 1,000, 10,000 and 100,000 ops the benchmark builds chains of generic ops (every op's output
// in NHWC), then injects an implicit permute to NCHW on every tensor (each permute goes right
// after the tensor's producer, in the middle of the op list), squashes every injected permute
// back into its producer, and prunes every tenth op of the chain. It reports the time per edit
// of each phase (the median of runs on fresh graphs, about 300,000 edits per size) and the ratio
// of the per-edit cost at the largest size to the smallest and to the one before it. The
// criterion: from 10,000 to 100,000 ops the cost per edit grows by at most 1.3x. An edit may cost
// more as a larger graph outgrows the processor's caches, but not otherwise with the graph's size;
// the ratio against 1,000 ops (a graph that stays in the caches) is shown for reference.
//
//   bench_graph_edit           full run: 1,000, 10,000 and 100,000 ops
//   bench_graph_edit --quick   1,000 and 10,000 ops
//   bench_graph_edit N...      the given sizes only
// Reports the ratios; exits 0 either way (figures, not a test).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  double injectMicros;  // per edit
  double squashMicros;
  double pruneMicros;
  double totalMicros() const { return injectMicros + squashMicros + pruneMicros; }
};

constexpr uint32_t kOpsInAll = 100000;

struct ChainGraph {
  std::unique_ptr<IrGraph> graph = std::make_unique<IrGraph>("bench");
  std::vector<std::shared_ptr<ops::IrOp>> chain;
};

ChainGraph buildChain(uint32_t count, const std::vector<std::string>& tensors) {
  ChainGraph built;
  IrGraph& graph = *built.graph;
  graph.addTensor(std::make_shared<IrTensor>("in", std::vector<uint32_t>{1, 8, 8, 4},
                                             ZIL_DATATYPE_FLOAT_32, AxisFormat::NHWC,
                                             IR_TENSOR_TYPE_APP_WRITE, std::vector<uint32_t>{}));
  built.chain.reserve(count);
  std::string previous = "in";
  for (uint32_t i = 0; i < count; ++i) {
    built.chain.push_back(std::make_shared<ops::IrOp>("op_" + std::to_string(i), "Cast",
                                                      std::make_shared<IrAttributes>()));
    graph.addOp(built.chain.back(), {previous}, {tensors[i]}, {AxisFormat::NHWC});
    previous = tensors[i];
  }
  return built;
}

Result run(uint32_t count) {
  std::vector<std::string> tensors;
  std::vector<std::string> permutes;
  for (uint32_t i = 0; i < count; ++i) {
    tensors.push_back("t_" + std::to_string(i));
    permutes.push_back(tensors.back() + ".NCHW");
  }
  ChainGraph built = buildChain(count, tensors);
  IrGraph& graph = *built.graph;

  const std::vector<uint32_t> order = {0, 3, 1, 2};
  auto start = Clock::now();
  for (const auto& name : tensors) graph.injectImplicitPermute(name, AxisFormat::NCHW, order);
  const double injectMicros = microsSince(start);

  start = Clock::now();
  for (uint32_t i = 0; i < count; ++i) {
    graph.squash(graph.getOp(permutes[i]), tensors[i], false, false);
  }
  const double squashMicros = microsSince(start);

  start = Clock::now();
  uint32_t pruned = 0;
  for (uint32_t i = 0; i < count; i += 10, ++pruned) graph.prune(built.chain[i], true);
  const double pruneMicros = microsSince(start);

  if (graph.getOps().size() != count - pruned) std::printf("unexpected op count\n");
  return {injectMicros / count, squashMicros / count, pruneMicros / pruned};
}

// The median of several runs, so that a stray pause does not count.
Result medianRun(uint32_t count, uint32_t runs) {
  std::vector<Result> all;
  for (uint32_t repeat = 0; repeat < runs; ++repeat) all.push_back(run(count));
  const auto median = [&all](double Result::*field) {
    std::vector<double> values;
    for (const auto& r : all) values.push_back(r.*field);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  return {median(&Result::injectMicros), median(&Result::squashMicros),
          median(&Result::pruneMicros)};
}

void report(const std::vector<uint32_t>& counts, const std::vector<Result>& results) {
  std::printf("%10s %16s %16s %16s\n", "ops", "inject us/edit", "squash us/edit", "prune us/edit");
  for (size_t i = 0; i < counts.size(); ++i) {
    std::printf("%10u %16.3f %16.3f %16.3f\n", counts[i], results[i].injectMicros,
                results[i].squashMicros, results[i].pruneMicros);
  }
  for (size_t i = 0; i + 1 < counts.size(); ++i) {
    const double ratio = results.back().totalMicros() / results[i].totalMicros();
    // The criterion holds between 10,000 ops and ten times as many.
    const bool judged = counts[i] >= 10000 && counts.back() >= 10 * counts[i];
    std::printf("per-edit cost of inject + squash + prune, %u ops against %u ops: %.2fx%s\n",
                counts.back(), counts[i], ratio,
                !judged ? " (for reference)" : ratio <= 1.3 ? " (within 1.3x)" : " (over 1.3x)");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  std::vector<uint32_t> counts =
      quick ? std::vector<uint32_t>{1000, 10000} : std::vector<uint32_t>{1000, 10000, 100000};
  if (argc > 1 && !quick) {  // sizes given, for profiling one of them
    counts.clear();
    for (int i = 1; i < argc; ++i) counts.push_back(static_cast<uint32_t>(std::atoi(argv[i])));
  }
  run(counts.front());  // warm the allocator and the caches once

  std::vector<Result> results;
  for (const uint32_t count : counts) {
    results.push_back(medianRun(count, std::max<uint32_t>(3, 3 * kOpsInAll / count)));
  }
  report(counts, results);
  return 0;
}
