#pragma once
// The web pages the page may open. It names a row of this table, never an address, so nothing
// it sends can make us open anything else.

#include <string_view>

#include "core/result.h"

namespace wavelorn::files {

// The address of the named link; fails with "unknown link".
Result<std::string_view> link_address(std::string_view which);

// Opens the named link in the default web browser without waiting; "unknown link" for any
// name not in the table, the system's reason when the browser cannot be started.
Status open_link(std::string_view which);

}  // namespace wavelorn::files
