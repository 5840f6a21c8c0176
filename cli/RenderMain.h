#pragma once

#include <QImage>
#include <string>

#include "raster/Picture.h"

// `pole-figures render [options] FILE...`: the pictures of pole-figure files without a display.
// argv[1] is "render". Returns the exit status: 0 all written, 1 a file failed, 2 a usage error.
int RenderMain(int argc, char** argv);

// The picture as an image, each pixel enlarged to scale x scale.
QImage Picture_To_Image(const Picture& pic, int scale);

// Writes the image as PNG under a temporary name beside path and renames it into place; false
// with the reason when it could not.
bool Write_Png(const QImage& image, const std::string& path, std::string& error);
