#pragma once

// The system's named colours, as values that pure formatting code can return without Widgets.
// Tk::color() (Toolkit/Style.h) turns one into the palette's QColor.

namespace Tk {
enum class Color {
    Red,
    Orange,
    Green,
    Blue,
    Purple,
    Indigo,
    Teal,
    Gray,
    Accent,
    Primary,
    Secondary,
    Tertiary
};
} // namespace Tk
