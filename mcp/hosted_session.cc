// A session under the MCP adapter: the hosted lifecycle and the snapshot that carries the
// session over to a newer server.
#include <stdexcept>
#include <string>

#include "core/hub_version.h"
#include "core/text.h"
#include "mcp/session.h"

namespace hub::mcp {

using korvel::Json;

// Exchanges ready for init, reports prepared, then answers one request at a time until the input
// ends. An exception from a frame or an operation is not caught here and ends the session.
void Session::runHosted() {
    const Json init = host_->exchange(Json{{"op", "ready"}, {"protocol", 1}, {"version", kHubVersion}});
    if (init.getString("op", "") != "init") throw std::invalid_argument("Expected MCP launcher initialization");
    const Json& state = init.at("state");
    if (state.isNull()) {
        start();
    } else {
        restore(state);
    }
    // Sent only after the state is in place: a restore that throws gets no "prepared" out to the
    // host.
    host_->send(Json{{"op", "prepared"}});
    while (const std::optional<std::string> line = host_->nextLine()) {
        const Json message = Json::parseFrame(*line);
        // A frame that is not an object gets the empty operation and so fails as an unknown one
        // below.
        const std::string op = message.kind() == Json::Kind::Object ? message.getString("op", "") : "";
        if (op == "dispatch") {
            Json lines = Json::Array{};
            for (std::string& output : processLine(message.at("line").asString())) lines.push(Json(std::move(output)));
            // Sent even when the line produced no output, as with a notification, because the host
            // waits for a reply to each dispatch.
            host_->send(Json{{"lines", std::move(lines)}, {"op", "result"}});
        } else if (op == "snapshot") {
            host_->send(Json{{"op", "snapshot"}, {"state", snapshot()}});
        } else {
            throw std::invalid_argument("Unknown MCP launcher operation");
        }
    }
}

Json Session::snapshot() const {
    // The members here and those read by restore must change together; restore accepts format 1
    // alone.
    return Json{{"active", active_ ? active_->snapshot() : Json()},
                {"agent", options_.agent},
                {"format", 1},
                {"guest", guest_},
                {"initialized", initialized_},
                {"inviteFile", korvel::toUtf8(options_.inviteFile)},
                {"listedResources", listedResources_},
                {"listedTools", listedTools_},
                {"readOnly", options_.readOnly}};
}

void Session::restore(const Json& state) {
    // These options come from this server's own start and are compared, not adopted. A missing
    // format reads as 0 and fails before the other members are looked at.
    const bool compatible = state.getInt("format", 0) == 1 && state.at("agent").asString() == options_.agent &&
                            state.at("readOnly").asBool() == options_.readOnly &&
                            state.at("guest").asBool() == guest_ &&
                            state.at("inviteFile").asString() == korvel::toUtf8(options_.inviteFile);
    if (!compatible) throw std::invalid_argument("Incompatible MCP session");
    initialized_ = state.at("initialized").asBool();
    const Json& active = state.at("active");
    if (!active.isNull()) {
        active_ = Workspace::fromLauncher(active, guest_, *host_);
        rebuildLists(active_->tools());
    } else if (guest_) {
        throw std::invalid_argument("Invitation session has no workspace");
    } else {
        refreshCatalog();
    }
    // The new version's lists may differ from what the agent saw: announce each it had fetched.
    listedTools_ = toolsChanged_ = state.at("listedTools").asBool();
    // Set after the catalog is rebuilt, so these values replace any flags left by that. With only
    // listedTools true, just the tools notification follows.
    listedResources_ = resourcesChanged_ = state.at("listedResources").asBool();
}

}  // namespace hub::mcp
