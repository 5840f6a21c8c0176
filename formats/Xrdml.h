#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/RawFigure.h"

// PANalytical's XRDML (XML) with measurementType "Texture pole figure": per tilt (Psi, or Chi)
// one <scan> along the azimuth (Phi) whose <intensities> run from the Phi startPosition to its
// endPosition; <reflection><hkl> names the plane. Scans of one reflection in one <xrdMeasurement>
// make one figure.

// Whether the first bytes are an XML document whose root is xrdMeasurements.
bool Looks_Like_Xrdml(const uint8_t* data, size_t size);

RawReadResult Read_Xrdml(const uint8_t* data, size_t size);
