/*
 * Turns the text of a fibre into a pair of directions, and tabulates how much of an ODF's volume
 * lies near named and user-given orientations and fibres. Read_Fibre builds a FibreAxis on the
 * cell's edges; such axes then go to Odf_Components for volume shares and to Odf_Fibres for
 * profiles of f. Both put the entries of the grid's lattice first and append the user's after
 * them. The integrals themselves are left to Volume_Fraction and Fibre_Volume, and the ODF is only
 * read.
 */
#include "odf/OdfComponents.h"

#include "texture/Components.h"

namespace {

Point3 Point_Of(const std::array<double, 3>& v) {
  return {v[0], v[1], v[2]};
}

// A named fibre's crystal direction: the table's own for hexagonal axes; otherwise the c axis, the
// cell's edge c, or the three-fold axis (z) of a cell on rhombohedral axes.
Point3 Crystal_Direction(const LatticeComponent& c, const Odf& odf) {
  switch (odf.grid.Crystal().Lattice()) {
    case CrystalSystem::Hexagonal:
      return Point_Of(c.crystal);
    case CrystalSystem::Trigonal:
      return {0, 0, 1};
    default:
      return Cell_Edges(odf.cell)[2];
  }
}

}  // namespace

std::optional<FibreAxis> Read_Fibre(std::string_view text, const UnitCell& cell,
                                    std::string& error) {
  // The split is at the last colon, so "0001:ND" gives "0001" and "ND". The axis is compared as it
  // stands, without trimming: "111: ND" is refused.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    error = "a fibre is a direction and a sample axis, as 0001:ND or 110:RD";
    return std::nullopt;
  }
  const std::string_view direction = text.substr(0, colon), axis = text.substr(colon + 1);
  Point3 sample;
  if (axis == "RD" || axis == "rd")
    sample = {1, 0, 0};
  else if (axis == "TD" || axis == "td")
    sample = {0, 1, 0};
  else if (axis == "ND" || axis == "nd")
    sample = {0, 0, 1};
  else {
    error = "the sample axis of a fibre is RD, TD or ND, not '" + std::string(axis) + "'";
    return std::nullopt;
  }
  // A direction's indices are written as a plane's are; of four, [u v t w] is u a1 + v a2 + t a3 +
  // w c with a3 = -(a1 + a2).
  const std::optional<PlaneHkl> uvw = Read_Plane_Label(direction);
  const int indices = Plane_Label_Indices(direction);
  if (!uvw) {
    error = "'" + std::string(direction) + "' names no direction [uvw]";
    return std::nullopt;
  }
  if (indices == 4 && !Uses_Four_Indices(cell)) {
    error = "a " + std::string(Crystal_System_Name(Crystal_System_Of(cell))) +
            " cell does not name directions by four indices";
    return std::nullopt;
  }
  double u = uvw->h, v = uvw->k;
  const double w = uvw->l;
  // Putting a3 = -(a1 + a2) into the sum leaves (u - t) a1 + (v - t) a2 + w c. With u = 2, v = -1,
  // w = 0, t is -1 and the result is 3 a1 + 0 a2, a direction along a1.
  if (indices == 4) {
    const double t = -(u + v);
    u -= t;
    v -= t;
  }
  const std::array<Point3, 3> e = Cell_Edges(cell);
  FibreAxis f;
  f.crystal = {u * e[0].x + v * e[1].x + w * e[2].x, u * e[0].y + v * e[1].y + w * e[2].y,
               u * e[0].z + v * e[1].z + w * e[2].z};
  f.sample = sample;
  std::string upper(axis);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // One bracket is taken off each end, so "[110]", "<110>" and "110" with the axis "nd" all get
  // the name "<110>∥ND".
  std::string bare(direction);
  if (!bare.empty() && (bare.front() == '[' || bare.front() == '<')) bare = bare.substr(1);
  if (!bare.empty() && (bare.back() == ']' || bare.back() == '>')) bare.pop_back();
  f.name = "<" + bare + ">∥" + upper;
  return f;
}

std::vector<OdfComponentRow> Odf_Components(const Odf& odf, const std::vector<EulerAngles>& user,
                                            const std::vector<FibreAxis>& fibres, double within) {
  std::vector<OdfComponentRow> rows;
  const CrystalSystem lattice = odf.grid.Crystal().Lattice();
  if (lattice == CrystalSystem::Cubic)
    for (const TextureComponent& c : Texture_Components()) {
      const EulerAngles at{c.phi1, c.Phi, c.phi2};
      rows.push_back(
          {c.name, c.miller, at, Volume_Fraction(odf, at, Orthorhombic_Rotations(), within)});
    }
  for (const LatticeComponent& c : Lattice_Components(lattice)) {
    const EulerAngles at{c.phi1, c.Phi, c.phi2};
    const double share = c.fibre ? Fibre_Volume(odf, Crystal_Direction(c, odf), Point_Of(c.sample),
                                                Orthorhombic_Rotations(), within)
                                 : Volume_Fraction(odf, at, Orthorhombic_Rotations(), within);
    rows.push_back({c.name, c.miller, at, share, c.fibre});
  }
  // The user's orientations are counted with the grid's own rotations: on a triclinic grid their
  // turned variants stay out, while a named component there still counts its four.
  for (const EulerAngles& at : user)
    rows.push_back({"user", "", at, Volume_Fraction(odf, at, odf.grid.Sample_Rotations(), within)});
  // The empty list of rotations leaves Fibre_Volume with the grid's sample symmetry. The angles
  // stay at their defaults, as a fibre is no single orientation.
  for (const FibreAxis& f : fibres)
    rows.push_back(
        {"user fibre", f.name, {}, Fibre_Volume(odf, f.crystal, f.sample, {}, within), true});
  return rows;
}

std::vector<FibreProfile> Odf_Fibres(const Odf& odf, const std::vector<FibreAxis>& user, bool named,
                                     CubicFibres structure) {
  std::vector<FibreProfile> out = Fibre_Profiles(odf, structure);
  const CrystalSystem lattice = odf.grid.Crystal().Lattice();
  // `named` holds back only the lattice table's fibres; those from Fibre_Profiles and the user's
  // are added either way.
  for (const LatticeComponent& c : Lattice_Components(lattice))
    if (c.fibre && named)
      out.push_back(Fibre_Profile(odf, c.miller, Crystal_Direction(c, odf), Point_Of(c.sample)));
  for (const FibreAxis& f : user) out.push_back(Fibre_Profile(odf, f.name, f.crystal, f.sample));
  return out;
}
