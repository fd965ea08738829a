// The graph of a converted model: its tensors by name, its ops in execution order and by name,
// the graph inputs and outputs, the settings that describe the inputs, the framework trace and
// the graph properties, together with the translator that turns ops into the runtime's op-config
// records and the validator that checks them.
//
// Costs: every lookup by name is a hash-table lookup (NameTable); the position of an op in the
// execution order comes from a counted tree (OpSequence), trace records are found through a name
// index (TraceRecordList), and the input and output lists answer membership without a walk
// (GraphTensorList). Inserting, erasing and finding an op anywhere in the execution order costs
// O(log n); the editing operations (replace, inject, squash, prune) cost that plus the degree of
// what they touch.
//
// Every edit that renames, reshapes, relinks, replaces or removes an op or a tensor drops the
// translator's cached records of what it touched (forgetTranslatedOp, forgetTranslatedTensor), so
// a later translation never reads a stale or dangling record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Operations/OpConfigValidator.hpp"
#include "graph/GraphTensorList.hpp"
#include "graph/IrGraphPropertyMask.hpp"
#include "graph/IrGraphVisitor.hpp"
#include "graph/IrTraceInfo.hpp"
#include "graph/OpSequence.hpp"
#include "graph/TraceRecordList.hpp"
#include "graph/UserCustomIO.hpp"
#include "ir/AxisOrder.hpp"
#include "ir/IrEnums.hpp"
#include "ir/IrQuantizationInfo.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ir/IrTensorShape.hpp"
#include "platform/NameTable.hpp"
#include "translator/IrZilTranslator.hpp"
#include "zil/ZilOpConfigRecords.hpp"
#include "zil/ZilTypes.hpp"

namespace modeltools {

namespace ops {
class IrOp;
}
class IrAttributes;

class IrGraph {
 public:
  using TensorPtr = std::shared_ptr<IrTensor>;
  using StaticTensorPtr = std::shared_ptr<IrStaticTensor>;
  using OpPtr = std::shared_ptr<ops::IrOp>;
  using AxisOrderPtr = std::shared_ptr<AxisOrder>;
  using TensorMap = std::map<std::string, TensorPtr>;
  using InputTypesMap = std::map<std::string, InputType>;
  using InputEncodingsMap = std::map<std::string, InputEncoding>;
  using InputDtypesMap = std::map<std::string, Zil_DataType_t>;
  using InputAxisFormatsMap = std::map<std::string, AxisFormat>;
  // Per op name, the source op's tensor names under "inputs" and "outputs".
  using SrcOpInfo = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

  // ---- Construction and members ----------------------------------------------------------------
  // An empty axis order pointer is refused (std::invalid_argument "IrGraph: Invalid axis order").
  // Creates the graph's op-config validator.
  explicit IrGraph(const std::string& name, AxisOrderPtr axisOrder = newIrAxisOrder(),
                   const InputTypesMap& inputTypesMap = {},
                   const InputEncodingsMap& inputEncodingsMap = {},
                   const InputDtypesMap& inputDtypesMap = {},
                   const InputAxisFormatsMap& inputAxisFormatsMap = {});
  // A new IrAxisOrder, empty input maps, then the mask.
  IrGraph(const std::string& name, uint64_t propertyMask);
  // Empty encodings, data types and axis formats maps, then the mask.
  IrGraph(const std::string& name, AxisOrderPtr axisOrder, const InputTypesMap& inputTypesMap,
          uint64_t propertyMask);
  ~IrGraph();
  IrGraph(const IrGraph&) = delete;
  IrGraph& operator=(const IrGraph&) = delete;

  // Names, masks, tensors (with their producer and consumer names), ops in order, trace records,
  // framework names, graph inputs and outputs, output names and source-op info. The axis order,
  // input maps, translator, validator and plain settings take no part.
  bool operator==(const IrGraph& other) const;
  bool operator!=(const IrGraph& other) const { return !(*this == other); }

  const std::string& name() const { return name_; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  void setOptionalBias(bool useOptionalBias) { optionalBias_ = useOptionalBias; }
  bool getOptionalBias() const { return optionalBias_; }
  void setQuantEncodingVersion(QuantEncodingVersion version) { quantEncodingVersion_ = version; }
  QuantEncodingVersion getQuantEncodingVersion() const { return quantEncodingVersion_; }
  // The back end the single-op translator accessors pass on; always empty.
  const std::string& getBackendName() const { return backendName_; }
  // Custom input/output requests, replaced as a whole; nothing in the graph reads them.
  const std::vector<UserCustomIOEntry>& getUserCustomIOEntries() const {
    return userCustomIOEntries_;
  }
  void setUserCustomIOEntries(std::vector<UserCustomIOEntry> entries) {
    userCustomIOEntries_ = std::move(entries);
  }
  const InputTypesMap& getInputTypesMap() const { return inputTypesMap_; }
  const InputEncodingsMap& getInputEncodingsMap() const { return inputEncodingsMap_; }
  const InputDtypesMap& getInputDtypesMap() const { return inputDtypesMap_; }
  const InputAxisFormatsMap& getInputAxisFormatsMap() const { return inputAxisFormatsMap_; }
  const std::vector<std::string>& getFwOpNames() const { return fwOpNames_; }
  const std::vector<std::string>& getFwTensorNames() const { return fwTensorNames_; }

  // ---- Trace records ---------------------------------------------------------------------------
  // kind OP selects the op records, any other value the tensor records.
  // A copy of the pairs of the first record of the name; empty when there is none.
  IrTracePairs getTracePairs(IrTraceTargetType kind, const std::string& name) const;
  void removeTraceRecord(IrTraceTargetType kind, const std::string& name);
  // The new pairs first, then the old ones they do not repeat; a new record is appended when the
  // name has none (or only one with no pairs). Empty pairs change nothing.
  void addTracePairs(IrTraceTargetType kind, const std::string& name, const IrTracePairs& pairs);
  // The first record of the name gets the pairs, in place; nothing when it has none or the pairs
  // are empty.
  void replaceTracePairs(IrTraceTargetType kind, const std::string& name,
                         const IrTracePairs& pairs);
  // Both record lists as plain vectors; the view is rebuilt after the records changed.
  const IrTraceInfo& getTraceInfo() const;
  // Replaces both record lists by copies of the given ones.
  void setTraceInfo(const IrTraceInfo& traceInfo);
  using TraceSource = std::pair<IrTraceTargetType, std::string>;
  // The union of the pairs of each source, in order.
  IrTracePairs collectTracePairs(const std::vector<TraceSource>& sources) const;
  // The pairs join the record of each op name, then of each tensor name.
  void addTraceInfo(const std::vector<std::string>& opNames,
                    const std::vector<std::string>& tensorNames, const IrTracePairs& pairs);
  // The targets take the pairs of the sources (tensor sources first for tensor targets, op
  // sources first for op targets); with removeSources the sources' records go afterwards. Null
  // entries are skipped. std::runtime_error "updateTraceInfo: updateTraceInfo called with empty
  // targets list" / "... empty sources lists", before any change.
  void updateTraceInfo(const std::vector<TensorPtr>& targetTensors,
                       const std::vector<TensorPtr>& sourceTensors,
                       const std::vector<OpPtr>& sourceOps, bool removeSources);
  void updateTraceInfo(const std::vector<OpPtr>& targetOps, const std::vector<OpPtr>& sourceOps,
                       const std::vector<TensorPtr>& sourceTensors, bool removeSources);
  void removeTraceInfo(const std::vector<OpPtr>& ops);
  void removeTraceInfo(const std::vector<TensorPtr>& tensors);
  // Stored only while the graph has none yet; otherwise a notice on standard output.
  void setFwOpNames(const std::vector<std::string>& names);
  void setFwTensorNames(const std::vector<std::string>& names);
  // Both framework name lists from the pairs of the records (sorted, unique), unless the graph
  // has either list already (then a notice on standard output).
  void initializeFwOpTensorNames();
  // Warnings on standard output for every op or used tensor without a record, record without an
  // op or tensor, framework name not referenced and referenced name not in the model; a line
  // saying the trace is complete when there is none. Changes nothing.
  void validateTraceInfoCompleteness(const std::string& stage) const;
  // Totals of every op's MACs and parameters (asking the op's library class, built from a copy of
  // the op's attribute map, when its type is registered), printed on standard output.
  std::pair<uint64_t, uint64_t> reEvalMacsParams();

  // ---- Tensors ---------------------------------------------------------------------------------
  // std::runtime_error "addTensor: Invalid tensor" / "addTensor: Tensor <name> already exists!".
  // An APP_WRITE tensor becomes the last graph input, an APP_READ one the last graph output.
  void addTensor(const TensorPtr& tensor);
  // A NATIVE tensor; a quantization is applied only to a fixed-point data type.
  void addTensor(const std::string& name, const std::vector<uint32_t>& dims,
                 Zil_DataType_t dataType, AxisFormat axisFormat, AxisFormat srcAxisFormat,
                 bool quantizable, const IrQuantizationInfo& quantInfo);
  void addTensor(const std::string& name, const std::vector<uint32_t>& dims,
                 Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, AxisFormat axisFormat,
                 bool quantizable, const IrQuantizationInfo& quantInfo, IrTensorType tensorType);
  // The fullest IrTensor constructor's arguments.
  void addTensor(const std::string& name, const std::vector<uint32_t>& dims,
                 Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType, bool quantizable,
                 const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                 AxisFormat srcAxisFormat, IrTensorType tensorType, bool updateable,
                 const std::vector<uint32_t>& permuteOrderToSrc);
  // The full IrStaticTensor constructor's arguments.
  void addTensor(const std::string& name, const std::vector<uint32_t>& dims, uint32_t dataSize,
                 const void* data, Zil_DataType_t dataType, Zil_DataType_t unquantizedDataType,
                 bool quantizable, const IrQuantizationInfo& quantInfo, AxisFormat axisFormat,
                 AxisFormat srcAxisFormat, bool borrowData, IrTensorType tensorType,
                 bool updateable, const std::vector<uint32_t>& permuteOrderToSrc,
                 const IrStaticTensor::TransformManagerPtr& transformManager,
                 IrStaticTensor::KeepAlive keepAlive = {});
  // A copy of a constant tensor (its data loaded and copied) under a new name, sharing the
  // source's transform manager (one is attached to the source when it has none).
  void addTensor(const std::string& name, const StaticTensorPtr& source);

  TensorPtr getTensor(const std::string& name) const;
  bool hasTensor(const std::string& name) const { return tensorMap_.contains(name); }
  // The tensors in name order: a copy rebuilt on the first call after a change (O(n log n)), so
  // a reference kept across edits shows the graph as it was at the last call.
  const TensorMap& getTensorMap() const { return tensorMap_.ordered(); }
  // The tensor when it is static, else empty.
  StaticTensorPtr getStaticTensor(const std::string& name) const;
  // The entry under the tensor's name now holds this object.
  void updateTensorMap(const TensorPtr& tensor);
  // Renames the tensor (which takes a fresh id) and moves its tensor trace record.
  void updateTensorName(const std::string& oldName, const std::string& newName);
  // Changes the type and moves the tensor between the graph input and output lists.
  void updateTensorType(const std::string& name, IrTensorType newType);
  void swapTensorNames(const std::string& first, const std::string& second);
  void eraseTensor(const std::string& name);
  std::set<std::string> getAllUpdatableTensors() const;
  void resetQinfoForAllTensors();
  // Replaces a constant tensor by a FLOAT_32 one holding the values, for every consumer; the
  // value count must equal the tensor's element count (std::invalid_argument otherwise).
  void updateStaticTensor(const std::string& name, const std::vector<float>& values);
  void changeOpName(const OpPtr& op, const std::string& newName);
  // Copies the first tensor's quantization to the second, or (bothWays) the second's back.
  void syncQuantInfo(const TensorPtr& first, const TensorPtr& second, bool bothWays);

  // ---- Ops -------------------------------------------------------------------------------------
  // An op whose tensors are linked already: each must be the graph's tensor of its name, no
  // output may be listed by another op of the graph, no output may be listed twice, no input may
  // be one of its outputs and an input's producer must be an op of the graph that lists it; once
  // every check (and the op's own validateOp) has passed, the tensors are linked back to the op
  // where the caller has not linked them yet. Who produces a tensor is read from the ops that
  // list it (IrTensor::getOutputListers), whatever producer and consumer fields the caller set by
  // hand before the call; a refusal leaves them as they were. insertAtIndex -1 appends; 0 to the
  // op count inserts before that position; other values: std::invalid_argument.
  void addOp(const OpPtr& op, int32_t insertAtIndex = -1, bool doValidation = false);
  // Links the named inputs, canonicalises the op, infers its output shapes and data types,
  // creates or reuses the output tensors (a tensor no op of the graph lists; one that another op
  // of the graph lists is refused, naming both; a name given twice is refused), optionally
  // validates and inserts the op. Every check of the arguments (op name, input names, index, axis
  // format count, output producers, links the op came with) comes before any change, and a failure
  // in a later step undoes what it changed.
  void addOp(const OpPtr& op, const std::vector<std::string>& inputNames,
             const std::vector<std::string>& outputNames,
             const std::vector<AxisFormat>& outputAxisFormats = {}, int32_t insertAtIndex = -1,
             bool doValidation = false);
  // As above with the output shapes given instead of inferred.
  void addOp(const OpPtr& op, const std::vector<std::string>& inputNames,
             const std::vector<std::string>& outputNames,
             const std::vector<IrTensorShape>& outputShapes,
             const std::vector<AxisFormat>& outputAxisFormats, int32_t insertAtIndex,
             bool doValidation);
  // A plain IrOp over existing tensors, appended.
  void addOp(const std::string& opName, const std::string& opType,
             const std::shared_ptr<IrAttributes>& attributes,
             const std::vector<std::string>& inputNames,
             const std::vector<std::string>& outputNames, bool doValidation,
             const std::string& backendName);
  OpPtr getOp(const std::string& name) const;
  // Empty when the position is not below the op count.
  OpPtr getOp(uint32_t index) const;
  bool hasOp(const std::string& name) const { return opMap_.contains(name); }
  const std::vector<OpPtr>& getOps() const { return ops_.ops(); }
  // Position of the op object in the execution order; the op count when absent.
  uint32_t getOpIndex(const OpPtr& op) const;
  void moveOptoIndex(const OpPtr& op, uint32_t index);

  // ---- Editing --------------------------------------------------------------------------------
  // Every edit either completes or raises with the graph as it was: what can fail is checked
  // before the first change, and the few steps that cannot be checked first are taken back.
  //
  // The new op takes the old op's tensors, consumers, position and map entry, re-infers its
  // output shapes and axis formats and validates itself; the old op's trace pairs go to the new
  // op's record (created when it has none; a new op of the same name keeps the record). Refused
  // before any change: an empty op ("replace: Invalid op"), an old op not in the graph, a new name
  // held by another op of the graph, a new op that produces or consumes tensors (it belongs to a
  // graph). The new op's own operations (shape inference, fewer shapes than outputs, axis formats,
  // validateOp) run before any link moves; when one refuses, the tensors get back their formats
  // and shapes and the new op its links.
  void replace(const OpPtr& oldOp, const OpPtr& newOp);
  // The tensor drops the op as a consumer and the op every input slot holding the tensor.
  void removeOpAsConsumer(const OpPtr& op, const TensorPtr& tensor);
  // The named consumers of the tensor (all of them for no names), ordered by address.
  std::set<OpPtr> getConsumers(const TensorPtr& tensor, const std::set<std::string>& names) const;
  // The ops read to instead of from in every slot where they read from.
  void transferConsumers(const TensorPtr& from, const TensorPtr& to,
                         const std::set<OpPtr>& consumers);
  // The single-input op reads the input tensor and writes a new tensor outputName, which the
  // chosen consumers (all for no names) read instead; the op goes right after the input's
  // producer, or before the first moved consumer, or last. Argument errors (empty op, unknown
  // input, an op that has inputs or outputs already, unknown or non-consuming consumer names, a
  // taken output or op name) come before any change; a failure of the op's own inference or
  // validation undoes the links.
  void inject(const OpPtr& op, const std::string& inputName, const std::string& outputName,
              const std::set<std::string>& consumerNames = {},
              AxisFormat axisFormat = AxisFormat::NOT_YET_DEFINED, bool doValidation = false);
  // As inject, at the index (past the end appends).
  void injectAtIndex(const OpPtr& op, const std::string& inputName, const std::string& outputName,
                     uint64_t index, const std::set<std::string>& consumerNames = {},
                     AxisFormat axisFormat = AxisFormat::NOT_YET_DEFINED,
                     bool doValidation = false);
  // A Transpose named <input>.<target format> by the order, or the one already there with the
  // same input, target format and order (then only the consumers move). A permute of that name
  // with another order or input is left alone (it keeps reading the input) and a new one gets the
  // name suffixed _0, _1, ...
  void injectImplicitPermute(const std::string& inputName, AxisFormat targetAxisFormat,
                             const std::vector<uint32_t>& permuteOrder,
                             const std::set<std::string>& consumerNames = {});
  // A permute of the tensor to NCDHW/NCHW, to NDHWC/NHWC/NFC, or to NCF, read by the consumer;
  // tensors of other formats are left alone.
  void injectPermuteToChannelFirst(const TensorPtr& tensor, const OpPtr& consumer);
  void injectPermuteToChannelLast(const TensorPtr& tensor, const OpPtr& consumer);
  void injectPermuteToNcf(const TensorPtr& tensor, const OpPtr& consumer);
  // Removes a single-output op: into previous, the producer of the input takes over the output;
  // into next, the consumers of the output read the input. Every check (an op not in the graph
  // included) comes before the first change. Into previous, inputs that fed only the op leave the
  // graph, graph inputs and outputs excepted. The removed op's and tensors' trace pairs go to the
  // op (and tensor) that takes their place.
  void squash(const OpPtr& op, const std::string& inputName, bool forceSquashIntoNext,
              bool isDataMovementOp);
  // Removes the op and erases its outputs from the tensor map and the graph input and output
  // lists; an op not in the graph, and without force an output that still has consumers, refuse
  // the prune before any change.
  void prune(const OpPtr& op, bool forceRemove);
  // New static dims for graph inputs (every name checked first); when one of them is consumed,
  // every op re-infers its output shapes in execution order.
  void resize(const std::map<std::string, std::vector<uint32_t>>& newDims);

  // ---- Graph input and output data types ------------------------------------------------------
  // Per graph input or output name, a data type text ("float32", "int8", "quint8", ...): a Cast
  // (integer and boolean types, and bfloat16 on the input side) or Convert op changes the
  // boundary tensor's type, which keeps its name. Refused before any change: an unknown text
  // (std::invalid_argument), a tensor or op name the conversions would add that is taken, a
  // graph input that an op produces.
  void modifyIoDatatype(const std::map<std::string, std::string>& ioDtypes);

  // ---- Printing and walking --------------------------------------------------------------------
  // A listing of the ops and their tensors on standard output.
  void print() const;
  // Prunes the ops that feed no graph output (or, without produced outputs, that no graph input
  // reaches) and optionally the graph inputs nothing reads or produces; reports on standard
  // output. A call that would leave neither ops nor inputs is refused before it prunes.
  void removeDisconnectedNodes(bool removeUnusedInputs);
  // An APP_READ from hands its place in the output list to to, which becomes APP_READ.
  void transferGraphOutputTensor(const TensorPtr& from, const TensorPtr& to);
  // The op maps a constant first input straight onto an equally shaped graph output.
  bool producesStaticOutput(const OpPtr& op) const;
  // The visitor sees each graph input, then each op in execution order.
  void accept(IrGraphVisitor& visitor, void* context);

  // ---- Inputs, outputs and queries -------------------------------------------------------------
  std::vector<TensorPtr> getInputTensorsToGraph() const { return inputTensors_.tensors(); }
  std::vector<TensorPtr> getOutputTensorsOfGraph() const { return outputTensors_.tensors(); }
  std::vector<std::string> getGraphOutputNames() const { return graphOutputNames_; }
  void addGraphOutputName(const std::string& name) { graphOutputNames_.push_back(name); }
  void setGraphOutputTensorNamesInOrder(const std::vector<std::string>& names);
  void replaceGraphOutputTensor(const TensorPtr& newTensor, const TensorPtr& oldTensor);
  void setZeroConsumersTensorsAsGraphOutput();
  void removeUnusedTensors();
  std::vector<TensorPtr> getNonNullTensors() const;
  InputType getInputType(const std::string& inputName) const;
  AxisOrderPtr getAxisOrder() const { return axisOrder_; }
  std::vector<TensorPtr> getOpOutputTensors(const std::string& opName) const;
  std::vector<OpPtr> getOpOutputNodes(const OpPtr& op) const;
  std::vector<OpPtr> getOpInputNodes(const OpPtr& op) const;
  std::vector<std::string> getOutputOpTypes(const OpPtr& op) const;
  std::vector<std::string> getInputOpTypes(const OpPtr& op) const;
  const SrcOpInfo& getSrcOpInfo() const { return srcOpInfo_; }
  void addSrcOpInfo(const std::string& opName, const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames);
  // Empties the tensors, ops and source-op info.
  void clear();

  // ---- Properties ------------------------------------------------------------------------------
  void updateGraphPropertyMask(IrGraphPropertyMask property, bool value);
  uint64_t getPropertyMask() const { return propertyMask_; }
  bool isUpdateable() const { return propertyMask_ & IR_GRAPH_PROPERTY_MASK_UPDATABLE; }
  bool isAdapterOnlyQuantUpdateable() const {
    return propertyMask_ & IR_GRAPH_PROPERTY_MASK_ADAPTER_ONLY_QUANT_UPDATABLE;
  }
  bool isNoQuantUpdateable() const {
    return propertyMask_ & IR_GRAPH_PROPERTY_MASK_NO_QUANT_UPDATABLE;
  }
  bool isFloatOnlyQuantUpdateable() const {
    return propertyMask_ & IR_GRAPH_PROPERTY_MASK_FLOAT_ONLY_QUANT_UPDATABLE;
  }
  // Updateable, and neither adapter-only nor no-quant.
  bool isAllQuantUpdateable() const { return (propertyMask_ & 7u) == 1u; }

  // ---- Validation and translator access --------------------------------------------------------
  // Translates the op (or takes its cached record) and runs the validator on it. A record
  // translated for the check is dropped after it: validating keeps nothing per op; the records are
  // cached when asked for (getZilOp, getZilOps, getZilTensor).
  void validateZilOpConfig(const OpPtr& op, bool skipStaticData, const std::string& backendName);
  // validateZilOpConfig and validateOp for every op in execution order; stops at the first failure.
  void validateGraph();
  std::vector<Zil_OpConfig_t*> getZilOps();
  Zil_OpConfig_t* getZilOp(const std::string& opName);
  // std::out_of_range "vector" when the position is not below the op count.
  Zil_OpConfig_t* getZilOp(uint32_t index);
  Zil_Tensor_t* getZilTensor(const std::string& tensorName);
  // Empties the translator's op cache, then its tensor cache.
  void resetTranslator();
  // The graph's own validator, for registering custom validators.
  OpConfigValidatorHandle& getOpConfigValidator() { return validator_; }

 private:
  static AxisOrderPtr newIrAxisOrder();

  TensorPtr findTensor(const std::string& name) const;
  OpPtr findOp(const std::string& name) const;
  TraceRecordList& traceList(IrTraceTargetType kind);
  const TraceRecordList& traceList(IrTraceTargetType kind) const;
  void checkInsertionIndex(int32_t insertAtIndex, const ops::IrOp& op) const;
  // Refuses the op when one of its first inputCount inputs or first outputCount outputs has a
  // name the tensor map lacks (the inputs first, each list in order).
  void requireNamedTensors(const std::string& opName, const std::vector<TensorPtr>& inputs,
                           const std::vector<TensorPtr>& outputs, size_t inputCount,
                           size_t outputCount) const;
  // Refuses the op (whose tensor lists are given) when one of its first inputCount inputs or
  // first outputCount outputs is not the map's tensor of its name, when an output is listed by
  // another op of the graph (requireNoOtherProducer) and, with backLinked, when an input does not
  // list the op as a consumer or an output does not name it as its producer.
  void requireLinkedTensors(const OpPtr& op, const std::vector<TensorPtr>& inputs,
                            const std::vector<TensorPtr>& outputs, size_t inputCount,
                            size_t outputCount, bool backLinked) const;
  // Refuses an output that an op of the graph other than op lists, naming that op. The tensor's
  // producer field takes no part: an op that lists the tensor produces it.
  void requireNoOtherProducer(const TensorPtr& tensor, const ops::IrOp* op,
                              const std::string& opName) const;
  // Refuses an input whose producer is the reading op itself, or is not an op of this graph that
  // lists the input as an output.
  void requireSoundProducer(const TensorPtr& input, const OpPtr& op) const;
  void addOpByNames(const OpPtr& op, const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames,
                    const std::vector<IrTensorShape>* givenShapes,
                    const std::vector<AxisFormat>& outputAxisFormats, int32_t insertAtIndex,
                    bool doValidation);

  // The op-config validation (when asked for) and the op's own validateOp, dropping the record
  // of an op that fails them.
  void checkOp(const OpPtr& op, bool doValidation);
  // addOp's last step: every check passed already (the name is free, the tensors are in the
  // graph and linked, the index is valid).
  void insertCheckedOp(const OpPtr& op, int32_t insertAtIndex);
  // One graph input or output that modifyIoDatatype converts: the tensor, the type it gets, the
  // kind of op (Cast or Convert), the op's name and the name the old tensor takes.
  struct IoChange {
    std::string name;
    TensorPtr tensor;
    Zil_DataType_t wanted;
    bool cast;
    std::string opName;
    std::string sideName;
  };
  // The changes of the inputs, then of the outputs, each in list order; refuses a taken name or
  // a produced graph input before anything changes.
  void planIoChanges(const std::map<std::string, Zil_DataType_t>& requested,
                     std::vector<IoChange>& inputChanges,
                     std::vector<IoChange>& outputChanges) const;
  // inject and injectAtIndex (index given). input: the tensor of inputName when the caller found
  // it already; keep: consumers that stay on the input even when no names are given.
  void injectOp(const char* method, const OpPtr& op, const std::string& inputName, TensorPtr input,
                const std::string& outputName, const std::set<std::string>& consumerNames,
                AxisFormat axisFormat, bool doValidation, const uint64_t* index,
                const std::set<OpPtr>& keep);
  // Replaces the pairs of the first record of the name, or appends a record when it has none.
  void putTracePairs(IrTraceTargetType kind, const std::string& name, const IrTracePairs& pairs);
  // Moves the tensor record of from (if any) into the record of to.
  void handTensorTrace(const std::string& from, const std::string& to);
  // Erases the map entry of the name when it holds this very tensor / op.
  void eraseTensorEntry(const TensorPtr& tensor);
  void eraseOpEntry(const OpPtr& op);
  // eraseTensorEntry, and the tensor leaves the graph input and output lists as well.
  void dropTensor(const TensorPtr& tensor);
  // Refuses an op that is not in the execution order: "<method>: Op <name> is not in the graph".
  void requireOpInGraph(const char* method, const OpPtr& op) const;
  // Refuses an op that is an output's producer or an input's consumer: it belongs to a graph.
  static void requireUnlinkedOp(const char* method, const OpPtr& op);

  // Drop the translator's records of an op, or of a tensor together with the cached op configs
  // that copied its record.
  void forgetTranslatedOp(const std::string& opName);
  void forgetTranslatedTensor(const std::string& tensorName);

  std::string name_;
  NameTable<TensorPtr> tensorMap_;
  GraphTensorList inputTensors_;
  GraphTensorList outputTensors_;
  std::vector<std::string> graphOutputNames_;
  OpSequence ops_;
  NameTable<OpPtr> opMap_;
  AxisOrderPtr axisOrder_;
  InputTypesMap inputTypesMap_;
  InputEncodingsMap inputEncodingsMap_;
  InputDtypesMap inputDtypesMap_;
  InputAxisFormatsMap inputAxisFormatsMap_;
  SrcOpInfo srcOpInfo_;
  IrZilTranslator translator_;
  OpConfigValidatorHandle validator_;
  std::string backendName_;
  TraceRecordList opTrace_;
  TraceRecordList tensorTrace_;
  std::vector<UserCustomIOEntry> userCustomIOEntries_;
  std::vector<std::string> fwOpNames_;
  std::vector<std::string> fwTensorNames_;
  uint64_t propertyMask_ = 0;
  bool optionalBias_ = false;
  QuantEncodingVersion quantEncodingVersion_ = QuantEncodingVersion::NONE;

  // The trace records as vectors, rebuilt on demand after they changed.
  mutable IrTraceInfo traceView_;
  mutable bool traceViewStale_ = false;
};

// Copies the source's quantization (data type, record and updateable flag) to a quantizable
// target when the source's is defined.
void copyQuantInfo(const IrGraph::TensorPtr& source, const IrGraph::TensorPtr& target);

}  // namespace modeltools
