#include "translator/IrZilTranslator.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

#include "ir/IrAttributes.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ops/ColorTransformEncodings.hpp"
#include "ops/IrOp.hpp"
#include "ops/OpToolkit.hpp"
#include "ops/conv/PoolOps.hpp"
#include "translator/AttributeConversion.hpp"

namespace modeltools {

// ---- Cache entries ----

// What a tensor record points at besides the tensor's data.
struct IrZilTranslator::TensorStore {
  // What few records keep, out of line: the quantization's storage, and the owner of the
  // constant data a record kept in the caches was lent (so that it stays readable after the
  // tensor's data are replaced). Made only when there is any.
  struct Kept {
    QuantStorage quant;
    IrStaticTensor::KeepAlive dataOwner;
  };

  Kept& kept() {
    if (!rare) rare = std::make_unique<Kept>();
    return *rare;
  }

  // The translated tensor, kept alive: identity of the entry and owner of lent constant data.
  std::shared_ptr<IrTensor> tensor;
  std::string name;
  // The dimensions in place up to kShortRank, else out of line; the dynamic flags (when the
  // shape keeps any) out of line.
  static constexpr std::size_t kShortRank = 4;
  uint32_t shortDims[kShortRank] = {};
  std::unique_ptr<uint32_t[]> longDims;
  std::unique_ptr<uint8_t[]> dynamicFlags;
  std::unique_ptr<Kept> rare;
};

struct IrZilTranslator::TranslatedTensor : TensorStore {
  Zil_Tensor_t record;
  // Cached op entries that copied this record; pruned of expired ones as it grows.
  std::vector<std::weak_ptr<TranslatedOp>> dependentOps;
  std::size_t pruneMark = 0;

  TranslatedTensor() { std::memset(&record, 0, sizeof record); }
  ~TranslatedTensor() { releaseQuantizeParams(record.quantizeParams); }
  TranslatedTensor(const TranslatedTensor&) = delete;
  TranslatedTensor& operator=(const TranslatedTensor&) = delete;

  void addDependent(const std::shared_ptr<TranslatedOp>& op) {
    if (dependentOps.size() >= 2 * pruneMark + 8) {
      std::erase_if(dependentOps, [](const auto& weak) { return weak.expired(); });
      pruneMark = dependentOps.size();
    }
    dependentOps.push_back(op);
  }
};

namespace {

// A zero-filled array of n records (null for none); written in place afterwards (padding stays
// zero).
template <typename Record>
std::unique_ptr<Record[]> zeroFilledArray(std::size_t n) {
  if (n == 0) return nullptr;
  auto records = std::make_unique_for_overwrite<Record[]>(n);
  std::memset(static_cast<void*>(records.get()), 0, n * sizeof(Record));
  return records;
}

}  // namespace

namespace {

// Whether a record lent data (and size) of the constant still shows the constant's data: the
// constant's data pointer and size are unchanged (IrStaticTensor::currentData). A record lent no
// data always does.
bool showsCurrentData(const IrStaticTensor& tensor, const void* data, uint32_t size) {
  return data == nullptr || (data == tensor.currentData() && size == tensor.getDataSize());
}

// The same for a tensor record; only constants' records are lent data.
bool showsCurrentData(const Zil_Tensor_t& record, const IrTensor& tensor) {
  return record.clientBuf.data == nullptr ||
         showsCurrentData(static_cast<const IrStaticTensor&>(tensor), record.clientBuf.data,
                          record.clientBuf.dataSize);
}

// An attribute tensor whose values a rewrite copied into the record (as a scalar, or into a
// tensor of the record's own): the record shows them while the tensor's data are the data read,
// at the same address, of the same size and with the same leading bytes (every rewrite reads
// within them), however they were changed in between.
class ReadTensor {
 public:
  static constexpr uint32_t kSnapshotBytes = 16;

  explicit ReadTensor(std::shared_ptr<IrStaticTensor> tensor)
      : tensor_(std::move(tensor)), data_(tensor_->currentData()), size_(tensor_->getDataSize()) {
    snapshotSize_ = data_ == nullptr ? 0 : std::min(size_, kSnapshotBytes);
    if (snapshotSize_ != 0) std::memcpy(snapshot_, data_, snapshotSize_);
  }

  bool current() const {
    return tensor_->currentData() == data_ && tensor_->getDataSize() == size_ &&
           (snapshotSize_ == 0 || std::memcmp(data_, snapshot_, snapshotSize_) == 0);
  }
  const std::string& name() const { return tensor_->name(); }

 private:
  std::shared_ptr<IrStaticTensor> tensor_;
  const uint8_t* data_;
  uint32_t size_;
  uint32_t snapshotSize_;
  uint8_t snapshot_[kSnapshotBytes] = {};
};

}  // namespace

// What the record of a tensor parameter points at (the record lives only in the op config's
// params), and the record.
struct IrZilTranslator::ParamTensor {
  TensorStore store;
  const Zil_Tensor_t* record = nullptr;
};

struct IrZilTranslator::TranslatedOp {
  // Identity of the translated op; empty for an op not owned by a shared pointer (never a hit).
  std::weak_ptr<ops::IrOp> op;
  std::string name;
  // What the record was built from: the op's attribute map (its address and stamp), the stamp
  // of its tensor links and the data of its constants (inputs and tensor parameters). A cached
  // record is reused only while all of them are unchanged.
  const IrAttributes* attrs = nullptr;
  uint64_t attrsStamp = 0;
  uint64_t linkStamp = 0;
  // The translator's count of changes (changeCount) when the entry was built or last found
  // current: while the count stays the same, no constant's data changed and no tensor was
  // invalidated since, and a hit need not look at the constants.
  mutable uint64_t verified = 0;
  Zil_OpConfig_t config;
  // Each array is exactly as long as its use (the counts of params, inputs and outputs are the
  // config's own).
  std::unique_ptr<Zil_Param_t[]> params;
  // An op with one input or one output points its config at that tensor entry's own record
  // instead of a copy; these arrays then stay empty.
  std::unique_ptr<Zil_Tensor_t[]> inputs;
  std::unique_ptr<Zil_Tensor_t[]> outputs;
  // What few entries keep, out of line. The string values of parameters the records point at
  // (package name, op type and parameter names are the translator's shared texts): room for all
  // of them is made before the first is kept, so none ever moves. The attribute tensors whose
  // values the translation rewrote into the record.
  struct Rare {
    std::unique_ptr<std::string[]> texts;
    uint32_t numTexts = 0;
    uint32_t textRoom = 0;
    std::vector<ReadTensor> readTensors;
  };
  std::unique_ptr<Rare> rare;
  // The tensor entries whose records inputs and outputs copy or point at.
  std::unique_ptr<TensorEntryPtr[]> tensors;
  std::unique_ptr<ParamTensor[]> paramTensors;
  uint32_t numTensors = 0;
  uint32_t tensorRoom = 0;
  uint32_t numTensorParams = 0;
  // The first kInputBits inputs that are constants lent their data: input i is bit i. Inputs
  // from kInputBits on (rare) are looked at one by one.
  static constexpr uint32_t kInputBits = 32;
  uint32_t constantInputs = 0;

  TranslatedOp() { std::memset(&config, 0, sizeof config); }
  ~TranslatedOp() {
    for (uint32_t i = 0; i < config.numParams; ++i) {
      if (params[i].paramType == ZIL_PARAMTYPE_TENSOR) {
        releaseQuantizeParams(params[i].tensorParam.quantizeParams);
      }
    }
  }
  TranslatedOp(const TranslatedOp&) = delete;
  TranslatedOp& operator=(const TranslatedOp&) = delete;

  Rare& rareParts() {
    if (!rare) rare = std::make_unique<Rare>();
    return *rare;
  }

  void reserveTexts(std::size_t numStrings) {
    if (numStrings == 0) return;
    Rare& kept = rareParts();
    kept.texts = std::make_unique<std::string[]>(numStrings);
    kept.textRoom = static_cast<uint32_t>(numStrings);
  }

  const char* keep(std::string text) {
    if (!rare || rare->numTexts == rare->textRoom)
      throw std::logic_error("IrZilTranslator: more op texts than reserved");
    rare->texts[rare->numTexts] = std::move(text);
    return rare->texts[rare->numTexts++].c_str();
  }

  void reserveTensors(std::size_t count) {
    tensors = count == 0 ? nullptr : std::make_unique<TensorEntryPtr[]>(count);
    tensorRoom = static_cast<uint32_t>(count);
  }

  // Notes that input index, a constant, lent its data to its tensor entry's record.
  void noteConstantInput(std::size_t index, const TranslatedTensor& entry) {
    if (index < kInputBits && entry.record.clientBuf.data != nullptr) {
      constantInputs |= uint32_t{1} << index;
    }
  }

  // Whether the records lent constants' data still show the constants' data. O(number of the
  // op's constants) for ops of up to kInputBits inputs.
  bool lentDataCurrent() const {
    for (uint32_t i = 0; i < numTensorParams; ++i) {
      const ParamTensor& param = paramTensors[i];
      if (!showsCurrentData(*param.record, *param.store.tensor)) return false;
    }
    for (uint32_t bits = constantInputs; bits != 0; bits &= bits - 1) {
      const TranslatedTensor& input = *tensors[std::countr_zero(bits)];
      if (!showsCurrentData(input.record, *input.tensor)) return false;
    }
    const uint32_t numInputs = numTensors - config.numOutputs;
    for (uint32_t i = kInputBits; i < numInputs; ++i) {
      if (!showsCurrentData(tensors[i]->record, *tensors[i]->tensor)) return false;
    }
    return !rare || std::all_of(rare->readTensors.begin(), rare->readTensors.end(),
                                [](const ReadTensor& read) { return read.current(); });
  }

  void keepTensor(const TensorEntryPtr& entry) {
    if (numTensors == tensorRoom) {
      throw std::logic_error("IrZilTranslator: more op tensors than reserved");
    }
    tensors[numTensors++] = entry;
  }

  // The records of the given tensor entries as one array: the single entry's own record, or
  // copies in array. Keeps the entries.
  Zil_Tensor_t* tensorArray(const std::vector<TensorEntryPtr>& entries,
                            std::unique_ptr<Zil_Tensor_t[]>& array) {
    if (entries.empty()) return nullptr;
    for (const auto& entry : entries) keepTensor(entry);
    if (entries.size() == 1) return &entries.front()->record;
    array = zeroFilledArray<Zil_Tensor_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::memcpy(&array[i], &entries[i]->record, sizeof(Zil_Tensor_t));
    }
    return array.get();
  }
};

namespace {

// Caches entry under name. An entry already under the name is moved to retired.
template <typename Cache, typename Entry>
void storeEntry(Cache& cache, const std::string& name, const Entry& entry,
                std::vector<Entry>& retired) {
  const auto [slot, added] = cache.tryEmplace(name, entry);
  if (!added && *slot != entry) {
    retired.push_back(std::move(*slot));
    *slot = entry;
  }
}

uint32_t count32(std::size_t n) { return static_cast<uint32_t>(n); }

// ---- Op-type selection and attribute rewrites ----

struct NamedCode {
  const char* name;
  uint32_t code;
};

constexpr NamedCode kUnaryOperations[] = {
    {"ElementWiseAbs", 0},     {"ElementWiseAsin", 1},   {"ElementWiseAtan", 2},
    {"ElementWiseCeil", 3},    {"ElementWiseCos", 4},    {"ElementWiseExp", 5},
    {"ElementWiseFloor", 6},   {"ElementWiseLog", 7},    {"ElementWiseNeg", 8},
    {"ElementWiseNot", 9},     {"ElementWiseRound", 11}, {"ElementWiseRsqrt", 12},
    {"ElementWiseSign", 13},   {"ElementWiseSin", 14},   {"ElementWiseSquareRoot", 15},
    {"ElementWiseSoftplus", 7}};
constexpr const char* kSoftplus = "ElementWiseSoftplus";

constexpr NamedCode kBinaryOperations[] = {
    {"ElementWiseAdd", 0},       {"ElementWiseAnd", 1},          {"ElementWiseDivide", 2},
    {"ElementWiseEqual", 3},     {"ElementWiseFloorDiv", 4},     {"ElementWiseFmod", 5},
    {"ElementWiseGreater", 6},   {"ElementWiseGreaterEqual", 7}, {"ElementWiseLess", 8},
    {"ElementWiseLessEqual", 9}, {"ElementWiseMaximum", 10},     {"ElementWiseMinimum", 11},
    {"ElementWiseMod", 12},      {"ElementWiseMultiply", 13},    {"ElementWiseNotEqual", 14},
    {"ElementWiseOr", 15},       {"ElementWisePower", 16},       {"ElementWiseSubtract", 18},
    {"ElementWiseXor", 19}};

struct NeuronRow {
  const char* name;
  uint32_t code;
  std::vector<const char*> floatAttributes;
};

const std::vector<NeuronRow>& neuronRows() {
  static const std::vector<NeuronRow> rows = {
      {"Elu", 0, {"alpha"}},
      {"HardSigmoid", 2, {"alpha", "beta"}},
      {"HardSwish", 3, {}},
      {"Relu", 4, {}},
      {"ReluMinMax", 5, {"min_value", "max_value"}},
      {"Sigmoid", 6, {}},
      // TANH takes no parameter: the "alpha" and "beta" NeuronOp keeps for it (legacy) stay out.
      {"Tanh", 8, {}}};
  return rows;
}

struct ColorTransformRow {
  uint8_t inputEncoding;
  uint8_t outputEncoding;
  const char* opType;
  // "ArgbToRgb": "input_order" (UINT_32) and "reverse_output" (BOOL_8); the others:
  // "output_order" (INT_32).
  uint32_t order;
  bool reverseOutput;
};

constexpr ColorTransformRow kColorTransformRows[] = {
    {2, 1, "ArgbToRgb", 0, false}, {3, 1, "ArgbToRgb", 1, false}, {2, 0, "ArgbToRgb", 0, true},
    {3, 0, "ArgbToRgb", 1, true},  {6, 1, "Nv12ToRgb", 0, false}, {6, 0, "Nv12ToRgb", 1, false},
    {5, 1, "Nv21ToRgb", 0, false}, {5, 0, "Nv21ToRgb", 1, false}};

template <typename Row, std::size_t N>
const Row* findByName(const Row (&rows)[N], const std::string& name) {
  for (const Row& row : rows) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// "operation" read whatever its type and written back as UINT_32.
void closeElementwise(IrAttributes& attrs) {
  attrs.add<uint32_t>("operation", readAttrAs<uint32_t>(attrs, "operation"));
}

// The named attribute, when present, read whatever its type and written back as FLOAT_32.
void refloat(IrAttributes& attrs, const char* name) {
  if (attrs.has(name)) attrs.add<float>(name, readAttrAs<float>(attrs, name));
}

std::string elementwiseRewrite(IrAttributes& attrs, const std::string& opName, bool unary) {
  std::string opType = unary ? "ElementWiseUnary" : "ElementWiseBinary";
  if (attrs.has("eltwise_type")) {
    const std::string eltwiseType = attrs.getAttr<std::string>("eltwise_type");
    const NamedCode* row = unary ? findByName(kUnaryOperations, eltwiseType)
                                 : findByName(kBinaryOperations, eltwiseType);
    if (row == nullptr) {
      throwError<std::invalid_argument>(
          "getZilOp", unary ? "ElementwiseUnaryOp " : "ElementwiseBinaryOp ", opName,
          " eltwise_type provided, ", eltwiseType, ", is incorrect ");
    }
    attrs.add<uint32_t>("operation", row->code);
    if (unary && eltwiseType == kSoftplus) {
      opType = "ElementWiseNeuron";
      refloat(attrs, "beta");
      refloat(attrs, "threshold");
    }
    attrs.remove("eltwise_type");
  }
  closeElementwise(attrs);
  return opType;
}

std::string neuronRewrite(IrAttributes& attrs, const std::string& opName) {
  if (attrs.has("neuron_type")) {
    const std::string neuronType = attrs.getAttr<std::string>("neuron_type");
    const auto& rows = neuronRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const NeuronRow& r) { return neuronType == r.name; });
    if (row == rows.end()) {
      throwError<std::invalid_argument>("getZilOp", "ElementwiseNeuronOp ", opName,
                                        " neuron_type provided, ", neuronType, ", is incorrect ");
    }
    attrs.add<uint32_t>("operation", row->code);
    for (const char* name : row->floatAttributes) refloat(attrs, name);
    attrs.remove("neuron_type");
  }
  closeElementwise(attrs);
  return "ElementWiseNeuron";
}

std::optional<std::string> resizeRewrite(ops::IrOp& op, IrAttributes& attrs,
                                         const std::string& backend) {
  const auto inputs = op.getInputs();
  if (inputs.empty()) {
    throwError<std::invalid_argument>("getZilOp", "Resize op ", op.getName(), " has no inputs");
  }
  const uint32_t rank = inputs.front()->shape().rank();
  if (rank == 3 || rank == 5) return "Resize";
  // The mode is required whatever the back end: it is read before the back end is looked at.
  const uint32_t interpolationMode = attrs.getAttr<uint32_t>("interpolation_mode");
  if (interpolationMode == 2 || backend == "DRAVO") return "Resize";
  if (rank != 4) return std::nullopt;
  const uint32_t transformationMode = attrs.getAttr<uint32_t>("transformation_mode");
  const bool alignCorners = transformationMode == 2;
  const bool halfPixelCenters = transformationMode == 0;
  if (interpolationMode == 1) {
    const bool antialias = attrs.has("antialias") && attrs.getAttr<bool>("antialias");
    attrs.add<bool>("align_corners", alignCorners);
    attrs.add<bool>("half_pixel_centers", halfPixelCenters);
    attrs.add<bool>("antialias", antialias);
    return "ResizeBilinear";
  }
  attrs.add<bool>("align_corners", alignCorners);
  attrs.add<bool>("half_pixel_centers", halfPixelCenters);
  return "ResizeNearestNeighbor";
}

std::string colorTransformRewrite(IrAttributes& attrs, const std::string& opName) {
  const uint8_t in = attrs.getAttr<uint8_t>("input_encoding_in");
  const uint8_t out = attrs.getAttr<uint8_t>("input_encoding_out");
  if (ops::isRegisteredColorTransform(in, out)) {
    for (const ColorTransformRow& row : kColorTransformRows) {
      if (row.inputEncoding != in || row.outputEncoding != out) continue;
      if (std::string(row.opType) == "ArgbToRgb") {
        attrs.add<uint32_t>("input_order", row.order);
        attrs.add<bool>("reverse_output", row.reverseOutput);
      } else {
        attrs.add<int32_t>("output_order", static_cast<int32_t>(row.order));
      }
      return row.opType;
    }
  }
  throwError<std::invalid_argument>("getZilOp", "Invalid color transformation on op ", opName);
}

// The 32-bit integer tensor of attribute key, or null when the key is absent or holds
// something else.
std::shared_ptr<IrStaticTensor> wordTensorOf(const IrAttributes& attrs, const char* key) {
  if (!attrs.has(key)) return nullptr;
  const IrAttribute& attribute = attrs.getAttribute(key);
  const auto& tensor = attribute.getStaticTensor();
  if (attribute.getAttrType() != ZIL_PARAMTYPE_TENSOR || !tensor ||
      (tensor->dataType() != ZIL_DATATYPE_UINT_32 && tensor->dataType() != ZIL_DATATYPE_INT_32)) {
    return nullptr;
  }
  return tensor;
}

// Replaces the one-value tensor attribute key by the UINT_32 scalar value, with the attribute's
// usage.
void asScalar(IrAttributes& attrs, const char* key, uint32_t value) {
  attrs.add<uint32_t>(key, value, attrs.getAttribute(key).getAttrUsage());
}

// The 1-D convolutions keep "stride" and "dilation" as tensors of one value per spatial axis
// and "pad_amount" as one [before, after] row per spatial axis, as the 2-D and 3-D ones do; the
// runtime takes stride and dilation as UINT_32 scalars and the pads as a tensor of dims [2].
// Other lengths are left as they are, for the runtime to refuse. The IR's "DepthWise_Conv1d" is
// the runtime's "DepthWiseConv1d".
// The tensors whose values a rewrite read, in reading order.
using ReadTensors = std::vector<std::shared_ptr<IrStaticTensor>>;

std::string conv1dRewrite(IrAttributes& attrs, const std::string& type, ReadTensors& read) {
  for (const char* key : {"stride", "dilation"}) {
    const auto tensor = wordTensorOf(attrs, key);
    if (tensor && tensor->elements() == 1) {
      asScalar(attrs, key, tensor->getElement<uint32_t>(0));
      read.push_back(tensor);
    }
  }
  const auto pads = wordTensorOf(attrs, "pad_amount");
  if (pads && pads->dataType() == ZIL_DATATYPE_UINT_32 &&
      pads->dims() == std::vector<uint32_t>{1, 2}) {
    ops::replaceWithUint32Tensor(attrs, "pad_amount", {2},
                                 {pads->getElement<uint32_t>(0), pads->getElement<uint32_t>(1)});
    read.push_back(pads);
  }
  return type == "Conv1d" ? type : "DepthWiseConv1d";
}

// TransposeConv1dOp keeps "stride" and "output_padding" as tensors of one value per spatial axis;
// the runtime's TransposeConv1d takes both as UINT_32 scalars: value 0 of each tensor, read
// bounded, with the attribute's usage.
void transposeConv1dRewrite(IrAttributes& attrs, const std::string& opName, ReadTensors& read) {
  for (const char* key : {"stride", "output_padding"}) {
    if (!attrs.has(key) || attrs.getAttribute(key).getAttrType() != ZIL_PARAMTYPE_TENSOR) continue;
    auto tensor = attrs.getAttribute(key).getStaticTensor();
    asScalar(attrs, key, ops::readAttrWord<uint32_t>(attrs, key, "getZilOp", 0, opName));
    read.push_back(std::move(tensor));
  }
}

// The pooling ops round their window counts as their padding strategy says, while the runtime's
// pooling types read the rounding from "rounding_mode" (absent: down). Under a strategy that
// rounds up the record says so, for every type that takes the param; "L2Pool2d" always rounds
// down.
std::string poolRewrite(IrAttributes& attrs) {
  std::string poolType = attrs.getAttr<std::string>("pool_type");
  if (poolType != "L2Pool2d" && attrs.has("padding_size_strategy") &&
      ops::PoolOp::roundsUp(
          static_cast<ops::IrPaddingStrategies>(attrs.getAttr<uint8_t>("padding_size_strategy")))) {
    attrs.add<uint32_t>("rounding_mode", 1);
  }
  return poolType;
}

constexpr const char* kCollectRpnProposals = "CollectRpnProposals";
constexpr std::size_t kRpnLevelSlots = 5;

// CollectRpnProposalsOp takes the regions of its L levels followed by their L scores; the
// runtime reads regions from the fixed slots in[0..4] and scores from in[5..9], an unused level
// being a null record. Fewer than five levels are spread over those slots (null: the count is
// left as it is).
std::unique_ptr<Zil_Tensor_t[]> rpnLevelSlots(const Zil_Tensor_t* inputs, std::size_t count) {
  if (count == 0 || count % 2 != 0 || count >= 2 * kRpnLevelSlots) return nullptr;
  const std::size_t levels = count / 2;
  auto slots = zeroFilledArray<Zil_Tensor_t>(2 * kRpnLevelSlots);
  for (std::size_t i = 0; i < 2 * kRpnLevelSlots; ++i) {
    Zil_Tensor_t& slot = slots[i];
    slot.version = ZIL_TENSOR_VERSION_2;
    slot.name = "";
    slot.type = ZIL_TENSOR_TYPE_NULL;
    slot.dataFormat = ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER;
    slot.dataType = ZIL_DATATYPE_UNDEFINED;
    slot.memType = ZIL_TENSORMEMTYPE_RAW;
  }
  for (std::size_t i = 0; i < levels; ++i) {
    slots[i] = inputs[i];
    slots[kRpnLevelSlots + i] = inputs[levels + i];
  }
  return slots;
}

constexpr const char* kRewrittenTypes[] = {
    "Eltwise_Unary",    "Eltwise_Binary",  "Gelu", "Neuron", "Resize", "ColorTransform", "Conv1d",
    "DepthWise_Conv1d", "TransposeConv1d", "Pool", "Pool3d"};

// Attributes of the IR's own that the runtime's type takes no param for, whatever their usage:
// the count of specified elements of the sparse extractors, and the encoding the quantization
// ops carry (the runtime reads it from their tensors).
constexpr const char* kSparseCountKeys[] = {"num_specified_elements"};
constexpr const char* kEncodingKeys[] = {"bw", "min", "max", "scale", "offset", "is_symmetric"};

std::span<const char* const> irOnlyKeys(const std::string& type) {
  if (type == "GetSparseIndices" || type == "GetSparseValues") return kSparseCountKeys;
  if (type == "Quantize" || type == "Dequantize") return kEncodingKeys;
  return {};
}

bool rewritesAttributes(const std::string& type) {
  return std::find(std::begin(kRewrittenTypes), std::end(kRewrittenTypes), type) !=
         std::end(kRewrittenTypes);
}

// Chooses the runtime op type. The types that rewrite attributes for it rewrite *writable, the
// record's own copy of the op's map (never null for them): the op itself is never changed by its
// translation. readable is what the others read. read gets the attribute tensors whose values
// went into the record.
std::optional<std::string> chooseOpType(ops::IrOp& op, IrAttributes* writable,
                                        const IrAttributes& readable, const std::string& backend,
                                        ReadTensors& read) {
  const std::string& type = op.getType();
  const std::string& name = op.getName();
  auto readString = [&](const char* key) -> std::string {
    return readable.getAttr<std::string>(key);
  };
  if (writable == nullptr) {  // a type that does not rewrite attributes
    if (type == "Eltwise_Ternary") return readString("eltwise_type");
    if (type == "Arg") return readString("arg_type");
    if (type == "Reduce") return readString("reduce_type");
    return type;
  }
  IrAttributes& attrs = *writable;
  if (type == "Eltwise_Unary") return elementwiseRewrite(attrs, name, true);
  if (type == "Eltwise_Binary") return elementwiseRewrite(attrs, name, false);
  if (type == "Gelu") {
    attrs.add<uint32_t>("operation", 1);
    closeElementwise(attrs);
    return "ElementWiseNeuron";
  }
  if (type == "Neuron") return neuronRewrite(attrs, name);
  if (type == "Resize") return resizeRewrite(op, attrs, backend);
  if (type == "Conv1d" || type == "DepthWise_Conv1d") return conv1dRewrite(attrs, type, read);
  if (type == "Pool" || type == "Pool3d") return poolRewrite(attrs);
  if (type == "TransposeConv1d") {
    transposeConv1dRewrite(attrs, name, read);
    return type;
  }
  return colorTransformRewrite(attrs, name);
}

// ---- Parameters ----

[[noreturn]] void throwScalarDoesNotFit(const std::string& name, const std::string& value) {
  throwError<std::invalid_argument>("getZilOp", "IrZilTranslator::getZilOp Value ", value,
                                    " of attribute ", name, " does not fit in 32 bits");
}

void writeScalar(const std::string& name, const IrAttribute& attribute, Zil_Param_t& param,
                 IrZilTranslator::TranslatedOp& entry) {
  param.paramType = ZIL_PARAMTYPE_SCALAR;
  param.scalarParam.dataType = attribute.getDataType();
  Zil_ScalarValue_t& value = param.scalarParam.value;
  const int64_t integer = attribute.getIntegerValue();
  switch (attribute.getDataType()) {
    case ZIL_DATATYPE_INT_8:
    case ZIL_DATATYPE_UINT_8:
    case ZIL_DATATYPE_SFIXED_POINT_8:
    case ZIL_DATATYPE_UFIXED_POINT_8:
    case ZIL_DATATYPE_BOOL_8:
      value.uint8Value = static_cast<uint8_t>(integer);
      return;
    case ZIL_DATATYPE_INT_16:
    case ZIL_DATATYPE_UINT_16:
    case ZIL_DATATYPE_SFIXED_POINT_16:
    case ZIL_DATATYPE_UFIXED_POINT_16:
      value.uint16Value = static_cast<uint16_t>(integer);
      return;
    case ZIL_DATATYPE_INT_32:
    case ZIL_DATATYPE_UINT_32:
    case ZIL_DATATYPE_SFIXED_POINT_32:
    case ZIL_DATATYPE_UFIXED_POINT_32:
      value.uint32Value = static_cast<uint32_t>(integer);
      return;
    case ZIL_DATATYPE_INT_64:
      // The record keeps 32 bits: a value outside the signed 32-bit range is refused.
      if (integer < std::numeric_limits<int32_t>::min() ||
          integer > std::numeric_limits<int32_t>::max()) {
        throwScalarDoesNotFit(name, std::to_string(integer));
      }
      value.uint32Value = static_cast<uint32_t>(integer);
      return;
    case ZIL_DATATYPE_UINT_64:
      if (static_cast<uint64_t>(integer) > std::numeric_limits<uint32_t>::max()) {
        throwScalarDoesNotFit(name, std::to_string(static_cast<uint64_t>(integer)));
      }
      value.uint32Value = static_cast<uint32_t>(integer);
      return;
    case ZIL_DATATYPE_FLOAT_32:
    case ZIL_DATATYPE_FLOAT_16:
      value.floatValue = attribute.getFloatValue();
      return;
    case ZIL_DATATYPE_STRING:
      value.stringValue = entry.keep(attribute.getStringValue());
      return;
    default:
      throwError<std::invalid_argument>(
          "getZilOp", "IrZilTranslator::getZilOp DataType unsupported for attribute: ", name);
  }
}

}  // namespace

// ---- Translator ----

IrZilTranslator::IrZilTranslator() = default;

IrZilTranslator::~IrZilTranslator() {
  clearTensorCache();
  clearOpCache();
}

IrZilTranslator::IrZilTranslator(IrZilTranslator&&) noexcept = default;
IrZilTranslator& IrZilTranslator::operator=(IrZilTranslator&&) noexcept = default;

Zil_OpConfig_t* IrZilTranslator::getZilOp(const std::shared_ptr<ops::IrOp>& op, bool skipStaticData,
                                          const std::string& backend) {
  if (!op) throwError("getZilOp", "Invalid op");
  return getZilOp(*op, skipStaticData, backend);
}

Zil_OpConfig_t* IrZilTranslator::getZilOp(ops::IrOp& op, bool skipStaticData,
                                          const std::string& backend) {
  const std::string name = op.getName();
  if (const OpEntryPtr* found = cachedOp(op, name)) return &(*found)->config;
  OpEntryPtr entry = translateOp(op, skipStaticData, backend);
  // An invalidated entry is dropped, as invalidateTensor drops the others; any other one is
  // retired.
  if (const OpEntryPtr* old = std::as_const(opCache).find(name);
      old != nullptr && invalidated(**old)) {
    opCache.erase(name);
  }
  storeEntry(opCache, name, entry, retiredOps);
  for (uint32_t i = 0; i < entry->numTensors; ++i) entry->tensors[i]->addDependent(entry);
  return &entry->config;
}

std::shared_ptr<const Zil_OpConfig_t> IrZilTranslator::getZilOpOnce(ops::IrOp& op,
                                                                    bool skipStaticData,
                                                                    const std::string& backend) {
  const std::string name = op.getName();
  if (const OpEntryPtr* found = cachedOp(op, name)) return {*found, &(*found)->config};
  struct KeepNone {
    bool& keep;
    bool before;
    ~KeepNone() { keep = before; }
  } keepNone{keepTensorEntries, keepTensorEntries};
  keepTensorEntries = false;
  OpEntryPtr entry = translateOp(op, skipStaticData, backend);
  return {entry, &entry->config};
}

const IrZilTranslator::OpEntryPtr* IrZilTranslator::cachedOp(ops::IrOp& op,
                                                             const std::string& name) const {
  const OpEntryPtr* found = opCache.find(name);
  if (found == nullptr) return nullptr;
  const TranslatedOp& cached = **found;
  const auto cachedOp = cached.op.lock();
  const IrAttributes& attrs = op.getAttrsOrEmpty();
  if (!cachedOp || cachedOp.get() != &op || cached.attrs != &attrs ||
      cached.attrsStamp != attrs.getStamp() || cached.linkStamp != op.getLinkStamp()) {
    return nullptr;
  }
  if (const uint64_t changes = changeCount(); cached.verified != changes) {
    if (!cached.lentDataCurrent() || invalidated(cached)) return nullptr;
    cached.verified = changes;
  }
  return found;
}

uint64_t IrZilTranslator::changeCount() const {
  return IrStaticTensor::dataChangeCount() + invalidations;
}

bool IrZilTranslator::invalidated(const TranslatedOp& entry) const {
  if (invalidatedNames.empty()) return false;
  const auto invalidatedSince = [&](const std::string& name) {
    const auto found = invalidatedNames.find(name);
    return found != invalidatedNames.end() && found->second > entry.verified;
  };
  for (uint32_t i = 0; i < entry.numTensorParams; ++i) {
    if (invalidatedSince(entry.paramTensors[i].store.name)) return true;
  }
  return entry.rare &&
         std::any_of(entry.rare->readTensors.begin(), entry.rare->readTensors.end(),
                     [&](const ReadTensor& read) { return invalidatedSince(read.name()); });
}

IrZilTranslator::OpEntryPtr IrZilTranslator::translateOp(ops::IrOp& op, bool skipStaticData,
                                                         const std::string& backend) {
  auto entry = std::make_shared<TranslatedOp>();
  entry->op = op.weak_from_this();
  entry->name = op.getName();
  const IrAttributes& opAttrs = op.getAttrsOrEmpty();
  entry->attrs = &opAttrs;
  entry->attrsStamp = opAttrs.getStamp();
  entry->linkStamp = op.getLinkStamp();
  entry->verified = changeCount();
  // Types whose translation rewrites attributes get the record's own copy of the map (tensor
  // attributes share their tensors); the others read the op's map.
  std::optional<IrAttributes> rewritten;
  if (rewritesAttributes(op.getType())) rewritten.emplace(opAttrs);
  const IrAttributes& attrs = rewritten ? *rewritten : opAttrs;
  Zil_OpConfig_t& config = entry->config;
  config.version = ZIL_OP_CONFIG_VERSION_1;
  config.name = entry->name.c_str();
  std::string packageName = attrs.has("packageName") ? attrs.getAttr<std::string>("packageName")
                                                     : std::string("pelo.vonk");
  ReadTensors read;
  const auto opType = chooseOpType(op, rewritten ? &*rewritten : nullptr, attrs, backend, read);
  if (!read.empty()) {
    std::vector<ReadTensor>& kept = entry->rareParts().readTensors;
    kept.reserve(read.size());
    for (auto& tensor : read) kept.emplace_back(std::move(tensor));
  }
  // The map is final once the op type is chosen.
  const std::span<const char* const> irOnly = irOnlyKeys(op.getType());
  const auto isCore = [irOnly](const auto& item) {
    return item.second.getAttrUsage() == IrAttrUsageType::IR_ATTR_USAGE_CORE &&
           std::none_of(irOnly.begin(), irOnly.end(),
                        [&](const char* key) { return item.first == key; });
  };
  std::size_t numParams = 0;
  std::size_t numStrings = 0;
  std::size_t numTensorParams = 0;
  for (const auto& item : attrs) {
    if (!isCore(item)) continue;
    ++numParams;
    const IrAttribute& attribute = item.second;
    if (attribute.getAttrType() == ZIL_PARAMTYPE_TENSOR) {
      ++numTensorParams;
    } else if (attribute.getDataType() == ZIL_DATATYPE_STRING) {
      ++numStrings;
    }
  }
  entry->reserveTexts(numStrings);
  if (numTensorParams != 0) entry->paramTensors = std::make_unique<ParamTensor[]>(numTensorParams);
  entry->numTensorParams = count32(numTensorParams);
  config.packageName = sharedText(packageName);
  if (opType) config.opType = sharedText(*opType);

  // Parameters: the core attributes in name order.
  entry->params = zeroFilledArray<Zil_Param_t>(numParams);
  config.numParams = count32(numParams);
  config.params = entry->params.get();
  std::size_t index = 0;
  std::size_t tensorIndex = 0;
  for (const auto& item : attrs) {
    if (!isCore(item)) continue;
    const auto& [name, attribute] = item;
    Zil_Param_t& param = entry->params[index++];
    param.name = sharedText(name);
    if (attribute.getAttrType() == ZIL_PARAMTYPE_TENSOR) {
      const auto& tensor = attribute.getStaticTensor();
      if (!tensor) {
        throwError<std::invalid_argument>(
            "getZilOp", "IrZilTranslator::getZilOp Tensor attribute holds no tensor: ", name);
      }
      param.paramType = ZIL_PARAMTYPE_TENSOR;
      // The record lives only in the param: no tensor entry is cached for it. It always gets the
      // data.
      ParamTensor& stored = entry->paramTensors[tensorIndex++];
      stored.record = &param.tensorParam;
      fillTensorRecord(tensor, true, stored.store, param.tensorParam);
      lendData(*tensor, stored.store, param.tensorParam);
    } else if (attribute.getAttrType() == ZIL_PARAMTYPE_SCALAR) {
      writeScalar(name, attribute, param, *entry);
    } else {
      throwError<std::invalid_argument>(
          "getZilOp", "IrZilTranslator::getZilOp AttrType undefined for attribute: ", name);
    }
  }

  const auto inputs = op.getInputs();
  const auto outputs = op.getOutputs();
  entry->reserveTensors(inputs.size() + outputs.size());
  std::vector<TensorEntryPtr> linked;
  linked.reserve(inputs.size());
  for (const auto& input : inputs) {
    const auto constant = input->isStatic() ? std::dynamic_pointer_cast<IrStaticTensor>(input)
                                            : std::shared_ptr<IrStaticTensor>();
    linked.push_back(constant ? staticTensorEntry(constant, skipStaticData) : tensorEntry(input));
    if (constant) entry->noteConstantInput(linked.size() - 1, *linked.back());
  }
  config.numInputs = count32(linked.size());
  config.inputs = entry->tensorArray(linked, entry->inputs);
  if (op.getType() == kCollectRpnProposals && linked.size() > 1) {
    if (auto slots = rpnLevelSlots(config.inputs, linked.size())) {
      entry->inputs = std::move(slots);
      config.numInputs = count32(2 * kRpnLevelSlots);
      config.inputs = entry->inputs.get();
    }
  }
  linked.clear();
  for (const auto& output : outputs) linked.push_back(tensorEntry(output));
  config.numOutputs = count32(linked.size());
  config.outputs = entry->tensorArray(linked, entry->outputs);
  return entry;
}

// ---- Tensors ----

Zil_Tensor_t* IrZilTranslator::getZilTensor(const std::shared_ptr<IrTensor>& tensor) {
  return &tensorEntry(tensor)->record;
}

Zil_Tensor_t* IrZilTranslator::getZilStaticTensor(const std::shared_ptr<IrStaticTensor>& tensor,
                                                  bool skipStaticData) {
  return &staticTensorEntry(tensor, skipStaticData)->record;
}

Zil_Tensor_t* IrZilTranslator::translateNativeTensor(const std::shared_ptr<IrTensor>& tensor) {
  if (!tensor) throwError("translateNativeTensor", "Invalid tensor");
  return &storeTensorEntry(buildTensorEntry(tensor, false))->record;
}

Zil_Tensor_t* IrZilTranslator::translateStaticTensor(
    const std::shared_ptr<IrStaticTensor>& tensor) {
  if (!tensor) throwError("translateStaticTensor", "Invalid tensor");
  return &storeTensorEntry(buildTensorEntry(tensor, true))->record;
}

IrZilTranslator::TensorEntryPtr IrZilTranslator::tensorEntry(
    const std::shared_ptr<IrTensor>& tensor) {
  if (!tensor) throwError("getZilTensor", "Invalid tensor");
  if (const TensorEntryPtr* found = std::as_const(tensorCache).find(tensor->name());
      found != nullptr && (*found)->tensor == tensor &&
      showsCurrentData((*found)->record, *tensor)) {
    return *found;
  }
  TensorEntryPtr entry = buildTensorEntry(tensor, false);
  if (keepTensorEntries) storeEntry(tensorCache, entry->name, entry, retiredTensors);
  return entry;
}

IrZilTranslator::TensorEntryPtr IrZilTranslator::staticTensorEntry(
    const std::shared_ptr<IrStaticTensor>& tensor, bool skipStaticData) {
  if (!tensor) throwError("getZilStaticTensor", "Invalid tensor");
  if (const TensorEntryPtr* found = std::as_const(tensorCache).find(tensor->name());
      found != nullptr && (*found)->tensor == tensor &&
      showsCurrentData((*found)->record, *tensor)) {
    return *found;
  }
  TensorEntryPtr entry = buildTensorEntry(tensor, true);
  if (skipStaticData) {
    entry->record.clientBuf.dataSize = tensor->getDataSize();
  } else {
    lendData(*tensor, *entry, entry->record);
  }
  if (keepTensorEntries) storeEntry(tensorCache, entry->name, entry, retiredTensors);
  return entry;
}

IrZilTranslator::TensorEntryPtr IrZilTranslator::storeTensorEntry(TensorEntryPtr entry) {
  storeEntry(tensorCache, entry->name, entry, retiredTensors);
  return entry;
}

IrZilTranslator::TensorEntryPtr IrZilTranslator::buildTensorEntry(
    const std::shared_ptr<IrTensor>& tensor, bool staticRules) {
  auto entry = std::make_shared<TranslatedTensor>();
  fillTensorRecord(tensor, staticRules, *entry, entry->record);
  return entry;
}

void IrZilTranslator::fillTensorRecord(const std::shared_ptr<IrTensor>& tensor, bool staticRules,
                                       TensorStore& store, Zil_Tensor_t& record) {
  // Marks the tensor as being built for as long as this call runs.
  struct InTranslation {
    std::vector<const IrTensor*>& tensors;
    const IrTensor* tensor;
    ~InTranslation() { tensors.erase(std::find(tensors.begin(), tensors.end(), tensor)); }
  };
  tensorsInTranslation.push_back(tensor.get());
  const InTranslation mark{tensorsInTranslation, tensor.get()};

  store.tensor = tensor;
  store.name = tensor->name();
  const std::vector<uint32_t>& dims = tensor->dims();
  uint32_t* kept = store.shortDims;
  if (dims.size() > TensorStore::kShortRank) {
    store.longDims = std::make_unique<uint32_t[]>(dims.size());
    kept = store.longDims.get();
  }
  std::copy(dims.begin(), dims.end(), kept);
  const std::vector<uint8_t>& flags = tensor->shape().dynamicFlagBytes();
  if (!flags.empty()) {
    store.dynamicFlags = std::make_unique<uint8_t[]>(flags.size());
    std::copy(flags.begin(), flags.end(), store.dynamicFlags.get());
  }
  record.version = ZIL_TENSOR_VERSION_2;
  record.id = tensor->id();
  record.name = store.name.c_str();

  if (store.name.empty() || (dims.size() == 1 && dims[0] == 0)) {
    record.type = ZIL_TENSOR_TYPE_NULL;
  } else if (staticRules || tensor->isStatic() || tensor->getProducer()) {
    record.type = tensor->getZilTensorType();
  } else if (tensor->isUpdateable()) {
    record.type = ZIL_TENSOR_TYPE_UPDATEABLE_APP_WRITE;
  } else if (tensor->isOptionalAppWriteTensor()) {
    record.type = ZIL_TENSOR_TYPE_OPTIONAL_APP_WRITE;
  } else {
    record.type = ZIL_TENSOR_TYPE_APP_WRITE;
  }
  record.dataFormat = ZIL_TENSOR_DATA_FORMAT_FLAT_BUFFER;
  record.dataType = tensor->dataType();

  Zil_QuantizeParams_t& params = record.quantizeParams;
  params.encodingDefinition = ZIL_DEFINITION_UNDEFINED;
  params.quantizationEncoding = ZIL_QUANTIZATION_ENCODING_UNDEFINED;
  // Moving the storage keeps what the record points at in place.
  QuantStorage storage;
  translateQuantEncoding(tensor, params, storage);
  if (!storage.scaleOffsets.empty() || !storage.blockScales.empty() || !storage.tensors.empty()) {
    store.kept().quant = std::move(storage);
  }

  const IrSparseParamsInfo& sparse = tensor->getSparseParams();
  record.sparseParams.layout = sparse.layout;
  if (sparse.layout == ZIL_SPARSE_LAYOUT_HYBRID_COO) {
    record.dataFormat = ZIL_TENSOR_DATA_FORMAT_SPARSE;
    record.sparseParams.numSpecifiedElements = sparse.cooInfo.numSpecifiedElements;
    record.sparseParams.numSparseDimensions = sparse.cooInfo.numSparseDimensions;
  }

  record.rank = count32(dims.size());
  record.dimensions = dims.empty() ? nullptr : kept;
  record.memType = ZIL_TENSORMEMTYPE_RAW;
  record.isDynamicDimensions = store.dynamicFlags.get();
}

void IrZilTranslator::lendData(IrStaticTensor& tensor, TensorStore& store, Zil_Tensor_t& record) {
  Zil_ClientBuffer_t& buffer = record.clientBuf;
  if (keepTensorEntries) {
    IrStaticTensor::Loan loan = tensor.lendData();
    buffer.data = const_cast<uint8_t*>(loan.data);
    if (loan.owner) store.kept().dataOwner = std::move(loan.owner);
  } else {
    // A record for one use is dropped before anything can replace the data.
    buffer.data = const_cast<uint8_t*>(tensor.ensureData());
  }
  buffer.dataSize = tensor.getDataSize();
}

Zil_Tensor_t* IrZilTranslator::indexTensorRecord(const std::shared_ptr<IrTensor>& tensor,
                                                 QuantStorage& storage) {
  if (std::find(tensorsInTranslation.begin(), tensorsInTranslation.end(), tensor.get()) !=
      tensorsInTranslation.end()) {
    throwError<std::invalid_argument>("translateQuantEncoding", "Index tensor ", tensor->name(),
                                      " of an array-of encoding leads back to a tensor that is "
                                      "being translated");
  }
  TensorEntryPtr entry = tensorEntry(tensor);
  storage.tensors.push_back(entry);
  return &entry->record;
}

const char* IrZilTranslator::sharedText(const std::string& text) {
  return sharedTexts.insert(text).first->c_str();
}

// ---- Caches ----

void IrZilTranslator::clearOpCache() {
  opCache.clear();
  retiredOps.clear();
  invalidatedNames.clear();
}

void IrZilTranslator::clearTensorCache() {
  tensorCache.clear();
  retiredTensors.clear();
}

void IrZilTranslator::invalidateOp(const std::string& opName) { opCache.erase(opName); }

void IrZilTranslator::invalidateTensor(const std::string& tensorName) {
  // Op entries that hold the tensor's record as a parameter find the name here at their next
  // lookup.
  ++invalidations;
  if (opCache.size() != 0) invalidatedNames[tensorName] = changeCount();
  const TensorEntryPtr* found = std::as_const(tensorCache).find(tensorName);
  if (found == nullptr) return;
  const TensorEntryPtr entry = *found;
  tensorCache.erase(tensorName);
  for (const auto& weak : entry->dependentOps) {
    const OpEntryPtr op = weak.lock();
    if (!op) continue;
    opCache.eraseIfHolds(op->name, op);
  }
}

}  // namespace modeltools
