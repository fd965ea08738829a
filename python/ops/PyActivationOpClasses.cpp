// Rows of the unary, neuron, softmax, random and rotary-embedding op classes.
#include "ops/elementwise/ElementwiseUnaryOp.hpp"
#include "ops/elementwise/NeuronOps.hpp"
#include "ops/elementwise/RandomOps.hpp"
#include "ops/elementwise/SoftmaxOps.hpp"
#include "python/ops/OpClassBinding.hpp"

namespace modeltools::irgraph_wrapper_api {

namespace {
namespace activation_classes {

using namespace ops;

// A float property that reads 0.0 when its key is absent.
constexpr PropertySpec zeroWhenAbsent(const char* name, IrAttrUsageType usage) {
  // Designated initialisers leave tensorName and readsFirst null, so only the absent value and
  // usage differ from a plain name.
  return PropertySpec{.name = name, .usage = usage, .hasAbsentValue = true, .absentValue = 0.0};
}
// Usage only matters when a setter creates a key the op does not yet hold; an existing key keeps
// its own usage.
constexpr auto kCore = IrAttrUsageType::IR_ATTR_USAGE_CORE;
constexpr auto kLegacy = IrAttrUsageType::IR_ATTR_USAGE_LEGACY;

// Exposes the op's extractNeuronType method to Python as extract_neuron_type.
constexpr auto kElementwiseNeuronMethods =
    std::make_tuple(method("extract_neuron_type", &ElementwiseNeuronOp::extractNeuronType));
// These floats have no absent value, so reading a key the op lacks goes straight to readScalar.
constexpr auto kElementwiseNeuronProperties =
    std::make_tuple(prop<GetUint32, SetUint32>("operation"), prop<GetFloat, SetFloat>("alpha"),
                    prop<GetFloat, SetFloat>("beta"), prop<GetFloat, SetFloat>("min_value"),
                    prop<GetFloat, SetFloat>("max_value"), prop<GetFloat, SetFloat>("threshold"));

// eltwise_type has no setter; operation is read-write.
constexpr auto kUnaryProperties =
    std::make_tuple(prop<GetStr>("eltwise_type"), prop<GetUint32, SetUint32>("operation"));

// Both flags are read and written as bools.
constexpr auto kIsInfProperties = std::make_tuple(prop<GetBool, SetBool>("detect_negative"),
                                                  prop<GetBool, SetBool>("detect_positive"));

constexpr auto kNeuronMethods =
    std::make_tuple(method("extract_neuron_type", &NeuronOp::extractNeuronType));
// alpha and beta are created with LEGACY usage, min_value and max_value with CORE; all four read
// 0.0 when absent.
constexpr auto kNeuronProperties = std::make_tuple(
    prop<GetStr>("neuron_type"), prop<GetFloat, SetFloat>(zeroWhenAbsent("alpha", kLegacy)),
    prop<GetFloat, SetFloat>(zeroWhenAbsent("min_value", kCore)),
    prop<GetFloat, SetFloat>(zeroWhenAbsent("max_value", kCore)),
    prop<GetFloat, SetFloat>(zeroWhenAbsent("beta", kLegacy)));

// axis uses the index kinds, so its stored type follows the op's canonicalisation; the tuple is
// shared by the LogSoftmaxOp and SoftmaxOp rows.
constexpr auto kSoftmaxProperties =
    std::make_tuple(prop<GetIndex, SetIndex>("axis"), prop<GetFloat, SetFloat>("beta"));

// mode is read and written as uint32.
constexpr auto kMaskedSoftmaxProperties = std::make_tuple(prop<GetUint32, SetUint32>("mode"));

// All three are read-only floats, seed included.
constexpr auto kUniformProperties =
    std::make_tuple(prop<GetFloat>("low"), prop<GetFloat>("high"), prop<GetFloat>("seed"));

// dtype reads as a string.
constexpr auto kNormalProperties =
    std::make_tuple(prop<GetFloat>("mean"), prop<GetFloat>("scale"), prop<GetStr>("dtype"));

// rotary_embedding_dim reads 0 when absent; with no setter, its default CORE usage is never
// written.
constexpr auto kRotaryProperties = std::make_tuple(
    prop<GetBool>("interleaved"),
    prop<GetUint32>(
        PropertySpec{.name = "rotary_embedding_dim", .hasAbsentValue = true, .absentValue = 0.0}));

// Each row gives the op type, its bases, its constructors, then method and property tuples;
// kNoRows fills the method slot when only properties follow, and rows ending after Inits bind
// neither.
constexpr OpClassRow kRows[] = {
    opClassRow<ElementwiseNeuronOp, Bases<IrOp>, Inits<StandardInit>, kElementwiseNeuronMethods,
               kElementwiseNeuronProperties>("ElementwiseNeuronOp",
                                             "Class for representing a ElementwiseNeuronOp"),
    opClassRow<ElementwiseUnaryOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kUnaryProperties>(
        "ElementwiseUnaryOp", "Class for representing a ElementwiseUnaryOp"),
    opClassRow<ErfOp, Bases<IrOp>, Inits<StandardInit>>("ErfOp", "Class for representing an ErfOp"),
    opClassRow<IsInfOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kIsInfProperties>(
        "IsInfOp", "Class for representing an IsInfOp"),
    opClassRow<IsNanOp, Bases<IrOp>, Inits<StandardInit>>("IsNanOp",
                                                          "Class for representing an IsNanOp"),
    opClassRow<LogitOp, Bases<IrOp>, Inits<StandardInit>>("LogitOp",
                                                          "Class for representing a LogitOp"),
    opClassRow<LogSoftmaxOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kSoftmaxProperties>(
        "LogSoftmaxOp", "Class for representing a LogSoftmaxOp"),
    opClassRow<MaskedSoftmaxOp, Bases<IrOp>, Inits<StandardInit>, kNoRows,
               kMaskedSoftmaxProperties>("MaskedSoftmaxOp",
                                         "Class for representing a MaskedSoftmaxOp"),
    opClassRow<NeuronOp, Bases<IrOp>, Inits<StandardInit>, kNeuronMethods, kNeuronProperties>(
        "NeuronOp", "Class for representing a NeuronOp"),
    opClassRow<PreluOp, Bases<IrOp>, Inits<StandardInit>>("PreluOp",
                                                          "Class for representing a PreluOp"),
    opClassRow<RandomUniformLikeOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kUniformProperties>(
        "RandomUniformLikeOp", "Class for representing an RandomUniformLikeOp"),
    opClassRow<RandomNormalLikeOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kNormalProperties>(
        "RandomNormalLikeOp", "Class for representing an RandomNormalLikeOp"),
    opClassRow<RotaryEmbeddingOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kRotaryProperties>(
        "RotaryEmbeddingOp", "Class for representing a RotaryEmbeddingOp"),
    opClassRow<SoftmaxOp, Bases<IrOp>, Inits<StandardInit>, kNoRows, kSoftmaxProperties>(
        "SoftmaxOp", "Class for representing a SoftmaxOp"),
};

// Built from kRows during static initialisation of this translation unit.
const OpClassFamily family(kRows);

}  // namespace activation_classes
}  // namespace

}  // namespace modeltools::irgraph_wrapper_api
