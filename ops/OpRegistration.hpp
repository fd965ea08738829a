// Load-time registration of an op class's factory. Each op source file defines one object per
// type name it registers, at namespace scope, e.g.
//
//   namespace {
//   const modeltools::ops::OpRegistration argRegistration("Arg", &ArgOp::create);
//   }
//
// Registering a type name twice throws while the library loads.
#pragma once

#include <string>

#include "ops/TranslationRegistry.hpp"

namespace modeltools::ops {

class OpRegistration {
 public:
  OpRegistration(const std::string& typeName, TranslationMethod method) {
    TranslationRegistry::getInstance().registerTranslationMethod(typeName, std::move(method),
                                                                 false);
  }
};

}  // namespace modeltools::ops
