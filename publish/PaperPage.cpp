// A page of a paper figure through cairo.

#include "publish/PaperPage.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cmath>

#include "publish/PaperText.h"

namespace {

// An inch is 25.4 mm or 72 points, so a millimetre is about 2.835 points.
constexpr double kMmPerPt = 25.4 / 72.0;

// Cairo's write callback for SVG and PDF: closure is the output's byte vector, which must outlive
// the surface.
cairo_status_t Append_Bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool Draw_Paper_Page(PaperFormat format, double width, double height, int dpi, PaperOutput& out,
                     std::string& error, const std::function<void(cairo_t*)>& draw) {
  // Written as a negated range so that a NaN width is refused too.
  if (!(width >= 20 && width <= 2000) || dpi < 10 || dpi > 2400) {
    error = "the picture's size is out of range";
    return false;
  }
  std::string why;
  if (!Paper_Fonts_Ready(why)) {
    error = "the picture could not be drawn: " + why;
    return false;
  }
  out = {};
  cairo_surface_t* surface = nullptr;
  double unit = 1 / kMmPerPt;
  switch (format) {
    case PaperFormat::Png:
      // Pixels per millimetre; rounding up keeps the last partial pixel: 170 mm at 300 dpi is
      // 2007.9, so 2008 pixels.
      unit = dpi / 25.4;
      out.width = int(std::ceil(width * unit));
      out.height = int(std::ceil(height * unit));
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, out.width, out.height);
      break;
    case PaperFormat::Svg:
      surface = cairo_svg_surface_create_for_stream(Append_Bytes, &out.bytes, width * unit,
                                                    height * unit);
      break;
    case PaperFormat::Pdf:
      surface = cairo_pdf_surface_create_for_stream(Append_Bytes, &out.bytes, width * unit,
                                                    height * unit);
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "pole-figures");
      break;
  }
  cairo_t* cr = cairo_create(surface);
  // From here on coordinates and line widths are in millimetres, whatever the format.
  cairo_scale(cr, unit, unit);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  draw(cr);
  // A cairo context keeps its first error, so one check after draw covers all its calls; it must
  // be read before the context is destroyed.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Pending drawing has to reach the image's memory before the pixels are read directly.
  cairo_surface_flush(surface);
  if (format == PaperFormat::Png && status == CAIRO_STATUS_SUCCESS) {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    uint8_t* dst = out.rgb.data();
    for (int y = 0; y < out.height; ++y) {
      // Rows are stride bytes apart, which may exceed the width; each pixel is a native 32-bit
      // word with red in bits 16 to 23.
      const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(stride) * y);
      for (int x = 0; x < out.width; ++x) {
        *dst++ = uint8_t(row[x] >> 16);
        *dst++ = uint8_t(row[x] >> 8);
        *dst++ = uint8_t(row[x]);
      }
    }
  }
  // Finishing writes the rest of an SVG or PDF through Append_Bytes, so the surface's status
  // counts only afterwards.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("the picture could not be drawn: ") + cairo_status_to_string(status);
    // A failed drawing leaves no partial bytes or pixels behind.
    out = {};
    return false;
  }
  return true;
}
