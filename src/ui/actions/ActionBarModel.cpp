#include "ui/actions/ActionBarModel.h"

#include <algorithm>

namespace quillpane {

ItemBarLayout itemBarLayout(std::size_t actionCount)
{
    ItemBarLayout layout;
    const std::size_t inlineCount = actionCount <= 2 ? actionCount : 1;
    for (std::size_t i = 0; i < actionCount; ++i)
        (i < inlineCount ? layout.inlineActions : layout.overflowActions).push_back(i);
    return layout;
}

RowVisibility itemRowVisibility(bool alwaysShow, bool hovering)
{
    return itemRowVisibility(alwaysShow || hovering ? 1.0 : 0.0);
}

RowVisibility itemRowVisibility(double shown)
{
    // A spring may carry the offset past its end; the opacity stops at its bounds.
    return { std::clamp(shown, 0.0, 1.0), 8 * (1 - shown) };
}

} // namespace quillpane
