#pragma once

#include "model/JsonFwd.h"
#include "model/cloud/Workspace.h"

#include <string>
#include <vector>

namespace quillpane {

// The workspace list; one bad workspace fails the whole reply.
struct WorkspacesResponse
{
    std::vector<Workspace> data;

    static WorkspacesResponse fromJson(const Json &value, const std::string &path = {});

    bool operator==(const WorkspacesResponse &) const = default;
};

Json toJson(const WorkspacesResponse &response);

} // namespace quillpane
