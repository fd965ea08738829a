#pragma once

#include <gtest/gtest.h>

#include <string>

// Runs fn and expects it to throw exactly Ex with the whole text `text`.
template <typename Ex, typename Fn>
void expectThrowText(Fn&& fn, const std::string& text) {
  try {
    fn();
    ADD_FAILURE() << "nothing thrown; expected: " << text;
  } catch (const Ex& e) {
    EXPECT_EQ(std::string(e.what()), text);
  }
}

#define EXPECT_INVALID_ARGUMENT(stmt, text) \
  expectThrowText<std::invalid_argument>([&] { (void)(stmt); }, text)
