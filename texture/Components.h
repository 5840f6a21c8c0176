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

// The basal texture of hexagonal sheet: the c axes, and so the (0002) poles, near the sheet
// normal, whatever the turn about it ("{0001}").
const TextureComponent& Basal_Texture();
