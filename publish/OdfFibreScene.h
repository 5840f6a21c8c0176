#pragma once

// The fibre plot's scene from the ODF's fibre profiles: the cubic metals' three titled with the
// angles they hold and their named components marked along them, any other fibre with its own
// title and axis.

#include <vector>

#include "odf/Odf.h"
#include "publish/OdfPaper.h"

OdfFibresScene Odf_Fibres_Scene(const std::vector<FibreProfile>& fibres);
