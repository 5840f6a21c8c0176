#include "formats/Layouts.h"

#include "formats/LaboTex.h"
#include "formats/Xrdml.h"
#if __has_include("formats/XpertText.h")
#include "formats/XpertText.h"
#endif
#if __has_include("formats/BrukerUxd.h")
#include "formats/BrukerUxd.h"
#endif
#if __has_include("formats/RigakuAsc.h")
#include "formats/RigakuAsc.h"
#endif

const std::vector<PFLayout>& PF_Layouts() {
  // XML first: its root element is unmistakable. The text layouts each look for their own marks
  // (a header line, a keyword) that popLA files do not carry.
  static const std::vector<PFLayout> layouts = {
    {"XRDML", "XRDML (*.xrdml)", Looks_Like_Xrdml, Read_Xrdml},
    {"LaboTex EPF", "LaboTex EPF (*.epf)", Looks_Like_LaboTex, Read_LaboTex},
#if __has_include("formats/XpertText.h")
    {"X'Pert text", "X'Pert text (*.txt)", Looks_Like_Xpert_Text, Read_Xpert_Text},
#endif
#if __has_include("formats/BrukerUxd.h")
    {"Bruker UXD", "Bruker UXD (*.uxd)", Looks_Like_Bruker_Uxd, Read_Bruker_Uxd},
#endif
#if __has_include("formats/RigakuAsc.h")
    {"Rigaku ASC", "Rigaku ASC (*.asc)", Looks_Like_Rigaku_Asc, Read_Rigaku_Asc},
#endif
  };
  return layouts;
}

const PFLayout* PF_Layout_Of(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  for (const PFLayout& layout : PF_Layouts())
    if (layout.looks(data, size)) return &layout;
  return nullptr;
}

std::string PF_Layout_Names() {
  std::string names = "popLA";
  for (const PFLayout& layout : PF_Layouts()) names += std::string(", ") + layout.name;
  return names;
}
