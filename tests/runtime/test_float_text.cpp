// Number text must read the same on every standard library: literal expectations for awkward
// values, and (where the library has floating-point to_chars / from_chars) equality with it over
// sweeps of powers of two and ten, their neighbours, and random bit patterns.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <version>

#include "runtime/FloatText.h"
#include "runtime/Format.h"

using rt::shortestText;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double fromBits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

float fromBits32(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(FloatTextTest, DoublesPrintTheirShortestExactForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1, "1"},
      {-1, "-1"},
      {45, "45"},
      {100, "100"},  // not 1e+02: fixed wins a tie in length
      {10000, "10000"},
      {100000, "1e+05"},
      {1e15, "1e+15"},
      {0.5625, "0.5625"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {2.0 / 3, "0.6666666666666666"},
      {4.35, "4.35"},
      {0.001, "0.001"},
      {0.0001, "1e-04"},
      {1.5e-5, "1.5e-05"},
      {1e-7, "1e-07"},
      {1e21, "1e+21"},
      {1e22, "1e+22"},
      {1e23, "1e+23"},  // not exactly representable; still the shortest text
      {1e-100, "1e-100"},
      {1.2345e-300, "1.2345e-300"},
      // A whole number in fixed form prints its exact value, not the shortest digits padded.
      {123456789012345678901.0, "123456789012345683968"},
      {9007199254740993.0, "9007199254740992"},
      // Just below a power of ten, where rounding up would change the exponent.
      {std::nextafter(1.0, 0.0), "0.9999999999999999"},
      {std::nextafter(10.0, 0.0), "9.999999999999998"},
      {std::nextafter(100.0, 0.0), "99.99999999999999"},
      {std::nextafter(0.1, 0.0), "0.09999999999999999"},
      {std::nextafter(1e15, 0.0), "999999999999999.9"},
      // Powers of two, whose lower neighbour is nearer than the upper one.
      {std::ldexp(1.0, 1023), "8.98846567431158e+307"},
      {std::ldexp(1.0, -16), "1.52587890625e-05"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {DBL_MIN, "2.2250738585072014e-308"},
      {std::nextafter(DBL_MIN, 0.0), "2.225073858507201e-308"},  // largest denormal
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {-std::numeric_limits<double>::denorm_min(), "-5e-324"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {std::nan(""), "nan"},
      {-std::nan(""), "-nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortestText(c.value), c.text) << "value " << c.text;
}

TEST(FloatTextTest, FloatsAreShortestForTheirOwnPrecision) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {1.0f / 3, "0.33333334"},
      {16.0f / 9, "1.7777778"},
      {100.0f, "100"},
      {1e5f, "1e+05"},
      {1e10f, "1e+10"},
      {16777216.0f, "16777216"},
      {123456789.0f, "123456792"},
      {std::nextafter(1.0f, 0.0f), "0.99999994"},
      {FLT_MAX, "3.4028235e+38"},
      {FLT_MIN, "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortestText(c.value), c.text) << "value " << c.text;
  // What labels show goes through the same path.
  EXPECT_EQ(rt::str(100.0), "100");
  EXPECT_EQ(rt::str(0.5625f), "0.5625");
}

// The values the sweeps compare: every power of two and ten in range with its two neighbours,
// then random bit patterns (every exponent equally likely) and random small decimals.
std::vector<double> sweepDoubles() {
  std::vector<double> out;
  auto withNeighbours = [&](double v) {
    if (!std::isfinite(v) || v == 0) return;
    out.push_back(v);
    out.push_back(std::nextafter(v, 0.0));
    out.push_back(std::nextafter(v, kInf));
  };
  for (int e = -1074; e <= 1023; ++e) withNeighbours(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) withNeighbours(std::pow(10.0, e));
  std::mt19937_64 rng(2027);
  for (int i = 0; i < 200000; ++i) {
    double v = fromBits(rng());
    if (std::isfinite(v)) out.push_back(v);
  }
  for (int i = 0; i < 50000; ++i) out.push_back(static_cast<double>(rng() % 2000000) / 1000.0);
  return out;
}

std::vector<float> sweepFloats() {
  std::vector<float> out;
  for (int e = -149; e <= 127; ++e) {
    float v = std::ldexp(1.0f, e);
    out.insert(out.end(), {v, std::nextafter(v, 0.0f), std::nextafter(v, 1e38f)});
  }
  std::mt19937 rng(2027);
  for (int i = 0; i < 200000; ++i) {
    float v = fromBits32(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(v)) out.push_back(v);
  }
  return out;
}

TEST(FloatTextTest, EveryPrintedValueReadsBackExactly) {
  for (double v : sweepDoubles()) {
    std::string text = shortestText(v);
    double back = 0;
    auto r = rt::parseDouble(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
    ASSERT_EQ(back, v) << text;
  }
  for (float v : sweepFloats()) {
    std::string text = shortestText(v);
    ASSERT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
  }
}

TEST(FloatTextTest, ParsingTakesTheLongestNumberAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::errc ec;
    int consumed;
    double value;  // expected on success; 42 (unchanged) on an error
  };
  const Case cases[] = {
      {"12.5", {}, 4, 12.5},
      {"-0", {}, 2, -0.0},
      {".5", {}, 2, 0.5},
      {"5.", {}, 2, 5},
      {"00012.50e-1", {}, 11, 1.25},
      {"1E3", {}, 3, 1000},
      {"1.5e3x", {}, 5, 1500},
      {"1e", {}, 1, 1},   // an exponent without digits is not part of the number
      {"1e+", {}, 1, 1},
      {"0x10", {}, 1, 0},  // no hex in this form
      {"0.000000000000000000000000000001", {}, 32, 1e-30},
      {"1e-310", {}, 6, 1e-310},  // a denormal is in range
      {"4.9406564584124654e-324", {}, 23, std::numeric_limits<double>::denorm_min()},
      {"inf", {}, 3, kInf},
      {"-INFINITY", {}, 9, -kInf},
      {"infin", {}, 3, kInf},
      {"1e400", std::errc::result_out_of_range, 5, 42},
      {"-1e400", std::errc::result_out_of_range, 6, 42},
      {"1e-400", std::errc::result_out_of_range, 6, 42},
      {"+1", std::errc::invalid_argument, 0, 42},
      {" 1", std::errc::invalid_argument, 0, 42},
      {"-", std::errc::invalid_argument, 0, 42},
      {".", std::errc::invalid_argument, 0, 42},
      {"", std::errc::invalid_argument, 0, 42},
      {"e5", std::errc::invalid_argument, 0, 42},
  };
  for (const auto& c : cases) {
    double v = 42;
    const char* end = c.text + std::strlen(c.text);
    auto r = rt::parseDouble(c.text, end, v);
    EXPECT_EQ(r.ec, c.ec) << c.text;
    EXPECT_EQ(r.ptr - c.text, c.consumed) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
  }
  double v = 0;
  for (const char* nan : {"nan", "-nan", "NaN(x_1)"}) {
    auto r = rt::parseDouble(nan, nan + std::strlen(nan), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == nan + std::strlen(nan) && std::isnan(v)) << nan;
  }
}

#if defined(__cpp_lib_to_chars)
// The standard library's own floating-point conversions are the reference where they exist.

TEST(FloatTextTest, MatchesTheStandardLibrarysShortestForm) {
  char buf[64];
  for (double v : sweepDoubles()) {
    for (double s : {v, -v}) {
      auto r = std::to_chars(buf, buf + sizeof buf, s);
      ASSERT_EQ(shortestText(s), std::string(buf, r.ptr));
    }
  }
  for (float v : sweepFloats()) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    ASSERT_EQ(shortestText(v), std::string(buf, r.ptr));
  }
}

TEST(FloatTextTest, ParsesLikeTheStandardLibrary) {
  std::mt19937_64 rng(7);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
    return s;
  };
  for (int i = 0; i < 50000; ++i) {
    // Random decimals around the edges of the range and of precision (up to 30 digits).
    std::string text = (rng() % 2 ? "-" : "") + digits(1 + static_cast<int>(rng() % 20));
    if (rng() % 2) text += "." + digits(static_cast<int>(rng() % 12));
    if (rng() % 2) text += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
    double mine = 42, theirs = 42;
    auto a = rt::parseDouble(text.data(), text.data() + text.size(), mine);
    auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    ASSERT_EQ(a.ec, b.ec) << text;
    ASSERT_EQ(a.ptr, b.ptr) << text;
    ASSERT_EQ(mine, theirs) << text;
  }
}
#endif

}  // namespace
