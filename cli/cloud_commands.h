// korvel cloud: the Cloud server, the account, the account's Cloud projects and the project
// flows, each sub-command named by the first argument.
#pragma once

#include "cli/arguments.h"
#include "core/hub.h"

namespace hub {

int cloudCommand(Hub& hub, Arguments arguments);

// The sub-commands of the account and its Cloud projects (cloud_account_commands.cc).
int cloudServerCommand(Hub& hub, Arguments arguments);
int cloudLoginCommand(Hub& hub, Arguments arguments);
int cloudLogoutCommand(Hub& hub, Arguments arguments);
int cloudWhoamiCommand(Hub& hub, Arguments arguments);
int cloudProjectsCommand(Hub& hub, Arguments arguments);
int cloudMembersCommand(Hub& hub, Arguments arguments);
int cloudCreateCommand(Hub& hub, Arguments arguments);

// The sub-commands on local projects (cloud_project_commands.cc).
int cloudConnectCommand(Hub& hub, Arguments arguments);
int cloudDisconnectCommand(Hub& hub, Arguments arguments);
int cloudSaveCommand(Hub& hub, Arguments arguments);
int cloudPullCommand(Hub& hub, Arguments arguments);
int cloudCheckoutCommand(Hub& hub, Arguments arguments);
int cloudUploadCommand(Hub& hub, Arguments arguments);
int cloudPublishCommand(Hub& hub, Arguments arguments);

}  // namespace hub
