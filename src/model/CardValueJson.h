#pragma once

#include "model/CardValue.h"
#include "model/JsonFwd.h"

namespace quillpane {

// The flattened, write-only JSON form of a value that the cloud upload carries: a chosen
// subset of each payload's fields, some absent ones written as null. Never read back; not
// the item coding of CardValue::toJson(). Never fails.
Json jsonValue(const CardValue &value);

} // namespace quillpane
