/*
 * Implements the base IR op: construction and copying, the defaults of the virtual operations, and
 * the editing of its weak links to input and output tensors. Each public link edit advances
 * linkStamp, and inputs and inputAxisFormats are edited together so they keep one entry per
 * position. Output edits also keep each output tensor's outputListers_ holding this op once per
 * link that holds it. Copying, assignment and destruction go through noteAllListings and
 * forgetAllListings, and single edits note the new tensor before the old record is dropped.
 * Readers lock every link and throw when one has expired.
 */
#include "ops/IrOp.hpp"

#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "ir/AxisOrder.hpp"
#include "ir/IrStaticTensor.hpp"
#include "ir/IrTensor.hpp"
#include "ir/IrTensorUtils.hpp"
#include "ir/ModificationStamp.hpp"

namespace modeltools::ops {

namespace {

// Inserts value before index; -1 or the list's length appends.
template <typename List, typename T>
void addAtIdx(const std::string& opName, List& list, const T& value, int32_t index) {
  // With three elements: -1 or 3 appends, 0 to 2 insert before that position, and -2 or 4 throw
  // std::invalid_argument with the list unchanged.
  if (index == -1 || (index >= 0 && static_cast<size_t>(index) == list.size())) {
    list.push_back(value);
  } else if (index >= 0 && static_cast<size_t>(index) < list.size()) {
    list.insert(static_cast<size_t>(index), value);
  } else {
    throwError<std::invalid_argument>("addAtIdx", "Error adding val to op", opName,
                                      ". Index to insert invalid ", index);
  }
}

template <typename List>
void rmAtIdx(const std::string& opName, List& list, uint32_t index) {
  // The index is checked before erase, so an out-of-range index throws std::invalid_argument and
  // leaves the list as it was.
  if (index >= list.size()) {
    throwError<std::invalid_argument>("rmAtIdx", "Error remove val to op", opName,
                                      ". Index specified invalid ", index);
  }
  list.erase(index);
}

// The process's one copy of an op type. The copies live as long as the process (ops may still
// read their type while static objects are destroyed).
const std::string* internType(const std::string& type) {
  // Each thread caches the last pointer it interned, so building many ops of one type in a row
  // skips the mutex and the hash lookup. Dereferencing last is valid because interned strings are
  // never freed.
  thread_local const std::string* last = nullptr;
  if (last != nullptr && *last == type) return last;
  static std::mutex mutex;
  // The set is created with new and never deleted, so its strings outlive static destruction.
  // Rehashing an unordered_set keeps element addresses, so pointers handed out earlier stay valid
  // as more types are added.
  static auto* types = new std::unordered_set<std::string>();
  const std::lock_guard<std::mutex> lock(mutex);
  // For a type already present, insert returns the existing element, so equal type texts share one
  // address.
  last = &*types->insert(type).first;
  return last;
}

std::shared_ptr<IrTensor> lockWeakPtr(const std::string& opName,
                                      const std::weak_ptr<IrTensor>& link) {
  std::shared_ptr<IrTensor> tensor = link.lock();
  if (!tensor) {
    throwError("lockWeakPtr", "Tensor pointer for Op ", opName, " not valid, unable to lock.");
  }
  return tensor;
}

template <typename Links>
IrOp::TensorList lockAll(const std::string& opName, const Links& links) {
  IrOp::TensorList tensors;
  tensors.reserve(links.size());
  for (const auto& link : links) tensors.push_back(lockWeakPtr(opName, link));
  return tensors;
}

// Throws as lockAll does for an empty or expired link, without building the list.
template <typename Links>
void requireLive(const std::string& opName, const Links& links) {
  for (const auto& link : links) {
    // Only expired links are passed on, and lockWeakPtr then throws for them; an empty weak_ptr
    // also reports expired. Live links are never locked here.
    if (link.expired()) lockWeakPtr(opName, link);
  }
}

void checkTensor(const char* method, const std::shared_ptr<IrTensor>& tensor) {
  if (!tensor) {
    throwError<std::invalid_argument>(method, "Invalid tensor");
  }
}

void checkTensors(const char* method, const IrOp::TensorList& tensors) {
  for (const auto& tensor : tensors) checkTensor(method, tensor);
}

bool holds(const std::weak_ptr<IrTensor>& link, const std::shared_ptr<IrTensor>& tensor) {
  // Matches by object identity; an expired link locks to null and so never matches a non-null
  // tensor.
  return link.lock() == tensor;
}

int32_t formatOf(const std::shared_ptr<IrTensor>& tensor) {
  return static_cast<int32_t>(tensor->axisFormat());
}

}  // namespace

// ---- Construction ----

IrOp::IrOp(const std::string& name, const std::string& type)
    : name(name), typeAndFlag(reinterpret_cast<uintptr_t>(internType(type))) {}

IrOp::IrOp(const std::string& name, const std::string& type,
           const std::shared_ptr<IrAttributes>& attributes)
    : name(name),
      typeAndFlag(reinterpret_cast<uintptr_t>(internType(type))),
      attributes(attributes) {
  // The parameter is checked after it was copied into the member, so a throw here discards the
  // half-built op.
  if (!attributes) {
    throwError<std::invalid_argument>("IrOp", "Attributes of op ", name, " must not be empty");
  }
  // The flag is applied once, here, to the static tensors the map holds at construction.
  if (attributes->has("quantizable")) {
    const bool quantizable = attributes->getAttr<bool>("quantizable");
    for (const auto& tensor : attributes->getStaticTensors()) tensor->setQuantizable(quantizable);
  }
}

IrOp::IrOp(const std::string& name, const std::string& type,
           const std::shared_ptr<IrAttributes>& attributes, const TensorList& inputs)
    : IrOp(name, type, attributes) {
  setInputTensors(inputs);
}

IrOp::IrOp(const std::string& name, const std::string& type,
           const std::shared_ptr<IrAttributes>& attributes, const TensorList& inputs,
           const TensorList& outputs)
    : IrOp(name, type, attributes, inputs) {
  // Every output is checked before any is linked, so a null output throws before any listing is
  // noted; the inputs were already set by then.
  checkTensors("IrOp", outputs);
  // Virtual dispatch is not yet active here: these are the base
  // addOutputTensor.
  for (const auto& output : outputs) IrOp::addOutputTensor(output, -1);
}

IrOp::IrOp(const IrOp& other)
    : std::enable_shared_from_this<IrOp>(other),
      name(other.name),
      typeAndFlag(other.typeAndFlag),
      attributes(other.attributes),
      inputAxisFormats(other.inputAxisFormats),
      inputs(other.inputs),
      outputs(other.outputs),
      linkStamp(other.linkStamp) {
  // The copy holds the same output links, so it notes itself on each of those tensors; its own
  // destructor then has a record to remove for each link.
  noteAllListings();
}

IrOp& IrOp::operator=(const IrOp& other) {
  if (this == &other) return *this;
  // Everything is copied before the op changes, so that a failure leaves it as it was.
  std::string newName = other.name;
  AxisFormatList newFormats = other.inputAxisFormats;
  SmallList<Link, 2> newInputs = other.inputs;
  SmallList<Link, 1> previousOutputs = other.outputs;
  // Swapping puts the other's outputs in place so noteAllListings notes this op on them. On
  // failure the swap is undone, which leaves this op and every lister as they were.
  std::swap(outputs, previousOutputs);
  try {
    noteAllListings();
  } catch (...) {
    std::swap(outputs, previousOutputs);
    throw;
  }
  // The old records go only after the new ones succeeded. A tensor in both lists gains one record
  // and then loses one, so it still holds the op once.
  for (const Link& link : previousOutputs) forgetListing(link);
  name = std::move(newName);
  typeAndFlag = other.typeAndFlag;
  attributes = other.attributes;
  inputAxisFormats = std::move(newFormats);
  inputs = std::move(newInputs);
  // Unlike copy construction, assignment takes a fresh stamp instead of the other's.
  linkStamp = nextModificationStamp();
  return *this;
}

IrOp::~IrOp() { forgetAllListings(); }

const IrAttributes& IrOp::getAttrsOrEmpty() const {
  // One shared static object serves every op that has no map, so reading never allocates.
  static const IrAttributes emptyAttributes;
  return attributes ? *attributes : emptyAttributes;
}

IrAttributes& IrOp::getOrCreateAttrs() {
  if (!attributes) attributes = std::make_shared<IrAttributes>();
  return *attributes;
}

// ---- Virtual operations: defaults ----

uint64_t IrOp::macs(const AxisOrderPtr&) { return 0; }

uint64_t IrOp::paramsCount(const AxisOrderPtr&) { return 0; }

void IrOp::addOutputTensor(const TensorPtr& tensor, int32_t index) {
  // Here and in every link edit below, the stamp advances before the checks, so a call that throws
  // still changes the stamp.
  linkStamp = nextModificationStamp();
  checkTensor("addOutputTensor", tensor);
  // The op is noted before the link is inserted. If addAtIdx rejects the index, the note is
  // removed again, so the listers still match the links.
  noteListing(tensor);
  try {
    addAtIdx(name, outputs, Link(tensor), index);
  } catch (...) {
    tensor->outputListers_.remove(this);
    throw;
  }
}

void IrOp::canonicalizeOp(uint32_t) { setCanonicalized(true); }

std::vector<std::vector<uint32_t>> IrOp::inferOutputShapes(const AxisOrderPtr&, uint32_t) {
  std::vector<std::vector<uint32_t>> shapes;
  // getInputs throws on an expired link before any shape is read.
  for (const auto& input : getInputs()) {
    if (input->shape().isDynamic()) {
      throwError<std::invalid_argument>(
          "inferOutputShapes", "IrOp ", name, " of type ", getType(),
          " has dynamic inputs. Use inferOutputTensorShapes instead.");
    }
    shapes.push_back(input->shape().dims());
  }
  return shapes;
}

std::vector<IrTensorShape> IrOp::inferOutputTensorShapes(const AxisOrderPtr& axisOrder,
                                                         uint32_t numOutputs) {
  // This check runs before inferOutputShapes, so calls that come through here get this more
  // detailed message; the base inferOutputShapes check is reached only when it is called directly.
  for (const auto& input : getInputs()) {
    if (input->shape().isDynamic()) {
      throwError<std::invalid_argument>(
          "inferOutputTensorShapes", "Inputs with dynamic shape not supported for op type ",
          getType(), ". Got Input tensor ", input->name(), " with shape ", input->shape(),
          " for op ", name, "[", getType(), "].");
    }
  }
  std::vector<IrTensorShape> shapes;
  for (auto& dims : inferOutputShapes(axisOrder, numOutputs)) {
    shapes.emplace_back(std::move(dims));
  }
  return shapes;
}

std::vector<Zil_DataType_t> IrOp::inferOutputDatatypes(uint32_t numOutputs) {
  const TensorList inputs = getInputs();
  // An op without inputs gets numOutputs entries of ZIL_DATATYPE_UNDEFINED, e.g. 2 outputs give
  // two UNDEFINED entries.
  if (inputs.empty()) return std::vector<Zil_DataType_t>(numOutputs, ZIL_DATATYPE_UNDEFINED);
  return std::vector<Zil_DataType_t>(numOutputs, narrowInt64DataType(inputs[0]->dataType()));
}

std::vector<Zil_DataType_t> IrOp::getDefaultOutputDtypes(uint32_t numOutputs) {
  // requireLive throws on an expired link first, so the lock of input 0 below cannot yield null.
  requireLive(name, inputs);
  if (inputs.empty()) return std::vector<Zil_DataType_t>(numOutputs, ZIL_DATATYPE_UNDEFINED);
  return std::vector<Zil_DataType_t>(numOutputs, inputs[0].lock()->unquantizedDataType());
}

void IrOp::overrideDataAxisFormats(const AxisOrderPtr&) {}

void IrOp::populateOutputAxisFormats(const AxisOrderPtr& axisOrder,
                                     const std::map<std::string, InputEncoding>& inputEncodings,
                                     bool timeSeries) {
  const TensorList outputTensors = getOutputs();
  if (outputTensors.empty()) {
    throwError("populateOutputAxisFormats",
               "Cannot populate output axis format if outputs are not yet set");
  }
  if (!axisOrder) {
    throwError<std::invalid_argument>("populateOutputAxisFormats", "Invalid axis order");
  }
  // One matching entry is enough: a single input with the nontrivial encoding turns on the
  // nontrivial case for all outputs, and likewise for time series.
  bool nontrivialEncoding = false;
  bool timeSeriesEncoding = false;
  for (const auto& entry : inputEncodings) {
    nontrivialEncoding = nontrivialEncoding || entry.second == kInputEncodingNontrivial;
    timeSeriesEncoding = timeSeriesEncoding || entry.second == kInputEncodingTimeSeries;
  }
  bool timeSeriesFlag = timeSeries;
  for (const auto& output : outputTensors) {
    const uint32_t rank = output->shape().rank();
    // Under a nontrivial encoding, rank-3 and rank-4 outputs take NONTRIVIAL and skip the default;
    // other ranks fall through to the default.
    if (nontrivialEncoding && (rank == 3 || rank == 4)) {
      output->setAxisFormat(AxisFormat::NONTRIVIAL);
      continue;
    }
    // timeSeriesFlag stays set once raised. With a time-series encoding and output ranks [3, 2],
    // both outputs get the time-series default; with ranks [2, 3], the first does not.
    if (timeSeriesEncoding && rank == 3) timeSeriesFlag = true;
    output->setAxisFormat(axisOrder->getDefaultAxisFormat(rank, timeSeriesFlag));
  }
}

void IrOp::validateOp() {
  auto fail = [](const char* detail) { throwError<std::invalid_argument>("validateOp", detail); };
  if (name.empty()) fail("Unable to create IrOp with empty name!");
  // Ops of type "input" and "constant" skip the type and input checks; every op needs a name and
  // at least one live output.
  if (getType() != "input" && getType() != "constant") {
    if (getType().empty()) fail("Unable to create IrOp with empty operation type!");
    // requireLive runs before the emptiness test, so an expired link throws std::runtime_error
    // rather than the empty-list error.
    requireLive(name, inputs);
    if (inputs.empty()) fail("Unable to create IrOp with no input tensor!");
  }
  requireLive(name, outputs);
  if (outputs.empty()) fail("Unable to create IrOp with no output tensor!");
}

void IrOp::resizeOp(const AxisOrderPtr& axisOrder, uint32_t numOutputs) {
  const std::vector<IrTensorShape> shapes = inferOutputTensorShapes(axisOrder, numOutputs);
  const TensorList outputTensors = getOutputs();
  // The counts are compared before any output is resized, so a mismatch leaves every output shape
  // unchanged.
  if (outputTensors.size() != shapes.size()) {
    throwError<std::invalid_argument>(
        "resizeOp", "Number of output tensors for op ", name,
        " differs from the number of output shapes calculated for resizing output tensors.");
  }
  for (size_t i = 0; i < shapes.size(); ++i) outputTensors[i]->setShape(shapes[i]);
}

// ---- Tensor links ----

IrOp::TensorList IrOp::getInputs() const { return lockAll(name, inputs); }

IrOp::TensorList IrOp::getOutputs() const { return lockAll(name, outputs); }

void IrOp::noteListing(const TensorPtr& tensor) { tensor->outputListers_.add(this); }

void IrOp::forgetListing(const Link& link) noexcept {
  // A tensor that is gone took its record with it.
  if (const TensorPtr tensor = link.lock()) tensor->outputListers_.remove(this);
}

void IrOp::forgetAllListings() noexcept {
  for (const Link& link : outputs) forgetListing(link);
}

void IrOp::noteAllListings() {
  size_t noted = 0;
  try {
    // noted counts the positions handled; a link whose tensor is gone is skipped. On failure, the
    // loop below forgets positions noted-1 down to 0. The failing position needs no undo, since a
    // failed note changes nothing.
    for (; noted < outputs.size(); ++noted) {
      if (const TensorPtr tensor = outputs[noted].lock()) noteListing(tensor);
    }
  } catch (...) {
    while (noted-- > 0) forgetListing(outputs[noted]);
    throw;
  }
}

void IrOp::setInputTensors(const TensorList& tensors) {
  linkStamp = nextModificationStamp();
  // All tensors are checked first, so a null entry throws before the inputs change.
  checkTensors("setInputTensors", tensors);
  inputs.assign(tensors.begin(), tensors.end());
  // The recorded formats are rebuilt from the tensors' current formats, so the two lists have the
  // same length. Inputs take no listing on their tensors; only outputs do.
  inputAxisFormats.clear();
  for (const auto& tensor : tensors) inputAxisFormats.push_back(formatOf(tensor));
}

void IrOp::setOutputTensors(const TensorList& tensors) {
  linkStamp = nextModificationStamp();
  checkTensors("setOutputTensors", tensors);
  // Old records are dropped before the links are cleared. Each tensor then goes through the
  // virtual addOutputTensor so that overrides see every output. If one add throws, the outputs
  // added before it stay.
  forgetAllListings();
  outputs.clear();
  for (const auto& tensor : tensors) addOutputTensor(tensor, -1);
}

void IrOp::addInputTensor(const TensorPtr& tensor, int32_t index) {
  linkStamp = nextModificationStamp();
  checkTensor("addInputTensor", tensor);
  addAtIdx(name, inputs, Link(tensor), index);
  // The first insert has already validated the index, so this one only fails if memory runs out.
  addAtIdx(name, inputAxisFormats, formatOf(tensor), index);
}

void IrOp::setInputTensor(const TensorPtr& tensor, uint32_t index) {
  linkStamp = nextModificationStamp();
  checkTensor("setInputTensor", tensor);
  // The range check comes before any change, so an out-of-range index leaves both lists intact.
  if (index >= inputs.size()) throw std::out_of_range("vector");
  inputs[index] = tensor;
  inputAxisFormats[index] = formatOf(tensor);
}

void IrOp::removeInputTensor(uint32_t index) {
  linkStamp = nextModificationStamp();
  rmAtIdx(name, inputs, index);
  // The same index was just checked against inputs, and the two lists have equal length.
  rmAtIdx(name, inputAxisFormats, index);
}

void IrOp::removeInputTensor(const TensorPtr& tensor) {
  linkStamp = nextModificationStamp();
  checkTensor("removeInputTensor", tensor);
  // Walking backwards means erasing position i never shifts a position not yet visited: removing A
  // from [A, B, A] erases 2, then 0, and leaves [B].
  for (size_t i = inputs.size(); i-- > 0;) {
    if (holds(inputs[i], tensor)) {
      inputs.erase(i);
      inputAxisFormats.erase(i);
    }
  }
}

void IrOp::replaceInputTensor(const TensorPtr& oldTensor, const TensorPtr& newTensor) {
  linkStamp = nextModificationStamp();
  // If either pointer is null, checkTensor throws std::invalid_argument. Every position holding
  // oldTensor is replaced, and its recorded format is updated.
  if (!oldTensor || !newTensor) checkTensor("replaceInputTensor", nullptr);
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (holds(inputs[i], oldTensor)) {
      inputs[i] = newTensor;
      inputAxisFormats[i] = formatOf(newTensor);
    }
  }
}

void IrOp::setInputAxisFormat(const AxisFormat& format, uint32_t index) {
  linkStamp = nextModificationStamp();
  if (index >= inputs.size()) {
    throwError<std::invalid_argument>("setInputAxisFormat", "Error setting axis format of op", name,
                                      ". Index specified invalid ", index);
  }
  // An expired input throws before either format changes; otherwise the tensor and the op's record
  // both get the format.
  lockWeakPtr(name, inputs[index])->setAxisFormat(format);
  inputAxisFormats[index] = static_cast<int32_t>(format);
}

void IrOp::setOutputTensor(const TensorPtr& tensor, uint32_t index) {
  linkStamp = nextModificationStamp();
  checkTensor("setOutputTensor", tensor);
  if (index >= outputs.size()) throw std::out_of_range("vector");
  // The new tensor is noted before the old record goes, so a failed note changes nothing. If the
  // tensor is already at that index, its count rises and falls back to one.
  noteListing(tensor);
  forgetListing(outputs[index]);
  outputs[index] = tensor;
}

void IrOp::removeOutputTensor(uint32_t index) {
  linkStamp = nextModificationStamp();
  // The record goes only for a valid index; an invalid one reaches rmAtIdx, which throws with no
  // listing changed.
  if (index < outputs.size()) forgetListing(outputs[index]);
  rmAtIdx(name, outputs, index);
}

void IrOp::removeOutputTensor(const TensorPtr& tensor) {
  linkStamp = nextModificationStamp();
  checkTensor("removeOutputTensor", tensor);
  // Every link holding the tensor is removed, and one record is removed per link, matching the one
  // record noted per link.
  outputs.eraseIf([&](const Link& link) {
    if (!holds(link, tensor)) return false;
    tensor->outputListers_.remove(this);
    return true;
  });
}

void IrOp::replaceOutputTensor(const TensorPtr& oldTensor, const TensorPtr& newTensor) {
  linkStamp = nextModificationStamp();
  if (!oldTensor || !newTensor) checkTensor("replaceOutputTensor", nullptr);
  for (auto& link : outputs) {
    if (!holds(link, oldTensor)) continue;
    // For each matching link, the new tensor is noted, then the old record goes, one per link.
    // When oldTensor and newTensor are the same, the counts are unchanged.
    noteListing(newTensor);
    oldTensor->outputListers_.remove(this);
    link = newTensor;
  }
}

std::set<IrOp::TensorPtr> IrOp::getInputTensorSet() const {
  const TensorList tensors = getInputs();
  // A std::set of shared pointers orders them by address and drops duplicates, e.g. inputs [A, B,
  // A] give two entries.
  return std::set<TensorPtr>(tensors.begin(), tensors.end());
}

std::set<IrOp::TensorPtr> IrOp::getOutputTensorSet() const {
  const TensorList tensors = getOutputs();
  return std::set<TensorPtr>(tensors.begin(), tensors.end());
}

// ---- Derived views ----

namespace {

std::vector<std::vector<uint32_t>> dimsOf(const IrOp::TensorList& tensors) {
  std::vector<std::vector<uint32_t>> shapes;
  shapes.reserve(tensors.size());
  for (const auto& tensor : tensors) shapes.push_back(tensor->shape().dims());
  return shapes;
}

}  // namespace

std::vector<std::vector<uint32_t>> IrOp::getInputShapes() const { return dimsOf(getInputs()); }

std::vector<std::vector<uint32_t>> IrOp::getOutputShapes() const { return dimsOf(getOutputs()); }

std::vector<int32_t> IrOp::getInputAxisFormats() const {
  std::vector<int32_t> formats;
  for (const auto& tensor : getInputs()) formats.push_back(formatOf(tensor));
  return formats;
}

uint64_t IrOp::productOfLastDims(const std::vector<uint32_t>& dims, int32_t n) {
  // With dims {2, 3, 4}: n = 2 gives 3 * 4 = 12, and n = 0 or n = 4 gives 1.
  if (n <= 0 || static_cast<size_t>(n) > dims.size()) return 1;
  uint64_t product = 1;
  for (size_t i = dims.size() - static_cast<size_t>(n); i < dims.size(); ++i) {
    product *= static_cast<uint64_t>(dims[i]);
  }
  return product;
}

// ---- Affinity, visiting, comparison, printing ----

void IrOp::setOpAffinity(const IrOpAffinity& affinity) {
  // The map is shared with any op built from it or copied from this op, so the affinity shows on
  // all of them.
  getOrCreateAttrs().add<int32_t>("op_affinity", static_cast<int32_t>(affinity),
                                  IrAttrUsageType::IR_ATTR_USAGE_SUPPLEMENTAL);
}

IrOpAffinity IrOp::getOpAffinity() const {
  const IrAttributes& attrs = getAttrsOrEmpty();
  // A missing attribute reads as UNSET, and no map is created by reading.
  if (!attrs.has("op_affinity")) return IrOpAffinity::UNSET;
  return static_cast<IrOpAffinity>(attrs.getAttr<int32_t>("op_affinity"));
}

void IrOp::accept(IrOpVisitor& visitor, void* context) {
  // All inputs are locked before the first visit, so an expired link throws before the visitor
  // sees anything.
  for (const auto& input : getInputs()) visitor.visitTensor(input, 0, context);
  for (const auto& output : getOutputs()) visitor.visitTensor(output, 1, context);
  visitor.visitOp(*this, context);
}

bool operator==(const IrOp& a, const IrOp& b) {
  if (a.name != b.name || a.getType() != b.getType()) return false;
  // Maps are compared by content, not by pointer; links, stamps and the canonicalized flag take no
  // part.
  if (a.attributes && b.attributes) return *a.attributes == *b.attributes;
  return !a.attributes && !b.attributes;
}

std::ostream& operator<<(std::ostream& out, const IrOp& op) {
  out << "IrOp Info - name: " << op.getName() << " type: " << op.getType() << std::endl;
  out << "Inputs: ";
  // Locking happens before each list is printed, so an expired link throws after the header line
  // has already been written.
  for (const auto& input : op.getInputs()) out << input->name() << ", ";
  out << std::endl;
  out << "Outputs: ";
  for (const auto& output : op.getOutputs()) out << output->name() << ", ";
  out << std::endl;
  out << "Attributes: " << std::endl;
  for (const auto& entry : op.getAttrsOrEmpty()) out << entry.second << std::endl;
  return out;
}

}  // namespace modeltools::ops
