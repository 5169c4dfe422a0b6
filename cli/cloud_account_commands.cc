/*
 * Handlers for the Cloud sub-commands that need no local project. Each takes its flags first,
 * checks the number of positionals, and only then calls the Cloud functions, so a mistyped command
 * changes nothing. Results are printed as JSON or as plain lines, and 0 is returned on success;
 * errors leave as exceptions. The Hub parameter is unnamed because it is unused, but the table in
 * cloud_commands.cc needs the one signature.
 */
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "cli/cloud_commands.h"
#include "cli/output.h"
#include "cli/password_entry.h"
#include "cloud/account_views.h"
#include "cloud/cloud_projects.h"
#include "cloud/cloud_token.h"
#include "cloud/endpoint.h"

namespace hub {

namespace {

// The JSON document, or the text line made from it.
void printResult(const korvel::Json& result, bool json, const std::string& text) {
    if (json) {
        printJson(result);
    } else {
        printLine(text);
    }
}

// Turns any value that is not a string, such as null, into empty text.
std::string textOr(const korvel::Json& value) {
    return value.kind() == korvel::Json::Kind::String ? value.asString() : "";
}

}  // namespace

// With no argument it only prints the server. The URL is read after any change, so the line shows
// what is now in force; --default together with a URL is refused by the count.
int cloudServerCommand(Hub&, Arguments arguments) {
    if (takeFlag(arguments, "--default")) {
        expectPositionals(arguments, 0);
        korvel::cloud::setServer("");
    } else if (!arguments.empty()) {
        expectPositionals(arguments, 1);
        korvel::cloud::setServer(arguments.front());
    }
    printLine(korvel::cloud::serverUrl());
    return 0;
}

int cloudLoginCommand(Hub&, Arguments arguments) {
    expectPositionals(arguments, 1);
    const char* token = std::getenv("KORVEL_CLOUD_TOKEN");
    // Checked before the password prompt, so nobody types a password for a sign-in that will be
    // refused.
    if (token != nullptr && *token != '\0') throw std::runtime_error("Unset KORVEL_CLOUD_TOKEN before signing in");
    // Read once, so the prompt and the login use the same server.
    const std::string origin = korvel::cloud::serverUrl();
    PasswordBuffers buffers;
    readPassword(buffers, origin);
    korvel::cloud::login(arguments.front(), buffers.password(), origin);
    printLine("Signed in to Korvel Cloud.");
    return 0;
}

int cloudLogoutCommand(Hub&, Arguments arguments) {
    expectPositionals(arguments, 0);
    // Signs out of the server in force now, which may not be the one used at sign-in if it was
    // switched since.
    korvel::cloud::logout(korvel::cloud::serverUrl());
    printLine("Signed out of Korvel Cloud.");
    return 0;
}

int cloudWhoamiCommand(Hub&, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    expectPositionals(arguments, 0);
    const korvel::Json profile = cloudWhoami();
    printResult(profile, json, profile.at("email").asString());
    return 0;
}

int cloudProjectsCommand(Hub&, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    expectPositionals(arguments, 0);
    const korvel::Json projects = listCloudProjects("");
    if (json) {
        printJson(projects);
        return 0;
    }
    // A line reads "ID | NAME | ROLE | draft 7 | published 5".
    for (const korvel::Json& project : projects.asArray()) {
        printLine(project.at("id").asString() + " | " + project.at("name").asString() + " | " +
                  project.at("role").asString() + " | draft " + std::to_string(project.at("revision").asInt()) +
                  " | published " + std::to_string(project.at("published").asInt()));
    }
    return 0;
}

int cloudMembersCommand(Hub&, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    expectPositionals(arguments, 1);
    const korvel::Json members = cloudMembers(arguments.front());
    if (json) {
        printJson(members);
        return 0;
    }
    // A name the server does not give is left empty, so every line keeps its four fields.
    for (const korvel::Json& member : members.asArray()) {
        printLine(member.at("id").asString() + " | " + member.at("role").asString() + " | " +
                  textOr(member.at("username")) + " | " + textOr(member.at("displayName")));
    }
    return 0;
}

int cloudCreateCommand(Hub&, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    expectPositionals(arguments, 1);
    const korvel::Json project = createCloudProject(arguments.front(), "");
    printResult(project, json, project.at("id").asString());
    return 0;
}

}  // namespace hub
