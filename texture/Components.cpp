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

}  // namespace

std::span<const TextureComponent> Texture_Components() {
  return kComponents;
}

const TextureComponent& Basal_Texture() {
  static const TextureComponent basal{"basal", "{0001}", 0, 0, 0};
  return basal;
}
