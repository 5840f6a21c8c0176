#pragma once

// The texture components a texture scientist names, as tables: of cubic metals the rolling and
// recrystallisation components of fcc sheet and the alpha and gamma fibres of bcc steel; of
// hexagonal metals (Mg, Ti, Zr, Zn) the basal fibre, its splits and the prismatic fibres.

#include <span>

#include "geometry/Crystal.h"

struct TextureComponent {
  const char* name;        // as texture papers write it
  const char* miller;      // {hkl}<uvw>
  double phi1, Phi, phi2;  // Bunge Euler angles, degrees, one of the cube's equivalent triples
};

std::span<const TextureComponent> Texture_Components();

// A named component of a crystal other than cubic: an orientation {hkl}<uvw> at its Bunge angles,
// or, where `fibre` is set, a fibre: the crystal direction `crystal` (Cartesian crystal axes; for
// hexagonal axes x along a1 and z along c) parallel to the sample direction `sample` (RD, TD, ND).
struct LatticeComponent {
  const char* name;
  const char* miller;  // {hkl}<uvw>, or the fibre as <uvw>∥axis
  double phi1, Phi, phi2;
  bool fibre;
  std::array<double, 3> crystal, sample;
};

// The components named for a lattice: hexagonal (and the trigonal classes on hexagonal axes) the
// basal fibre, the basal poles split 30 degrees toward TD and toward RD, the prismatic fibres
// <10-10> and <11-20> along RD and the basal orientations with those along RD; any other lattice
// but cubic the fibre of its c axis along ND (the cell's edge c wherever the cell's frame puts it;
// the three-fold axis on rhombohedral axes); cubic none (Texture_Components names them).
std::span<const LatticeComponent> Lattice_Components(CrystalSystem lattice);

// The basal texture of hexagonal sheet: the c axes, and so the (0002) poles, near the sheet
// normal, whatever the turn about it ("{0001}").
const TextureComponent& Basal_Texture();
