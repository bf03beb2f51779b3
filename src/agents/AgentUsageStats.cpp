/*
 * Adds another span's usage into this one, field by field: token and request counts use saturating
 * addition, while the cost is a plain double sum.
 */
#include "agents/AgentUsageStats.h"

#include "model/Numeric.h"

namespace quillpane {

void AgentUsageStats::add(const AgentUsageStats &other)
{
    inputTokens = numeric::saturatingAdd(inputTokens, other.inputTokens);
    outputTokens = numeric::saturatingAdd(outputTokens, other.outputTokens);
    cacheCreationTokens = numeric::saturatingAdd(cacheCreationTokens, other.cacheCreationTokens);
    cacheReadTokens = numeric::saturatingAdd(cacheReadTokens, other.cacheReadTokens);
    totalCost += other.totalCost;
    requestCount = numeric::saturatingAdd(requestCount, other.requestCount);
}

} // namespace quillpane
