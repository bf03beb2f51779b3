/*
 * Builds the answer to an undecodable body by putting a fixed label before decodeFailureText's
 * words.
 */
#include "push/InvalidJSONMessage.h"

#include "model/DecodeFailureText.h"

namespace quillpane {

std::string invalidJSONMessage(const std::exception &error)
{
    return "Invalid JSON: " + decodeFailureText(error);
}

} // namespace quillpane
