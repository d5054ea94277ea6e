#pragma once
// The seed of a test's random inputs. QX770_TEST_SEED replays a run;
// otherwise each run draws a fresh seed. Either way the seed is printed and
// recorded in the test's XML properties, so a failure can be replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace qx770::test {

inline std::uint32_t TestSeed() {
  std::uint32_t seed;
  if (const char* fixed = std::getenv("QX770_TEST_SEED"); fixed && *fixed)
    seed = static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
  else
    seed = std::random_device{}();
  std::printf("random inputs from seed %u (replay: QX770_TEST_SEED=%u)\n", seed, seed);
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

}  // namespace qx770::test
