#include "texture/Orientation.h"

#include <algorithm>
#include <cmath>

#include "geometry/CrystalState.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;

double Wrap360(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  if (d >= 360.0) d -= 360.0;
  return d;
}

}  // namespace

Matrix3 Orientation_Matrix(double phi1, double Phi, double phi2) {
  // The turn the cell is given, so the poles fall exactly where the window plots them.
  return Bunge_Turn(phi1, Phi, phi2);
}

EulerAngles Euler_Of(const Matrix3& m) {
  EulerAngles e;
  const double c = std::clamp(m[2][2], -1.0, 1.0);
  const double s = std::sqrt(std::max(0.0, m[0][2] * m[0][2] + m[1][2] * m[1][2]));
  e.Phi = std::atan2(s, c) * kDegrees;
  if (s > 1e-9) {
    e.phi1 = std::atan2(m[0][2], -m[1][2]) * kDegrees;
    e.phi2 = std::atan2(m[2][0], m[2][1]) * kDegrees;
  } else {
    // About the sample normal alone (or turned upside down): all of it goes to phi1.
    e.phi1 = std::atan2(m[1][0], m[0][0]) * kDegrees;
    e.phi2 = 0;
  }
  e.phi1 = Wrap360(e.phi1);
  e.phi2 = Wrap360(e.phi2);
  return e;
}

const std::array<Matrix3, 24>& Cubic_Rotations() {
  static const std::array<Matrix3, 24> rotations = [] {
    std::array<Matrix3, 24> r{};
    int n = 0;
    // Every signed permutation matrix of determinant +1, the identity first.
    const int perms[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    for (const auto& p : perms) {
      const int parity = (&p - perms) < 3 ? 1 : -1;
      for (int signs = 0; signs < 8; ++signs) {
        const int sx = (signs & 1) ? -1 : 1, sy = (signs & 2) ? -1 : 1, sz = (signs & 4) ? -1 : 1;
        if (sx * sy * sz * parity != 1) continue;
        Matrix3 m{};
        m[0][p[0]] = sx;
        m[1][p[1]] = sy;
        m[2][p[2]] = sz;
        r[n++] = m;
      }
    }
    return r;
  }();
  return rotations;
}

Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return m;
}

double Misorientation(const Matrix3& a, const Matrix3& b, std::span<const Matrix3> symmetry) {
  // D = a^T b; the turn from a to b * S has the trace of D * S.
  Matrix3 d{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d[i][j] = a[0][i] * b[0][j] + a[1][i] * b[1][j] + a[2][i] * b[2][j];
  double best = -3;
  for (const Matrix3& s : symmetry) {
    double trace = 0;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) trace += d[i][k] * s[k][i];
    best = std::max(best, trace);
  }
  return std::acos(std::clamp((best - 1.0) / 2.0, -1.0, 1.0)) * kDegrees;
}
