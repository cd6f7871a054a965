#pragma once
// The Qt brush a canvas fills with for a brush style and colour (a hatch
// style's lines in the colour). Whatever shows a sample of a style draws it
// with this, so that the sample leans as the fill does.
#include "platform/gfx/GdiObjects.h"

#include <QBrush>

namespace cb::gfx {

QBrush ToQBrush(TBrushStyle style, const QColor& color);

}  // namespace cb::gfx
