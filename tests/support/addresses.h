// Address values for tests, from numbers or from text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "config/address.h"

namespace ktb::testing {

inline address Addr(int zone, int net, int node, int point = 0, std::string domain = {}) {
  address a;
  a.zone = static_cast<int16_t>(zone);
  a.net = static_cast<int16_t>(net);
  a.node = static_cast<int16_t>(node);
  a.point = static_cast<int16_t>(point);
  a.domain = std::move(domain);
  return a;
}

inline address Parsed(const char* text) {
  address a;
  EXPECT_TRUE(ParseAddress(a, text)) << text;
  return a;
}

}  // namespace ktb::testing
