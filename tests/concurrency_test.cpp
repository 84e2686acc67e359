// Property calls on several handles from many threads at once, while another
// thread loads further names: calls read only their handle's engine pointer, so
// they may run beside a refdll_load of another name.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "api/refdll.h"

namespace {

refdll_callbacks silent{nullptr, nullptr};

// Distinct short names of the echo library in the folder the tests run in, one
// for each number below 256: eight steps of "./" or "s/../" (the folder s is
// there for this), then "echo".
std::string echo_name(int number) {
  std::string name;
  for (int bit = 0; bit < 8; ++bit) name += (number >> bit) & 1 ? "s/../" : "./";
  return name + "echo";
}

// Wrong answers from a handle's engine, over a run of calls of every kind.
int wrong_answers(refdll_handle* handle, int calls) {
  const double number = MolarMass(handle);
  int wrong = 0;
  for (int call = 0; call < calls; ++call) {
    const double p = call % 97, x = call % 5;
    wrong += T_px(handle, p, x) != number + 2 * p + x;
    wrong += dT_px(handle, p, x, 1.0, 2.0) != number + 2 * p + x + 3.0;
    int status = -1;
    wrong += x_pv(handle, p, x, status) != number + 2 * p + x || status != number;
    RefrigerantProperties::SatRefProperties saturation;
    computeSatValues_px(handle, p, x, &saturation);
    wrong += saturation.field[0] != number || saturation.field[14] != number + 14;
  }
  return wrong;
}

TEST(Concurrency, CallsOnManyThreadsBesideLoadsOfOtherNames) {
  constexpr int kHandles = 4, kThreads = 8, kCalls = 1000, kLaterNames = 200;
  std::vector<refdll_handle*> handles;
  for (int i = 0; i < kHandles; ++i) handles.push_back(refdll_load(echo_name(i).c_str(), &silent));

  // Callers keep calling until the loader is done, so every load has calls beside it.
  std::atomic<bool> loading{true};
  std::atomic<int> wrong{0};
  std::vector<refdll_handle*> later;
  std::thread loader([&] {
    for (int i = 0; i < kLaterNames; ++i) {
      later.push_back(refdll_load(echo_name(kHandles + i).c_str(), &silent));
    }
    loading = false;
  });
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      do {
        wrong += wrong_answers(handles[t % kHandles], kCalls);
      } while (loading);
    });
  }
  for (std::thread& caller : callers) caller.join();
  loader.join();

  EXPECT_EQ(wrong.load(), 0);
  ASSERT_EQ(later.size(), static_cast<std::size_t>(kLaterNames));
  for (refdll_handle* handle : later) EXPECT_EQ(wrong_answers(handle, 1), 0);
  for (int i = 0; i < kHandles; ++i) {
    EXPECT_EQ(MolarMass(handles[i]), i + 1.0) << "each name has its own engine";
  }
}

}  // namespace
