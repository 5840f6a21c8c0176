/*
 * Chooses a reader for a file's bytes by asking the entries of one ordered table in turn; the
 * first that recognises them wins. popLA has no entry: it is the fallback when nothing matches, so
 * its name and reader are written out separately. Reading by path loads the bytes, then takes the
 * same route as reading from memory.
 */
#include "formats/Layouts.h"

#include "formats/BrukerUxd.h"
#include "formats/LaboTex.h"
#include "formats/PopLA.h"
#include "formats/RigakuAsc.h"
#include "formats/XpertText.h"
#include "formats/Xrdml.h"

const std::vector<PFLayout>& PF_Layouts() {
  // XML first: its root element is unmistakable. The text layouts each look for their own marks
  // (a header line, a keyword) that popLA files do not carry.
  static const std::vector<PFLayout> layouts = {
      {"XRDML", "XRDML (*.xrdml)", Looks_Like_Xrdml, Read_Xrdml},
      {"LaboTex EPF", "LaboTex EPF (*.epf)", Looks_Like_LaboTex, Read_LaboTex},
      {"X'Pert text", "X'Pert text (*.txt)", Looks_Like_Xpert_Text, Read_Xpert_Text},
      {"Bruker UXD", "Bruker UXD (*.uxd)", Looks_Like_Bruker_Uxd, Read_Bruker_Uxd},
      {"Rigaku ASC", "Rigaku ASC (*.asc)", Looks_Like_Rigaku_Asc, Read_Rigaku_Asc},
  };
  return layouts;
}

const PFLayout* PF_Layout_Of(const uint8_t* data, size_t size) {
  // An empty file may arrive as null; it then falls to Read_PopLA, which takes null as size 0 and
  // reports that no figure could be read.
  if (!data) return nullptr;
  // By reference, since the address returned must point into the static table and not at a loop
  // copy.
  for (const PFLayout& layout : PF_Layouts())
    if (layout.looks(data, size)) return &layout;
  return nullptr;
}

std::string PF_Layout_Names() {
  std::string names = "popLA";
  for (const PFLayout& layout : PF_Layouts()) names += std::string(", ") + layout.name;
  return names;
}

RawReadResult Read_Raw_Figures(const uint8_t* data, size_t size, std::string* layout) {
  const PFLayout* found = PF_Layout_Of(data, size);
  // Set before reading, so the name is there even when the reader fails.
  if (layout) *layout = found ? found->name : "popLA";
  if (!found) return Read_PopLA(data, size);
  return found->read(data, size);
}

RawFileRead Read_Raw_Figure_File(const std::string& path) {
  RawFileRead result;
  std::vector<uint8_t> bytes;
  result.file = Read_PF_File_Bytes(path, bytes);
  if (!result.file.opened) {
    // Copied so that raw.error explains the missing figures here too; layout stays empty.
    result.raw.error = result.file.error;
    return result;
  }
  result.raw = Read_Raw_Figures(bytes.data(), bytes.size(), &result.layout);
  return result;
}
