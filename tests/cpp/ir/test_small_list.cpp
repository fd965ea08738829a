/*
 * Exercises SmallList, which these comments describe as holding a few elements in place before
 * moving to the heap. Long strings make lost or doubled elements visible to the sanitizers, and
 * items copies a list into a vector so gtest can compare and print it. The cases cover order
 * through insert and erase, bounds errors, deep copies, weak_ptr elements, comparison with a
 * vector, a list with no room in place, and moves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/SmallList.hpp"

using modeltools::SmallList;

namespace {

using Strings = SmallList<std::string, 2>;

std::vector<std::string> items(const Strings& list) { return {list.begin(), list.end()}; }

// Texts too long to be kept inside a std::string, so that a lost or doubled element shows up
// under the sanitizers.
std::string text(int i) { return "link text long enough for a heap block " + std::to_string(i); }

}  // namespace

TEST(SmallList, GrowsOutOfPlaceAndKeepsOrderThroughInsertAndErase) {
  Strings list;
  EXPECT_TRUE(list.empty());
  for (int i = 0; i < 5; ++i) list.push_back(text(i));  // in place, then two heap blocks
  list.insert(0, text(9));
  list.insert(6, text(8));  // at the end
  // The inserted value is a reference into the list itself, so it must be copied before elements
  // shift or storage grows; [9,0,1,2,3,4,8] becomes [9,0,1,0,2,3,4,8].
  list.insert(3, list[1]);  // an element of the list itself
  EXPECT_EQ(items(list), (std::vector<std::string>{text(9), text(0), text(1), text(0), text(2),
                                                   text(3), text(4), text(8)}));
  list.erase(0);
  list.erase(list.size() - 1);
  // After the first and last elements are dropped, [0,1,0,2,3,4] loses both copies of text(0).
  list.eraseIf([](const std::string& s) { return s == text(0); });
  EXPECT_EQ(items(list), (std::vector<std::string>{text(1), text(2), text(3), text(4)}));
  EXPECT_EQ(list.at(3), text(4));
  try {
    list.at(4);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    // The expected message is taken from std::vector::at on the same index, since its text is
    // library-specific.
    std::vector<int> same(4);
    try {
      (void)same.at(4);
    } catch (const std::out_of_range& expected) {
      EXPECT_STREQ(e.what(), expected.what());
    }
  }
}

TEST(SmallList, CopiesAreIndependentInPlaceAndOnTheHeap) {
  // With room for two, counts 0 to 2 stay in place while 3 and 7 use the heap; assigned starts
  // with one element that assignment must discard.
  for (int count : {0, 1, 2, 3, 7}) {
    Strings list;
    for (int i = 0; i < count; ++i) list.push_back(text(i));
    Strings copy(list);
    Strings assigned;
    assigned.push_back(text(42));
    assigned = list;
    EXPECT_TRUE(copy == list) << count;
    EXPECT_TRUE(assigned == list) << count;
    copy.push_back(text(99));
    EXPECT_EQ(list.size(), static_cast<size_t>(count));
    EXPECT_FALSE(copy == list);
    list.clear();
    EXPECT_EQ(assigned.size(), static_cast<size_t>(count));
    list = list;  // self-assignment keeps the list
    EXPECT_TRUE(list.empty());
  }
}

TEST(SmallList, WeakLinksAndComparisonWithAVector) {
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(2);
  // With room for one, the second link already moves the list out of place; eraseIf then drops
  // both links to a.
  SmallList<std::weak_ptr<int>, 1> links;
  links.push_back(a);
  links.push_back(b);
  links.insert(1, a);
  EXPECT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].lock(), a);
  EXPECT_EQ(links[1].lock(), a);
  EXPECT_EQ(links[2].lock(), b);
  links.eraseIf([&](const std::weak_ptr<int>& link) { return link.lock() == a; });
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].lock(), b);

  SmallList<int32_t, 2> formats;
  const std::vector<int32_t> values{4, 5, 6};
  formats.assign(values.begin(), values.end());
  // Comparison with a vector checks length as well as values, so the prefix {4, 5} is unequal.
  EXPECT_TRUE(formats == values);
  EXPECT_FALSE(formats == (std::vector<int32_t>{4, 5}));
}

TEST(SmallList, WithoutRoomInPlaceAndMovedInPlaceOrOnTheHeap) {
  SmallList<std::string, 0> none;
  // With zero room in place the object's size is pinned at 16 bytes; two inserts at the front give
  // text(0) then text(1).
  EXPECT_EQ(sizeof(none), 16u);
  none.insert(0, text(1));
  none.insert(0, text(0));
  none.reserve(5);  // room for more: nothing moves out of order
  none.push_back(text(2));
  EXPECT_EQ(std::vector<std::string>(none.begin(), none.end()),
            (std::vector<std::string>{text(0), text(1), text(2)}));

  // Moving from a list leaves it empty in both storage modes, and move assignment replaces
  // target's own text(8).
  for (int count : {1, 3}) {  // in place, then on the heap
    Strings list;
    for (int i = 0; i < count; ++i) list.push_back(text(i));
    const Strings before(list);
    Strings moved(std::move(list));
    EXPECT_TRUE(moved == before) << count;
    EXPECT_TRUE(list.empty()) << count;
    list.push_back(text(7));  // a moved-from list is usable
    Strings target;
    target.push_back(text(8));
    target = std::move(moved);
    EXPECT_TRUE(target == before) << count;
    EXPECT_TRUE(moved.empty()) << count;
    EXPECT_EQ(items(list), std::vector<std::string>{text(7)});
  }
}
