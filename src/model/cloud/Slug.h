#pragma once

#include <string>
#include <string_view>

namespace quillpane {

// Names a card in the cloud and matches cloud and local cards: lower-cased (locale-free),
// split at everything that is not a letter, mark or number of any script, empty pieces
// dropped, joined with "-". "CPU -- Load (%)" gives "cpu-load"; "!!!" gives "".
std::string makeSlug(std::string_view text);

} // namespace quillpane
