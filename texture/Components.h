#pragma once

// The texture components of cubic metals a texture scientist names, as a table: rolling and
// recrystallisation components of fcc sheet, and the alpha and gamma fibres of bcc steel.

#include <span>

struct TextureComponent {
  const char* name;        // as texture papers write it
  const char* miller;      // {hkl}<uvw>
  double phi1, Phi, phi2;  // Bunge Euler angles, degrees, one of the cube's equivalent triples
};

std::span<const TextureComponent> Texture_Components();
