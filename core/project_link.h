// Strict parsing of project links that name a project in a Git repository.
#pragma once

#include <string>
#include <string_view>

namespace hub {

// A parsed link: the decoded HTTPS repository URL and the project file's relative path.
struct ProjectLink {
    std::string repo;
    std::string project;
};

// Whether a command's argument is meant as a link rather than a path or name: it begins with
// "korvel-project:" or "korvel:", case as written.
bool isProjectLink(std::string_view argument);

// Parses a "korvel-project://open?" link; refusals are std::invalid_argument.
ProjectLink parseProjectLink(std::string_view link);

std::string percentDecode(std::string_view value);
void validateRepoUrl(std::string_view url);
bool validatePathSegment(std::string_view segment, bool lenient);
// The last path segment of a repository URL without a trailing ".git".
std::string repoName(std::string_view url);

}  // namespace hub
