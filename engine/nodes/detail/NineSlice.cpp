#include "engine/nodes/detail/NineSlice.h"

#include <algorithm>

namespace engine::detail {

Rect default_cap_insets(Size source_size)
{
    return { source_size.width / 3.0f, source_size.height / 3.0f, source_size.width / 3.0f, source_size.height / 3.0f };
}

namespace {

// One axis: the three source spans and the three destination spans.
struct Axis {
    float source[4]; // cut positions in the source, from its start
    float dest[4];   // cut positions in the destination, from its start
};

Axis split_axis(float source_length, float inset_start, float inset_length, float target)
{
    float first = std::clamp(inset_start, 0.0f, source_length);
    float centre = std::clamp(inset_length, 0.0f, source_length - first);
    float last = source_length - first - centre;
    Axis axis {};
    axis.source[0] = 0.0f;
    axis.source[1] = first;
    axis.source[2] = first + centre;
    axis.source[3] = source_length;
    float caps = first + last;
    float target_length = std::max(target, 0.0f);
    float dest_first = first, dest_last = last;
    if (caps > target_length && caps > 0.0f) {
        dest_first = first * target_length / caps;
        dest_last = last * target_length / caps;
    }
    axis.dest[0] = 0.0f;
    axis.dest[1] = dest_first;
    axis.dest[2] = target_length - dest_last;
    axis.dest[3] = target_length;
    return axis;
}

} // namespace

std::array<NineSlicePatch, 9> nine_slice(const Rect& source, const Rect& cap_insets, Size size)
{
    Rect insets = cap_insets.is_empty() ? default_cap_insets(source.size) : cap_insets;
    Axis h = split_axis(source.size.width, insets.origin.x, insets.size.width, size.width);
    Axis v = split_axis(source.size.height, insets.origin.y, insets.size.height, size.height);
    std::array<NineSlicePatch, 9> patches {};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            NineSlicePatch& p = patches[static_cast<std::size_t>(row * 3 + column)];
            p.source = { source.origin.x + h.source[column], source.origin.y + v.source[row],
                         h.source[column + 1] - h.source[column], v.source[row + 1] - v.source[row] };
            // Row 0 is the top: in y-up node space it starts at height minus its end.
            float top = v.dest[3] - v.dest[row];
            float bottom = v.dest[3] - v.dest[row + 1];
            p.destination = { h.dest[column], bottom, h.dest[column + 1] - h.dest[column], top - bottom };
        }
    }
    return patches;
}

} // namespace engine::detail
