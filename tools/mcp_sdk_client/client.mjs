// Drives `korvel mcp` with the official MCP TypeScript SDK client: initialize, the tool list,
// a hub tool call, a tool error, ping and close. Usage: node client.mjs PATH_OF_KORVEL
// Everything the server could touch lives under a temporary home that is removed afterwards.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const korvel = process.argv[2];
const home = fs.mkdtempSync(path.join(os.tmpdir(), "korvel-sdk-"));
for (const [name, folder] of [
  ["HOME", "home"],
  ["XDG_DATA_HOME", "data"],
  ["XDG_RUNTIME_DIR", "runtime"],
  ["KORVEL_HUB_HOME", "storage"],
]) {
  process.env[name] = path.join(home, folder);
  fs.mkdirSync(process.env[name], { mode: 0o700 });
}

try {
  // The whole environment: without it the SDK passes only a few variables and the server
  // would use the real user's folders.
  const transport = new StdioClientTransport({ command: korvel, args: ["mcp"], env: process.env, stderr: "inherit" });
  const client = new Client({ name: "korvel-sdk-test", version: "1.0.0" });
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, "korvel");

  const { tools } = await client.listTools();
  const names = tools.map((tool) => tool.name);
  assert.ok(names.includes("hub_projects") && names.includes("workspace_connect"), names.join(","));

  const projects = await client.callTool({ name: "hub_projects", arguments: {} });
  assert.equal(projects.isError, false);
  assert.deepEqual(projects.structuredContent, { projects: [] });

  const refused = await client.callTool({ name: "hub_pin", arguments: {} });
  assert.equal(refused.isError, true);
  assert.equal(refused.structuredContent.kind, "arguments");

  assert.deepEqual(await client.ping(), {});
  await client.close();
  console.log("The MCP SDK client used korvel mcp.");
} finally {
  fs.rmSync(home, { recursive: true, force: true });
}
