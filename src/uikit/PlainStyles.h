#pragma once
// Whether a style is one of Qt's own plain styles (Fusion, Windows, the
// common style), also under the kit's flat look: they draw items and scroll
// bars straight from the style option, with no animation between paints, so
// a drawing made from an option may stand in for another of the same option.
class QStyle;

namespace uikit {

bool IsPlainStyle(const QStyle* style);

} // namespace uikit
