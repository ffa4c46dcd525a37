// Small value types for positions, scales, rotations and sensor readings.
//
// Vec2 is the runtime's 2D vector (anchored positions, sizes, scales); Vec3 holds local scales,
// Euler angles in degrees and accelerometer readings. Plain aggregates, freely copied.
#pragma once

#include <cmath>

#include "runtime/DrawList.h"

namespace rt {

// Starts at zero, so `{}` serves as "no offset". The arithmetic works on each component and
// returns a new value; only the compound assignments change the object.
struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  // Explicit, so a PointF does not become a Vec2 unnoticed; point() converts back.
  constexpr explicit Vec2(PointF p) : x(p.x), y(p.y) {}
  constexpr PointF point() const { return {x, y}; }

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor is not checked: dividing by zero gives infinities or NaN.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  constexpr Vec2& operator*=(float s) { return *this = *this * s; }
  // Exact comparison without a tolerance, so values reached by different roundings may differ.
  constexpr bool operator==(const Vec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v, float z_) : x(v.x), y(v.y), z(z_) {}
  // Drops z; the constructor taking a Vec2 and z is the way back.
  constexpr Vec2 xy() const { return {x, y}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  constexpr Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const = default;

  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Argument order matters, since swapping a and b negates the result: x (1,0,0) with y (0,1,0)
// gives (0,0,1), y with x gives (0,0,-1).
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unclamped linear interpolation: k outside [0,1] extrapolates (overshooting curves need that).
constexpr float lerp(float a, float b, float k) { return a + (b - a) * k; }
// Unclamped like the float version: from (0,0) to (10,20), k = 1.5 gives (15,30).
constexpr Vec2 lerp(Vec2 a, Vec2 b, float k) { return a + (b - a) * k; }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }
// Goes through the float lerp for each coordinate, so it extrapolates in the same way.
constexpr PointF lerp(PointF a, PointF b, float k) {
  return {lerp(a.x, b.x, k), lerp(a.y, b.y, k)};
}
// Alpha is blended like the other channels and nothing is clamped: from 0 to 1 with k = 1.2 a
// channel becomes 1.2.
constexpr Color lerp(Color a, Color b, float k) {
  return {lerp(a.r, b.r, k), lerp(a.g, b.g, k), lerp(a.b, b.b, k), lerp(a.a, b.a, k)};
}

}  // namespace rt
