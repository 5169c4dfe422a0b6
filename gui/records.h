// The plain records the View keeps: menu rows, the modal dialog, icons, project covers and the
// cached Cloud account.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/image/image.h"

namespace hub {

// The hub's vector icons by number; None, and any value outside Layers..Person, draws nothing.
enum class Icon : std::int32_t {
    None = 0,
    Layers,
    Grid,
    Download,
    Drive,
    Folder,
    Plus,
    Chevron,
    Link,
    Search,
    Star,
    More,
    List,
    GridFilled,
    Close,
    ArrowRight,
    Check,
    CheckCircle,
    Code,
    Refresh,
    Package,
    Clock,
    Copy,
    Play,
    File,
    Sliders,
    Sort,
    ArrowLeft,
    Cloud,
    Person,
};

// One row of a popup menu.
struct Item {
    std::string label;
    std::function<void()> action;  // may be empty
    Icon icon = Icon::None;
    std::vector<Item> children;  // the row's submenu; empty: none
    bool separator = false;      // a divider above the row
};

// The modal dialog: a field dialog, or a choice dialog when it has choices.
struct Dialog {
    struct Choice {
        std::string label;
        std::string detail;  // right-aligned
        Icon icon = Icon::None;
        std::function<void()> action;  // empty: the choice is disabled
        bool download = false;         // a download mark before the detail
    };

    std::string title;
    std::string confirm;
    std::string label1, value1;  // empty label: no field
    std::string label2, value2;
    std::function<void(std::string, std::string)> onConfirm;  // both values trimmed
    std::int32_t focus = 0;                                   // the focused field, or the selected choice
    bool selectAll = false;
    std::vector<std::string> lines;
    std::vector<Choice> choices;
    float lastPointer[2] = {0, 0};
    bool pointerSeen = false;
};

// A project's cover: the files found for it and the thumbnail loaded from one of them.
struct Cover {
    struct Candidate {
        std::filesystem::path path;
        std::int64_t writeTime = 0;
    };

    std::vector<Candidate> candidates;
    korvel::Image image;  // 480 x 270, empty when none is loaded
    std::int64_t version = 0;
    bool withCloud = false;
    std::int64_t key = 0;  // sprite key, or the stamp of the load in flight; 0: none
    bool needsCheck = true;
};

// One Cloud project the account can see.
struct CloudProject {
    std::string name;
    std::string role;  // "owner", "editor", "viewer", ...
    std::int64_t revision = 0;
    std::int64_t published = 0;
    std::string coverSha256;  // empty without a valid cover
    std::int64_t coverSize = 0;
};

// The signed-in Cloud account of the server in force, as last fetched.
struct Profile {
    std::string email;  // empty: no profile
    std::string displayName;
    std::string username;
    korvel::Image avatar;  // 96 x 96 with a round mask, or empty
    std::string server;
    std::map<std::string, CloudProject> projects;  // by project id
    std::map<std::string, Cover> covers;           // by cover SHA-256
};

// What a Cloud transfer job does when the project's engine is missing: Save reports it,
// GetLatest offers to install it.
enum class Transfer : std::int32_t { Save = 0, GetLatest = 1 };

// One engine candidate of an engine offer.
struct EngineChoice {
    std::string version;
    bool installed = false;  // an installed, ready engine of that version exists
};

}  // namespace hub
