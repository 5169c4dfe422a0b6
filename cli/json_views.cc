/*
 * Copies the fields of launch plans, projects, releases and installations into JSON objects under
 * fixed keys. Paths are converted to UTF-8 text on the way, and nothing is kept between calls.
 */
#include "cli/json_views.h"

#include "core/text.h"

namespace hub {

using korvel::Json;
using korvel::toUtf8;

Json launchPlanJson(const korvel::LaunchCommand& command) {
    // Each argument becomes an array element of its own, so an argument with spaces keeps its
    // boundaries; "command" gives the same launch as one text.
    Json::Array args(command.args.begin(), command.args.end());
    return Json{{"args", Json(std::move(args))},
                {"command", korvel::describeCommand(command, true)},
                {"cwd", toUtf8(command.cwd)},
                {"exe", toUtf8(command.exe)}};
}

Json projectJson(const Project& project) {
    return Json{{"cloudId", project.cloudId},   {"endpoint", project.endpoint}, {"exists", project.exists},
                {"favorite", project.favorite}, {"file", toUtf8(project.file)}, {"modified", project.modified},
                {"name", project.name},         {"opened", project.opened},     {"revision", project.revision},
                {"role", project.role},         {"version", project.version}};
}

Json releaseJson(const Release& release) {
    return Json{{"bytes", release.bytes}, {"channel", release.channel}, {"version", release.version}};
}

Json installJson(const Runtime& runtime) {
    // Since this form is also stored, renaming a key changes more than the printed output. The key
    // "default" holds isDefault.
    return Json{{"bin", toUtf8(runtime.bin)},   {"bundled", runtime.bundled}, {"channel", runtime.channel},
                {"default", runtime.isDefault}, {"managed", runtime.managed}, {"ready", runtime.ready},
                {"version", runtime.version}};
}

}  // namespace hub
