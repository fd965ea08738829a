// The name table against a standard map: adds, erasures, reuse of erased entries, empty
// values, and the name-ordered view after each kind of change.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/NameTable.hpp"

namespace platform_test {
namespace {

using modeltools::NameTable;
using Value = std::shared_ptr<int>;

// The random test draws indices below 3000, so names repeat and operations often hit existing
// entries.
std::string nameAt(size_t i) { return "t_" + std::to_string(i); }

// Every name of the range is found exactly when the reference has it, with the same value, and
// the ordered view and forEach show the reference's entries.
void expectAgrees(const NameTable<Value>& table, const std::map<std::string, Value>& reference,
                  size_t names) {
  // An ASSERT failure here returns only from this helper, so the calling test still reports its
  // own later failures.
  ASSERT_EQ(table.size(), reference.size());
  for (size_t i = 0; i < names; ++i) {
    const auto found = reference.find(nameAt(i));
    const Value* value = table.find(nameAt(i));
    ASSERT_EQ(value != nullptr, found != reference.end()) << nameAt(i);
    if (value != nullptr) {
      EXPECT_EQ(*value, found->second) << nameAt(i);
    }
  }
  EXPECT_EQ(table.ordered(), reference);
  std::map<std::string, Value> visited;
  // emplace returning false would mean that forEach visited the same name twice.
  table.forEach([&visited](const std::string& name, const Value& value) {
    EXPECT_TRUE(visited.emplace(name, value).second) << name;
  });
  EXPECT_EQ(visited, reference);
}

// The fixed seed makes the 40000 steps reproducible. Case 0 erases, case 1 erases only a matching
// value, and cases 2 and 3 add, so adds come twice as often as each kind of erase and the table
// stays populated. The full check runs on steps 0, 5000, 10000 and so on.
TEST(NameTable, AgreesWithAStandardMapThroughGrowthErasureAndReuse) {
  constexpr size_t kNames = 3000;
  NameTable<Value> table;
  std::map<std::string, Value> reference;
  std::mt19937 random(11);
  for (int step = 0; step < 40000; ++step) {
    const std::string name = nameAt(random() % kNames);
    switch (random() % 4) {
      case 0:
        EXPECT_EQ(table.erase(name), reference.erase(name) == 1) << name;
        break;
      case 1: {  // only the held value is erased
        const auto found = reference.find(name);
        // Where the name is present, half the time the guess is the stored pointer itself.
        // Otherwise it is a new pointer, which no entry can hold, because shared_ptr equality
        // compares addresses.
        const Value guess =
            found != reference.end() && random() % 2 ? found->second : std::make_shared<int>(-1);
        const bool holds = found != reference.end() && found->second == guess;
        EXPECT_EQ(table.eraseIfHolds(name, guess), holds) << name;
        if (holds) reference.erase(found);
        break;
      }
      default: {
        const Value value = std::make_shared<int>(step);
        // Like try_emplace, tryEmplace leaves an existing value in place and returns a pointer to
        // whatever is stored, old or new.
        const auto [stored, added] = table.tryEmplace(name, value);
        const auto [entry, referenceAdded] = reference.try_emplace(name, value);
        EXPECT_EQ(added, referenceAdded) << name;
        EXPECT_EQ(*stored, entry->second) << name;
      }
    }
    ASSERT_EQ(table.size(), reference.size());
    if (step % 5000 == 0) expectAgrees(table, reference, kNames);
  }
  expectAgrees(table, reference, kNames);
  table.clear();
  reference.clear();
  expectAgrees(table, reference, kNames);
  table["t_1"] = std::make_shared<int>(1);  // usable after clearing
  EXPECT_EQ(*table.ordered().at("t_1"), 1);
}

// A null shared_ptr is a real entry. operator[] creates it, contains and size count it, and
// eraseIfHolds removes it only when given a null value.
TEST(NameTable, EmptyValuesAreEntries) {
  NameTable<Value> table;
  EXPECT_FALSE(table.contains("a"));
  EXPECT_FALSE(table.erase("a"));
  EXPECT_EQ(table["a"], nullptr);  // added empty
  EXPECT_TRUE(table.contains("a"));
  EXPECT_EQ(table.size(), 1u);
  EXPECT_FALSE(table.eraseIfHolds("a", std::make_shared<int>(0)));
  EXPECT_TRUE(table.eraseIfHolds("a", nullptr));
  EXPECT_TRUE(table.empty());
}

TEST(NameTable, OrderedViewFollowsEveryKindOfChange) {
  NameTable<Value> table;
  for (const char* name : {"c", "a", "b"}) table.tryEmplace(name, std::make_shared<int>(0));
  std::vector<std::string> names;
  for (const auto& [name, value] : table.ordered()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

  // find returns a pointer that can be written through, and the ordered view built afterwards
  // shows the new value.
  const Value replacement = std::make_shared<int>(5);
  *table.find("b") = replacement;  // written through a found value
  EXPECT_EQ(table.ordered().at("b"), replacement);
  table["b0"] = replacement;
  table.erase("a");
  names.clear();
  for (const auto& [name, value] : table.ordered()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "b0", "c"}));
}

}  // namespace
}  // namespace platform_test
