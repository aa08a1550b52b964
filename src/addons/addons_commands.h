#pragma once
// The add-on commands of the bridge: addons_install and addons_remove.

#include "addons/addons.h"
#include "bridge/command_table.h"

namespace wavelorn::addons {

// `addons` must outlive the table.
void add_addons_commands(bridge::CommandTable& table, Addons& addons);

}  // namespace wavelorn::addons
