// The program's three-component single-precision vector: screen positions, button centres,
// the eye-tracking arithmetic. A plain value type, component-wise operations only.
#pragma once

#include <cmath>

struct vector3f {
  float x = 0, y = 0, z = 0;

  vector3f() = default;
  vector3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  // The sum is single precision; the root is taken in double and rounded back.
  float length() const { return static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z))); }
  float quadratic_length() const { return x * x + y * y + z * z; }
  void normalize() {
    const float l = length();
    x /= l;
    y /= l;
    z /= l;
  }

  vector3f operator+() const { return *this; }
  vector3f operator-() const { return {-x, -y, -z}; }
  vector3f operator+(const vector3f& b) const { return {x + b.x, y + b.y, z + b.z}; }
  vector3f operator-(const vector3f& b) const { return {x - b.x, y - b.y, z - b.z}; }
  vector3f operator*(const vector3f& b) const { return {x * b.x, y * b.y, z * b.z}; }
  vector3f operator*(float s) const { return {x * s, y * s, z * s}; }
  vector3f operator/(const vector3f& b) const { return {x / b.x, y / b.y, z / b.z}; }
  vector3f operator/(float s) const { return {x / s, y / s, z / s}; }
  vector3f& operator+=(const vector3f& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  vector3f& operator-=(const vector3f& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  bool operator==(const vector3f& b) const { return x == b.x && y == b.y && z == b.z; }
  bool operator!=(const vector3f& b) const { return !(*this == b); }
};

inline vector3f operator*(float s, const vector3f& a) { return a * s; }
