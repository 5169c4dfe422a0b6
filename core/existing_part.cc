/*
 * Walks a path from its root one component at a time, replacing links by their real targets until
 * a component is missing or cannot be examined. The result so far stays free of links, which is
 * what makes the handling of ".." correct.
 */
#include "core/existing_part.h"

#include <system_error>

#include "core/normalize_path.h"
#include "platform/files.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

ResolvedPath resolveExistingPart(const fs::path& path) {
    fs::path resolved = path.root_path();
    const fs::path relative = path.relative_path();
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (part->empty() || *part == ".") {
            continue;
        }
        // With /a/link leading to /b/c, the path /a/link/../x becomes /b/x, where purely textual
        // folding would give /a/x.
        if (*part == "..") {
            // What is resolved so far holds no link, so its parent is the real one.
            resolved = resolved.parent_path();
            continue;
        }
        const fs::path next = resolved / *part;
        platform::EntryKind kind;
        try {
            kind = platform::entryKind(next);
        } catch (const std::system_error&) {
            return {next, ResolvedPath::Stop::Unreadable};
        }
        if (kind == platform::EntryKind::Missing) {
            // Nothing below a missing entry can be a link, so the rest is appended and its dots
            // are folded as text.
            for (; part != relative.end(); ++part) {
                resolved /= *part;
            }
            return {lexicalPath(resolved)};
        }
        if (kind == platform::EntryKind::Link) {
            std::error_code error;
            // canonical also resolves links within the link's target, and it fails on a loop or a
            // missing target.
            resolved = fs::canonical(next, error);
            if (error) {
                return {next, ResolvedPath::Stop::Link};
            }
            continue;
        }
        resolved = next;
    }
    return {resolved};
}

}  // namespace hub
