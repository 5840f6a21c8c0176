#pragma once

#include <array>
#include <cstdint>

// Conversions between Bunge Euler angles and the Miller indices (hkl)[uvw] of the plane parallel
// to the sample surface and the direction along the first sample axis. The crystal frame is taken
// as Cartesian; the unit cell does not enter.

struct MillerTriple {
  int32_t p = 0, q = 0, r = 0;
  friend bool operator==(const MillerTriple&, const MillerTriple&) = default;
};

struct Fraction {
  int32_t num = 0, den = 0;
  friend bool operator==(const Fraction&, const Fraction&) = default;
};

// Nearest integer; an exact half goes toward zero.
int32_t Round_Int(double x);

// num / den close to x (x >= 0), den in 2 .. 999.
Fraction Find_Fraction(double x);

// An integer triple in the ratio a : b : c of a unit vector; out is left as it was when the vector
// has fewer than two non-zero components and none near +-1.
void Real_To_Miller(double a, double b, double c, MillerTriple& out);

// Divides by the greatest common divisor when at least one component is 0.
void Reduce_GCD(MillerTriple& t);

// (hkl) and [uvw] of the orientation (phi1, Phi, phi2), degrees.
void Euler_To_HKLUVW(double phi1, double Phi, double phi2, MillerTriple& hkl, MillerTriple& uvw);

// Scales a triple with a component above 12 down so that its largest component is 2 .. 12.
void Simplify_Miller(MillerTriple& t);

struct EulerAngles {
  double phi1 = 0, Phi = 0, phi2 = 0;  // degrees
};

// Status: 0 success; -1 (hkl) all zero; -2 [uvw] all zero; -3 the two are not perpendicular
// (angles delivered all the same). Angles are written only for 0 and -3.
int HKLUVW_To_Euler(int32_t h, int32_t k, int32_t l, int32_t u, int32_t v, int32_t w,
                    EulerAngles& angles);

// A plane (hkl) and a direction [uvw] in it, each of coprime integers, that stand for an
// orientation, and the angle (degrees) of the turn between the orientation they describe exactly
// and the one they stand for.
struct MillerPair {
  MillerTriple hkl, uvw;
  double miss = 0;
};

// The pair of indices of magnitude at most `limit` whose own orientation comes closest to
// (phi1, Phi, phi2) (Bunge, degrees): the plane parallel to the sample surface and the direction
// along the first sample axis, perpendicular to each other, in a Cartesian crystal frame. Of two
// pairs equally close, the one of smaller indices.
MillerPair Nearest_Miller_Pair(double phi1, double Phi, double phi2, int limit = 12);

// Four-index (Miller-Bravais) indices of a hexagonal cell, edges a (= b, gamma 120) and c, in the
// crystal frame the hexagonal cell's poles are drawn in: x along a1, z along c. (h k i l) with
// i = -(h + k) is the plane parallel to the sample surface, [u v t w] with t = -(u + v) the
// direction along the first sample axis.
struct HexMillerPair {
  std::array<int32_t, 4> hkil{}, uvtw{};
  double miss = 0;  // degrees between the orientation given and the one the pair describes
};

// The pair whose own orientation comes closest to (phi1, Phi, phi2) (Bunge, degrees), every index
// of magnitude at most `limit`, each set coprime, the direction lying in the plane; of two pairs
// equally close, the one of the smaller plane indices, then direction indices.
HexMillerPair Euler_To_Hex_Miller(double phi1, double Phi, double phi2, double a, double c,
                                  int limit = 12);

// Status: 0 success; -1 (hkil) all zero; -2 [uvtw] all zero; -3 the two are not perpendicular
// (the direction is then taken square to the plane's normal within their common plane and the
// angles still delivered); -4 i is not -(h + k) or t not -(u + v), or a cell without size. Angles
// (degrees, phi1 and phi2 in [0, 360)) are written only for 0 and -3.
int Hex_Miller_To_Euler(const std::array<int32_t, 4>& hkil, const std::array<int32_t, 4>& uvtw,
                        double a, double c, EulerAngles& angles);
