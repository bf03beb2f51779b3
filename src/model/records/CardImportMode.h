#pragma once

namespace quillpane {

// What an import does with the existing cards. Never stored.
enum class CardImportMode {
    replace, // remove every existing card first
    merge, // add the imported cards to the list
};

} // namespace quillpane
