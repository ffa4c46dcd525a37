// Quaternions are kept normalised by their constructors here; products of unit quaternions stay
// unit up to rounding, which the Euler read-back tolerates.
#include "ui/layout/LayoutMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace layout {
namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

Quat axisAngle(rt::Vec3 axis, float radians) {
  float s = std::sin(radians * 0.5f);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f)};
}

Quat normalised(Quat q) {
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (n <= 0) return {};
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

float wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0;
  return d;
}
}  // namespace

Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

rt::Vec3 Quat::rotate(rt::Vec3 v) const {
  rt::Vec3 u{x, y, z};
  rt::Vec3 t = rt::cross(u, v) * 2.0f;
  return v + t * w + rt::cross(u, t);
}

Quat Quat::fromEuler(rt::Vec3 d) {
  // z first, then x, then y: q = qy * qx * qz.
  return normalised(axisAngle({0, 1, 0}, d.y * kDeg) * axisAngle({1, 0, 0}, d.x * kDeg) *
                    axisAngle({0, 0, 1}, d.z * kDeg));
}

rt::Vec3 Quat::toEuler() const {
  // Inverse of fromEuler's y * x * z order.
  float sinX = 2.0f * (w * x - y * z);
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex = std::asin(sinX);
  float ey, ez;
  if (std::abs(sinX) < 0.9999f) {
    ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  } else {  // gimbal lock: fold z into y
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  }
  return {wrap360(ex / kDeg), wrap360(ey / kDeg), wrap360(ez / kDeg)};
}

Quat Quat::fromTo(rt::Vec3 from, rt::Vec3 to) {
  float lf = from.length(), lt = to.length();
  if (lf <= 0 || lt <= 0) return {};
  rt::Vec3 a = from / lf, b = to / lt;
  float d = rt::dot(a, b);
  if (d < -0.999999f) {  // opposite: turn half way round any axis at right angles to a
    rt::Vec3 axis = rt::cross({1, 0, 0}, a);
    if (axis.length() < 1e-6f) axis = rt::cross({0, 1, 0}, a);
    axis = axis / axis.length();
    return axisAngle(axis, std::numbers::pi_v<float>);
  }
  rt::Vec3 c = rt::cross(a, b);
  return normalised({c.x, c.y, c.z, 1.0f + d});
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  float omega = 2.0f / std::max(0.0001f, smoothTime);
  float k = omega * dt;
  float e = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

}  // namespace layout
