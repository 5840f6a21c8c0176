#include "texture/Components.h"

#include <array>

namespace {

// Angles as texture papers give them, rounded to whole degrees where the exact ones are not.
constexpr std::array<TextureComponent, 13> kComponents{{
    {"Cube", "{001}<100>", 0, 0, 0},
    {"Rotated cube", "{001}<110>", 45, 0, 0},
    {"Goss", "{110}<001>", 0, 45, 0},
    {"Rotated Goss", "{110}<110>", 0, 90, 45},
    {"Brass", "{110}<112>", 35, 45, 0},
    {"Copper", "{112}<111>", 90, 35, 45},
    {"S", "{123}<634>", 59, 37, 63},
    {"Dillamore", "{4 4 11}<11 11 8>", 90, 27, 45},
    {"P", "{011}<122>", 70, 45, 0},
    {"E (gamma fibre)", "{111}<110>", 0, 55, 45},
    {"F (gamma fibre)", "{111}<112>", 30, 55, 45},
    {"Rotated copper (alpha fibre)", "{112}<110>", 0, 35, 45},
    {"Alpha fibre", "{113}<110>", 0, 25, 45},
}};

// 30 degrees: the middle of the 20 - 40 degrees that basal poles of Ti, Zr and cold-rolled Mg
// split by; the 15 degrees round it take in the whole range.
constexpr double kS = 0.5, kC = 0.86602540378443865;  // sin and cos of 30 degrees

constexpr std::array<LatticeComponent, 7> kHexagonal{{
    {"Basal fibre", "<0001>∥ND", 0, 0, 0, true, {0, 0, 1}, {0, 0, 1}},
    {"Basal, split toward TD", "<0001> 30° ND→TD", 0, 0, 0, true, {0, 0, 1}, {0, kS, kC}},
    {"Basal, split toward RD", "<0001> 30° ND→RD", 0, 0, 0, true, {0, 0, 1}, {kS, 0, kC}},
    {"Prismatic <10-10>∥RD", "<10-10>∥RD", 0, 0, 0, true, {kC, kS, 0}, {1, 0, 0}},
    {"Prismatic <11-20>∥RD", "<11-20>∥RD", 0, 0, 0, true, {1, 0, 0}, {1, 0, 0}},
    {"Basal <11-20>∥RD", "{0001}<11-20>", 0, 0, 0, false, {}, {}},
    {"Basal <10-10>∥RD", "{0001}<10-10>", 0, 0, 30, false, {}, {}},
}};

constexpr std::array<LatticeComponent, 1> kAxial{{
    {"c axis fibre", "c∥ND", 0, 0, 0, true, {0, 0, 1}, {0, 0, 1}},
}};

}  // namespace

std::span<const LatticeComponent> Lattice_Components(CrystalSystem lattice) {
  switch (lattice) {
    case CrystalSystem::Hexagonal:
      return kHexagonal;
    case CrystalSystem::Cubic:
      return {};
    default:
      return kAxial;
  }
}

std::span<const TextureComponent> Texture_Components() {
  return kComponents;
}

const TextureComponent& Basal_Texture() {
  static const TextureComponent basal{"basal", "{0001}", 0, 0, 0};
  return basal;
}
