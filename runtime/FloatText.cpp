// Shortest digits by exact integer arithmetic (the free-format method: scale the value and the
// half-way points to its neighbours to integers, emit digits until one more is not needed), so
// the result never depends on a library's rounding. Of the shortest texts, the one nearest the
// value is taken, ties to an even last digit. Parsing checks the syntax here and leaves the
// correctly rounded conversion to strtod, fed a locale-free "digits e exponent" text.
#include "runtime/FloatText.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rt {
namespace {

// An unsigned integer of up to 1536 bits: enough for a double's smallest denormal scaled by
// 10^324, the largest scaling the digit loop needs.
class BigNum {
 public:
  explicit BigNum(std::uint64_t v = 0) {
    while (v) {
      limbs_[size_++] = static_cast<std::uint32_t>(v);
      v >>= 32;
    }
  }

  void shiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    int words = bits / 32, rest = bits % 32;
    if (rest) {
      std::uint32_t carry = 0;
      for (int i = 0; i < size_; ++i) {
        std::uint32_t next = limbs_[i] >> (32 - rest);
        limbs_[i] = (limbs_[i] << rest) | carry;
        carry = next;
      }
      if (carry) limbs_[size_++] = carry;
    }
    if (words) {
      for (int i = size_ - 1; i >= 0; --i) limbs_[i + words] = limbs_[i];
      for (int i = 0; i < words; ++i) limbs_[i] = 0;
      size_ += words;
    }
  }

  void multiply(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      std::uint64_t p = static_cast<std::uint64_t>(limbs_[i]) * m + carry;
      limbs_[i] = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiplyPow10(int n) {
    for (; n >= 9; n -= 9) multiply(1'000'000'000u);
    static constexpr std::uint32_t kSmall[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (n > 0) multiply(kSmall[n]);
  }

  void add(const BigNum& b) {
    std::uint64_t carry = 0;
    int n = size_ > b.size_ ? size_ : b.size_;
    for (int i = 0; i < n; ++i) {
      std::uint64_t s = carry + (i < size_ ? limbs_[i] : 0u) + (i < b.size_ ? b.limbs_[i] : 0u);
      limbs_[i] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
    size_ = n;
    if (carry) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // REQUIRES: *this >= b.
  void subtract(const BigNum& b) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t d = static_cast<std::int64_t>(limbs_[i]) - (i < b.size_ ? b.limbs_[i] : 0u) - borrow;
      borrow = d < 0;
      limbs_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  // Divides in place and returns the remainder.
  std::uint32_t divide(std::uint32_t d) {
    std::uint64_t rem = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      std::uint64_t cur = (rem << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(cur / d);
      rem = cur % d;
    }
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
    return static_cast<std::uint32_t>(rem);
  }

  bool isZero() const { return size_ == 0; }

  friend int compare(const BigNum& a, const BigNum& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  std::array<std::uint32_t, 48> limbs_{};
  int size_ = 0;
};

int compareSum(const BigNum& a, const BigNum& b, const BigNum& c) {
  BigNum sum = a;
  sum.add(b);
  return compare(sum, c);
}

// A finite, non-zero value as f * 2^e, with whether the gap to the next smaller value is half
// the gap to the next larger one (f is a power of two and the value is not the smallest normal).
struct Binary {
  std::uint64_t f;
  int e;
  bool narrowBelow;
};

Binary decompose(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  int field = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0) return {frac, -1074, false};
  return {frac | (std::uint64_t{1} << 52), field - 1075, frac == 0 && field > 1};
}

Binary decompose(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  int field = static_cast<int>((bits >> 23) & 0xff);
  std::uint64_t frac = bits & ((1u << 23) - 1);
  if (field == 0) return {frac, -149, false};
  return {frac | (std::uint64_t{1} << 23), field - 150, frac == 0 && field > 1};
}

struct Decimal {
  std::string digits;  // no leading or trailing zeros
  int exponent;        // value = digits[0].digits[1..] * 10^exponent
};

// The shortest digits that read back to `b`, nearest to it.
Decimal shortestDigits(const Binary& b, double approx) {
  // value = r / s, and the half-way points to its neighbours are (r - mMinus) / s and
  // (r + mPlus) / s. With an even f a text exactly at a half-way point reads back to this value.
  BigNum r, s, mPlus, mMinus;
  const bool inclusive = b.f % 2 == 0;
  if (b.e >= 0) {
    r = BigNum(b.f);
    r.shiftLeft(b.e + (b.narrowBelow ? 2 : 1));
    s = BigNum(b.narrowBelow ? 4 : 2);
    mMinus = BigNum(1);
    mMinus.shiftLeft(b.e);
    mPlus = mMinus;
    if (b.narrowBelow) mPlus.shiftLeft(1);
  } else {
    r = BigNum(b.f);
    r.shiftLeft(b.narrowBelow ? 2 : 1);
    s = BigNum(1);
    s.shiftLeft(-b.e + (b.narrowBelow ? 2 : 1));
    mMinus = BigNum(1);
    mPlus = BigNum(b.narrowBelow ? 2 : 1);
  }

  // k: the smallest power of ten the upper half-way point stays below. Start from an estimate
  // that is never too large and step up.
  int k = static_cast<int>(std::ceil(std::log10(approx))) - 1;
  if (k >= 0) {
    s.multiplyPow10(k);
  } else {
    r.multiplyPow10(-k);
    mPlus.multiplyPow10(-k);
    mMinus.multiplyPow10(-k);
  }
  for (;;) {
    int c = compareSum(r, mPlus, s);
    if (inclusive ? c < 0 : c <= 0) break;
    s.multiply(10);
    ++k;
  }

  Decimal out{{}, k - 1};
  for (;;) {
    r.multiply(10);
    mPlus.multiply(10);
    mMinus.multiply(10);
    int digit = 0;
    while (compare(r, s) >= 0) {
      r.subtract(s);
      ++digit;
    }
    int low = compare(r, mMinus), high = compareSum(r, mPlus, s);
    bool downOk = inclusive ? low <= 0 : low < 0;
    bool upOk = inclusive ? high >= 0 : high > 0;
    if (!downOk && !upOk) {
      out.digits.push_back(static_cast<char>('0' + digit));
      continue;
    }
    if (downOk && upOk) {
      BigNum twice = r;
      twice.shiftLeft(1);
      int c = compare(twice, s);
      upOk = c > 0 || (c == 0 && digit % 2 == 1);
    }
    // Rounding up never carries: the digit before would then already have been the last.
    out.digits.push_back(static_cast<char>('0' + digit + (upOk ? 1 : 0)));
    break;
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

// Exact decimal digits of a whole number f * 2^e.
std::string wholeDigits(const Binary& b) {
  if (b.e < 0) return std::to_string(b.f >> -b.e);
  BigNum n(b.f);
  n.shiftLeft(b.e);
  std::string reversed;
  while (!n.isZero()) reversed.push_back(static_cast<char>('0' + n.divide(10)));
  return std::string(reversed.rbegin(), reversed.rend());
}

template <class Float>
std::string shortest(Float value) {
  std::string out;
  if (std::signbit(value)) out.push_back('-');
  if (std::isnan(value)) return out + "nan";
  if (std::isinf(value)) return out + "inf";
  if (value == 0) return out + "0";

  const Binary b = decompose(value);
  const Decimal d = shortestDigits(b, std::fabs(static_cast<double>(value)));
  const int n = static_cast<int>(d.digits.size()), e = d.exponent;
  const int expDigits = std::abs(e) >= 100 ? 3 : 2;
  const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + expDigits;
  const int fixedLength = e >= 0 ? (n <= e + 1 ? e + 1 : n + 1) : n + 1 - e;

  if (fixedLength <= scientificLength) {
    if (e < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out += d.digits;
    } else if (n <= e + 1) {
      // Only a whole number has a whole shortest form here (its neighbours are closer than 1).
      out += wholeDigits(b);
    } else {
      out.append(d.digits, 0, static_cast<std::size_t>(e + 1));
      out.push_back('.');
      out.append(d.digits, static_cast<std::size_t>(e + 1));
    }
    return out;
  }
  out.push_back(d.digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(d.digits, 1);
  }
  out.push_back('e');
  out.push_back(e < 0 ? '-' : '+');
  std::string exp = std::to_string(std::abs(e));
  if (exp.size() < 2) exp.insert(0, "0");
  return out + exp;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Case-insensitive match of the lower-case `word` at p.
bool startsWith(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word)
    if (p == last || (*p | 0x20) != *word) return false;
  return true;
}

}  // namespace

std::string shortestText(double value) { return shortest(value); }
std::string shortestText(float value) { return shortest(value); }

std::from_chars_result parseDouble(const char* first, const char* last, double& value) {
  const char* p = first;
  bool negative = p != last && *p == '-';
  if (negative) ++p;

  if (startsWith(p, last, "inf")) {
    p += 3;
    if (startsWith(p, last, "inity")) p += 5;
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return {p, std::errc()};
  }
  if (startsWith(p, last, "nan")) {
    p += 3;
    // An optional "(letters, digits, _)" payload belongs to the number when it is closed.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (isDigit(*q) || *q == '_' || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z'))) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -std::nan("") : std::nan("");
    return {p, std::errc()};
  }

  // Significant digits without leading zeros, and where the decimal point falls among them.
  std::string digits = negative ? "-" : "";
  long long pointShift = 0;
  bool anyDigit = false;
  for (; p != last && isDigit(*p); ++p) {
    anyDigit = true;
    if (digits.size() > (negative ? 1u : 0u) || *p != '0') digits.push_back(*p);
  }
  pointShift = static_cast<long long>(digits.size()) - (negative ? 1 : 0);
  if (p != last && *p == '.') {
    ++p;
    for (; p != last && isDigit(*p); ++p) {
      anyDigit = true;
      if (digits.size() > (negative ? 1u : 0u) || *p != '0') digits.push_back(*p);
      else --pointShift;
    }
  }
  if (!anyDigit) return {first, std::errc::invalid_argument};
  const long long count = static_cast<long long>(digits.size()) - (negative ? 1 : 0);

  long long exponent = 0;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool expNegative = false;
    if (q != last && (*q == '+' || *q == '-')) expNegative = *q++ == '-';
    if (q != last && isDigit(*q)) {
      for (; q != last && isDigit(*q); ++q)
        if (exponent < 100'000'000) exponent = exponent * 10 + (*q - '0');
      if (expNegative) exponent = -exponent;
      p = q;
    }
  }

  if (count == 0) {
    value = negative ? -0.0 : 0.0;
    return {p, std::errc()};
  }
  // value = 0.digits * 10^(pointShift + exponent) = digits * 10^(pointShift + exponent - count).
  long long scale = pointShift + exponent - count;
  digits += "e" + std::to_string(scale);
  double parsed = std::strtod(digits.c_str(), nullptr);
  if (std::isinf(parsed) || parsed == 0) return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc()};
}

}  // namespace rt
