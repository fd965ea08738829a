// Editing a graph must cost the same per edit whatever the graph's size: injecting, squashing
// and pruning an op look ops and tensors up by name and position and touch only their
// neighbours, never the whole op list.
//
// For 1,000, 10,000 and 100,000 ops the benchmark builds chains of generic ops (every op's output
// in NHWC), then injects an implicit permute to NCHW on every tensor (each permute goes right
// after the tensor's producer, in the middle of the op list), squashes every injected permute
// back into its producer, and prunes every tenth op of the chain. It reports the time per edit
// of each phase and, per phase, the ratio of the per-edit cost at the largest size to the smaller
// ones. The criterion: from 10,000 to 100,000 ops each edit's cost per call grows by at most
// 1.3x. An edit may cost more as a larger graph outgrows the processor's caches, but not
// otherwise with the graph's size; the ratio against 1,000 ops (a graph that stays in the
// caches) is shown for reference.
//
// To tell the two apart, the full run also edits ten graphs of 10,000 ops in turn (edit i of
// each graph, then edit i + 1): the footprint of 100,000 ops made of small graphs. An edit of the
// large graph that costs no more than one of those grows with the footprint alone, not with the
// graph's size.
//
// How it measures, so that the ratio holds still on a machine that other work shares: the sizes
// are measured in rounds, every round running each size once, in turn (the order reversed every
// other round), so that a slow spell of the machine falls on all sizes alike instead of on one.
// In a round, a size runs on as many fresh graphs as make about 100,000 ops (one graph of
// 100,000 ops, ten of 10,000, a hundred of 1,000), and each phase's time is summed over them and
// divided by its edits. A size's figure for a phase is its best round: other work on the machine
// only ever adds time, so the fastest round is the one nearest the edit's own cost (on a shared
// machine single rounds of 100,000 ops were seen at up to twice their best, those of smaller
// graphs within a tenth, so a mean or median would mostly measure the neighbours). A first round
// that is not counted brings the allocator and the caches to their working state. Growth that
// is real shows in every round, so taking the best round does not hide it.
//
//   bench_graph_edit                full run: 1,000, 10,000, 10 x 10,000 and 100,000 ops, 7 rounds
//   bench_graph_edit --quick        1,000 and 10,000 ops, 3 rounds
//   bench_graph_edit [--rounds R] N...   the given sizes only (R rounds, default 7)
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

constexpr size_t kPhases = 3;
constexpr const char* kPhaseNames[kPhases] = {"inject", "squash", "prune"};

// Time and edit count per phase, summed over the graphs of a round.
struct Phases {
  double micros[kPhases] = {};
  double edits[kPhases] = {};
  double perEdit(size_t phase) const { return micros[phase] / edits[phase]; }
};

constexpr uint32_t kOpsPerRound = 100000;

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

// Copies graphs of count ops each, edited phase by phase, the copies in turn (edit i of every
// copy, then edit i + 1); adds the times and edits to the totals. One copy is the plain case;
// several make the footprint of a larger graph out of small ones (see the head of this file).
void run(uint32_t count, uint32_t copies, Phases& totals) {
  std::vector<std::string> tensors;
  std::vector<std::string> permutes;
  for (uint32_t i = 0; i < count; ++i) {
    tensors.push_back("t_" + std::to_string(i));
    permutes.push_back(tensors.back() + ".NCHW");
  }
  std::vector<ChainGraph> built;
  for (uint32_t c = 0; c < copies; ++c) built.push_back(buildChain(count, tensors));

  const std::vector<uint32_t> order = {0, 3, 1, 2};
  auto start = Clock::now();
  for (const auto& name : tensors) {
    for (auto& b : built) b.graph->injectImplicitPermute(name, AxisFormat::NCHW, order);
  }
  totals.micros[0] += microsSince(start);
  totals.edits[0] += double(count) * copies;

  start = Clock::now();
  for (uint32_t i = 0; i < count; ++i) {
    for (auto& b : built) b.graph->squash(b.graph->getOp(permutes[i]), tensors[i], false, false);
  }
  totals.micros[1] += microsSince(start);
  totals.edits[1] += double(count) * copies;

  start = Clock::now();
  uint32_t pruned = 0;
  for (uint32_t i = 0; i < count; i += 10, ++pruned) {
    for (auto& b : built) b.graph->prune(b.chain[i], true);
  }
  totals.micros[2] += microsSince(start);
  totals.edits[2] += double(pruned) * copies;

  for (auto& b : built) {
    if (b.graph->getOps().size() != count - pruned) std::printf("unexpected op count\n");
  }
}

// A measured size: copies graphs of count ops, edited in turn.
struct Size {
  uint32_t count;
  uint32_t copies = 1;
};

// One round of a size: fresh graphs making about kOpsPerRound ops; the time per edit per phase.
Phases round(Size size) {
  Phases totals;
  const uint32_t graphs = std::max<uint32_t>(1, kOpsPerRound / (size.count * size.copies));
  for (uint32_t i = 0; i < graphs; ++i) run(size.count, size.copies, totals);
  return totals;
}

// Per size, per phase, the best time per edit over the rounds (see the head of this file).
std::vector<std::vector<double>> measure(const std::vector<Size>& sizes, uint32_t rounds) {
  std::vector<std::vector<double>> best(sizes.size(), std::vector<double>(kPhases, 1e300));
  for (const Size size : sizes) round(size);  // not counted: warms allocator and caches
  for (uint32_t r = 0; r < rounds; ++r) {
    for (size_t k = 0; k < sizes.size(); ++k) {
      const size_t i = r % 2 == 0 ? k : sizes.size() - 1 - k;
      const Phases result = round(sizes[i]);
      for (size_t phase = 0; phase < kPhases; ++phase) {
        best[i][phase] = std::min(best[i][phase], result.perEdit(phase));
      }
    }
  }
  return best;
}

// The ratios of a's per-edit costs to b's, after the label; whether all are within 1.3x.
bool printRatios(const char* label, const std::vector<double>& a, const std::vector<double>& b) {
  bool within = true;
  std::printf("%s", label);
  for (size_t phase = 0; phase < kPhases; ++phase) {
    const double ratio = a[phase] / b[phase];
    within = within && ratio <= 1.3;
    std::printf(" %s %.2fx%s", kPhaseNames[phase], ratio, phase + 1 < kPhases ? "," : "");
  }
  return within;
}

void report(const std::vector<Size>& sizes, const std::vector<std::vector<double>>& best) {
  std::printf("%16s %16s %16s %16s\n", "ops", "inject us/edit", "squash us/edit", "prune us/edit");
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string label = sizes[i].copies == 1 ? std::to_string(sizes[i].count)
                                                   : std::to_string(sizes[i].copies) + " x " +
                                                         std::to_string(sizes[i].count);
    std::printf("%16s %16.3f %16.3f %16.3f\n", label.c_str(), best[i][0], best[i][1], best[i][2]);
  }
  // The plain sizes, the largest last.
  std::vector<size_t> plain;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i].copies == 1) plain.push_back(i);
  }
  if (plain.empty()) return;
  const size_t largest = plain.back();
  const uint32_t top = sizes[largest].count;
  for (const size_t i : plain) {
    if (i == largest) continue;
    // The criterion holds between 10,000 ops and ten times as many, for every edit.
    const bool judged = sizes[i].count >= 10000 && top >= 10 * sizes[i].count;
    const std::string label = "per-edit cost, " + std::to_string(top) + " ops against " +
                              std::to_string(sizes[i].count) + " ops:";
    const bool within = printRatios(label.c_str(), best[largest], best[i]);
    std::printf("%s\n", !judged ? " (for reference)" : within ? " (within 1.3x)" : " (over 1.3x)");
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i].copies == 1 || sizes[i].count * sizes[i].copies != top) continue;
    const std::string label = "per-edit cost, " + std::to_string(top) + " ops against " +
                              std::to_string(sizes[i].copies) + " graphs of " +
                              std::to_string(sizes[i].count) + " edited in turn:";
    printRatios(label.c_str(), best[largest], best[i]);
    std::printf(" (the same footprint: growth beyond it is the graph's size)\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Size> sizes = {{1000}, {10000}, {10000, 10}, {100000}};
  uint32_t rounds = 7;
  std::vector<Size> given;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      sizes = {{1000}, {10000}};
      rounds = 3;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = static_cast<uint32_t>(std::max(1, std::atoi(argv[++i])));
    } else {
      given.push_back({static_cast<uint32_t>(std::max(10, std::atoi(argv[i])))});
    }
  }
  if (!given.empty()) sizes = given;  // sizes given, for profiling one of them
  report(sizes, measure(sizes, rounds));
  return 0;
}
