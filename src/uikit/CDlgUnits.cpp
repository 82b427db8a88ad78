/*
 * Converts dialog units to pixels through MulDiv, using the base sizes over 4 and 8.
 */
#include "uikit/CDlgUnits.h"

#include "uikit/CAnimMatrix.h"

namespace uikit {

int CDlgUnits::X(int dlu) { return CAnimMatrix::MulDiv(dlu, kBaseX, 4); }
int CDlgUnits::Y(int dlu) { return CAnimMatrix::MulDiv(dlu, kBaseY, 8); }

} // namespace uikit
