// The KorvelMcp program: the hub's MCP server for AI agents.
#include "mcp/server.h"

int main(int argc, char** argv) { return mcpServerMain(argc, argv); }
