#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <ostream>
#include <vector>

#include "geometry/Miller.h"

// Readable failures for the triples.
void PrintTo(const MillerTriple& t, std::ostream* os) {
  *os << "(" << t.p << " " << t.q << " " << t.r << ")";
}
void PrintTo(const Fraction& f, std::ostream* os) {
  *os << f.num << "/" << f.den;
}

namespace {

TEST(RoundInt, ExactHalvesGoTowardZero) {
  struct Case {
    double x;
    int32_t want;
  };
  const Case cases[] = {{0.0, 0},   {0.49, 0},    {0.5, 0},     {0.51, 1},   {2.5, 2},
                        {2.51, 3},  {3.0, 3},     {-0.5, 0},    {-2.5, -2},  {-2.51, -3},
                        {-3.7, -4}, {359.4, 359}, {359.6, 360}, {-0.0004, 0}};
  for (const Case& c : cases) EXPECT_EQ(Round_Int(c.x), c.want) << "x = " << c.x;
}

TEST(FindFraction, SmallestDenominatorWithinAThousandth) {
  struct Case {
    double x;
    Fraction want;
  };
  // 3 comes back as 6/2: the multiplier 1 is never tried and the fraction is not reduced.
  // 0.0007 is within a thousandth of 0 at the first multiplier. For 0.9993 no multiplier up to
  // 999 comes that close, and 2/2 stays the best candidate.
  const Case cases[] = {
      {0.75, {3, 4}}, {0.5, {1, 2}},    {1.0 / 3.0, {1, 3}}, {0.6, {3, 5}},    {3.0, {6, 2}},
      {0.0, {0, 2}},  {0.0007, {0, 2}}, {0.9993, {2, 2}},    {2.125, {17, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find_Fraction(c.x), c.want) << "x = " << c.x;
}

TEST(FindFraction, FirstMultiplierNearAnIntegerWins) {
  // The first multipliers within a thousandth of an integer: 113 for pi, 408 for the root of 2.
  EXPECT_EQ(Find_Fraction(std::numbers::pi), (Fraction{355, 113}));
  EXPECT_EQ(Find_Fraction(std::sqrt(2.0)), (Fraction{577, 408}));
}

TEST(RealToMiller, AxesComponentsAndSigns) {
  const double n = std::sqrt(11.0);
  struct Case {
    double a, b, c;
    MillerTriple want;
  };
  const Case real[] = {
      {1.0, 0, 0, {1, 0, 0}},
      {-0.999995, 0.003, 0, {-1, 0, 0}},  // near -1 decides, whatever the others
      {0, 1.000005, 0, {0, 1, 0}},
      {100 / std::sqrt(10001.0), 1 / std::sqrt(10001.0), 0, {200, 2, 0}},  // not yet near 1
      {0, 0, -1.0, {0, 0, -1}},
      {1 / n, 3 / n, 1 / n, {2, 6, 2}},  // not reduced here
      {-1 / n, 3 / n, -1 / n, {-2, 6, -2}},
      // a and c only: the fraction |a / c| = 3/4 sets p and r, q follows as 0.
      {0.6, 0, -0.8, {3, 0, -4}},
      // a and b only, with c counted as zero although it is not exactly 0.
      {0.6, -0.8, 0.000009, {3, -4, 0}},
  };
  for (const Case& c : real) {
    MillerTriple out{};
    Real_To_Miller(c.a, c.b, c.c, out);
    EXPECT_EQ(out, c.want) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(RealToMiller, OneSmallComponentLeavesOutputUntouched) {
  MillerTriple out{7, 8, 9};
  Real_To_Miller(0.5, 0.00001, -0.00001, out);  // boundaries count as zero
  EXPECT_EQ(out, (MillerTriple{7, 8, 9}));
  Real_To_Miller(0, 0, 0, out);
  EXPECT_EQ(out, (MillerTriple{7, 8, 9}));
}

TEST(ReduceGCD, OnlyTriplesWithAZero) {
  struct Case {
    MillerTriple in, want;
  };
  const Case cases[] = {
      {{4, 0, -6}, {2, 0, -3}}, {{0, 0, -7}, {0, 0, -1}}, {{0, 5, 0}, {0, 1, 0}},
      {{0, 0, 0}, {0, 0, 0}},   {{2, 4, 6}, {2, 4, 6}},   {{3, 0, 5}, {3, 0, 5}},
      {{0, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    MillerTriple t = c.in;
    Reduce_GCD(t);
    EXPECT_EQ(t, c.want);
  }
}

TEST(SimplifyMiller, ScalesLargestIntoTwoToTwelve) {
  struct Case {
    MillerTriple in, want;
  };
  const Case cases[] = {
      {{12, -12, 5}, {12, -12, 5}},  // nothing above 12
      {{0, 209, 362}, {0, 4, 7}},
      {{17, 29, 92}, {1, 2, 6}},
      {{8467, -6957, 652}, {11, -9, 1}},
      {{205, 205, 203}, {2, 2, 2}},  // never down to 1
      {{-2839, 1639, -578}, {-5, 3, -1}},
      {{2839, -1639, 578}, {5, -3, 1}},
      {{-729, -1470, -587}, {-5, -10, -4}},
      {{729, 1470, 587}, {5, 10, 4}},
      {{0, 0, 13}, {0, 0, 2}},  // every n fits exactly; the smallest wins the tie
  };
  for (const Case& c : cases) {
    MillerTriple t = c.in;
    Simplify_Miller(t);
    EXPECT_EQ(t, c.want);
  }
}

struct EulerCase {
  double phi1, Phi, phi2;
  MillerTriple hkl, uvw;              // as converted
  MillerTriple hklSimple, uvwSimple;  // after Simplify_Miller
};

TEST(EulerToHKLUVW, KnownOrientations) {
  const EulerCase cases[] = {
      {0, 0, 0, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {0, 45, 0, {0, 1, 1}, {1, 0, 0}, {0, 1, 1}, {1, 0, 0}},
      {0, 90, 45, {1, 1, 0}, {1, -1, 0}, {1, 1, 0}, {1, -1, 0}},
      {45, 90, 0, {0, 1, 0}, {1, 0, 1}, {0, 1, 0}, {1, 0, 1}},
      {90, 90, 90, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
      {0, 30, 0, {0, 209, 362}, {1, 0, 0}, {0, 4, 7}, {1, 0, 0}},
      {10, 20, 30, {17, 29, 92}, {8467, -6957, 652}, {1, 2, 6}, {11, -9, 1}},
      {0, 55, 45, {205, 205, 203}, {1, -1, 0}, {2, 2, 2}, {1, -1, 0}},
      {200, 100, 300, {-2839, 1639, -578}, {-729, -1470, -587}, {-5, 3, -1}, {-5, -10, -4}},
  };
  for (const EulerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Euler " << c.phi1 << " " << c.Phi << " " << c.phi2);
    MillerTriple hkl{99, 99, 99}, uvw{99, 99, 99};
    Euler_To_HKLUVW(c.phi1, c.Phi, c.phi2, hkl, uvw);
    EXPECT_EQ(hkl, c.hkl);
    EXPECT_EQ(uvw, c.uvw);
    Simplify_Miller(hkl);
    Simplify_Miller(uvw);
    EXPECT_EQ(hkl, c.hklSimple);
    EXPECT_EQ(uvw, c.uvwSimple);
  }
}

TEST(EulerToHKLUVW, EqualComponentsBecomeUnitButMultiplesStay) {
  // Angles in degrees that the conversion's own factor turns into the wanted radians.
  auto deg = [](double rad) { return rad / 0.01745329; };
  MillerTriple hkl, uvw;
  // Sample normal along [111]: the fraction search gives (2 2 2), which is taken as (1 1 1).
  const double phi111 = deg(std::acos(1 / std::sqrt(3.0)));
  Euler_To_HKLUVW(0, phi111, 45, hkl, uvw);
  EXPECT_EQ(hkl, (MillerTriple{1, 1, 1}));
  Euler_To_HKLUVW(180, 180 + phi111, 45, hkl, uvw);  // the opposite normal
  EXPECT_EQ(hkl, (MillerTriple{-1, -1, -1}));
  // Sample normal along 1 : 3 : 1: (2 6 2) has no zero and unequal components, so it stays.
  Euler_To_HKLUVW(0, deg(std::acos(1 / std::sqrt(11.0))), deg(std::atan2(1.0, 3.0)), hkl, uvw);
  EXPECT_EQ(hkl, (MillerTriple{2, 6, 2}));
}

struct InverseCase {
  int32_t h, k, l, u, v, w;
  int status;
  int32_t phi1, Phi, phi2;  // after Round_Int
};

TEST(HKLUVWToEuler, AnglesAndStatus) {
  const InverseCase cases[] = {
      {0, 1, 1, 1, 0, 0, 0, 0, 45, 0},
      {1, 1, 0, 1, -1, 0, 0, 0, 90, 45},
      {1, 1, 1, 1, -1, 0, 0, 0, 55, 45},
      {1, 2, 3, 1, 1, -1, 0, 75, 37, 27},
      {0, 0, -1, 1, 0, 0, 0, 90, 180, 90},
      {1, 0, -23, 0, 1, 0, 0, 180, 180, 90},  // l / N below -0.999 is taken as 180
      {1, 0, 0, 0, 1, 0, 0, 180, 90, 90},
      {-1, 0, 0, 0, 1, 0, 0, 0, 90, 90},    // arc cosines only: never beyond 180
      {1, 1, 1, 1, 1, 1, -3, 90, 55, 45},   // not perpendicular: angles all the same
      {1, 1, 2, 1, -1, 0, 0, 0, 35, 45},    // x1 rounds a hair above 1
      {2, 2, 4, 3, -3, 0, 0, 0, 35, 45},    // same orientation with scaled indices
      {2, 2, 4, -3, 3, 0, 0, 180, 35, 45},  // reversed direction: phi1 turns by 180
  };
  for (const InverseCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.h << " " << c.k << " " << c.l << ")[" << c.u
                                      << " " << c.v << " " << c.w << "]");
    EulerAngles a{-1, -1, -1};
    EXPECT_EQ(HKLUVW_To_Euler(c.h, c.k, c.l, c.u, c.v, c.w, a), c.status);
    EXPECT_FALSE(std::isnan(a.phi1) || std::isnan(a.Phi) || std::isnan(a.phi2));
    EXPECT_EQ(Round_Int(a.phi1), c.phi1);
    EXPECT_EQ(Round_Int(a.Phi), c.Phi);
    EXPECT_EQ(Round_Int(a.phi2), c.phi2);
  }
}

TEST(HKLUVWToEuler, ArcCosinesAtTheirEndsGiveExactlyZero) {
  // x1 comes out a hair below 1 for (-3 -3 -1)[-1 1 0] and a hair above 1 for (1 1 2)[1 -1 0];
  // both are the angle 0, not 1e-6 degrees and not NaN.
  EulerAngles a;
  ASSERT_EQ(HKLUVW_To_Euler(-3, -3, -1, -1, 1, 0, a), 0);
  EXPECT_EQ(a.phi1, 0.0);
  ASSERT_EQ(HKLUVW_To_Euler(1, 1, 2, 1, -1, 0, a), 0);
  EXPECT_EQ(a.phi1, 0.0);
}

TEST(HKLUVWToEuler, ZeroVectorsDeliverNoAngles) {
  struct Case {
    int32_t h, k, l, u, v, w;
    int status;
  };
  const Case cases[] = {{0, 0, 0, 1, 0, 0, -1}, {1, 0, 0, 0, 0, 0, -2}, {0, 0, 0, 0, 0, 0, -1}};
  for (const Case& c : cases) {
    EulerAngles a{11, 22, 33};
    EXPECT_EQ(HKLUVW_To_Euler(c.h, c.k, c.l, c.u, c.v, c.w, a), c.status);
    EXPECT_EQ(a.phi1, 11);
    EXPECT_EQ(a.Phi, 22);
    EXPECT_EQ(a.phi2, 33);
  }
}

TEST(HKLUVWToEuler, PerpendicularityIsExactForLargeIndices) {
  constexpr int32_t big = std::numeric_limits<int32_t>::max();
  constexpr int32_t low = std::numeric_limits<int32_t>::min();
  EulerAngles a;
  // h*u + k*v = 0 exactly although each product is near 2^62.
  EXPECT_EQ(HKLUVW_To_Euler(big, big, 0, big, -big, 0, a), 0);
  EXPECT_EQ(HKLUVW_To_Euler(big, big - 1, 0, big, -big, 0, a), -3);
  // The partial sum overflows 64 bits: certainly not perpendicular.
  EXPECT_EQ(HKLUVW_To_Euler(low, low, low, low, low, low, a), -3);
}

// With the plane in the sample surface only phi1 + phi2 is fixed; the angles delivered must put the
// typed direction back along the first sample axis.
TEST(HKLUVWToEuler, PlaneInSurfaceKeepsTypedDirection) {
  struct Case {
    int32_t h, k, l, u, v, w;
    double phi1;
    MillerTriple uvwBack;
  };
  const Case cases[] = {
      {0, 0, 1, 1, 0, 0, 0, {1, 0, 0}},     {0, 0, 1, 0, 1, 0, 270, {0, 1, 0}},
      {0, 0, 1, 1, 1, 0, 315, {1, 1, 0}},   {0, 0, 1, 1, -1, 0, 45, {1, -1, 0}},
      {0, 0, 1, -1, 0, 0, 180, {-1, 0, 0}}, {0, 0, 2, 0, -3, 0, 90, {0, -1, 0}},
      {0, 0, 5, -1, 1, 0, 225, {-1, 1, 0}}, {0, 0, 1, 1, 2, 0, 296.5650512, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.h << " " << c.k << " " << c.l << ")[" << c.u
                                      << " " << c.v << " " << c.w << "]");
    EulerAngles a{-1, -1, -1};
    ASSERT_EQ(HKLUVW_To_Euler(c.h, c.k, c.l, c.u, c.v, c.w, a), 0);
    EXPECT_NEAR(a.phi1, c.phi1, 1e-6);
    EXPECT_EQ(a.Phi, 0);
    EXPECT_EQ(a.phi2, 0);
    EXPECT_GE(a.phi1, 0);
    EXPECT_LT(a.phi1, 360);
    MillerTriple hkl, uvw;
    Euler_To_HKLUVW(a.phi1, a.Phi, a.phi2, hkl, uvw);
    EXPECT_EQ(hkl, (MillerTriple{0, 0, 1}));
    EXPECT_EQ(uvw, c.uvwBack);
  }
}

TEST(HKLUVWToEuler, NearlyParallelPlaneAlsoDeliversThreeAngles) {
  // arccos(2000 / |(1 0 2000)|) is 0.0005 rad: below the threshold, treated as in the surface.
  EulerAngles a{-1, -1, -1};
  EXPECT_EQ(HKLUVW_To_Euler(1, 0, 2000, 0, 1, 0, a), 0);
  EXPECT_NEAR(a.phi1, 270, 1e-6);
  EXPECT_EQ(a.Phi, 0);
  EXPECT_EQ(a.phi2, 0);
}

// Whole-degree orientations away from Phi = 0 survive a trip through the indices: the reduced
// (hkl)[uvw] of the Euler angles give back the same angles once rounded, where the angles stay in
// the range the arc cosines can reach.
TEST(RoundTrip, IndicesOfCubicOrientationsGiveBackTheirAngles) {
  const double orientations[][3] = {{0, 45, 0},   {0, 90, 45},  {45, 90, 0},
                                    {90, 90, 90}, {30, 60, 20}, {120, 35, 80}};
  for (const auto& o : orientations) {
    SCOPED_TRACE(::testing::Message() << o[0] << " " << o[1] << " " << o[2]);
    MillerTriple hkl, uvw;
    Euler_To_HKLUVW(o[0], o[1], o[2], hkl, uvw);
    EulerAngles a;
    const int status = HKLUVW_To_Euler(hkl.p, hkl.q, hkl.r, uvw.p, uvw.q, uvw.r, a);
    EXPECT_TRUE(status == 0 || status == -3);  // fraction search may leave a tiny misfit
    EXPECT_NEAR(a.phi1, o[0], 0.6);
    EXPECT_NEAR(a.Phi, o[1], 0.6);
    EXPECT_NEAR(a.phi2, o[2], 0.6);
  }
}

}  // namespace

namespace {

// The test's own orientation: the rows of Bunge's g are the crystal's axes in sample coordinates,
// so its columns are the sample axes (RD, TD, ND) in crystal coordinates (Bunge, Texture Analysis
// in Materials Science, 1982, eq. 2.40).
struct Frame {
  double rd[3], td[3], nd[3];
};

Frame Exact(double phi1, double Phi, double phi2) {
  const double d = std::numbers::pi / 180;
  const double a = phi1 * d, b = Phi * d, c = phi2 * d;
  const double g[3][3] = {{std::cos(a) * std::cos(c) - std::sin(a) * std::sin(c) * std::cos(b),
                           std::sin(a) * std::cos(c) + std::cos(a) * std::sin(c) * std::cos(b),
                           std::sin(c) * std::sin(b)},
                          {-std::cos(a) * std::sin(c) - std::sin(a) * std::cos(c) * std::cos(b),
                           -std::sin(a) * std::sin(c) + std::cos(a) * std::cos(c) * std::cos(b),
                           std::cos(c) * std::sin(b)},
                          {std::sin(a) * std::sin(b), -std::cos(a) * std::sin(b), std::cos(b)}};
  Frame f;
  for (int i = 0; i < 3; ++i) {
    f.rd[i] = g[i][0];
    f.td[i] = g[i][1];
    f.nd[i] = g[i][2];
  }
  return f;
}

// The frame of a plane and a direction in it: RD along [uvw], ND along (hkl), TD = ND x RD.
Frame Of_Pair(const int h[3], const int u[3]) {
  Frame f;
  const double hl = std::sqrt(double(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
  const double ul = std::sqrt(double(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]));
  for (int i = 0; i < 3; ++i) {
    f.nd[i] = h[i] / hl;
    f.rd[i] = u[i] / ul;
  }
  f.td[0] = f.nd[1] * f.rd[2] - f.nd[2] * f.rd[1];
  f.td[1] = f.nd[2] * f.rd[0] - f.nd[0] * f.rd[2];
  f.td[2] = f.nd[0] * f.rd[1] - f.nd[1] * f.rd[0];
  return f;
}

double Dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The angle of the turn between two frames, from the trace of its matrix.
double Turn_Degrees(const Frame& a, const Frame& b) {
  const double trace = Dot(a.rd, b.rd) + Dot(a.td, b.td) + Dot(a.nd, b.nd);
  return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / std::numbers::pi;
}

int Gcd3(int a, int b, int c) {
  return std::gcd(std::gcd(std::abs(a), std::abs(b)), std::abs(c));
}

// Captions and the fit's table give a plane and a direction that belong together: coprime, at most
// 12, perpendicular, and no such pair closer to the orientation. Includes the two captions that
// were wrong before, (020)[-11 1 -4] for (200, 88, 5) and (2 7 12)[4 -3 1] for (24, 31, 17).
TEST(NearestMillerPair, ReducedPerpendicularAndClosest) {
  struct Case {
    double phi1, Phi, phi2;
    MillerTriple hkl, uvw;  // where the orientation has an exact small pair; else all zero
  };
  const Case cases[] = {
      {0, 0, 0, {0, 0, 1}, {1, 0, 0}},
      {0, 45, 0, {0, 1, 1}, {1, 0, 0}},
      {35.26438968, 45, 0, {0, 1, 1}, {2, -1, 1}},  // Brass {110}<112>
      {90, 90, 90, {1, 0, 0}, {0, 0, 1}},
      {0, 54.7356103, 45, {1, 1, 1}, {1, -1, 0}},  // E of the gamma fibre
      {200, 88, 5, {}, {}},
      {24, 31, 17, {}, {}},
      {10, 20, 30, {}, {}},
      {200, 100, 300, {}, {}},
      {17.3, 63.2, 28.1, {}, {}},
      {359, 179, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.phi1 << ", " << c.Phi << ", " << c.phi2);
    const MillerPair pair = Nearest_Miller_Pair(c.phi1, c.Phi, c.phi2);
    const int h[3] = {pair.hkl.p, pair.hkl.q, pair.hkl.r},
              u[3] = {pair.uvw.p, pair.uvw.q, pair.uvw.r};
    EXPECT_EQ(Gcd3(h[0], h[1], h[2]), 1);
    EXPECT_EQ(Gcd3(u[0], u[1], u[2]), 1);
    EXPECT_EQ(h[0] * u[0] + h[1] * u[1] + h[2] * u[2], 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(std::abs(h[k]), 12);
      EXPECT_LE(std::abs(u[k]), 12);
    }
    const Frame exact = Exact(c.phi1, c.Phi, c.phi2);
    const double miss = Turn_Degrees(exact, Of_Pair(h, u));
    EXPECT_NEAR(pair.miss, miss, 1e-6);
    if (c.hkl != MillerTriple{}) {
      EXPECT_EQ(pair.hkl, c.hkl);
      EXPECT_EQ(pair.uvw, c.uvw);
      EXPECT_LT(pair.miss, 1e-5);
    }
    // Every perpendicular pair up to 12, a multiple or not: none comes closer. A turn by theta
    // moves the plane normal by theta at most, which keeps the search short.
    const double near = std::cos((miss + 1e-6) * std::numbers::pi / 180);
    double closest = 180;
    for (int a = -12; a <= 12; ++a)
      for (int b = -12; b <= 12; ++b)
        for (int e = -12; e <= 12; ++e) {
          const double l = std::sqrt(double(a * a + b * b + e * e));
          if (l == 0 || (a * exact.nd[0] + b * exact.nd[1] + e * exact.nd[2]) / l < near) continue;
          const int hh[3] = {a, b, e};
          for (int x = -12; x <= 12; ++x)
            for (int y = -12; y <= 12; ++y)
              for (int z = -12; z <= 12; ++z) {
                if (a * x + b * y + e * z != 0 || (x == 0 && y == 0 && z == 0)) continue;
                const int uu[3] = {x, y, z};
                closest = std::min(closest, Turn_Degrees(exact, Of_Pair(hh, uu)));
              }
        }
    EXPECT_GE(closest, miss - 1e-9);
  }
}

}  // namespace

namespace {

// Hexagonal geometry on its own: a1, a2, a3 = -(a1 + a2) and c with a1 along x and c along z; a
// plane's normal as the cross product of two lattice vectors in it (from its intercepts a1/h,
// a2/k, c/l, or an edge along an axis it does not cut), a direction as u a1 + v a2 + t a3 + w c.
struct Hex {
  double a = 3.21, c = 5.21;
  std::array<double, 3> A1() const { return {a, 0, 0}; }
  std::array<double, 3> A2() const { return {-a / 2, a * std::sqrt(3.0) / 2, 0}; }
  std::array<double, 3> C() const { return {0, 0, c}; }
  static std::array<double, 3> Unit(std::array<double, 3> v) {
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
  }
  std::array<double, 3> Normal(const std::array<int32_t, 4>& p) const {
    const std::array<double, 3> e[3] = {A1(), A2(), C()};
    const int idx[3] = {p[0], p[1], p[3]};
    // Points on the plane h x + k y + l z = 1 in cell coordinates (or 0 through the origin).
    std::vector<std::array<double, 3>> in;  // lattice vectors lying in the plane
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j) {
        // idx[j] e_i - idx[i] e_j lies in the plane.
        std::array<double, 3> v{};
        for (int x = 0; x < 3; ++x) v[x] = idx[j] * e[i][x] - idx[i] * e[j][x];
        if (std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]) > 1e-12) in.push_back(v);
      }
    const auto& u = in[0];
    for (size_t k = 1; k < in.size(); ++k) {
      const auto& w = in[k];
      const std::array<double, 3> n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                    u[0] * w[1] - u[1] * w[0]};
      if (std::abs(n[0]) + std::abs(n[1]) + std::abs(n[2]) < 1e-9) continue;
      // On the side of the positive indices: toward a1/h (or a2/k, c/l).
      std::array<double, 3> toward{};
      for (int x = 0; x < 3; ++x)
        toward[x] = (idx[0] ? e[0][x] / idx[0] : 0) + (idx[1] ? e[1][x] / idx[1] : 0) +
                    (idx[2] ? e[2][x] / idx[2] : 0);
      const double side = n[0] * toward[0] + n[1] * toward[1] + n[2] * toward[2];
      return Unit(side < 0 ? std::array<double, 3>{-n[0], -n[1], -n[2]} : n);
    }
    return {};
  }
  std::array<double, 3> Direction(const std::array<int32_t, 4>& d) const {
    const auto a1 = A1(), a2 = A2(), cc = C();
    std::array<double, 3> v{};
    for (int x = 0; x < 3; ++x)
      v[x] = d[0] * a1[x] + d[1] * a2[x] + d[2] * (-a1[x] - a2[x]) + d[3] * cc[x];
    return Unit(v);
  }
};

// Bunge's g, sample to crystal: its third column is the sample normal, its first the first sample
// axis, in crystal coordinates.
std::array<std::array<double, 3>, 2> NdRd(double phi1, double Phi, double phi2) {
  const double r = std::acos(-1.0) / 180;
  const double c1 = std::cos(phi1 * r), s1 = std::sin(phi1 * r), c = std::cos(Phi * r),
               s = std::sin(Phi * r), c2 = std::cos(phi2 * r), s2 = std::sin(phi2 * r);
  return {{{s2 * s, c2 * s, c}, {c1 * c2 - s1 * s2 * c, -c1 * s2 - s1 * c2 * c, s1 * s}}};
}

double AngleDeg(const std::array<double, 3>& p, const std::array<double, 3>& q) {
  const double d = std::clamp(p[0] * q[0] + p[1] * q[1] + p[2] * q[2], -1.0, 1.0);
  return std::acos(d) * 180 / std::acos(-1.0);
}

}  // namespace

TEST(HexMiller, ClassicOrientations) {
  struct Case {
    double phi1, Phi, phi2;
    std::array<int32_t, 4> hkil, uvtw;
  };
  const Case cases[] = {
      {0, 0, 0, {0, 0, 0, 1}, {2, -1, -1, 0}},    // basal, a1 along the first sample axis
      {0, 90, 0, {0, 1, -1, 0}, {2, -1, -1, 0}},  // a prism plane in the sheet
      {0, 90, 30, {1, 1, -2, 0}, {1, -1, 0, 0}},  // the other prism plane
      {30, 0, 0, {0, 0, 0, 1}, {1, -1, 0, 0}},    // basal, turned by 30 degrees about c
  };
  for (const Case& c : cases) {
    const HexMillerPair p = Euler_To_Hex_Miller(c.phi1, c.Phi, c.phi2, 3.21, 5.21);
    EXPECT_EQ(p.hkil, c.hkil) << c.phi1 << " " << c.Phi << " " << c.phi2;
    EXPECT_EQ(p.uvtw, c.uvtw) << c.phi1 << " " << c.Phi << " " << c.phi2;
    EXPECT_NEAR(p.miss, 0, 1e-6);
  }
}

// Any orientation: the indices name a plane whose normal (found here by its intercepts) lies near
// the sample normal, and a direction in it near the first sample axis; going back gives the
// orientation within the miss.
TEST(HexMiller, IndicesAgreeWithTheGeometry) {
  const Hex hex;
  const double cases[][3] = {{17.3, 63.2, 28.1},  {123.7, 38.4, 71.6}, {251.2, 72.9, 12.8},
                             {301.4, 14.6, 52.2}, {10, 90, 45},        {200, 150, 300}};
  for (const auto& e : cases) {
    const HexMillerPair p = Euler_To_Hex_Miller(e[0], e[1], e[2], hex.a, hex.c);
    EXPECT_EQ(p.hkil[2], -(p.hkil[0] + p.hkil[1]));
    EXPECT_EQ(p.uvtw[2], -(p.uvtw[0] + p.uvtw[1]));
    for (int k = 0; k < 4; ++k) {
      EXPECT_LE(std::abs(p.hkil[k]), 12);
      EXPECT_LE(std::abs(p.uvtw[k]), 12);
    }
    const auto [nd, rd] = NdRd(e[0], e[1], e[2]);
    const auto n = hex.Normal(p.hkil), d = hex.Direction(p.uvtw);
    EXPECT_NEAR(AngleDeg(n, d), 90, 1e-9);
    EXPECT_LT(AngleDeg(n, nd), 3.0) << e[0];
    EXPECT_LT(AngleDeg(d, rd), 5.0) << e[0];
    EXPECT_LT(p.miss, 5.0);
    EulerAngles back;
    ASSERT_EQ(Hex_Miller_To_Euler(p.hkil, p.uvtw, hex.a, hex.c, back), 0);
    const auto [nd2, rd2] = NdRd(back.phi1, back.Phi, back.phi2);
    EXPECT_NEAR(AngleDeg(nd2, n), 0, 1e-6);
    EXPECT_NEAR(AngleDeg(rd2, d), 0, 1e-6);
    EXPECT_LE(AngleDeg(nd2, nd), p.miss + 1e-6);
  }
}

TEST(HexMiller, BackToEulerAndItsErrors) {
  EulerAngles e{-1, -1, -1};
  EXPECT_EQ(Hex_Miller_To_Euler({0, 0, 0, 1}, {2, -1, -1, 0}, 3.21, 5.21, e), 0);
  EXPECT_NEAR(e.Phi, 0, 1e-9);
  EXPECT_NEAR(std::fmod(e.phi1 + e.phi2, 360), 0, 1e-9);
  EXPECT_EQ(Hex_Miller_To_Euler({0, 1, -1, 0}, {2, -1, -1, 0}, 3.21, 5.21, e), 0);
  EXPECT_NEAR(e.phi1, 0, 1e-9);
  EXPECT_NEAR(e.Phi, 90, 1e-9);
  EXPECT_NEAR(e.phi2, 0, 1e-9);
  const EulerAngles untouched{1, 2, 3};
  struct Bad {
    std::array<int32_t, 4> hkil, uvtw;
    int status;
  };
  const Bad bad[] = {{{0, 0, 0, 0}, {1, 0, -1, 0}, -1},
                     {{0, 0, 0, 1}, {0, 0, 0, 0}, -2},
                     {{1, 0, 0, 1}, {1, 0, -1, 0}, -4},  // i is not -(h + k)
                     {{0, 0, 0, 1}, {1, 1, 0, 0}, -4}};
  for (const Bad& b : bad) {
    e = untouched;
    EXPECT_EQ(Hex_Miller_To_Euler(b.hkil, b.uvtw, 3.21, 5.21, e), b.status);
    EXPECT_EQ(e.phi1, 1);
  }
  // Not perpendicular: the angles still come, with the direction squared to the plane.
  EXPECT_EQ(Hex_Miller_To_Euler({0, 0, 0, 1}, {2, -1, -1, 3}, 3.21, 5.21, e), -3);
  EXPECT_NEAR(e.Phi, 0, 1e-9);
  EXPECT_EQ(Hex_Miller_To_Euler({0, 0, 0, 1}, {0, 0, 0, 1}, 3.21, 5.21, e), -3);
}
