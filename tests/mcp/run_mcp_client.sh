#!/bin/sh
# Runs the MCP client script; skips (77) only when node or the installed SDK is missing.
# Arguments: the test server program, the folder holding the client's node_modules.
server="$1"
client_dir="$2"
if ! command -v node >/dev/null 2>&1; then
    echo "SKIP: node is not installed"
    exit 77
fi
if [ ! -f "$client_dir/node_modules/@modelcontextprotocol/sdk/package.json" ]; then
    echo "SKIP: the MCP SDK is not installed in $client_dir (tools/test installs it)"
    exit 77
fi
. "$(dirname "$0")/../support/sanitizer_logs.sh"
# The client waits for the server to end, so its reports are all written by now.
node "$(dirname "$0")/mcp_client_test.mjs" "$server" "$client_dir"
status=$?
sanitizer_logs_check || status=1
exit $status
