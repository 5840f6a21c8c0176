#include "publish/PaperText.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Face {
  FT_Face ft = nullptr;
  cairo_font_face_t* cairo = nullptr;
};

// Loaded once and kept for the life of the process: every picture of a batch, in every thread,
// sets its texts with the same faces. cairo locks a face while it reads it.
struct Fonts {
  FT_Library library = nullptr;
  Face regular, bold;
  std::string error;
  std::mutex mutex;  // guards the faces found for characters DejaVu Sans lacks
  std::map<std::pair<char32_t, bool>, cairo_font_face_t*> fallback;
};

bool Open(FT_Library library, const std::string& file, int index, Face& face) {
  if (FT_New_Face(library, file.c_str(), index, &face.ft) != 0) {
    face.ft = nullptr;
    return false;
  }
  face.cairo = cairo_ft_font_face_create_for_ft_face(face.ft, 0);
  if (cairo_font_face_status(face.cairo) == CAIRO_STATUS_SUCCESS) return true;
  cairo_font_face_destroy(face.cairo);
  FT_Done_Face(face.ft);
  face = {};
  return false;
}

// fontconfig's file for a pattern such as "DejaVu Sans:bold"; given a character, only a font
// that holds it.
bool Match(const char* name, char32_t c, std::string& file, int& index) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return false;
  if (c != 0) {
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcCharSetDestroy(set);
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  FcChar8* path = nullptr;
  FcCharSet* holds = nullptr;
  const bool ok = FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch &&
                  (c == 0 || (FcPatternGetCharSet(found, FC_CHARSET, 0, &holds) == FcResultMatch &&
                              FcCharSetHasChar(holds, c)));
  if (ok) {
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(found);
  return ok;
}

Fonts& Loaded() {
  static Fonts* const fonts = [] {
    auto* f = new Fonts;
    if (FT_Init_FreeType(&f->library) != 0) {
      f->error = "FreeType could not start";
      return f;
    }
    const struct {
      const char* file;
      const char* pattern;
      Face* face;
    } wanted[] = {{POLE_FONT_DIR "/DejaVuSans.ttf", "DejaVu Sans", &f->regular},
                  {POLE_FONT_DIR "/DejaVuSans-Bold.ttf", "DejaVu Sans:bold", &f->bold}};
    for (const auto& w : wanted) {
      if (Open(f->library, w.file, 0, *w.face)) continue;
      std::string file;
      int index = 0;
      if (!Match(w.pattern, 0, file, index) || !Open(f->library, file, index, *w.face)) {
        f->error = std::string("no font for its texts (") + w.file +
                   " cannot be read and fontconfig finds no " + w.pattern + ")";
        return f;
      }
    }
    return f;
  }();
  return *fonts;
}

// A face that holds c, found once per character; null when no font has it.
cairo_font_face_t* Fallback(Fonts& fonts, char32_t c, bool bold) {
  std::lock_guard<std::mutex> lock(fonts.mutex);
  const auto known = fonts.fallback.find({c, bold});
  if (known != fonts.fallback.end()) return known->second;
  cairo_font_face_t* face = nullptr;
  std::string file;
  int index = 0;
  Face found;
  if (Match(bold ? "sans-serif:bold" : "sans-serif", c, file, index) &&
      Open(fonts.library, file, index, found))
    face = found.cairo;
  fonts.fallback[{c, bold}] = face;
  return face;
}

void Use(cairo_t* cr, cairo_font_face_t* face, double sizeMm) {
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, sizeMm);
}

struct Piece {
  cairo_font_face_t* face;
  std::string text;
};

// The run cut where its characters need another face than DejaVu Sans. cairo sets one glyph for
// each character, glyph 0 for one the font lacks.
std::vector<Piece> Pieces(cairo_t* cr, double sizeMm, const TextRun& run) {
  Fonts& fonts = Loaded();
  cairo_font_face_t* main = run.bold ? fonts.bold.cairo : fonts.regular.cairo;
  Use(cr, main, sizeMm);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  const cairo_status_t status = cairo_scaled_font_text_to_glyphs(
      cairo_get_scaled_font(cr), 0, 0, run.text.data(), static_cast<int>(run.text.size()), &glyphs,
      &count, nullptr, nullptr, nullptr);
  std::vector<std::pair<char32_t, size_t>> chars;  // each character and where it starts
  for (size_t at = 0; at < run.text.size();) {
    const auto b = static_cast<unsigned char>(run.text[at]);
    const int length = b < 0x80 ? 1 : b >> 5 == 6 ? 2 : b >> 4 == 14 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0x3f >> (length - 1));
    for (int k = 1; k < length && at + k < run.text.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(run.text[at + k]) & 0x3f);
    chars.emplace_back(c, at);
    at += length;
  }
  std::vector<Piece> pieces;
  if (status != CAIRO_STATUS_SUCCESS || count != static_cast<int>(chars.size())) {
    pieces.push_back({main, run.text});
  } else {
    for (size_t k = 0; k < chars.size(); ++k) {
      cairo_font_face_t* face = main;
      if (glyphs[k].index == 0) {
        cairo_font_face_t* other = Fallback(fonts, chars[k].first, run.bold);
        if (other) face = other;
      }
      const size_t end = k + 1 < chars.size() ? chars[k + 1].second : run.text.size();
      if (pieces.empty() || pieces.back().face != face) pieces.push_back({face, {}});
      pieces.back().text.append(run.text, chars[k].second, end - chars[k].second);
    }
  }
  cairo_glyph_free(glyphs);
  return pieces;
}

constexpr std::string_view Overline = "\u0305";  // combining overline

// base, one or more characters, at the current point, with one bar over the whole of it just
// above its top; the current point moves on past it. The text says each character followed by an
// overline, for a reader that extracts it.
void ShowOverlined(cairo_t* cr, const std::vector<std::string>& chars, double sizeMm) {
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  std::string base, text;
  for (const std::string& c : chars) {
    base += c;
    text += c + std::string(Overline);
  }
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, y, base.data(),
                                       static_cast<int>(base.size()), &glyphs, &count, nullptr,
                                       nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
    return;
  // One cluster a character and its mark when each character is one glyph; else one for all.
  std::vector<cairo_text_cluster_t> clusters;
  if (count == static_cast<int>(chars.size()))
    for (const std::string& c : chars)
      clusters.push_back({static_cast<int>(c.size() + Overline.size()), 1});
  else
    clusters.push_back({static_cast<int>(text.size()), count});
  cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs, count,
                         clusters.data(), static_cast<int>(clusters.size()),
                         static_cast<cairo_text_cluster_flags_t>(0));
  cairo_text_extents_t ink;
  cairo_glyph_extents(cr, glyphs, count, &ink);
  cairo_glyph_free(glyphs);
  const double top = y + ink.y_bearing - 0.12 * sizeMm;
  // The bar stops short of the outer edges, as over one digit, so that two barred numbers side
  // by side stay apart.
  const double inset = 0.12 * ink.x_advance / std::max<size_t>(1, chars.size());
  cairo_save(cr);
  cairo_set_line_width(cr, 0.06 * sizeMm);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, x + inset, top);
  cairo_line_to(cr, x + ink.x_advance - inset, top);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_move_to(cr, x + ink.x_advance, y);
}

// The start of the character that ends just before byte `end` of text, not before `from`.
size_t Char_Start(const std::string& text, size_t from, size_t end) {
  size_t base = end - 1;
  while (base > from && (static_cast<unsigned char>(text[base]) & 0xc0) == 0x80) --base;
  return base;
}

// Text at the current point, which moves on past it. cairo sets glyph after glyph, without the
// font's rules for placing marks: a combining overline would sit at the height of a small letter
// and run into the digit under it, so a bar is drawn over the characters instead, one bar over a
// run of barred characters (the digits of one negative index).
void ShowPiece(cairo_t* cr, const std::string& text, double sizeMm) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t mark = text.find(Overline, at);
    if (mark == std::string::npos || mark == at) {  // no mark, or one with no character under it
      const size_t end = mark == std::string::npos ? text.size() : mark + Overline.size();
      cairo_show_text(cr, text.substr(at, end - at).c_str());
      at = end;
      continue;
    }
    const size_t base = Char_Start(text, at, mark);
    if (base > at) cairo_show_text(cr, text.substr(at, base - at).c_str());
    std::vector<std::string> chars{text.substr(base, mark - base)};
    at = mark + Overline.size();
    // Further characters each followed by its own mark join the same bar.
    while (at < text.size()) {
      const size_t next = text.find(Overline, at);
      if (next == std::string::npos || next == at || Char_Start(text, at, next) != at) break;
      chars.push_back(text.substr(at, next - at));
      at = next + Overline.size();
    }
    ShowOverlined(cr, chars, sizeMm);
  }
}

}  // namespace

bool Paper_Fonts_Ready(std::string& error) {
  const Fonts& fonts = Loaded();
  error = fonts.error;
  return error.empty();
}

namespace {

void PlainOutlines(cairo_t* cr) {
  // Outlines as designed, not fitted to a device's pixels: the same layout on every surface.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

double Width(cairo_t* cr, double sizeMm, const std::vector<Piece>& pieces) {
  double width = 0;
  for (const Piece& piece : pieces) {
    Use(cr, piece.face, sizeMm);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, piece.text.c_str(), &extents);
    width += extents.x_advance;
  }
  return width;
}

}  // namespace

double Text_Width(cairo_t* cr, double sizeMm, const TextRuns& runs) {
  cairo_save(cr);
  PlainOutlines(cr);
  std::vector<Piece> pieces;
  for (const TextRun& run : runs)
    for (Piece& piece : Pieces(cr, sizeMm, run)) pieces.push_back(std::move(piece));
  const double width = Width(cr, sizeMm, pieces);
  cairo_restore(cr);
  return width;
}

void Show_Text(cairo_t* cr, double x, double y, double sizeMm, double align, const TextRuns& runs) {
  PlainOutlines(cr);
  std::vector<Piece> pieces;
  for (const TextRun& run : runs)
    for (Piece& piece : Pieces(cr, sizeMm, run)) pieces.push_back(std::move(piece));
  const double width = align != 0 ? Width(cr, sizeMm, pieces) : 0;
  cairo_move_to(cr, x - align * width, y);
  for (const Piece& piece : pieces) {
    Use(cr, piece.face, sizeMm);
    ShowPiece(cr, piece.text, sizeMm);
  }
}
